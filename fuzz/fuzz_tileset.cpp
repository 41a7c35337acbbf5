// Tile set decoding of any bytes. The input is laid over the start of a file of a size the input
// chooses near the minimum, so the directory's offsets meet the end of the file; the rest of the
// file (pixels and palette, which only index and copy) is zero.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "render/terrain_tile_set.h"

namespace {

constexpr size_t kShortest = vtr::TerrainTileSet::kMinimumSize - 0x4000;
constexpr size_t kLongest = kShortest + 0x7FFF;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // One buffer of the longest size for every run: a fresh two megabytes a run cost more than
    // the decoding. The file is its tail, so that a read past the file's end still leaves the
    // allocation and is caught.
    static std::vector<uint8_t> buffer(kLongest, 0);
    const size_t extra = (static_cast<size_t>(data[0]) << 8 | data[1]) & 0x7FFF;
    const size_t length = kShortest + extra;
    const std::span<uint8_t> file(buffer.data() + (kLongest - length), length);
    const size_t head = std::min(size - 2, length);
    std::memcpy(file.data(), data + 2, head);

    // One set for every run as well: decoded again, it keeps its tiles' storage (a fresh 8 MiB
    // of tiles a run cost as much as their conversion, and made the fuzzer run it again to look
    // for a leak). A refused file still empties it.
    static vtr::TerrainTileSet set;
    if (set.decode(file)) {
        for (const vtr::RgbaImage& tile : set.tiles) {
            if (tile.width != 128 || tile.height != 128 || tile.rgba.size() != 128u * 128 * 4)
                std::abort();
        }
    } else if (!set.empty()) {
        std::abort();
    }
    std::memset(file.data(), 0, head);
    // The unpadded bytes as well.
    vtr::TerrainTileSet raw;
    raw.decode(std::span<const uint8_t>(data, size));
    return 0;
}

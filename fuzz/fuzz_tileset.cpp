// Tile set decoding of any bytes. Short inputs are laid over the start of a file of a size the
// input chooses near the minimum, so the directory's offsets meet the end of the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "render/terrain_tile_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t extra = (static_cast<size_t>(data[0]) << 8 | data[1]) & 0x7FFF;
    const size_t length = vtr::TerrainTileSet::kMinimumSize - 0x4000 + extra;
    std::vector<uint8_t> file(length, 0);
    for (size_t i = 2; i < size && i - 2 < length; ++i)
        file[i - 2] = data[i];
    vtr::TerrainTileSet set;
    if (set.decode(file)) {
        for (const vtr::RgbaImage& tile : set.tiles) {
            if (tile.width != 128 || tile.height != 128 || tile.rgba.size() != 128u * 128 * 4)
                std::abort();
        }
    } else if (!set.empty()) {
        std::abort();
    }
    // The unpadded bytes as well.
    vtr::TerrainTileSet raw;
    raw.decode(std::span<const uint8_t>(data, size));
    return 0;
}

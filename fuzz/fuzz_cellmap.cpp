// Cell map decoding of any bytes: every cell names a layer of the 128-layer array and one of
// the eight orientations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "render/terrain_cell_map.h"

namespace {

// Outside the coverage feedback: a check of every texel would count as much as the decoder's
// own branches, and tell the fuzzer nothing.
__attribute__((no_sanitize("coverage"))) bool inRange(const std::vector<uint8_t>& texels) {
    for (size_t k = 0; k < texels.size(); k += 2) {
        if (texels[k] > 127 || texels[k + 1] > 7)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs are repeated up to the map's size so that short ones reach the decoder too.
    std::vector<uint8_t> file(size == 0 ? 0 : vtr::TerrainCellMap::kMinimumSize + size % 8);
    for (size_t at = 0; at < file.size(); at += size)
        std::memcpy(file.data() + at, data, std::min(size, file.size() - at));
    for (std::span<const uint8_t> bytes :
         {std::span<const uint8_t>(data, size), std::span<const uint8_t>(file)}) {
        vtr::TerrainCellMap map;
        if (!map.decode(bytes)) {
            if (!map.empty())
                std::abort();
            continue;
        }
        if (map.texels.size() != vtr::TerrainCellMap::kCellCount * 2 || !inRange(map.texels))
            std::abort();
    }
    return 0;
}

// Cell map decoding of any bytes: every cell names a layer of the 128-layer array and one of
// the eight orientations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "render/terrain_cell_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs are repeated up to the map's size so that short ones reach the decoder too.
    std::vector<uint8_t> file(size == 0 ? 0 : vtr::TerrainCellMap::kMinimumSize + size % 8);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = data[i % size];
    for (std::span<const uint8_t> bytes :
         {std::span<const uint8_t>(data, size), std::span<const uint8_t>(file)}) {
        vtr::TerrainCellMap map;
        if (!map.decode(bytes)) {
            if (!map.empty())
                std::abort();
            continue;
        }
        if (map.texels.size() != vtr::TerrainCellMap::kCellCount * 2)
            std::abort();
        for (size_t k = 0; k < map.texels.size(); k += 2) {
            if (map.texels[k] > 127 || map.texels[k + 1] > 7)
                std::abort();
        }
    }
    return 0;
}

#include "render/terrain_cell_map.h"

#include <algorithm>

namespace vtr {

uint8_t orientationFlags(uint8_t code) {
    // Codes 4..7 swap the axes; their mirror bits do not follow the code's own bits.
    static constexpr uint8_t kFlags[8] = {0, 1, 2, 3, 5, 6, 7, 4};
    return kFlags[code & 7];
}

std::string TerrainCellMap::fileName(const std::string& missionName) {
    return missionName + ".REF";
}

bool TerrainCellMap::decode(std::span<const uint8_t> file) {
    texels.clear();
    if (file.size() < kMinimumSize)
        return false;
    texels.resize(kCellCount * 2);
    for (size_t k = 0; k < kCellCount; ++k) {
        const uint8_t packed = file[kOrientationOffset + k / 2];
        const uint8_t code = (k % 2 == 0) ? (packed & 0x0F) : (packed >> 4);
        // The array texture has 128 layers and the sampler clamps a larger layer to the last
        // one; clamping here keeps the CPU copy equal to what is drawn.
        texels[k * 2] = std::min<uint8_t>(file[k], 127);
        texels[k * 2 + 1] = orientationFlags(code);
    }
    return true;
}

uint8_t TerrainCellMap::tile(int row, int column) const {
    if (texels.empty())
        return 0;
    return texels[(static_cast<size_t>(row & (kCells - 1)) * kCells + (column & (kCells - 1))) * 2];
}

uint8_t TerrainCellMap::flags(int row, int column) const {
    if (texels.empty())
        return 0;
    return texels[(static_cast<size_t>(row & (kCells - 1)) * kCells + (column & (kCells - 1))) * 2 +
                  1];
}

}  // namespace vtr

// The mission's cell map (mission name + ".REF"): one tile number and one of eight orientations
// for each of the 128 x 128 map cells, turned into the texels of the cell map texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {

// Orientation flag bits as the terrain program reads them: it applies the y mirror, then the
// x mirror, then the swap.
enum TerrainOrientationFlag : uint8_t {
    kMirrorX = 1,
    kMirrorY = 2,
    kSwapXY = 4,
};

// Flags for a stored orientation code; only its low three bits count.
uint8_t orientationFlags(uint8_t code);

struct TerrainCellMap {
    static constexpr int kCells = 128;
    static constexpr size_t kCellCount = static_cast<size_t>(kCells) * kCells;
    static constexpr size_t kOrientationOffset = 0x4000;
    static constexpr size_t kMinimumSize = 0x6000;

    // mission name + ".REF"
    static std::string fileName(const std::string& missionName);

    // Two bytes per cell, row-major (row = z): tile layer, orientation flags. The layout of the
    // GL_RG8UI cell map texture.
    std::vector<uint8_t> texels;

    // False (and the map left empty) for a file shorter than 0x6000 bytes.
    bool decode(std::span<const uint8_t> file);
    bool empty() const { return texels.empty(); }
    uint8_t tile(int row, int column) const;
    uint8_t flags(int row, int column) const;
};

}  // namespace vtr

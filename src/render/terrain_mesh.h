// The terrain's static grid mesh and the choice of which of the nine neighbouring copies of the
// repeating map are worth drawing.
#pragma once

#include <cstdint>
#include <vector>

namespace vtr {

// 513 x 513 grid points over [0,1]^2, rows outer; the shader wraps point 512 onto point 0 so
// neighbouring copies join without seams.
struct TerrainGridMesh {
    static constexpr int kCells = 512;
    static constexpr int kPoints = kCells + 1;
    static constexpr uint32_t kIndexCount = static_cast<uint32_t>(kCells) * kCells * 6;

    std::vector<float> positions;  // x, y per grid point
    std::vector<uint32_t> indices;

    static TerrainGridMesh build();
};

// One copy of the map, in whole periods from the base copy.
struct TerrainCopy {
    int dx = 0;
    int dz = 0;
};

inline constexpr double kTerrainPeriodMetres = 319605.97;
inline constexpr double kTerrainCopyRange = 300000.0;

// Distance from the eye (metres, in the base copy's frame) to the square of copy (dx, dz).
double terrainCopyDistance(double eyeX, double eyeZ, int dx, int dz);
// The copies among dx, dz in -1..1 (x outer) whose square lies within 300000 m of the eye.
std::vector<TerrainCopy> visibleTerrainCopies(double eyeX, double eyeZ);

}  // namespace vtr

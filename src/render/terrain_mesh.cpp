/*
 * Builds the flat grid shared by the map copies and picks the copies near enough to draw. Grid
 * positions are fractions of the map, without heights or metres. The choice of copies depends only
 * on the eye's x and z, not on where it looks.
 */
#include "render/terrain_mesh.h"

#include <algorithm>
#include <cmath>

namespace vtr {

TerrainGridMesh TerrainGridMesh::build() {
    TerrainGridMesh mesh;
    mesh.positions.reserve(static_cast<size_t>(kPoints) * kPoints * 2);
    for (int j = 0; j < kPoints; ++j) {
        for (int i = 0; i < kPoints; ++i) {
            // Dividing by 512 is exact in float, so the last point is exactly 1.
            mesh.positions.push_back(static_cast<float>(i) / kCells);
            mesh.positions.push_back(static_cast<float>(j) / kCells);
        }
    }
    mesh.indices.reserve(kIndexCount);
    for (uint32_t j = 0; j < static_cast<uint32_t>(kCells); ++j) {
        for (uint32_t k = 0; k < static_cast<uint32_t>(kCells); ++k) {
            // For j = 1, k = 0, K is 513 and the triangles are 513, 1026, 1027 and 513, 1027, 514.
            // Both wind the same way, which face culling relies on.
            const uint32_t K = static_cast<uint32_t>(kPoints) * j + k;
            mesh.indices.insert(mesh.indices.end(), {K, K + kPoints, K + kPoints + 1});
            mesh.indices.insert(mesh.indices.end(), {K, K + kPoints + 1, K + 1});
        }
    }
    return mesh;
}

double terrainCopyDistance(double eyeX, double eyeZ, int dx, int dz) {
    const double e = dx * kTerrainPeriodMetres;
    const double f = dz * kTerrainPeriodMetres;
    // Zero while the eye is within the square's span on this axis, otherwise the gap to the nearer
    // edge.
    const double ax = std::max({e - eyeX, 0.0, eyeX - (e + kTerrainPeriodMetres)});
    const double az = std::max({f - eyeZ, 0.0, eyeZ - (f + kTerrainPeriodMetres)});
    return std::hypot(ax, az);
}

std::vector<TerrainCopy> visibleTerrainCopies(double eyeX, double eyeZ) {
    std::vector<TerrainCopy> copies;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dz = -1; dz <= 1; ++dz) {
            // An eye at (0, 0) touches four copies; those with dx or dz of 1 are a full period
            // away and drop out.
            if (terrainCopyDistance(eyeX, eyeZ, dx, dz) <= kTerrainCopyRange)
                copies.push_back({dx, dz});
        }
    }
    return copies;
}

}  // namespace vtr

/*
 * Builds the ground's grid mesh and works out how little of it has to be drawn.
 * visibleTerrainCopies picks whole copies of the map by their distance from the eye. Within one
 * copy, visibleTerrainChunks tests a box per chunk, its height taken from heightRanges, against
 * the view, and terrainIndexRanges turns the kept chunks into stretches of the index list. Those
 * stretches rely on the row-by-row order and six indices per cell that build() writes, so the two
 * must change together.
 */
#include "render/terrain_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vtr {

TerrainGridMesh TerrainGridMesh::build() {
    TerrainGridMesh mesh;
    mesh.positions.reserve(static_cast<size_t>(kPoints) * kPoints * 2);
    for (int j = 0; j < kPoints; ++j) {
        for (int i = 0; i < kPoints; ++i) {
            // Dividing by 512, a power of two, is exact in float, so the outer points are exactly
            // 0 and 1.
            mesh.positions.push_back(static_cast<float>(i) / kCells);
            mesh.positions.push_back(static_cast<float>(j) / kCells);
        }
    }
    mesh.indices.reserve(kIndexCount);
    for (uint32_t j = 0; j < static_cast<uint32_t>(kCells); ++j) {
        for (uint32_t k = 0; k < static_cast<uint32_t>(kCells); ++k) {
            // K is the cell's first corner. For j = 1, k = 0 it is 513, giving triangles 513,
            // 1026, 1027 and 513, 1027, 514, which share the diagonal.
            const uint32_t K = static_cast<uint32_t>(kPoints) * j + k;
            mesh.indices.insert(mesh.indices.end(), {K, K + kPoints, K + kPoints + 1});
            mesh.indices.insert(mesh.indices.end(), {K, K + kPoints + 1, K + 1});
        }
    }
    return mesh;
}

TerrainChunks::HeightRanges TerrainChunks::heightRanges(std::span<const uint8_t> heights512) {
    HeightRanges ranges{};
    constexpr int n = TerrainGridMesh::kCells;
    // Heights of any other size leave each chunk at 0..0, the box of flat ground at height 0.
    if (heights512.size() != static_cast<size_t>(n) * n)
        return ranges;
    for (int row = 0; row < kPerSide; ++row) {
        for (int column = 0; column < kPerSide; ++column) {
            uint8_t low = 255, high = 0;
            // The bounds are inclusive because neighbouring chunks share their border points. In
            // the last chunk row j runs from 480 to 512, and the mask below turns 512 into 0.
            for (int j = row * kChunkCells; j <= (row + 1) * kChunkCells; ++j) {
                for (int i = column * kChunkCells; i <= (column + 1) * kChunkCells; ++i) {
                    const uint8_t v = heights512[static_cast<size_t>(j & (n - 1)) * n +
                                                 static_cast<size_t>(i & (n - 1))];
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
            ranges[static_cast<size_t>(row * kPerSide + column)] = {low, high};
        }
    }
    return ranges;
}

namespace {

// True when the box lies wholly on the outer side of one of the side planes or the near plane,
// by more than the rounding of the driver's float arithmetic. The far plane is not used: its
// clip distance z − w changes by only about 1e-5 per metre of depth at 420 km, so float
// rounding keeps points kilometres beyond it; the copies end within 300 km anyway.
bool boxOutsideView(const std::array<float, 16>& m, const std::array<double, 3>& lo,
                    const std::array<double, 3>& hi) {
    constexpr double kRounding = 1e-5;
    std::array<std::array<double, 4>, 8> clip{};
    // The three low bits of k pick the low or high end on x, y and z, so 0 to 7 visit each corner
    // once.
    for (int k = 0; k < 8; ++k) {
        const double p[3] = {(k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1],
                             (k & 4) ? hi[2] : lo[2]};
        for (int r = 0; r < 4; ++r) {
            clip[static_cast<size_t>(k)][static_cast<size_t>(r)] =
                m[static_cast<size_t>(r)] * p[0] + m[static_cast<size_t>(4 + r)] * p[1] +
                m[static_cast<size_t>(8 + r)] * p[2] + m[static_cast<size_t>(12 + r)];
        }
    }
    // (axis, side): x ≤ w, −x ≤ w, y ≤ w, −y ≤ w, −z ≤ w.
    constexpr std::array<std::pair<int, double>, 5> kPlanes = {
        {{0, 1.0}, {0, -1.0}, {1, 1.0}, {1, -1.0}, {2, -1.0}}};
    // All eight corners must be beyond the same plane. A box with corners beyond different planes
    // is kept, which may draw too much but drops nothing visible.
    for (const auto& [axis, side] : kPlanes) {
        bool allOutside = true;
        for (const auto& c : clip) {
            const double v = c[static_cast<size_t>(axis)];
            // The tolerance grows with the operands. With v = 1000 and w = 999.99 the corner is
            // 0.01 beyond, less than the allowed 0.02, so it still counts as inside.
            if (side * v - c[3] <= kRounding * (std::abs(v) + std::abs(c[3]))) {
                allOutside = false;
                break;
            }
        }
        if (allOutside)
            return true;
    }
    return false;
}

}  // namespace

TerrainChunkSet visibleTerrainChunks(const std::array<float, 16>& viewProjection, float eyeX,
                                     float eyeY, float eyeZ, float mapSize, float maxHeight,
                                     const TerrainChunks::HeightRanges& ranges) {
    constexpr double kMargin = 1.0;
    const double step = static_cast<double>(mapSize) / TerrainChunks::kPerSide;
    TerrainChunkSet visible{};
    for (int row = 0; row < TerrainChunks::kPerSide; ++row) {
        for (int column = 0; column < TerrainChunks::kPerSide; ++column) {
            const size_t c = static_cast<size_t>(row * TerrainChunks::kPerSide + column);
            const TerrainChunks::HeightRange& h = ranges[c];
            // The box is relative to the eye, so viewProjection must expect positions with the eye
            // already subtracted.
            const std::array<double, 3> lo = {
                column * step - eyeX - kMargin,
                h.low / 255.0 * maxHeight - eyeY - kMargin,
                row * step - eyeZ - kMargin,
            };
            const std::array<double, 3> hi = {
                (column + 1) * step - eyeX + kMargin,
                h.high / 255.0 * maxHeight - eyeY + kMargin,
                (row + 1) * step - eyeZ + kMargin,
            };
            visible[c] = !boxOutsideView(viewProjection, lo, hi);
        }
    }
    return visible;
}

std::vector<TerrainIndexRange> terrainIndexRanges(const TerrainChunkSet& chunks) {
    constexpr uint32_t kIndicesPerCell = 6;
    constexpr uint32_t kRowIndices = TerrainGridMesh::kCells * kIndicesPerCell;
    constexpr uint32_t kChunkRowIndices = TerrainChunks::kChunkCells * kIndicesPerCell;
    std::vector<TerrainIndexRange> ranges;
    for (int j = 0; j < TerrainGridMesh::kCells; ++j) {
        const int row = j / TerrainChunks::kChunkCells;
        for (int column = 0; column < TerrainChunks::kPerSide; ++column) {
            if (!chunks[static_cast<size_t>(row * TerrainChunks::kPerSide + column)])
                continue;
            // A cell row takes 3072 indices and a chunk's part of it 192: j = 33, column 2 starts
            // at 33 * 3072 + 2 * 192 = 101760.
            const uint32_t first = static_cast<uint32_t>(j) * kRowIndices +
                                   static_cast<uint32_t>(column) * kChunkRowIndices;
            // Joining also works across rows, as column 15 ends where the next row's column 0
            // starts. With every chunk visible the result is a single range.
            if (!ranges.empty() && ranges.back().first + ranges.back().count == first)
                ranges.back().count += kChunkRowIndices;
            else
                ranges.push_back({first, kChunkRowIndices});
        }
    }
    return ranges;
}

double terrainCopyDistance(double eyeX, double eyeZ, int dx, int dz) {
    const double e = dx * kTerrainPeriodMetres;
    const double f = dz * kTerrainPeriodMetres;
    // At most one of the outer terms is positive, and between the edges 0 wins. An eye at x =
    // 10000 is 10000 m from copy -1 and 309605.97 m from copy 1.
    const double ax = std::max({e - eyeX, 0.0, eyeX - (e + kTerrainPeriodMetres)});
    const double az = std::max({f - eyeZ, 0.0, eyeZ - (f + kTerrainPeriodMetres)});
    return std::hypot(ax, az);
}

std::vector<TerrainCopy> visibleTerrainCopies(double eyeX, double eyeZ) {
    std::vector<TerrainCopy> copies;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dz = -1; dz <= 1; ++dz) {
            // An eye at (10000, 10000) gets four copies, those with dx and dz of -1 or 0.
            if (terrainCopyDistance(eyeX, eyeZ, dx, dz) <= kTerrainCopyRange)
                copies.push_back({dx, dz});
        }
    }
    return copies;
}

}  // namespace vtr

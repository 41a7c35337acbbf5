// The terrain's static grid mesh and the choice of which of the nine neighbouring copies of the
// repeating map are worth drawing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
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

// The grid in square chunks of 32 × 32 cells, so that a copy sends the driver only the parts of
// the mesh that can reach the picture: a software renderer otherwise spends most of a frame on
// the vertices of the nine copies. The mesh keeps its own order; a copy draws the cell rows of
// its visible chunks as ranges of it, in that order, so that what is drawn is the same sequence
// of triangles less those that could not have touched a pixel (ties in the depth buffer between
// distant triangles go the same way as before).
struct TerrainChunks {
    static constexpr int kChunkCells = 32;
    static constexpr int kPerSide = TerrainGridMesh::kCells / kChunkCells;  // 16
    static constexpr int kCount = kPerSide * kPerSide;  // chunk c = row · 16 + column

    // The lowest and highest grid height value (0..255) of each chunk's 33 × 33 points, the last
    // row and column taking the first ones' heights as the shader does.
    struct HeightRange {
        uint8_t low = 0;
        uint8_t high = 0;
    };
    using HeightRanges = std::array<HeightRange, kCount>;
    static HeightRanges heightRanges(std::span<const uint8_t> heights512);
};

using TerrainChunkSet = std::array<bool, TerrainChunks::kCount>;

// The chunks of one copy that may show in the picture. viewProjection is the column-major matrix
// the shader takes, the eye is the copy's (the shader's uEye), mapSize and maxHeight its uMapSize
// and uHMax. A chunk is left out only when its box, grown by a metre on every side against
// rounding, lies wholly outside one plane of the view volume.
TerrainChunkSet visibleTerrainChunks(const std::array<float, 16>& viewProjection, float eyeX,
                                     float eyeY, float eyeZ, float mapSize, float maxHeight,
                                     const TerrainChunks::HeightRanges& ranges);

// The index ranges (first index, count) of the mesh that cover the cells of the given chunks,
// in the mesh's order, touching ranges joined.
struct TerrainIndexRange {
    uint32_t first = 0;
    uint32_t count = 0;
};
std::vector<TerrainIndexRange> terrainIndexRanges(const TerrainChunkSet& chunks);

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

// The mission's ground: tile set, cell map, heights and shading of one terrain set, expanded on
// the CPU at load and uploaded to GL separately, then drawn once per visible copy of the map.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/indexed_image.h"
#include "render/gl_functions.h"
#include "render/shader_program.h"
#include "render/terrain_cell_map.h"
#include "render/terrain_mesh.h"
#include "render/terrain_tile_array.h"
#include "render/terrain_tile_set.h"
#include "sim/height_field.h"

namespace vtr {

class ResourceArchive;

struct TerrainLoadOptions {
    std::string texturesFolder;  // where replacement tiles are read (and written when exporting)
    bool exportTiles = false;    // the texture export run: write each tile not yet in the folder
    bool smoothTextures = false;
};

// What one draw call needs from the frame; matrices as the terrain program takes them.
struct TerrainDrawParams {
    std::array<float, 16> viewProjection{};  // column-major
    double eyeX = 0, eyeY = 0, eyeZ = 0;     // metres, in the base copy's frame
    float fog = 1.0f;
    std::array<float, 3> sky{};
    std::array<float, 9> todMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
    std::array<float, 3> todOffset{};
};

// The value that occurs most often, the smallest on a tie; 0 for no pixels.
int mostFrequentValue(std::span<const uint8_t> pixels);

// The terrain files of a region and a mission, decoded and checked (no GL).
struct TerrainFiles {
    TerrainTileSet tiles;
    TerrainCellMap cells;
    sim::HeightField heights;
    IndexedImage shading;
};

// Reads the tile set, the mission's cell map, the heights and the shading picture. On failure
// error holds the message to show: "Missing terrain data: <mission>", "Missing DEPTHnn.PCX" or
// "Missing SHADOWnn.PCX". A run without a picture uses it to refuse the missions the game
// refuses.
bool readTerrainFiles(const ResourceArchive& archive, int set, const std::string& missionName,
                      TerrainFiles& out, std::string& error);

class TerrainMap {
public:
    static constexpr float kMapSizeMetres = 319605.97f;
    static constexpr float kMaxHeightMetres = 4974.336f;

    TerrainMap() = default;
    TerrainMap(const TerrainMap&) = delete;
    TerrainMap& operator=(const TerrainMap&) = delete;

    // Reads and expands everything on the CPU. On failure the previous terrain stays and error
    // holds the message to show: "Missing terrain data: <mission>", "Missing DEPTHnn.PCX" or
    // "Missing SHADOWnn.PCX". A successful load marks the GL copy stale until upload().
    bool load(const ResourceArchive& archive, int set, const std::string& missionName,
              const TerrainLoadOptions& options, std::string& error);

    // Creates (or replaces) the textures of the loaded terrain, and the grid mesh once.
    void upload(const GlFunctions& gl);
    // Rebuilds only the tile array, e.g. when the smooth-texture setting changed.
    void rebuildTileArray(const GlFunctions& gl, bool smooth);
    // Low texture detail for the tile array from its next build on.
    void setLowDetail(bool low) { lowDetail_ = low; }
    bool lowDetail() const { return lowDetail_; }
    // The tile array's pixels for a smooth setting (the CPU half of rebuildTileArray).
    TerrainTileLayers tileLayers(bool smooth) const;

    // Draws every copy near enough to the eye.
    void draw(const GlFunctions& gl, const ShaderProgram& program,
              const TerrainDrawParams& params) const;
    // Draws one copy, the eye moved into that copy's frame.
    void drawCopy(const GlFunctions& gl, const ShaderProgram& program,
                  const TerrainDrawParams& params, TerrainCopy copy) const;

    // Ground height in metres at x, z already reduced into one period; 0 with no terrain.
    double heightAt(double x, double z) const { return heights_.heightMetres(x, z); }

    bool loaded() const { return !heights_.empty(); }
    bool uploaded() const { return uploaded_; }
    int set() const { return set_; }
    const TerrainTileSet& tileSet() const { return tileSet_; }
    const TerrainTilePictures& replacements() const { return replacements_; }
    const std::array<int, TerrainTileSet::kTileCount>& replacementSizes() const {
        return replacementSizes_;
    }
    const TerrainCellMap& cellMap() const { return cellMap_; }
    // The World's height queries may point here after a successful load.
    const sim::HeightField& heights() const { return heights_; }
    int shadingWidth() const { return shadingWidth_; }
    int shadingHeight() const { return shadingHeight_; }
    std::span<const uint8_t> shading() const { return shading_; }
    float shadingNorm() const { return shadingNorm_; }
    bool smoothTextures() const { return smooth_; }
    int tileLayerSize() const { return layerSize_; }

    struct GlObjects {
        GLuint tileArray = 0;
        GLuint cellMap = 0;
        GLuint heights = 0;
        GLuint shading = 0;
        GLuint vertexArray = 0;
        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        GLsizei indexCount = 0;
    };
    const GlObjects& glObjects() const { return gl_; }

private:
    int set_ = 0;
    bool smooth_ = false;
    bool lowDetail_ = false;
    TerrainTileSet tileSet_;
    TerrainTilePictures replacements_;
    std::array<int, TerrainTileSet::kTileCount> replacementSizes_{};
    TerrainCellMap cellMap_;
    sim::HeightField heights_;
    std::vector<uint8_t> shading_;
    int shadingWidth_ = 0;
    int shadingHeight_ = 0;
    float shadingNorm_ = 1.0f;
    int layerSize_ = 0;
    bool uploaded_ = false;
    TerrainChunks::HeightRanges chunkHeights_{};
    GlObjects gl_;
};

// The eye (x, z, metres) a copy of the map is drawn from: the eye put on a 1/32 m grid, less the
// copy's whole map sizes, so that neighbouring copies meet on the same float positions.
struct TerrainCopyEye {
    float x = 0;
    float z = 0;
};
TerrainCopyEye terrainCopyEye(double eyeX, double eyeZ, TerrainCopy copy);

}  // namespace vtr

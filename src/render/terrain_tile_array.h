// The pixels of the terrain's 128-layer tile array texture, built on the CPU from the tile set's
// pictures and the replacement tiles.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "media/png.h"
#include "render/terrain_tile_set.h"

namespace vtr {

using TerrainTilePictures = std::array<RgbaImage, TerrainTileSet::kTileCount>;

struct TerrainTileLayers {
    static constexpr int kMaxSize = 512;
    int size = 0;               // every layer is size x size
    std::vector<uint8_t> rgba;  // 128 layers one after the other, RGBA, top row first

    const uint8_t* layer(int index) const {
        return rgba.data() + static_cast<size_t>(index) * static_cast<size_t>(size) * size * 4;
    }
};

// 256 with smooth textures, else 128; raised to the largest replacement; at most 512.
int terrainLayerSize(const TerrainTilePictures& replacements, bool smooth);

// One layer at `size`: the replacement resampled from its own size when it is present and
// square, else the 128 x 128 tile (doubled first when smooth) resampled; empty when neither is
// usable.
RgbaImage terrainLayerPicture(const RgbaImage& tile, const RgbaImage& replacement, bool smooth,
                              int size);

// Every layer at the common size: replacements resampled from their own size; the other tiles
// doubled first when smooth, then resampled. An empty replacement means none; a tile picture
// that is not 128 x 128 gives a black layer.
TerrainTileLayers buildTerrainTileLayers(const TerrainTilePictures& tiles,
                                         const TerrainTilePictures& replacements, bool smooth);

// The threads the layers are made on (the calling one among them): the cores the process may
// use, as the shell sets them at start-up from the affinity mask; until then the machine's.
void setTerrainLayerThreads(int threads);
int terrainLayerThreads();

}  // namespace vtr

#include "render/terrain_tile_array.h"

#include <algorithm>
#include <cstring>

#include "render/texture_scale.h"

namespace vtr {

namespace {

bool present(const RgbaImage& replacement) {
    return isWellFormed(replacement) && replacement.width == replacement.height;
}

}  // namespace

int terrainLayerSize(const TerrainTilePictures& replacements, bool smooth) {
    int size = smooth ? 256 : 128;
    for (const RgbaImage& r : replacements) {
        if (present(r))
            size = std::max(size, r.width);
    }
    return std::min(size, TerrainTileLayers::kMaxSize);
}

RgbaImage terrainLayerPicture(const RgbaImage& tile, const RgbaImage& replacement, bool smooth,
                              int size) {
    if (present(replacement))
        return resampleBilinear(replacement, size, size);
    if (isWellFormed(tile) && tile.width == TerrainTileSet::kTileSize &&
        tile.height == TerrainTileSet::kTileSize)
        return resampleBilinear(smooth ? doubleTexture(tile) : tile, size, size);
    return {};
}

TerrainTileLayers buildTerrainTileLayers(const TerrainTilePictures& tiles,
                                         const TerrainTilePictures& replacements, bool smooth) {
    TerrainTileLayers layers;
    layers.size = terrainLayerSize(replacements, smooth);
    const size_t layerBytes = static_cast<size_t>(layers.size) * layers.size * 4;
    layers.rgba.assign(layerBytes * tiles.size(), 0);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const RgbaImage picture =
            terrainLayerPicture(tiles[i], replacements[i], smooth, layers.size);
        if (picture.rgba.size() == layerBytes)
            std::memcpy(layers.rgba.data() + i * layerBytes, picture.rgba.data(), layerBytes);
    }
    return layers;
}

}  // namespace vtr

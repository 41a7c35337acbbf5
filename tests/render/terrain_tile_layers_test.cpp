// The layers are made on several threads: each must still be the picture of its own tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "render/terrain_tile_array.h"

namespace {

using vtr::RgbaImage;

RgbaImage noise(int size, std::mt19937& rng) {
    RgbaImage img;
    img.width = img.height = size;
    img.rgba.resize(static_cast<size_t>(size) * size * 4);
    for (uint8_t& v : img.rgba)
        v = static_cast<uint8_t>(rng());
    return img;
}

TEST(TerrainTileLayers, EveryLayerIsThePictureOfItsOwnTile) {
    std::mt19937 rng(77);
    vtr::TerrainTilePictures tiles;
    vtr::TerrainTilePictures replacements;
    for (size_t i = 0; i < tiles.size(); ++i) {
        // A few tiles missing or of the wrong size stay blank layers.
        if (i % 31 != 7)
            tiles[i] = noise(i % 37 == 5 ? 64 : vtr::TerrainTileSet::kTileSize, rng);
        if (i % 41 == 3)
            replacements[i] = noise(96, rng);
    }
    for (const bool smooth : {false, true}) {
        const vtr::TerrainTileLayers layers =
            vtr::buildTerrainTileLayers(tiles, replacements, smooth);
        const int size = vtr::terrainLayerSize(replacements, smooth);
        ASSERT_EQ(layers.size, size);
        const size_t bytes = static_cast<size_t>(size) * size * 4;
        ASSERT_EQ(layers.rgba.size(), bytes * tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            RgbaImage expected = vtr::terrainLayerPicture(tiles[i], replacements[i], smooth, size);
            if (expected.rgba.empty())
                expected.rgba.assign(bytes, 0);
            const uint8_t* layer = layers.layer(static_cast<int>(i));
            EXPECT_TRUE(std::equal(expected.rgba.begin(), expected.rgba.end(), layer))
                << "layer " << i << (smooth ? " smooth" : " plain");
        }
    }
}

}  // namespace

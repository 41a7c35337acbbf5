/*
 * Turns the tile pictures and their replacements into one block of equally sized RGBA layers.
 * buildTerrainTileLayers fixes the common size first, then has several threads call
 * terrainLayerPicture and copy each result into its slice. The thread count is the only state kept
 * between calls.
 */
#include "render/terrain_tile_array.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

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
    // A 1024 replacement is cut to 512, while one of 64 leaves the 128 or 256 minimum in force.
    return std::min(size, TerrainTileLayers::kMaxSize);
}

RgbaImage terrainLayerPicture(const RgbaImage& tile, const RgbaImage& replacement, bool smooth,
                              int size) {
    if (present(replacement))
        return resampleBilinear(replacement, size, size);
    if (isWellFormed(tile) && tile.width == TerrainTileSet::kTileSize &&
        tile.height == TerrainTileSet::kTileSize) {
        RgbaImage picture = smooth ? doubleTexture(tile) : tile;
        // At the layer size already: the resampler would only copy it.
        if (picture.width == size && picture.height == size)
            return picture;
        return resampleBilinear(picture, size, size);
    }
    return {};
}

namespace {
// 0 means not set; the setter stores at least 1, so it never returns to that state.
std::atomic<int> gLayerThreads{0};
}  // namespace

void setTerrainLayerThreads(int threads) {
    gLayerThreads.store(std::max(1, threads));
}

int terrainLayerThreads() {
    const int set = gLayerThreads.load();
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound.
    return set > 0 ? set : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

TerrainTileLayers buildTerrainTileLayers(const TerrainTilePictures& tiles,
                                         const TerrainTilePictures& replacements, bool smooth) {
    TerrainTileLayers layers;
    layers.size = terrainLayerSize(replacements, smooth);
    const size_t layerBytes = static_cast<size_t>(layers.size) * layers.size * 4;
    layers.rgba.assign(layerBytes * tiles.size(), 0);
    // Every layer is made from its own tile into its own slice, so the layers are shared out
    // among threads as they come free; the pixels do not depend on which thread made them.
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to one thread, so the slices written never overlap
        // and need no lock.
        for (size_t i = next++; i < tiles.size(); i = next++) {
            const RgbaImage picture =
                terrainLayerPicture(tiles[i], replacements[i], smooth, layers.size);
            // An empty picture fails this test and its layer stays zero, alpha included.
            if (picture.rgba.size() == layerBytes)
                std::memcpy(layers.rgba.data() + i * layerBytes, picture.rgba.data(), layerBytes);
        }
    };
    const size_t cores = static_cast<size_t>(terrainLayerThreads());
    // Both operands are at least 1, so the unsigned subtraction cannot wrap. Eight cores give
    // seven helpers plus the caller.
    const size_t helpers = std::min<size_t>(cores, std::max<size_t>(tiles.size(), 1)) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    // The helpers use this function's locals by reference, so they must finish before it returns.
    for (std::thread& t : threads)
        t.join();
    return layers;
}

}  // namespace vtr

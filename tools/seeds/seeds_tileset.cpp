// Tile sets: the head of each (its directory of 128 tile offsets) after the fuzz target's two
// leading bytes, which choose how far past the minimum size the file runs and so are set to the
// file's own size.
#include <algorithm>

#include "datakit/terrain_writer.h"
#include "render/terrain_tile_set.h"
#include "seeds/seeds.h"

namespace {

std::vector<uint8_t> head(const std::vector<uint8_t>& file) {
    // As the fuzz target reads it: length = minimum size - 0x4000 + ((b0 << 8 | b1) & 0x7FFF).
    const size_t extra = file.size() + 0x4000 - vtr::TerrainTileSet::kMinimumSize;
    const size_t kept = std::min<size_t>(file.size(), vtr::TerrainTileSet::kPixelBase + 64);
    std::vector<uint8_t> out(kept + 2);
    out[0] = static_cast<uint8_t>(extra >> 8);
    out[1] = static_cast<uint8_t>(extra);
    std::copy_n(file.begin(), kept, out.begin() + 2);
    return out;
}

}  // namespace

VTR_SEEDS(fuzz_tileset) {
    seeds.add("default.bin", head(datakit::tileSetBin(datakit::defaultTileSet())));
    const std::vector<uint8_t> demo = seeds::demoMember("BIN01.BIN");
    if (!demo.empty())
        seeds.add("demo.bin", head(demo));
}

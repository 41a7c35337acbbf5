// Tile sets, two megabytes each: the fuzz target's two leading bytes choose how far past the
// minimum size the file runs, so they are set to the file's own size.
#include <algorithm>

#include "datakit/terrain_writer.h"
#include "render/terrain_tile_set.h"
#include "seeds/seeds.h"

namespace {

std::vector<uint8_t> withLength(const std::vector<uint8_t>& file) {
    // As the fuzz target reads it: length = minimum size - 0x4000 + ((b0 << 8 | b1) & 0x7FFF).
    const size_t extra = file.size() + 0x4000 - vtr::TerrainTileSet::kMinimumSize;
    std::vector<uint8_t> out(file.size() + 2);
    out[0] = static_cast<uint8_t>(extra >> 8);
    out[1] = static_cast<uint8_t>(extra);
    std::copy(file.begin(), file.end(), out.begin() + 2);
    return out;
}

}  // namespace

VTR_SEEDS(fuzz_tileset) {
    seeds.add("default.bin", withLength(datakit::tileSetBin(datakit::defaultTileSet())));
    const std::vector<uint8_t> demo = seeds::demoMember("BIN01.BIN");
    if (!demo.empty())
        seeds.add("demo.bin", withLength(demo));
}

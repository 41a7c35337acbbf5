// Terrain load of a full 128-tile set, and the tile array's pixels with the doubler on, on one
// thread per core of the machine and on the cores the process may use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/terrain_writer.h"
#include "platform/process/process_services.h"
#include "render/terrain_map.h"

namespace {

// Builds one synthetic archive in memory on first use and hands the same one to both benchmarks,
// so both load identical data. One benchmark repeats the whole load into a new map; the other
// loads once ahead of its loop and times only the layer call.
const vtr::ResourceArchive& archive() {
    static const vtr::ResourceArchive a = [] {
        datakit::TileSetContent tiles = datakit::defaultTileSet();
        // The mask keeps the sum in a byte: tile 1, row 2, column 3 gives 31 + 4 + 21 = 56.
        tiles.index = [](int t, int r, int c) {
            return static_cast<uint8_t>((t * 31 + r * r + c * 7) & 255);
        };
        datakit::ArchiveWriter w;
        w.add("BIN01.BIN", datakit::tileSetBin(tiles));
        // The masks keep tiles within 0 to 127 and orientations within 0 to 7, the ranges a cell
        // may hold.
        w.add("BENCH.REF", datakit::cellMapRef([](int r, int c) { return (r * 5 + c) & 127; },
                                               [](int r, int c) { return (r + c) & 7; }));
        w.add("DEPTH01.PCX",
              datakit::heightPcx([](int r, int c) { return static_cast<uint8_t>((r + c) & 255); }));
        w.add("SHADOW01.PCX", datakit::heightPcx([](int r, int c) {
                  return static_cast<uint8_t>(100 + ((r ^ c) & 15));
              }));
        vtr::ResourceArchive out;
        out.openBytes(w.build());
        return out;
    }();
    return a;
}

// A textures folder that holds no replacements.
std::string emptyFolder() {
    return (std::filesystem::temp_directory_path() / "vtr_bench_terrain_none").string();
}

void BM_TerrainLoad(benchmark::State& state) {
    const vtr::TerrainLoadOptions options{emptyFolder(), false, true};
    for (auto _ : state) {
        vtr::TerrainMap map;
        std::string error;
        benchmark::DoNotOptimize(map.load(archive(), 1, "BENCH", options, error));
    }
}
BENCHMARK(BM_TerrainLoad)->Unit(benchmark::kMillisecond);

// Argument 0: one thread per core of the machine (as before the affinity was read); 1: the
// cores the process may use, as the program sets it (run pinned, e.g. taskset -c 0-3).
void BM_TerrainTileLayersDoubled(benchmark::State& state) {
    vtr::setTerrainLayerThreads(
        state.range(0) == 0 ? std::max(1, static_cast<int>(std::thread::hardware_concurrency()))
                            : vtr::platform::usableCores());
    state.counters["threads"] = vtr::terrainLayerThreads();
    vtr::TerrainMap map;
    std::string error;
    if (!map.load(archive(), 1, "BENCH", {emptyFolder(), false, true}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(map.tileLayers(true).rgba.data());
}
BENCHMARK(BM_TerrainTileLayersDoubled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// World step with a 300-unit mission, and the mission load.
#include <benchmark/benchmark.h>

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "datakit/mission_writer.h"
#include "sim/mission_loader.h"
#include "sim/world.h"

namespace {

// Writes one mission, its height picture and its tables into an in-memory archive and image, once,
// and shares them read-only between two benchmarks. One loads the mission into a new World each
// pass; the other starts it once and then steps that World repeatedly.
struct Data {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
};

const Data& data() {
    static const Data d = [] {
        datakit::MissionWriter m;
        m.add("VTR", 30000, -1, 30000);
        // The VTR entry above plus 299 here make 300 units. Remainders of i spread kinds,
        // categories, groups and slots without random numbers, so each run gets the same mission:
        // i = 7 is a MIG29 at x 6839, z 4291, category 3, group 7, slot 1.
        for (int i = 1; i < 300; ++i) {
            const uint8_t category = static_cast<uint8_t>(i % 4);
            auto& o = m.add(i % 2 ? "MIG29" : "TANK", (i * 977) % 65536, i % 3 ? -1 : 32000,
                            (i * 613) % 65536, category, i % 5 ? 4 : 2);
            o.mobile = 1;
            o.group = static_cast<uint8_t>(i % 16);
            o.wingSlot = static_cast<uint8_t>(i % 3);
        }
        m.routes = {{{0, datakit::toFixed(2000), 0, 0, 0}}};
        m.taxiNetworks = {{{0, 0, 1, 0}, {datakit::toFixed(500), 0, 0, 0}}};
        datakit::ArchiveWriter a;
        a.add("BENCH.ORF", m.build());
        a.add("DEPTH01.PCX", datakit::heightPcx([](int r, int c) {
                  return static_cast<uint8_t>((r * 3 + c * 5) & 63);
              }));
        datakit::ImageWriter iw;
        datakit::putLegacyTables(iw, datakit::defaultTables());
        Data out;
        out.archive.openBytes(a.build(), a.key());
        out.image.assign(iw.build());
        return out;
    }();
    return d;
}

void BM_MissionLoad(benchmark::State& state) {
    const Data& d = data();
    for (auto _ : state) {
        sim::World w;
        std::string error;
        benchmark::DoNotOptimize(sim::loadMission(w, d.archive, d.image, "BENCH", error));
    }
}
BENCHMARK(BM_MissionLoad);

void BM_WorldStep(benchmark::State& state) {
    const Data& d = data();
    sim::World w;
    std::string error;
    if (!w.startMission(d.archive, d.image, "BENCH", nullptr, false, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim::ControlSample s;
    s.stickY = 20;
    for (auto _ : state) {
        w.step(s);
        // Stepping past 4000 starts the mission over, so long runs keep measuring the same stretch
        // of it; the restart's cost falls inside the timed loop.
        if (w.stepCount > 4000)
            w.restart();
    }
}
BENCHMARK(BM_WorldStep);

}  // namespace
BENCHMARK_MAIN();

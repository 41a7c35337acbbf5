// The World step of the 300-unit battle flown by the native behaviour and by the legacy AI
// programs of the demo image through the bridge (--aivm), in the same run, so the two figures
// compare directly.
#include <benchmark/benchmark.h>

#include <string>

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/battle_writer.h"
#include "datakit/image_writer.h"
#include "demodata/demo_ai.h"
#include "sim/ai/ai_bridge.h"
#include "sim/world.h"

namespace {

struct Battle {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
};

const Battle& battle() {
    static const Battle b = [] {
        datakit::ArchiveWriter a;
        datakit::ImageWriter iw;
        datakit::addBattles(a, iw, {});
        demodata::putDemoAi(iw);
        Battle out;
        out.archive.openBytes(a.build(), a.key());
        out.image.assign(iw.build());
        return out;
    }();
    return b;
}

// state.range(0): 0 native, 1 the legacy AI.
void BM_BattleStep(benchmark::State& state) {
    const Battle& b = battle();
    const bool aivm = state.range(0) != 0;
    sim::World w;
    std::string error;
    auto start = [&] {
        if (!w.startMission(b.archive, b.image, "BATTLE", nullptr, false, error))
            return false;
        if (aivm)
            sim::attachAiBridge(w);
        sim::ControlSample s;
        // Into the fight: contacts made, missiles launched, the parked flight taxiing.
        for (int i = 0; i < 800; ++i) {
            w.step(s);
            w.events.clear();
            w.wrecks.clear();
        }
        return true;
    };
    if (!start()) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim::ControlSample s;
    s.stickX = 10;
    int64_t missiles = 0;
    for (auto _ : state) {
        w.step(s);
        missiles += static_cast<int64_t>(w.missiles.size());
        w.events.clear();
        w.wrecks.clear();
        if (w.stepCount > 2800) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
    }
    state.counters["missilesInFlight"] =
        benchmark::Counter(static_cast<double>(missiles), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BattleStep)->ArgName("aivm")->Arg(0)->Arg(1);

}  // namespace
BENCHMARK_MAIN();

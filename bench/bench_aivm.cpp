// The World step of the 300-unit battle flown by the native behaviour and by the legacy AI
// programs of the demo image through the bridge (--aivm), in the same run, so the two figures
// compare directly; and the step of the scale battles with the bridge on, against unit count.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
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

// A scale battle (a square block of fighters of both sides 300 wu apart) with the demo image's
// programs, made once per fighter count.
struct Scale {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
};

const Scale& scale(int fighters) {
    static std::map<int, std::unique_ptr<Scale>> made;
    std::unique_ptr<Scale>& s = made[fighters];
    if (!s) {
        datakit::ArchiveWriter a;
        datakit::ImageWriter iw;
        datakit::addBattles(a, iw, {fighters});
        demodata::putDemoAi(iw);
        s = std::make_unique<Scale>();
        s->archive.openBytes(a.build(), a.key());
        s->image.assign(iw.build());
    }
    return *s;
}

// Timed steps: from the mission start, where every program makes its first searches at once,
// through the approach of the two sides into the gunfight, then back to the start, so that
// every run times the same steps.
constexpr int kScaleWindow = 240;

// How the step with every fighter flown by the legacy AI programs grows with the unit count.
void BM_AivmScaleStep(benchmark::State& state) {
    const int fighters = static_cast<int>(state.range(0));
    const Scale& d = scale(fighters);
    sim::World start;
    std::string error;
    if (!start.startMission(d.archive, d.image, datakit::scaleMissionId(fighters), nullptr, false,
                            error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int32_t first = start.stepCount;
    // The bridge belongs to one World: each copy gets its own, set up at its first step.
    sim::World w = start;
    sim::attachAiBridge(w);
    sim::ControlSample s;
    for (auto _ : state) {
        w.step(s);
        w.events.clear();
        w.wrecks.clear();
        if (w.stepCount - first >= kScaleWindow) {
            state.PauseTiming();
            w = start;
            sim::attachAiBridge(w);
            state.ResumeTiming();
        }
    }
    state.counters["units"] = static_cast<double>(w.units.size());
}
// Whole windows, so every run times the same steps.
BENCHMARK(BM_AivmScaleStep)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(2 * kScaleWindow)
    ->Unit(benchmark::kMillisecond);


// The first step alone: the bridge's set-up and every program's first run, in which each
// wingman without a leader looks for a target.
void BM_AivmScaleFirstStep(benchmark::State& state) {
    const int fighters = static_cast<int>(state.range(0));
    const Scale& d = scale(fighters);
    sim::World start;
    std::string error;
    if (!start.startMission(d.archive, d.image, datakit::scaleMissionId(fighters), nullptr, false,
                            error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim::World w;
    sim::ControlSample s;
    for (auto _ : state) {
        state.PauseTiming();
        w = start;
        sim::attachAiBridge(w);
        state.ResumeTiming();
        w.step(s);
    }
    state.counters["units"] = static_cast<double>(w.units.size());
}
BENCHMARK(BM_AivmScaleFirstStep)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();

// The World step of a 300-unit battle: fighters of both sides in the air, a flight taxiing out
// to take off, missile sites with their launchers, anti-aircraft guns and armour, measured once
// the fighting has started and missiles are in flight.
#include <benchmark/benchmark.h>

#include <string>

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/battle_writer.h"
#include "datakit/image_writer.h"
#include "datakit/mission_writer.h"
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
        Battle out;
        out.archive.openBytes(a.build(), a.key());
        out.image.assign(iw.build());
        return out;
    }();
    return b;
}

void BM_CombatStep(benchmark::State& state) {
    const Battle& b = battle();
    sim::World start;
    std::string error;
    if (!start.startMission(b.archive, b.image, "BATTLE", nullptr, false, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim::ControlSample s;
    s.stickX = 10;
    // Into the fight: contacts made, missiles launched, the parked flight taxiing.
    for (int i = 0; i < 800; ++i) {
        start.step(s);
        start.events.clear();
        start.wrecks.clear();
    }
    sim::World w = start;
    int64_t missiles = 0;
    for (auto _ : state) {
        w.step(s);
        missiles += static_cast<int64_t>(w.missiles.size());
        w.events.clear();
        w.wrecks.clear();
        if (w.stepCount > 2800) {
            state.PauseTiming();
            w = start;
            state.ResumeTiming();
        }
    }
    state.counters["missilesInFlight"] =
        benchmark::Counter(static_cast<double>(missiles), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CombatStep);

// How the step grows with the number of units: a square block of fighters of both sides 300 wu
// apart, measured once they have met. The counter is the time per step divided by the units.
void BM_ScaleStep(benchmark::State& state) {
    const int fighters = static_cast<int>(state.range(0));
    datakit::ArchiveWriter a;
    datakit::ImageWriter iw;
    datakit::addBattles(a, iw, {fighters});
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
    archive.openBytes(a.build(), a.key());
    image.assign(iw.build());
    sim::World w;
    std::string error;
    if (!w.startMission(archive, image, datakit::scaleMissionId(fighters), nullptr, false,
                        error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim::ControlSample s;
    for (int i = 0; i < 40; ++i) {
        w.step(s);
        w.events.clear();
        w.wrecks.clear();
    }
    for (auto _ : state) {
        w.step(s);
        w.events.clear();
        w.wrecks.clear();
    }
    state.counters["units"] = static_cast<double>(w.units.size());
}
BENCHMARK(BM_ScaleStep)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();

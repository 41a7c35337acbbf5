// The World step of a 300-unit battle: fighters of both sides in the air, a flight taxiing out
// to take off, missile sites with their launchers, anti-aircraft guns and armour, measured once
// the fighting has started and missiles are in flight.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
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

// The data of a scale battle, made once per fighter count.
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
        s = std::make_unique<Scale>();
        s->archive.openBytes(a.build(), a.key());
        s->image.assign(iw.build());
    }
    return *s;
}

// Steps of a scale battle that are timed, from just before the two sides meet through the
// thick of the gunfight (tens of thousands of bullets at 10,000 units) and back to the snapshot,
// so that the figure does not depend on how many iterations the library picks.
constexpr int kScaleWarmUp = 40;
constexpr int kScaleWindow = 200;

// How the step grows with the number of units: a square block of fighters of both sides 300 wu
// apart, measured once they have met.
void BM_ScaleStep(benchmark::State& state) {
    const int fighters = static_cast<int>(state.range(0));
    const Scale& d = scale(fighters);
    sim::World start;
    std::string error;
    if (!start.startMission(d.archive, d.image, datakit::scaleMissionId(fighters), nullptr, false,
                            error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim::ControlSample s;
    for (int i = 0; i < kScaleWarmUp; ++i) {
        start.step(s);
        start.events.clear();
        start.wrecks.clear();
    }
    sim::World w = start;
    int64_t bullets = 0;
    for (auto _ : state) {
        w.step(s);
        bullets += static_cast<int64_t>(w.bullets.size());
        w.events.clear();
        w.wrecks.clear();
        if (w.stepCount >= kScaleWarmUp + kScaleWindow) {
            state.PauseTiming();
            w = start;
            state.ResumeTiming();
        }
    }
    state.counters["units"] = static_cast<double>(w.units.size());
    state.counters["bulletsInFlight"] =
        benchmark::Counter(static_cast<double>(bullets), benchmark::Counter::kAvgIterations);
}
// Whole windows, so every run times the same steps.
BENCHMARK(BM_ScaleStep)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Iterations(2 * kScaleWindow)
    ->Unit(benchmark::kMillisecond);

// Mission start of a scale battle: loading the mission, the terrain and the restart's set-up of
// every unit (leaders, launchers, the first behaviour).
void BM_ScaleStart(benchmark::State& state) {
    const int fighters = static_cast<int>(state.range(0));
    const Scale& d = scale(fighters);
    const std::string id = datakit::scaleMissionId(fighters);
    for (auto _ : state) {
        sim::World w;
        std::string error;
        if (!w.startMission(d.archive, d.image, id, nullptr, false, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(w.units.data());
    }
}
BENCHMARK(BM_ScaleStart)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();

// What recording a flight costs, and what its ACMI export costs.
//
// BM_RecordingStep: RecordingWriter fed the inputs of an hour of flight (144000 steps), by a
// keyboard pilot (keys held for a fraction of a second to a few seconds, bursts of fire, a
// command key now and then) and by a joystick pilot (the stick moves almost every step). The
// time is per step; bytesPerHour is the size of the whole hour's recording.
//
// BM_AcmiExportHour: an hour of a demo mission (DM01: two airfields, ships, interceptors, a
// patrol and raiders) flown by a scripted take-off and a simple pilot, of a block of 16
// fighters fighting it out, and of the 300-unit battle (every kind of unit, the heavy case); the
// time is the export's alone (taken around its calls), worldSeconds the World's steps of the same
// hour, bytes the size of the ACMI text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/battle_writer.h"
#include "datakit/image_writer.h"
#include "demodata/demo_image.h"
#include "demodata/demo_missions.h"
#include "demodata/demo_terrain.h"
#include "records/acmi_export.h"
#include "records/recording.h"
#include "sim/flight_model.h"
#include "sim/undercarriage.h"
#include "sim/world.h"

namespace {

constexpr int64_t kHourSteps = 144000;

struct Input {
    sim::ControlSample sample;
    bool key = false;  // a command key before the step
};

int stickValue(std::mt19937& rng) {
    const uint32_t r = rng() % 8;
    return r < 4 ? 0 : r < 6 ? 127 : -127;
}

// An hour of keyboard flying: each control held for 10 to 120 steps.
std::vector<Input> keyboardHour() {
    std::mt19937 rng(7);
    std::vector<Input> out(kHourSteps);
    int64_t nextChange = 0, fireUntil = -1;
    sim::ControlSample held;
    for (int64_t s = 0; s < kHourSteps; ++s) {
        if (s == nextChange) {
            held.stickX = stickValue(rng);
            held.stickY = stickValue(rng);
            held.rudder = rng() % 10 == 0 ? 127 : 0;
            nextChange = s + 10 + static_cast<int64_t>(rng() % 111);
            if (rng() % 6 == 0)
                fireUntil = s + 10 + static_cast<int64_t>(rng() % 31);
        }
        out[static_cast<size_t>(s)].sample = held;
        out[static_cast<size_t>(s)].sample.fire = s < fireUntil ? 1 : 0;
        out[static_cast<size_t>(s)].key = rng() % 200 == 0;
    }
    return out;
}

// An hour on a joystick: smooth stick movement, rounded to the sample's integers.
std::vector<Input> joystickHour() {
    std::vector<Input> out(kHourSteps);
    for (int64_t s = 0; s < kHourSteps; ++s) {
        const double t = static_cast<double>(s) * 0.025;
        sim::ControlSample& c = out[static_cast<size_t>(s)].sample;
        c.stickX =
            static_cast<int32_t>(std::lround(60 * std::sin(t * 0.7) + 20 * std::sin(t * 3.1)));
        c.stickY =
            static_cast<int32_t>(std::lround(40 * std::sin(t * 0.43) + 15 * std::sin(t * 2.3)));
        c.rudder = static_cast<int32_t>(std::lround(8 * std::sin(t * 0.2)));
        c.fire = std::fmod(t, 40.0) < 1.0 ? 1 : 0;
        out[static_cast<size_t>(s)].key = s % 200 == 0;
    }
    return out;
}

vtr::RecordingHeader header() {
    vtr::RecordingHeader h;
    h.programVersion = "vtrnative bench";
    h.missionId = "DM01";
    h.archiveHash = 0x0123456789abcdefull;
    h.imageHash = 0xfedcba9876543210ull;
    return h;
}

void record(vtr::RecordingWriter& w, const Input& in) {
    if (in.key)
        w.key({0x22, false, false, false, false, false, 'G'});
    w.step(in.sample);
}

// state.range(0): 0 keyboard, 1 joystick.
void BM_RecordingStep(benchmark::State& state) {
    const std::vector<Input> hour = state.range(0) == 0 ? keyboardHour() : joystickHour();
    {
        vtr::RecordingWriter whole(header());
        for (const Input& in : hour)
            record(whole, in);
        state.counters["bytesPerHour"] = static_cast<double>(whole.finish().size());
    }
    auto writer = std::make_unique<vtr::RecordingWriter>(header());
    size_t next = 0;
    for (auto _ : state) {
        record(*writer, hour[next]);
        if (++next == hour.size()) {
            state.PauseTiming();
            writer = std::make_unique<vtr::RecordingWriter>(header());
            next = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecordingStep)->Arg(0)->Arg(1);

struct Data {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
};

const Data& demo() {
    static const Data d = [] {
        datakit::ArchiveWriter a;
        datakit::ImageWriter iw;
        demodata::putDemoImage(iw);
        demodata::putDemoTerrainSets(a);
        demodata::putDemoMissions(a);
        Data out;
        out.archive.openBytes(a.build(), a.key());
        out.image.assign(iw.build());
        return out;
    }();
    return d;
}

const Data& fighters() {
    static const Data d = [] {
        datakit::ArchiveWriter a;
        datakit::ImageWriter iw;
        datakit::addBattles(a, iw, {16});  // "BATTLE" too
        Data out;
        out.archive.openBytes(a.build(), a.key());
        out.image.assign(iw.build());
        return out;
    }();
    return d;
}

// The player's part of the demo sortie, by the step count of the current run: the take-off the
// demo's take-off notice asks for, then a pilot holding a gentle climb to 8000 ft and level
// flight there, banking into a 30-degree turn for half a minute in every one and a half; a lost
// aircraft restarts the mission.
void pilot(sim::World& w, sim::ControlSample& c) {
    const int32_t s = w.stepCount + 1;
    c = {};
    if (s == 1)
        sim::setThrottle(w, 110);
    if (s >= 535 && s < 550)
        c.stickY = 127;
    if (s == 600)
        sim::toggleGear(w);
    if (s == 700)
        sim::setThrottle(w, 90);
    const sim::Unit* p = w.player();
    if (s < 700 || !p)
        return;
    constexpr double kDegree = 3.141592653589793 / 180.0;
    const double feet = p->y * 16.0;
    const double pitch = std::clamp((8000.0 - feet) / 200.0, -5.0, 10.0) * kDegree;
    const double roll = (s / 1200) % 3 == 2 ? 30.0 * kDegree : 0.0;
    c.stickY = static_cast<int32_t>(std::clamp((pitch - p->pitch) * 600.0, -127.0, 127.0));
    c.stickX = static_cast<int32_t>(std::clamp((roll - p->roll) * 300.0, -127.0, 127.0));
}

// state.range(0): 0 the demo mission, 1 sixteen fighters, 2 the 300-unit battle.
void BM_AcmiExportHour(benchmark::State& state) {
    const bool demoMission = state.range(0) == 0;
    const Data& d = demoMission ? demo() : fighters();
    const std::string mission = demoMission           ? "DM01"
                                : state.range(0) == 1 ? datakit::scaleMissionId(16)
                                                      : "BATTLE";
    using Clock = std::chrono::steady_clock;
    double worldSeconds = 0;
    size_t bytes = 0;
    uint32_t objects = 0;
    for (auto _ : state) {
        sim::World w;
        std::string error;
        if (!w.startMission(d.archive, d.image, mission, nullptr, false, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        vtr::AcmiExporter exporter({mission, "vtrnative", "bench", "", ""});
        Clock::duration exportTime{}, worldTime{};
        auto t0 = Clock::now();
        exporter.start(w);
        exportTime += Clock::now() - t0;
        sim::ControlSample c;
        for (int64_t s = 0; s < kHourSteps; ++s) {
            t0 = Clock::now();
            if (demoMission) {
                const sim::Unit* p = w.player();
                if (!p || p->destroyed)
                    w.restart();
                pilot(w, c);
            }
            w.step(c);
            w.events.clear();
            w.wrecks.clear();
            const auto t1 = Clock::now();
            exporter.step(w);
            const auto t2 = Clock::now();
            worldTime += t1 - t0;
            exportTime += t2 - t1;
        }
        t0 = Clock::now();
        const std::string text = exporter.finish(w);
        exportTime += Clock::now() - t0;
        bytes = text.size();
        objects = exporter.objectCount();
        worldSeconds = std::chrono::duration<double>(worldTime).count();
        state.SetIterationTime(std::chrono::duration<double>(exportTime).count());
    }
    state.counters["worldSeconds"] = worldSeconds;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["objects"] = objects;
}
BENCHMARK(BM_AcmiExportHour)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();

// The World step of a 300-unit battle: fighters of both sides in the air, a flight taxiing out
// to take off, missile sites with their launchers, anti-aircraft guns and armour, measured once
// the fighting has started and missiles are in flight.
#include <benchmark/benchmark.h>

#include <string>

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "datakit/mission_writer.h"
#include "sim/world.h"

namespace {

using datakit::toFixed;

struct Battle {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
};

datakit::MissionWriter battleMission() {
    datakit::MissionWriter m;
    m.add("VTR", 32768, 16 * 1500, 30000, 0, 2).id = 1;
    uint8_t id = 2;
    auto next = [&id] { return id = static_cast<uint8_t>(id == 255 ? 2 : id + 1); };
    // 200 fighters in the air, 3000 wu apart across the front, both sides in flights of four.
    for (int i = 0; i < 200; ++i) {
        const bool enemy = i % 2 == 0;
        const int row = i / 20, col = i % 20;
        auto& o = m.add(enemy ? "MIG29" : "F16", 26000 + col * 650, 16 * (900 + 60 * row),
                        enemy ? 33500 + row * 120 : 28500 - row * 120, 0, enemy ? 4 : 2);
        o.id = next();
        o.heading = enemy ? 128 : 0;
        o.subtype = static_cast<uint8_t>(i % 2 ? 1 : 0);
        o.group = static_cast<uint8_t>(10 + i / 4);
        o.wingSlot = static_cast<uint8_t>(i % 4);
        o.mobile = 1;
        o.skill = static_cast<uint8_t>(i % 4);
        o.route = 0;
        o.wideSearch = static_cast<uint8_t>(i % 3 == 0);
    }
    // A parked flight of 20 that taxis out and takes off one after another.
    for (int i = 0; i < 20; ++i) {
        auto& o = m.add("MIG29", 40000 + i * 10, -1, 40000, 0, 4);
        o.id = next();
        o.group = 80;
        o.wingSlot = static_cast<uint8_t>(i == 0 ? 0 : 1);
        o.mobile = 1;
        o.taxiNetwork = 0;
        o.route = 0;
    }
    // 10 missile sites with two launchers each, 10 guns, 30 tanks and 9 structures.
    for (int i = 0; i < 10; ++i) {
        const int32_t x = 27000 + i * 1200, z = 31000 + (i % 2) * 1500;
        auto& site = m.add("SA2SITE", x, -1, z, 1, 4);
        site.subtype = 2;
        site.id = next();
        for (int k = 0; k < 2; ++k) {
            auto& l = m.add("SA2", x + 60 * (k + 1), -1, z, 1, 4);
            l.subtype = 1;
            l.id = next();
        }
        auto& gun = m.add("ARTEMIS", x, -1, z + 400, 1, 4);
        gun.subtype = 0;
        gun.id = next();
    }
    for (int i = 0; i < 30; ++i)
        m.add("TANK", 26000 + i * 400, -1, 32500, 1, i % 3 ? 4 : 2).id = next();
    for (int i = 0; i < 9; ++i) {
        auto& b = m.add("BUNKER", 28000 + i * 900, -1, 34000, 2, 4);
        b.subtype = static_cast<uint8_t>(i % 5);
        b.id = next();
    }
    m.taxiNetworks = {
        {{toFixed(40000), toFixed(40030), 2, 0}, {toFixed(40000), toFixed(40060), 1, 0}}};
    m.routes = {{{toFixed(32768), toFixed(1200), toFixed(31000), 0, 0},
                 {toFixed(28000), toFixed(1200), toFixed(33000), 6, 0},
                 {toFixed(36000), toFixed(1200), toFixed(33000), 1, 0}}};
    m.goals = {{0, 0, 10, 3, 0, 0, {}}, {2, 0, 0, 3, 1, 50, {}}, {3, 0, 0, 0, 0, 80, {}}};
    return m;
}

const Battle& battle() {
    static const Battle b = [] {
        datakit::ArchiveWriter a;
        a.add("BATTLE.ORF", battleMission().build());
        a.add("DEPTH01.PCX", datakit::heightPcx([](int r, int c) {
                  return static_cast<uint8_t>(((r * 3 + c * 5) & 31) + 4);
              }));
        datakit::ImageWriter iw;
        datakit::putLegacyTables(iw, datakit::defaultTables());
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

}  // namespace
BENCHMARK_MAIN();

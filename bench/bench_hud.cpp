// One HUD frame on a 1920×1080 canvas with a busy flight: a locked target, a route, the goals
// panel, messages and the landing aid. The canvas upload needs the shell's GL context, so only
// the CPU frame is measured here; the upload is one texture update and one draw.
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>

#include "cockpit/bitmap_font.h"
#include "cockpit/hud.h"
#include "data/legacy_image.h"
#include "datakit/font_writer.h"
#include "datakit/hud_texts_writer.h"
#include "sim/world.h"

namespace {

struct Scene {
    vtr::LegacyImage image;
    sim::World world;
    vtr::BitmapFont font;
    std::vector<vtr::HudRunway> runways = {{30000, 34000, 0}};
    vtr::HudInputs inputs;
};

// The scene is built once, on the first call, and handed out by reference. BM_HudFrame1080 fetches
// it before its loop, which keeps the set-up out of the timing.
Scene& scene() {
    static Scene s = [] {
        Scene sc;
        datakit::ImageWriter iw;
        datakit::putHudTexts(iw);
        sc.image.assign(iw.build());
        sc.world.image = &sc.image;
        const datakit::FontPicture pic =
            datakit::makeFontPicture(datakit::builtinFontGlyphs(), datakit::kBuiltinFontHeight);
        sc.font.cut(pic.picture);
        sc.font.charMap = datakit::builtinCharMap();

        sim::World& w = sc.world;
        sim::Unit player;
        player.name = "VTR";
        player.side = sim::kSidePlayer;
        player.onGround = 0;
        player.x = player.z = 30000;
        player.y = 150;
        player.heading = 0.2;
        player.pitch = 0.05;
        player.route = 0;
        w.units.push_back(player);
        w.playerIndex = 0;
        // No step is run to derive these vectors, so they are worked out by hand from the heading
        // 0.2 and pitch 0.05 set above and must change with them. Forward is (sin h cos p, sin p,
        // cos h cos p), about (0.198, 0.050, 0.979), of unit length.
        w.human.flight.forward = {std::sin(0.2) * std::cos(0.05), std::sin(0.05),
                                  std::cos(0.2) * std::cos(0.05)};
        // This is forward pitched up by a quarter turn at the same heading: (-sin h sin p, cos p,
        // -cos h sin p). Its dot product with forward is zero, which describes wings-level flight.
        w.human.flight.up = {-std::sin(0.2) * std::sin(0.05), std::cos(0.05),
                             -std::cos(0.2) * std::sin(0.05)};
        // Velocity lies exactly along the nose with length 0.8, so there is no sideslip or angle
        // of attack in the scene.
        w.human.flight.velocity = w.human.flight.forward * 0.8;
        w.human.flight.throttleCommand = 90;
        w.human.flight.gearPosition = 20;
        w.human.flight.fuel = 4000;
        w.human.flight.stallWarning = 1;
        w.stepCount = 16;
        sim::Unit target;
        target.name = "MIG29";
        target.onGround = 0;
        target.id = 7;
        // The target is 300 across, 1500 along and 30 above the player, a horizontal distance of
        // about 1530. Its bearing, atan2(300, 1500), is about 0.197 rad against the heading of
        // 0.2, so it sits almost dead ahead.
        target.x = 30300;
        target.z = 31500;
        target.y = 180;
        target.speed = 1.2;
        w.units.push_back(target);
        // This is the target's position in w.units, not its id of 7. The player must be pushed
        // first for index 0 and this 1 to hold.
        w.human.lockedTarget = 1;
        w.human.lockState = 2;
        w.human.selectedWeapon = 2;
        w.human.ammo = {500, 2, 4, 2};
        w.mission.routes = {{sim::Waypoint{31000, 0, 33000, 3, 7}}};
        // Eight goals give each subjectKind from 0 to 3 twice. Only odd i are done, so kinds 1 and
        // 3 are finished while 0 and 2 stay open, and the panel has both states to draw.
        for (int i = 0; i < 8; ++i) {
            sim::Goal g;
            g.subjectKind = i % 4;
            g.subject = i;
            g.action = 3;
            g.actionParam = i % 4;
            g.done = static_cast<uint8_t>(i % 2);
            w.mission.goals.push_back(g);
        }
        w.counters.goalsRequired = {2, 2, 2, 2};
        for (int i = 0; i < 5; ++i)
            w.notices.push_back({"MISSILE LAUNCH! (G: countermeasures)", 100});
        sc.inputs.width = 1920;
        sc.inputs.height = 1080;
        // Both font pointers share the one font cut above, so the benchmark needs no font files.
        sc.inputs.small640 = &sc.font;
        sc.inputs.small320 = &sc.font;
        sc.inputs.goalsPanel = true;
        sc.inputs.viewNotice = "COCKPIT";
        sc.inputs.viewNoticeExpiry = 10;
        sc.inputs.runways = &sc.runways;
        return sc;
    }();
    return s;
}

void BM_HudFrame1080(benchmark::State& state) {
    Scene& s = scene();
    // One canvas serves all iterations, so its construction is not timed.
    vtr::Canvas2D canvas;
    for (auto _ : state) {
        // The world is not stepped between frames, so the iterations draw the same situation and
        // their times can be averaged.
        vtr::drawHud(canvas, s.world, s.inputs);
        benchmark::DoNotOptimize(std::as_const(canvas).pixels());
    }
}
BENCHMARK(BM_HudFrame1080);

}  // namespace

BENCHMARK_MAIN();

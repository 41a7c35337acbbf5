// The HUD on nonsense: NaN, infinities and huge values in every position, angle, speed and load
// it reads, out-of-range indices, and windows of no size or of extreme shapes. Nothing is checked
// in the picture; the sanitizer build ends the run at the first undefined conversion or access.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <vector>

#include "cockpit/hud.h"
#include "data/legacy_image.h"
#include "datakit/hud_texts_writer.h"
#include "sim/world.h"
#include "test_fonts.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A flight with something in every HUD block: a locked target, a missile after it, a route,
// goals, messages and the view notice.
struct GuardRig {
    // ASSERT macros cannot be used in a constructor, so a bad image is reported with EXPECT and
    // the run goes on. The world's image pointer and both font pointers in the inputs aim at
    // members of this same rig: a copied or moved rig would still point into the old one, so build
    // it in place.
    GuardRig() {
        datakit::ImageWriter iw;
        datakit::putHudTexts(iw);
        EXPECT_TRUE(image.assign(iw.build()));
        world.image = &image;
        sim::Unit p;
        p.name = "VTR";
        p.side = sim::kSidePlayer;
        p.isPlayer = 1;
        p.onGround = 0;
        p.x = p.z = 30000;
        p.y = 100;
        world.units.push_back(p);
        // The copy keeps the player's x and y, so with 300 added to z the target lies further
        // along the line of flight at the same height. It becomes unit 1, the index that
        // lockedTarget and the missile's target use below.
        sim::Unit t = p;
        t.name = "MIG29";
        t.side = sim::kSideEnemy;
        t.isPlayer = 0;
        t.z += 300;
        world.units.push_back(t);
        world.playerIndex = 0;
        world.human.lockedTarget = 1;
        world.human.lockState = 2;
        world.human.selectedWeapon = 1;
        world.human.ammo = {100, 2, 2, 1};
        world.human.flight.velocity = {0, 0, 1};
        world.human.flight.gearPosition = 0;
        // At z 30100 the missile is between the two units, 100 past the player and 200 short of
        // the target.
        world.missiles.push_back(
            {.weapon = 1, .owner = 0, .target = 1, .x = 30000, .y = 100, .z = 30100});
        world.mission.routes = {{{31000, 100, 31000, 0, 0}, {32000, 200, 32000, 0, 0}}};
        world.units[0].route = 0;
        world.mission.goals.push_back({});
        world.counters.goalsRequired = {1, 0, 0, 0};
        world.postNotice("NOTICE", 5);
        font = cockpit_test::builtinFont();
        inputs.small640 = inputs.small320 = &font;
        inputs.viewNotice = "PLAYER COCKPIT";
        inputs.viewNoticeExpiry = 10;
        inputs.goalsPanel = true;
    }
    // Size and view are written into the inputs before the call, so a poke must leave those three
    // fields alone: whatever it put there would be replaced here.
    void draw(int width, int height, int cameraMode) {
        inputs.width = width;
        inputs.height = height;
        inputs.cameraMode = cameraMode;
        vtr::drawHud(canvas, world, inputs);
    }
    vtr::LegacyImage image;
    sim::World world;
    vtr::BitmapFont font;
    vtr::Canvas2D canvas;
    vtr::HudInputs inputs;
};

using Poke = std::function<void(GuardRig&, double)>;

// Builds a list of closures that take the rig as an argument instead of holding one, so the same
// list can be applied to any number of fresh rigs. Most of them reach their field through a
// pointer to member, and a new real field of the same kind needs just one more entry in its list.
std::vector<Poke> realInputs() {
    auto v3 = [](sim::V3 sim::PlayerFlight::*field) -> Poke {
        return [field](GuardRig& r, double v) { r.world.human.flight.*field = {v, v, v}; };
    };
    auto flight = [](double sim::PlayerFlight::*field) -> Poke {
        return [field](GuardRig& r, double v) { r.world.human.flight.*field = v; };
    };
    auto unit = [](double sim::Unit::*field, int index) -> Poke {
        return [field, index](GuardRig& r, double v) {
            r.world.units[static_cast<size_t>(index)].*field = v;
        };
    };
    std::vector<Poke> pokes;
    // Index 0 is the player and 1 the locked target, so nonsense reaches the HUD both as the
    // viewer's own state and as the thing it points at.
    for (int index : {0, 1})
        for (double sim::Unit::*f :
             {&sim::Unit::x, &sim::Unit::y, &sim::Unit::z, &sim::Unit::heading, &sim::Unit::pitch,
              &sim::Unit::roll, &sim::Unit::speed})
            pokes.push_back(unit(f, index));
    for (sim::V3 sim::PlayerFlight::*f :
         {&sim::PlayerFlight::velocity, &sim::PlayerFlight::forward, &sim::PlayerFlight::up,
          &sim::PlayerFlight::pilotPosition})
        pokes.push_back(v3(f));
    for (double sim::PlayerFlight::*f :
         {&sim::PlayerFlight::yawRate, &sim::PlayerFlight::pitchRate, &sim::PlayerFlight::rollRate,
          &sim::PlayerFlight::fuel, &sim::PlayerFlight::gLoad, &sim::PlayerFlight::angleOfAttack,
          &sim::PlayerFlight::pilotHeading})
        pokes.push_back(flight(f));
    for (double sim::HumanAircraft::*f :
         {&sim::HumanAircraft::seekerAzimuth, &sim::HumanAircraft::seekerElevation,
          &sim::HumanAircraft::seekerLateral, &sim::HumanAircraft::seekerVertical})
        pokes.push_back([f](GuardRig& r, double v) { r.world.human.*f = v; });
    pokes.push_back([](GuardRig& r, double v) { r.world.missionTime = static_cast<float>(v); });
    pokes.push_back([](GuardRig& r, double v) {
        sim::Missile& m = r.world.missiles[0];
        m.x = m.y = m.z = m.heading = m.pitch = v;
    });
    pokes.push_back([](GuardRig& r, double v) {
        for (sim::Waypoint& w : r.world.mission.routes[0])
            w.x = w.y = w.z = v;
    });
    pokes.push_back([](GuardRig& r, double v) { r.inputs.brightness = static_cast<float>(v); });
    pokes.push_back([](GuardRig& r, double v) { r.inputs.cameraForward = {v, v, v}; });
    pokes.push_back([](GuardRig& r, double v) { r.inputs.cameraUp = {v, 0, v}; });
    // The clock and the expiry get opposite signs, so the list of values covers both states of the
    // notice: 3e9 puts the clock far past an expiry of -3e9, while -3e9 leaves the notice with
    // time to run.
    pokes.push_back([](GuardRig& r, double v) {
        r.inputs.cameraClock = v;
        r.inputs.viewNoticeExpiry = -v;
    });
    return pokes;
}

// Integer values travel as double so that both lists share the Poke type. The casts back to
// int32_t are defined because the values fed in, INT_MIN to INT_MAX, fit a double exactly. The
// reals of the other list must not be passed here: casting NaN or 1e300 would itself be undefined
// and would stop the sanitizer build in the test, not in the HUD.
std::vector<Poke> integerInputs() {
    auto flight = [](int32_t sim::PlayerFlight::*field) -> Poke {
        return [field](GuardRig& r, double v) {
            r.world.human.flight.*field = static_cast<int32_t>(v);
        };
    };
    std::vector<Poke> pokes;
    for (int32_t sim::PlayerFlight::*f :
         {&sim::PlayerFlight::throttleCommand, &sim::PlayerFlight::throttleActual,
          &sim::PlayerFlight::gearPosition, &sim::PlayerFlight::flapsPosition,
          &sim::PlayerFlight::airBrakePosition, &sim::PlayerFlight::lift,
          &sim::PlayerFlight::stallWarning, &sim::PlayerFlight::autopilotMode,
          &sim::PlayerFlight::routePoint, &sim::PlayerFlight::stickX, &sim::PlayerFlight::stickY})
        pokes.push_back(flight(f));
    for (int32_t sim::World::*f : {&sim::World::playerIndex, &sim::World::stepCount})
        pokes.push_back([f](GuardRig& r, double v) { r.world.*f = static_cast<int32_t>(v); });
    for (int32_t sim::HumanAircraft::*f :
         {&sim::HumanAircraft::selectedWeapon, &sim::HumanAircraft::lockedTarget,
          &sim::HumanAircraft::lockState, &sim::HumanAircraft::flares, &sim::HumanAircraft::chaff,
          &sim::HumanAircraft::bayDoor})
        pokes.push_back([f](GuardRig& r, double v) { r.world.human.*f = static_cast<int32_t>(v); });
    // These fields refer to other things, such as a weapon, a unit or a route, or hold counts, and
    // all of them take the same bad value in a single draw.
    pokes.push_back([](GuardRig& r, double v) {
        r.world.human.ammo.fill(static_cast<int32_t>(v));
        r.world.missiles[0].weapon = static_cast<int32_t>(v);
        r.world.missiles[0].target = static_cast<int32_t>(v);
        r.world.units[0].route = static_cast<int32_t>(v);
        r.world.mission.goals[0].subject = static_cast<int32_t>(v);
        r.world.mission.goals[0].action = static_cast<int32_t>(v);
    });
    return pokes;
}

// Sweeps one bad input at a time over three views, then odd window shapes with clean and with
// fully poisoned inputs. Success means reaching the end.
TEST(HudGuard, NonsenseInputsAndWindowShapes) {
    // The finite values straddle the integer widths: 3e9 is too large for int32_t but fits
    // int64_t, 1e19 is too large for int64_t as well, and 1e300 is beyond any built-in integer.
    const double reals[] = {kNaN, kInf, -kInf, 1e300, -1e300, 1e19, -3e9, 3e9};
    const double integers[] = {INT_MIN, INT_MAX, -1, 100000};
    int draws = 0;
    for (const int mode : {1, 2, 3}) {
        for (const Poke& poke : realInputs()) {
            for (double v : reals) {
                // A fresh rig for each value keeps a poke from leaking into the next draw, so a
                // failure belongs to one input.
                GuardRig rig;
                poke(rig, v);
                rig.draw(320, 240, mode);
                ++draws;
            }
        }
        for (const Poke& poke : integerInputs()) {
            for (double v : integers) {
                GuardRig rig;
                poke(rig, v);
                rig.draw(640, 480, mode);
                ++draws;
            }
        }
    }
    // Empty, negative and very thin windows. INT_MAX and INT_MIN test that the size arithmetic
    // does not overflow before the size is judged.
    const struct {
        int width, height;
    } sizes[] = {{0, 0}, {1, 1}, {16384, 2}, {2, 16384}, {-7, -7}, {INT_MAX, 1}, {1, INT_MIN}};
    for (const auto& s : sizes) {
        for (const bool poisoned : {false, true}) {
            GuardRig rig;
            // Here the pokes add up: with every real input at NaN together, a guard that relies on
            // some other input being finite is exercised too.
            if (poisoned) {
                for (const Poke& poke : realInputs())
                    poke(rig, kNaN);
            }
            rig.draw(s.width, s.height, 1);
            rig.draw(s.width, s.height, 2);
            draws += 2;
        }
    }
    // Shows that the loops really ran. Three views with 36 real pokes of 8 values and 20 integer
    // pokes of 4 give 3 · (288 + 80) = 1104 draws, and 7 sizes, clean and poisoned, in two views
    // add 28, for 1132 in all.
    EXPECT_GT(draws, 1000);
}

}  // namespace

/*
 * Drives the player's gear and flaps switches, the touchdown verdict, crash recording, ground
 * handling, ejection and the flight reset. Tests build a fresh FlightWorld from an on-ground flag,
 * a speed in knots and a height, overwrite the flight fields that matter, call the sim function
 * under test and read flight state, notices and events back from that same world. Tables list the
 * limits as pairs of rows close to either side. Time stands still unless a test moves it: the dive
 * and the load test step the world, while the parachute test sets missionTime by hand before
 * calling parachuteStep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim/flight_fixture.h"
#include "sim/torus.h"

namespace {

using flighttest::FlightWorld;
using flighttest::kDeg;
using flighttest::kKnots;

TEST(Gear, ToggleGearLimits) {
    struct Case {
        bool onGround;
        double knots;
        bool upBefore, upAfter;
        const char* notice;
        int eventKind;  // 0: none
    };
    // On the ground the switch is refused with a notice but no event. At 360 knots it is refused
    // both ways: raising fails silently, while lowering gives a notice and event 8. Within the
    // limits the command flips and event 9 follows.
    const Case cases[] = {
        {true, 0, false, false, "The gear cannot be retracted on the ground", 0},
        {false, 360, false, false, nullptr, 0},
        {false, 360, true, true, "The gear cannot be lowered above 350 knots", 8},
        {false, 300, true, false, "Gear DOWN", 9},
        {false, 300, false, true, "Gear UP", 9},
    };
    for (const Case& c : cases) {
        FlightWorld fw(c.onGround, c.knots);
        fw.flight().gearUpCommand = c.upBefore;
        sim::toggleGear(fw.world);
        EXPECT_EQ(fw.flight().gearUpCommand != 0, c.upAfter) << c.knots;
        // ASSERT rather than EXPECT, because notices[0] is read next and must exist.
        ASSERT_EQ(fw.world.notices.size(), c.notice ? 1u : 0u) << c.knots;
        if (c.notice) {
            EXPECT_EQ(fw.world.notices[0].text, c.notice);
            EXPECT_FLOAT_EQ(fw.world.notices[0].expiry, 1.5f);
        }
        ASSERT_EQ(fw.world.events.size(), c.eventKind ? 1u : 0u) << c.knots;
        if (c.eventKind) {
            const sim::WorldEvent& e = fw.world.events[0];
            EXPECT_EQ(e.kind, c.eventKind);
            // The refusal, event 8, is at full volume and not positional; the moving gear, event
            // 9, is quieter and placed in the world.
            EXPECT_EQ(e.volume, c.eventKind == 8 ? 255 : 70);
            EXPECT_EQ(e.positional, c.eventKind == 8 ? 0 : 1);
        }
    }
}

TEST(Gear, ToggleFlapsLimit) {
    struct Case {
        double knots;
        bool downBefore, downAfter;
        const char* notice;
    };
    // The 400 knot limit applies to lowering only: at 401 knots flaps that are up stay up, yet
    // flaps that are down can still be raised, even at 600. Unlike the gear, a refusal here makes
    // no event, only the notice.
    const Case cases[] = {
        {401, false, false, "The flaps cannot be lowered above 400 knots"},
        {401, true, false, "Flaps UP"},
        {600, true, false, "Flaps UP"},
        {300, false, true, "Flaps DOWN"},
    };
    for (const Case& c : cases) {
        FlightWorld fw(false, c.knots);
        fw.flight().flapsDownCommand = c.downBefore;
        sim::toggleFlaps(fw.world);
        EXPECT_EQ(fw.flight().flapsDownCommand != 0, c.downAfter) << c.knots;
        ASSERT_EQ(fw.world.notices.size(), 1u);
        EXPECT_EQ(fw.world.notices[0].text, c.notice);
        const bool moved = c.downBefore != c.downAfter;
        ASSERT_EQ(fw.world.events.size(), moved ? 1u : 0u);
        if (moved) {
            EXPECT_EQ(fw.world.events[0].kind, 25);
            EXPECT_EQ(fw.world.events[0].volume, 70);
        }
    }
}

TEST(Landing, TouchdownVerdicts) {
    struct Case {
        const char* what;
        // 0 is fully down and 64 fully up. Anything in between is still travelling, and even 1
        // counts as not down.
        int32_t gearPosition;
        double rollDeg, pitchDeg, knots, airfieldDistance;
        const char* crash;  // nullptr: a landing
    };
    // The bank limit is not symmetric: 10 degrees to the left crashes, 10 to the right lands, and
    // 23 to the right crashes. The speed limit lies between 384 and 385.2 knots, and the text
    // gives whole knots, so 385.2 reads as 385. An airfield 400 wu away still counts as under the
    // wheels, one 600 wu away does not.
    const Case cases[] = {
        {"perfect", 0, 0, 3, 150, 100, nullptr},
        {"gear travelling", 1, 0, 3, 150, 100, "Belly landing - the gear was not down"},
        {"gear up", 64, 0, 3, 150, 100, "Belly landing - the gear was not down"},
        {"left bank", 0, -10, 3, 150, 100, "Too much bank at touchdown"},
        {"right bank", 0, 10, 3, 150, 100, nullptr},
        {"steep right bank", 0, 23, 3, 150, 100, "Too much bank at touchdown"},
        {"nose down", 0, 0, -1, 150, 100, "Bad pitch angle at touchdown"},
        {"nose high", 0, 0, 34, 150, 100, "Bad pitch angle at touchdown"},
        {"385 knots", 0, 0, 3, 385.2, 100, "Touchdown too fast (385 knots)"},
        {"384 knots", 0, 0, 3, 384, 100, nullptr},
        {"off the field", 0, 0, 3, 150, 600, "Landing outside an airfield"},
        // Above the landing speed nothing else is asked: an impact is no belly landing.
        {"speed decides before bank", 0, -10, 3, 450.2, 600, "Touchdown too fast (450 knots)"},
        {"supersonic dive, gear up", 64, 0, -30, 800.3, 600, "Touchdown too fast (800 knots)"},
        {"fast with the gear travelling", 20, 0, 3, 390.2, 100, "Touchdown too fast (390 knots)"},
        {"across the seam", 0, 0, 3, 150, -400, nullptr},
    };
    for (const Case& c : cases) {
        FlightWorld fw(false, c.knots, 0.5);
        fw.player().x = 100;  // the airfield at a negative distance lies across the x seam
        // Unit 1 is the airfield. For the seam row, 100 - 400 gives -300, which wrapCoord moves to
        // the far end of the x axis. The landing is accepted only if the distance is measured the
        // short way round.
        fw.world.units[1].x = sim::wrapCoord(100 + c.airfieldDistance);
        fw.flight().gearPosition = c.gearPosition;
        fw.player().roll = c.rollDeg * kDeg;
        fw.player().pitch = c.pitchDeg * kDeg;
        sim::touchdown(fw.world, 0);

        // Expected before the verdict is looked at, since a crash and a landing both leave event
        // 10.
        const sim::WorldEvent* screech = fw.event(10);
        ASSERT_NE(screech, nullptr) << c.what;
        EXPECT_EQ(screech->volume, 255);
        EXPECT_EQ(screech->positional, 1);
        if (c.crash) {
            EXPECT_EQ(fw.flight().crashed, 1) << c.what;
            EXPECT_EQ(fw.flight().crashText, c.crash) << c.what;
            EXPECT_EQ(fw.notices(std::string(c.crash) + ". Enter: restart"), 1) << c.what;
            // A crash at touchdown does not put the aircraft on the ground: onGround and landed
            // stay 0, so the two outcomes never mix.
            EXPECT_EQ(fw.flight().landed, 0);
            EXPECT_EQ(fw.player().onGround, 0);
        } else {
            EXPECT_EQ(fw.flight().crashed, 0) << c.what << ": " << fw.flight().crashText;
            EXPECT_EQ(fw.flight().landed, 1) << c.what;
            EXPECT_EQ(fw.player().onGround, 1);
            EXPECT_EQ(fw.notices("You have landed - B: brake"), 1) << c.what;
        }
    }
}

// Flown into the ground: the gear came up by itself on the way, and the verdict is the speed.
TEST(Landing, DiveIntoTheGroundIsTooFast) {
    FlightWorld fw(false, 0, 60);
    const double dive = -30 * kDeg;
    // The nose points 30 degrees below the horizon, about (0, -0.5, 0.87). The up vector below is
    // about (0, 0.87, 0.5), at right angles to it, so the attitude starts out consistent.
    fw.flight().forward = {0, std::sin(dive), std::cos(dive)};
    fw.flight().up = {0, std::cos(dive), -std::sin(dive)};
    fw.flight().velocity = fw.flight().forward * (700 / kKnots);
    fw.flight().throttleCommand = 110;
    // The step limit keeps the loop finite if the ground is never hit; the ASSERT after it then
    // reports the failure.
    for (int i = 0; i < 400 && !fw.flight().crashed; ++i)
        fw.step();
    ASSERT_EQ(fw.flight().crashed, 1);
    EXPECT_EQ(fw.flight().gearPosition, 64);
    // rfind from position 0 tests for a prefix. The impact speed comes out of the flight model, so
    // the number in the text is left open.
    EXPECT_EQ(fw.flight().crashText.rfind("Touchdown too fast (", 0), 0u) << fw.flight().crashText;
}

TEST(Landing, CrashIsRecordedOnce) {
    FlightWorld fw(false, 300);
    // A clock other than zero shows that times are absolute: the blast starts at 12.5 and the
    // notice expires 600 s later, at 612.5.
    fw.world.missionTime = 12.5f;
    sim::crashPlayer(fw.world, "Hit the ground");
    // The first reason wins. A repeated call must not change the text or add a second blast or
    // notice.
    sim::crashPlayer(fw.world, "Something else");
    EXPECT_EQ(fw.flight().crashText, "Hit the ground");
    EXPECT_EQ(fw.player().destroyed, 1);
    ASSERT_EQ(fw.world.blasts.size(), 1u);
    EXPECT_FLOAT_EQ(fw.world.blasts[0].size, 3.5f);
    EXPECT_FLOAT_EQ(fw.world.blasts[0].startTime, 12.5f);
    EXPECT_EQ(fw.world.blasts[0].y, fw.player().y);
    ASSERT_EQ(fw.world.notices.size(), 1u);
    EXPECT_EQ(fw.world.notices[0].text, "Hit the ground. Enter: restart");
    EXPECT_FLOAT_EQ(fw.world.notices[0].expiry, 612.5f);
}

TEST(Landing, GroundHandlingSettlesAndRearmsAtAStandstill) {
    struct Case {
        double knots, noseDeg;
        bool rearmed;
    };
    // Rearming needs a near standstill: 5.9 knots is slow enough, 6.1 is not. The nose angles
    // cover raised, lowered and level.
    const Case cases[] = {{5.9, 10, true}, {6.1, -4, false}, {80, 0, false}};
    for (const Case& c : cases) {
        FlightWorld fw(true, c.knots);
        fw.world.human.ammo = {3, 0, 0, 1};
        fw.world.human.flares = fw.world.human.chaff = 7;
        fw.flight().fuel = 10;
        const double n = c.noseDeg * kDeg;
        // A unit vector with heading 1.0 rad and the nose raised by n; the heading must come
        // through ground handling unchanged.
        fw.flight().forward = {std::cos(n) * std::sin(1.0), std::sin(n),
                               std::cos(n) * std::cos(1.0)};
        // Neither of unit length nor at right angles to forward, so the up vector has to be
        // rebuilt, not just kept.
        fw.flight().up = {0.1, 0.99, 0};  // some roll left over
        fw.flight().rollRate = 5000;
        fw.flight().velocity.y = -0.3;
        sim::groundHandling(fw.world, 40);

        EXPECT_EQ(fw.player().y, 40 + sim::World::kWheelMargin);
        EXPECT_EQ(fw.flight().velocity.y, 0);
        EXPECT_EQ(fw.flight().rollRate, 0);
        // A raised nose sinks by 1/32 of its angle per call, so 10 degrees becomes 9.6875. A
        // lowered nose is levelled at once, so -4 degrees becomes 0.
        const double p = std::max(n, 0.0) * 31 / 32;
        EXPECT_NEAR(std::asin(fw.flight().forward.y), p, 1e-12) << c.noseDeg;
        EXPECT_NEAR(std::atan2(fw.flight().forward.x, fw.flight().forward.z), 1.0, 1e-12);
        EXPECT_NEAR(sim::dot(fw.flight().up, fw.flight().forward), 0, 1e-12);
        // up × forward is the sideways axis of the aircraft; with no vertical part the wings are
        // level.
        EXPECT_NEAR(sim::cross(fw.flight().up, fw.flight().forward).y, 0, 1e-12) << "no roll";
        if (c.rearmed) {
            EXPECT_EQ(fw.world.human.ammo, (std::array<int32_t, 4>{480, 4, 2, 6}));
            EXPECT_EQ(fw.world.human.flares, 100);
            EXPECT_EQ(fw.world.human.chaff, 100);
            EXPECT_EQ(fw.flight().fuel, 10000);  // (fuel class 1 + 1) × 5000
        } else {
            EXPECT_EQ(fw.world.human.ammo, (std::array<int32_t, 4>{3, 0, 0, 1})) << c.knots;
            EXPECT_EQ(fw.flight().fuel, 10);
        }
    }
}

TEST(Ejection, OnlyFromAFlyingAircraft) {
    struct Case {
        bool onGround, crashed, locked;
    };
    // One obstacle per row, each enough by itself to make eject do nothing at all.
    for (const Case c :
         {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
        FlightWorld fw(c.onGround, 200);
        fw.flight().crashed = c.crashed;
        fw.flight().controlLock = c.locked;
        sim::eject(fw.world);
        EXPECT_EQ(fw.flight().parachuteActive, 0);
        EXPECT_TRUE(fw.world.wrecks.empty());
        EXPECT_EQ(fw.event(29), nullptr);
    }
}

TEST(Ejection, LeavesAFallingWreckAndAPilotUnderTheCanopy) {
    FlightWorld fw(false, 300, 2000);
    fw.world.missionTime = 40;
    fw.flight().autopilotMode = 2;
    // A tilted up vector shows which way the pilot is thrown: 0.5 wu per step along up adds 0.4 to
    // y and takes 0.3 from z, on top of the aircraft's own velocity.
    fw.flight().up = {0, 0.8, -0.6};
    sim::eject(fw.world);
    sim::eject(fw.world);  // the second press finds the controls locked

    EXPECT_EQ(fw.flight().controlLock, 1);
    EXPECT_EQ(fw.flight().autopilotMode, 0);
    EXPECT_EQ(fw.flight().crashed, 0);
    EXPECT_EQ(fw.player().destroyed, 1);
    EXPECT_EQ(fw.notices("EJECT"), 1);
    const sim::WorldEvent* e = fw.event(29);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->volume, 200);
    EXPECT_EQ(e->positional, 0);
    ASSERT_EQ(fw.world.wrecks.size(), 1u);
    EXPECT_EQ(fw.world.wrecks[0].unit, 0);
    EXPECT_EQ(fw.world.wrecks[0].airborne, 1);
    EXPECT_GE(fw.world.wrecks[0].debris, 2);
    EXPECT_LE(fw.world.wrecks[0].debris, 33);
    // The debris count is 2 plus the low five bits of a random draw, so 2 to 33. The exact value
    // holds only while this is the first draw of a generator seeded with 1996; an earlier draw
    // anywhere in the setup or in eject would change it.
    EXPECT_EQ(fw.world.wrecks[0].debris, 2 + static_cast<int32_t>(std::mt19937(1996)() & 31u));

    sim::PlayerFlight& f = fw.flight();
    EXPECT_EQ(f.parachuteActive, 1);
    EXPECT_EQ(f.pilotPosition, (sim::V3{flighttest::kBaseX, 2000, flighttest::kBaseZ}));
    const double speed = 300 / kKnots;
    EXPECT_NEAR(f.pilotVelocity.y, 0.4, 1e-12);
    EXPECT_NEAR(f.pilotVelocity.z, speed - 0.3, 1e-12);
    EXPECT_FLOAT_EQ(f.ejectionTime, 40);
    EXPECT_NEAR(fw.player().speed, speed, 1e-12);

    // Free fall until the canopy opens 2 s later, then the descent settles at 0.026 wu per step.
    double vy = f.pilotVelocity.y;
    // 80 steps of 0.025 s make up the 2 s. Gravity takes 81/65536, about 0.00124, per step, so the
    // pilot is still rising at about 0.30 wu per step when the canopy opens.
    for (int i = 1; i <= 80; ++i) {
        fw.world.missionTime = 40 + 0.025f * static_cast<float>(i);
        sim::parachuteStep(fw.world);
        if (fw.world.missionTime - f.ejectionTime <= 2) {
            vy -= 81.0 / 65536;
            EXPECT_NEAR(f.pilotVelocity.y, vy, 1e-12) << "step " << i;
        }
    }
    for (int i = 81; i <= 800; ++i) {
        fw.world.missionTime = 40 + 0.025f * static_cast<float>(i);
        sim::parachuteStep(fw.world);
    }
    // The fixed point of a step that first subtracts g = 81/65536 and then goes a tenth of the way
    // towards -0.026: v = 0.9 (v - g) - 0.0026 gives v = -0.026 - 9 g, about -0.0371.
    EXPECT_NEAR(f.pilotVelocity.y, -0.026 - 0.9 * 81.0 / 65536 / 0.1, 1e-6);
    EXPECT_LT(std::abs(f.pilotVelocity.z), 1e-6);
    EXPECT_GT(f.pilotPosition.y, 0);

    // Down onto ground at 400 wu: put on it and kept there.
    fw.field.fill(100);
    f.pilotPosition.y = 401;
    // At about 0.037 wu per step the last 1 wu takes some 27 steps, well within the limit of 200.
    for (int i = 0; i < 200 && f.pilotPosition.y > 400; ++i)
        sim::parachuteStep(fw.world);
    EXPECT_EQ(f.pilotPosition.y, 400);
    EXPECT_EQ(f.pilotVelocity, (sim::V3{0, 0, 0}));
    const sim::V3 rest = f.pilotPosition;
    sim::parachuteStep(fw.world);
    EXPECT_EQ(f.pilotPosition, rest);
}

// Ejecting in a hard pull: from the next step on the load is 1 g again, so the blackout that the
// pull built up recovers, though the flight model no longer runs.
TEST(Ejection, LoadReturnsTo1GOnceThePilotHasLeft) {
    // One load above 1 g and one below, so the value has to be set to 1, not merely capped.
    for (const double pulled : {7.5, -2.0}) {
        FlightWorld fw(false, 450, 2000);
        fw.flight().gLoad = pulled;
        sim::eject(fw.world);
        fw.world.step({});
        EXPECT_EQ(fw.flight().gLoad, 1.0) << pulled;
        fw.world.step({});
        EXPECT_EQ(fw.flight().gLoad, 1.0) << pulled;
    }
}

TEST(Restart, PlayerFlightForGroundAndAirStarts) {
    for (const bool onGround : {true, false}) {
        FlightWorld fw(onGround);
        fw.player().heading = 0.5;
        sim::PlayerFlight& f = fw.flight();
        // Every field checked below for a cleared value is first set to something else, so a field
        // the reset forgets shows up.
        f.crashed = 1;
        f.crashText = "x";
        f.landed = f.controlLock = f.parachuteActive = 1;
        f.airBrakePosition = 20;
        f.pitchRate = f.rollRate = f.yawRate = 9;
        f.pitchCommand = 300;
        f.lift = 3;
        f.gLoad = 4;
        f.autopilotMode = 1;
        sim::resetPlayerFlight(fw.world, onGround);

        EXPECT_NEAR(f.forward.x, std::sin(0.5), 1e-15);
        EXPECT_NEAR(f.forward.z, std::cos(0.5), 1e-15);
        EXPECT_EQ(f.up, (sim::V3{0, 1, 0}));
        EXPECT_EQ(f.pitchRate + f.rollRate + f.yawRate + f.pitchCommand, 0);
        EXPECT_EQ(f.lift, 81);
        EXPECT_EQ(f.gLoad, 1.0);
        EXPECT_EQ(f.airBrakePosition, 0);
        EXPECT_EQ(f.crashed + f.landed + f.controlLock + f.parachuteActive + f.autopilotMode, 0);
        EXPECT_TRUE(f.crashText.empty());
        // The two scales run opposite ways: gear position 64 is up, while flaps position 64 is
        // down. A ground start has both down, an air start both up.
        EXPECT_EQ(f.gearPosition, onGround ? 0 : 64);
        EXPECT_EQ(f.gearUpCommand, onGround ? 0 : 1);
        EXPECT_EQ(f.flapsPosition, onGround ? 64 : 0);
        EXPECT_EQ(f.flapsDownCommand, onGround ? 1 : 0);
        EXPECT_EQ(f.throttleCommand, onGround ? 0 : 40);
        // The actual throttle counts in 1/256 of the commanded unit: 40 × 256 = 10240. An air
        // start thus begins with the engine already at its commanded setting.
        EXPECT_EQ(f.throttleActual, onGround ? 0 : 10240);
        EXPECT_NEAR(sim::length(f.velocity), onGround ? 0 : 1.5, 1e-15);
    }
}

}  // namespace

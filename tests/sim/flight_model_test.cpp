#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "sim/flight_fixture.h"

namespace {

using flighttest::FlightWorld;
using flighttest::kDeg;
using flighttest::kKnots;
constexpr double kGravity = 81.0 / 65536;

TEST(FlightTables, RoundTripThroughTheImageAndShortImageFails) {
    const sim::FlightTables written = datakit::defaultTables().flight;
    const sim::FlightTables read = flighttest::defaultFlightTables();
    EXPECT_EQ(read.thrust, written.thrust);
    EXPECT_EQ(read.drag, written.drag);
    EXPECT_EQ(read.lift, written.lift);
    EXPECT_EQ(read.control, written.control);

    // The thrust table is the last one; an image ending inside it holds no tables.
    datakit::ImageWriter image(sim::FlightTables::kThrustOffset + 200, false);
    datakit::putFlightTables(image, written);
    image.resize(sim::FlightTables::kThrustOffset + 203);
    vtr::LegacyImage legacy;
    legacy.assign(image.build());
    sim::FlightTables tables;
    tables.thrust[0] = 7;
    EXPECT_FALSE(sim::readFlightTables(legacy, tables));
    EXPECT_EQ(tables.thrust[0], 0);
    EXPECT_EQ(tables.lift[10], 0);
}

TEST(FlightModel, FullThrottleSpoolsUpIn144Steps) {
    FlightWorld fw(true);
    sim::setThrottle(fw.world, 110);
    for (int i = 1; i <= 144; ++i) {
        fw.step();
        ASSERT_EQ(fw.flight().throttleActual, std::min(196 * i, 28160)) << "step " << i;
    }
    fw.step();
    EXPECT_EQ(fw.flight().throttleActual, 28160);
}

// The fuel burn reads the thrust table at the same saturated index as the thrust.
TEST(FlightModel, ThrustIndexSaturatesAt101) {
    struct Case {
        int32_t command;
        size_t index;
    };
    const Case cases[] = {{100, 100}, {101, 101}, {102, 101}, {110, 101}, {200, 101}};
    for (const Case& c : cases) {
        FlightWorld fw(false, 300);
        for (size_t i = 0; i < fw.world.flightTables.thrust.size(); ++i)
            fw.world.flightTables.thrust[i] = static_cast<uint16_t>(i + 1);
        fw.world.flightTables.thrust[101] = 512;
        fw.flight().throttleCommand = c.command;
        fw.flight().throttleActual = c.command * 256;
        const double before = fw.flight().fuel;
        fw.step();
        const double entry = fw.world.flightTables.thrust[c.index];
        const double burn = entry * 64 / 65536 * (entry == 512 ? 1.0 : 0.5);
        EXPECT_NEAR(before - fw.flight().fuel, burn, 1e-9) << "command " << c.command;
    }
}

// From rest the only forces are thrust, gravity and the minimum drag (D = 2, halved: 1/65536), so
// the thrust shows as |v + g| + 1/65536.
TEST(FlightModel, ThrustFadesBetween2250And3750Wu) {
    struct Case {
        double y;
        int64_t thrust;
    };
    // Full afterburner entry 512: t = 512 × 8750 >> 9 = 8750, T = 8750 × 1720 >> 17 = 114.
    const Case cases[] = {{100, 114}, {2250, 114}, {3000, 57}, {3600, 11},
                          {3750, 0},  {3751, 0},   {5000, 0}};
    for (const Case& c : cases) {
        FlightWorld fw(false, 0, c.y);
        fw.flight().throttleCommand = 110;
        fw.flight().throttleActual = 28160;
        fw.step();
        const sim::V3 v = fw.flight().velocity + sim::V3{0, kGravity, 0};
        const double expected = c.thrust > 0 ? static_cast<double>(c.thrust - 1) : 0.0;
        EXPECT_NEAR(sim::length(v) * 65536, expected, 1e-6) << "y " << c.y;
    }
}

TEST(FlightModel, NoAirAbove6000WuLeavesOnlyTheMinimumDragAndGravity) {
    FlightWorld fw(false, 400, 6100);
    fw.flight().throttleCommand = 0;
    fw.flight().throttleActual = 0;
    // Some angle of attack and sideslip that would give lift and side force in air.
    const sim::V3 v0 = sim::normalize(sim::V3{0.1, -0.15, 1.0}) * (400 / kKnots);
    fw.flight().velocity = v0;
    fw.step();
    EXPECT_EQ(fw.flight().lift, 0);
    const double n = sim::length(v0);
    const sim::V3 expected = v0 * ((n - 1.0 / 65536) / n) - sim::V3{0, kGravity, 0};
    EXPECT_NEAR(fw.flight().velocity.x, expected.x, 1e-12);
    EXPECT_NEAR(fw.flight().velocity.y, expected.y, 1e-12);
    EXPECT_NEAR(fw.flight().velocity.z, expected.z, 1e-12);
}

TEST(FlightModel, StraightFlightAbove200KnotsBalancesGravityExactly) {
    struct Case {
        double knots;
        int32_t throttle;
        double alphaUnits;  // in units of 0.703125°
        bool balanced;
    };
    const Case cases[] = {{210, 100, 0, true},    {210, 100, 1.5, true}, {210, 100, -1.5, true},
                          {210, 100, 2.5, false}, {195, 100, 0, false},  {210, 0, 0, false}};
    for (const Case& c : cases) {
        FlightWorld fw(false, 0, 1000);
        fw.flight().throttleCommand = c.throttle;
        fw.flight().throttleActual = c.throttle * 256;
        const double a = c.alphaUnits * 65536 * sim::kAngleUnit;
        fw.flight().velocity = sim::V3{0, -std::sin(a), std::cos(a)} * (c.knots / kKnots);
        fw.step();
        EXPECT_EQ(fw.flight().lift == 81, c.balanced)
            << c.knots << " kt, alpha " << c.alphaUnits << ", lift " << fw.flight().lift;
    }
}

// Worked out by hand from the default tables at 1000 wu (rho = 14 × 327680000 >> 16 = 70000):
// 33724.5/65536 wu per step (195 knots), alpha 0: s16 = 33724, q = 20556, q2 = 6447, E = 3443.
// Flaps up: c = LiftTable[0] = 0, so L = 0. Flaps down, o = 0x50000: c = LiftTable[5] = 15000,
// (3c >> 3) × 32 = 180000; 3443 × 180000 / 183500800 = 3; 3 × 215023 >> 3 = 80633;
// / 1600 = 50; >> 1 = 25.
TEST(FlightModel, LiftFromTheTableMatchesTheIntegerChain) {
    struct Case {
        bool flaps;
        int32_t lift;
    };
    for (const Case c : {Case{false, 0}, Case{true, 25}}) {
        FlightWorld fw(false, 0, 1000);
        fw.flight().throttleCommand = 100;
        fw.flight().throttleActual = 25600;
        fw.flight().flapsPosition = c.flaps ? 64 : 0;
        fw.flight().flapsDownCommand = c.flaps;
        fw.flight().velocity = {0, 0, 33724.5 / 65536};
        fw.step();
        EXPECT_EQ(fw.flight().lift, c.lift) << "flaps " << c.flaps;
    }
}

// Every force at once (thrust, lift, parasitic, induced and sideslip drag with the air brake,
// side force, gravity), checked against values worked out independently of this code.
TEST(FlightModel, OneStepWithEveryForce) {
    FlightWorld fw(false, 0, 1000);
    fw.flight().throttleCommand = 100;
    fw.flight().throttleActual = 25600;
    fw.flight().velocity = {0.04, -0.06, 0.9};
    sim::ControlSample s;
    s.airbrake = 1;
    fw.step(s);
    // alpha 355147, beta -236668, T 89, L 92, D 100, Di 67, W 16, Y -184.
    EXPECT_EQ(fw.flight().angleOfAttack, 355147);
    EXPECT_EQ(fw.flight().lift, 92);
    EXPECT_EQ(fw.flight().airBrakePosition, 1);
    EXPECT_NE(fw.event(24), nullptr);
    EXPECT_NEAR(fw.flight().velocity.x, 0.037114887071277546, 1e-15);
    EXPECT_NEAR(fw.flight().velocity.y, -0.059716935657053084, 1e-15);
    EXPECT_NEAR(fw.flight().velocity.z, 0.89967373929898886, 1e-15);
    EXPECT_NEAR(fw.flight().gLoad, (92.0 / 81 - 1) * 0.6866 + 1, 1e-15);
}

TEST(FlightModel, PitchCommandFollowsTheStickOnlyWithTheGearUp) {
    struct Case {
        int32_t gearPosition;
        int32_t stickY;
        double start;
        double expected;
    };
    const Case cases[] = {
        // Gear up: (|stickY >> 1| × |stickY| × 28000) >> 16 with the sign of the stick flipped.
        {64, 127, 0, -3418},
        {64, -127, 0, 3472},
        {64, 10, 0, -21},
        {64, 2, 0, 0},
        {64, -1, 500, 0},
        // Gear not fully up: a quarter (truncated) decays away, whatever the stick.
        {63, 127, 100, 75},
        {0, 0, -7, -6},
        {0, 0, -4200, -3150},
        {32, 0, 3, 3},
    };
    for (const Case& c : cases) {
        FlightWorld fw(false, 300);
        fw.flight().gearPosition = c.gearPosition;
        fw.flight().gearUpCommand = c.gearPosition == 64;
        fw.flight().pitchCommand = c.start;
        sim::ControlSample s;
        s.stickY = c.stickY;
        fw.step(s);
        EXPECT_EQ(fw.flight().pitchCommand, c.expected)
            << "gear " << c.gearPosition << " stick " << c.stickY;
    }
}

TEST(FlightModel, ThrustVectoringNeedsThePitchCommand) {
    // Same flight, gear down (no shaped command) and gear up (full back stick): only the latter
    // gets the thrust-vectoring pitch on top of the aerodynamic one.
    double rate[2];
    for (int gearUp = 0; gearUp < 2; ++gearUp) {
        FlightWorld fw(false, 300);
        fw.flight().throttleCommand = 110;
        fw.flight().throttleActual = 28160;
        fw.flight().gearPosition = gearUp ? 64 : 0;
        fw.flight().gearUpCommand = static_cast<uint8_t>(gearUp);
        sim::ControlSample s;
        s.stickY = 127;
        fw.step(s);
        rate[gearUp] = fw.flight().pitchRate;
    }
    // ce = 1 above 237 knots: 114 × 3418 / 128 × 90000 / 65536, decayed by 7/8.
    EXPECT_NEAR(rate[1] - rate[0], 114.0 * 3418 / 128 * 90000 / 65536 * 7 / 8, 1e-6);
}

TEST(FlightModel, AutomaticGearAndFlapRetraction) {
    struct Case {
        double knots;
        bool gearUpBefore, flapsDownBefore;
        bool gearUpAfter, flapsDownAfter;
    };
    const Case cases[] = {
        {360, false, true, true, true},
        {410, true, true, true, false},
        {410, false, true, true, false},
        {340, false, true, false, true},
    };
    for (const Case& c : cases) {
        FlightWorld fw(false, c.knots);
        fw.flight().gearUpCommand = c.gearUpBefore;
        fw.flight().gearPosition = c.gearUpBefore ? 64 : 0;
        fw.flight().flapsDownCommand = c.flapsDownBefore;
        fw.flight().flapsPosition = c.flapsDownBefore ? 64 : 0;
        fw.flight().throttleCommand = 100;
        fw.flight().throttleActual = 25600;
        fw.step();
        fw.step();
        EXPECT_EQ(fw.flight().gearUpCommand != 0, c.gearUpAfter) << c.knots;
        EXPECT_EQ(fw.flight().flapsDownCommand != 0, c.flapsDownAfter) << c.knots;
        const bool retracted = c.gearUpAfter && !c.gearUpBefore;
        EXPECT_EQ(fw.notices("Gear retracted automatically"), retracted ? 1 : 0) << c.knots;
        EXPECT_EQ(fw.world.notices.size(), retracted ? 1u : 0u) << "flaps retract silently";
        const sim::WorldEvent* e = fw.event(38);
        ASSERT_EQ(e != nullptr, retracted);
        if (e) {
            EXPECT_EQ(e->soundName, "OCV047.WAV");
            EXPECT_EQ(e->volume, 255);
            EXPECT_EQ(e->positional, 0);
        }
    }
}

TEST(FlightModel, GroundContactNeedsBothHeightQueries) {
    // Cell (0, 0) of the field: only its corner sample at column 1 is high, so the highest point
    // of the cell is 200 wu while the surface at (10, 100) in the cell is 0.
    struct Case {
        double y;
        bool contact;
    };
    for (const Case c : {Case{5, false}, Case{0.5, true}}) {
        FlightWorld fw(false, 150, c.y);
        std::vector<uint8_t> samples(sim::HeightField::kSampleCount, 0);
        samples[1] = 50;
        ASSERT_TRUE(fw.field.assign(samples));
        fw.player().x = fw.world.units[1].x = 10;
        fw.player().z = fw.world.units[1].z = 100;
        ASSERT_EQ(fw.world.groundHeight(10, 100), 200);
        ASSERT_EQ(fw.world.surfaceHeight(10, 100), 0);
        // Configured for landing, so that contact is a landing.
        fw.flight().gearPosition = fw.flight().gearUpCommand = 0;
        fw.flight().flapsPosition = 64;
        fw.flight().flapsDownCommand = 1;
        fw.step();
        EXPECT_EQ(fw.player().onGround != 0, c.contact) << "y " << c.y;
        EXPECT_EQ(fw.event(10) != nullptr, c.contact) << "touchdown screech";
    }
}

TEST(FlightModel, ThrottleKeysPlayEngineStartAndStop) {
    struct Case {
        int32_t value;
        const char* sound;  // nullptr: none
    };
    const Case sequence[] = {
        {60, "OCV032.WAV"}, {110, nullptr}, {0, "OCV033.WAV"}, {0, nullptr}, {80, "OCV032.WAV"}};
    FlightWorld fw(true);
    for (const Case& c : sequence) {
        fw.world.events.clear();
        fw.flight().autopilotMode = 2;
        sim::setThrottle(fw.world, c.value);
        EXPECT_EQ(fw.flight().throttleCommand, c.value);
        EXPECT_EQ(fw.flight().autopilotMode, 0);
        ASSERT_EQ(fw.world.events.size(), c.sound ? 1u : 0u) << c.value;
        if (c.sound) {
            EXPECT_EQ(fw.world.events[0].kind, 38);
            EXPECT_EQ(fw.world.events[0].soundName, c.sound);
            EXPECT_EQ(fw.world.events[0].positional, 0);
        }
    }
    fw.flight().autopilotMode = 1;
    sim::setThrottle(fw.world, 90);
    EXPECT_EQ(fw.flight().autopilotMode, 1) << "only route following is switched off";
}

TEST(FlightModel, ThrottleStepMovesBetweenDetentsSilently) {
    struct Case {
        int32_t command, d, expected;
    };
    const Case cases[] = {{0, 1, 60},     {0, -1, 0},    {40, 1, 60},   {59, 1, 60},
                          {60, 1, 70},    {65, -1, 0},   {105, -1, 90}, {110, 1, 110},
                          {110, -1, 100}, {200, -1, 100}};
    for (const Case& c : cases) {
        FlightWorld fw(false, 300);
        fw.flight().throttleCommand = c.command;
        sim::throttleStep(fw.world, c.d);
        EXPECT_EQ(fw.flight().throttleCommand, c.expected) << c.command << " " << c.d;
        EXPECT_TRUE(fw.world.events.empty());
    }
}

TEST(Autopilot, BigInputsOrTheGroundDisengage) {
    struct Case {
        bool onGround;
        int32_t stickX, stickY, rudder;
        bool engaged;
    };
    const Case cases[] = {{false, 64, 0, 0, false},
                          {false, 0, -64, 0, false},
                          {false, 0, 0, 64, false},
                          {false, -63, 63, -63, true},
                          {true, 0, 0, 0, false}};
    for (const Case& c : cases) {
        FlightWorld fw(c.onGround, 300);
        fw.flight().autopilotMode = 1;
        sim::ControlSample s;
        s.stickX = c.stickX;
        s.stickY = c.stickY;
        s.rudder = c.rudder;
        sim::autopilot(fw.world, s);
        EXPECT_EQ(fw.flight().autopilotMode, c.engaged ? 1 : 0);
        if (!c.engaged) {
            EXPECT_EQ(s.stickX, c.stickX);
            EXPECT_EQ(s.stickY, c.stickY);
            EXPECT_EQ(s.rudder, c.rudder);
        } else {
            EXPECT_EQ(s.rudder, 0);
        }
    }
}

TEST(Autopilot, LevelFlightStickAndTerrainAvoidance) {
    struct Case {
        double y, pitchDeg, rollDeg;
        int32_t stickX, stickY;
    };
    const Case cases[] = {
        // trunc(−10 × 11.38) = −113; trunc(20 × 11.38) = 227 limited to 64.
        {1000, 10, -20, 64, -113},
        {1000, -3, 2, -22, 34},
        // Level 250 wu below the 400 wu clearance over flat ground: 250 × 65536 / 4 / 65536.
        {150, 0, 0, 0, 62},
    };
    for (const Case& c : cases) {
        FlightWorld fw(false, 300, c.y);
        fw.flight().autopilotMode = 1;
        fw.player().pitch = c.pitchDeg * kDeg;
        fw.player().roll = c.rollDeg * kDeg;
        sim::ControlSample s;
        sim::autopilot(fw.world, s);
        EXPECT_EQ(s.stickX, c.stickX) << c.y << " " << c.pitchDeg;
        EXPECT_EQ(s.stickY, c.stickY) << c.y << " " << c.pitchDeg;
    }
}

TEST(Autopilot, RouteFollowingTurnsTowardThePointAndClimbs) {
    FlightWorld fw(false, 300, 1000);
    fw.world.mission.routes = {
        {sim::Waypoint{flighttest::kBaseX + 3000, 1500, flighttest::kBaseZ}}};
    fw.player().route = 0;
    sim::toggleAutopilotRoute(fw.world);
    ASSERT_EQ(fw.flight().autopilotMode, 2);
    sim::ControlSample s;
    sim::autopilot(fw.world, s);
    EXPECT_EQ(fw.flight().throttleCommand, 80);
    EXPECT_EQ(s.stickX, 64) << "bank right toward a point to the east";
    // 500 wu to climb: the command is limited to 6291456 / 65536 = 96.
    EXPECT_EQ(s.stickY, 96);
    EXPECT_GT(fw.flight().forward.x, 0) << "the heading is nudged toward the point";
    sim::toggleAutopilotRoute(fw.world);
    EXPECT_EQ(fw.flight().autopilotMode, 0);
}

// Engaged high above its route point, the route autopilot asks for up to 67.5° of dive (for any
// height error above 384 wu) and steers on the pitch error alone: it pushes over through -0.5 g,
// overshoots the point's height on the pull-out and swings slowly back about it. Flown here from
// 32,000 ft at 450 knots toward a point at 16,000 ft: -0.8 g in the push, 51° of dive, 2000 ft
// below the point at the bottom, then within 1000 ft of it with the nose between 0° and 12°.
TEST(Autopilot, RouteFollowingFromHighAboveThePointDivesAndSwingsAboutItsHeight) {
    FlightWorld fw(false, 450, 2000);
    fw.world.mission.routes = {
        {sim::Waypoint{flighttest::kBaseX, 1000, flighttest::kBaseZ + 30000}}};
    fw.player().route = 0;
    fw.flight().throttleCommand = 80;
    fw.flight().throttleActual = 80 * 256;
    sim::toggleAutopilotRoute(fw.world);
    double pushG = 1, deepest = 0, bottom = 1e9, low = 1e9, high = -1e9, nose = -90, tail = 90;
    for (int i = 1; i <= 40 * 120; ++i) {
        sim::ControlSample s;
        sim::autopilot(fw.world, s);
        if (i == 1) {
            EXPECT_EQ(s.stickY, -96) << "the full dive command";
        }
        fw.step(s);
        const double pitch = fw.player().pitch / kDeg;
        const double y = fw.player().y;
        if (i <= 40 * 10)
            pushG = std::min(pushG, fw.flight().gLoad);
        deepest = std::min(deepest, pitch);
        if (i <= 40 * 60) {
            bottom = std::min(bottom, y);
        } else {
            low = std::min(low, y);
            high = std::max(high, y);
            nose = std::max(nose, pitch);
            tail = std::min(tail, pitch);
        }
    }
    EXPECT_EQ(fw.flight().crashed, 0);
    EXPECT_EQ(fw.flight().autopilotMode, 2);
    EXPECT_LT(pushG, -0.5);
    EXPECT_GT(deepest, -67.5);
    EXPECT_LT(deepest, -45);
    EXPECT_GT(bottom, 850);
    EXPECT_LT(bottom, 900);
    EXPECT_GT(low, 900);
    EXPECT_LT(high, 1100);
    EXPECT_LT(nose, 15);
    EXPECT_GT(tail, -10);
}

TEST(Autopilot, RoutePointKeys) {
    FlightWorld fw(false, 300);
    fw.world.mission.routes = {std::vector<sim::Waypoint>(4)};
    fw.player().route = 0;
    sim::autopilotHome(fw.world);
    EXPECT_EQ(fw.flight().routePoint, 2);
    EXPECT_EQ(fw.flight().autopilotMode, 2);
    sim::nextRoutePoint(fw.world);
    EXPECT_EQ(fw.flight().routePoint, 3);
    sim::nextRoutePoint(fw.world);
    EXPECT_EQ(fw.flight().routePoint, 0);
    sim::toggleAutoLevel(fw.world);
    EXPECT_EQ(fw.flight().autopilotMode, 1);
    sim::toggleAutoLevel(fw.world);
    EXPECT_EQ(fw.flight().autopilotMode, 0);

    fw.player().route = 5;  // out of range: no route
    sim::autopilotHome(fw.world);
    EXPECT_EQ(fw.flight().routePoint, 0);
    EXPECT_EQ(fw.flight().autopilotMode, 2);
}

TEST(FlightModel, TakeoffRunLiftsOffAndTheGearComesUp) {
    FlightWorld fw(true);
    sim::setThrottle(fw.world, 110);
    sim::ControlSample s;
    int steps = 0;
    while (fw.player().onGround && steps < 6000) {
        s.stickY = sim::speedKnots(fw.world) >= 190 ? 127 : 0;
        fw.step(s);
        ++steps;
    }
    ASSERT_EQ(fw.player().onGround, 0) << "still rolling at " << sim::speedKnots(fw.world);
    EXPECT_FALSE(fw.flight().crashed);
    EXPECT_EQ(fw.player().airborneMark, 1);
    EXPECT_EQ(fw.notices("Airborne! G: retract the gear"), 1);
    EXPECT_GT(sim::speedKnots(fw.world), 185);
    EXPECT_LT(sim::speedKnots(fw.world), 260);

    for (int i = 0; i < 10; ++i)
        fw.step(s);
    ASSERT_EQ(fw.player().onGround, 0);
    sim::toggleGear(fw.world);
    EXPECT_EQ(fw.flight().gearUpCommand, 1);
    EXPECT_EQ(fw.notices("Gear UP"), 1);
    for (int i = 0; i < 64; ++i)
        fw.step();
    EXPECT_EQ(fw.flight().gearPosition, 64);
}

}  // namespace

namespace {

// An empty tank stops the engine for good: the throttle falls to 0 every step whatever is
// asked, and the jet flies exactly as one gliding with its engine off.
TEST(FlightModel, EmptyTankStopsTheEngineAndItsThrust) {
    FlightWorld dry(false, 400, 1000);
    dry.flight().fuel = 2;
    sim::setThrottle(dry.world, 110);
    int steps = 0;
    while (dry.flight().fuel > 0 && steps < 400) {
        dry.step();
        ++steps;
    }
    ASSERT_EQ(dry.flight().fuel, 0.0) << "the tank never ran dry";
    dry.step();
    EXPECT_EQ(dry.flight().throttleCommand, 0);
    EXPECT_EQ(dry.flight().throttleActual, 0);

    // From the same state, one jet gliding with fuel and the throttle off, the other dry with
    // the throttle pushed forward again and again.
    FlightWorld glide(false, 400, 1000);
    glide.player() = dry.player();
    glide.flight() = dry.flight();
    glide.flight().fuel = 10000;
    const double speedBefore = sim::length(dry.flight().velocity);
    for (int i = 0; i < 200; ++i) {
        if (i % 20 == 0)
            sim::setThrottle(dry.world, 110);
        dry.step();
        glide.step();
        ASSERT_EQ(dry.flight().throttleActual, 0) << i;
    }
    EXPECT_EQ(dry.flight().throttleCommand, 0);
    EXPECT_EQ(dry.flight().velocity.x, glide.flight().velocity.x);
    EXPECT_EQ(dry.flight().velocity.y, glide.flight().velocity.y);
    EXPECT_EQ(dry.flight().velocity.z, glide.flight().velocity.z);
    EXPECT_EQ(dry.player().y, glide.player().y);
    EXPECT_LT(sim::length(dry.flight().velocity), speedBefore);
}

// The warning starts at 70 and the stall at 86 units of 2^16 legacy angle units (1/512 of a
// turn, 0.703125 degrees) of angle of attack, either way; never on the ground.
TEST(FlightModel, StallWarningAndStallStartAtTheirAngles) {
    constexpr double kUnit = 0.703125 * kDeg;
    struct Case {
        double units;  // angle of attack
        bool onGround;
        int warning;
    };
    const Case cases[] = {
        {69.5, false, 0},  {70.5, false, 1},  {85.5, false, 1},  {86.5, false, 2},
        {-69.5, false, 0}, {-70.5, false, 1}, {-85.5, false, 1}, {-86.5, false, 2},
        {2, false, 0},     {86.5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        FlightWorld fw(c.onGround, 0, 1000);
        const sim::V3 fwd = fw.flight().forward, up = fw.flight().up;
        const double a = c.units * kUnit;
        // The flight path below the nose by the angle: positive angle of attack.
        fw.flight().velocity = (fwd * std::cos(a) - up * std::sin(a)) * (250 / kKnots);
        fw.step();
        EXPECT_EQ(fw.flight().stallWarning, c.warning);
    }
}

// Tables come from a file: whatever they hold, and whatever state that leads to, a step stays
// defined behaviour and the state stays usable by the rest of the World.
TEST(FlightModel, HostileTablesAndStatesStayDefined) {
    const int32_t extremes[] = {std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(), -1};
    for (const int32_t x : extremes) {
        for (const double start : {0.0, 1e300, std::nan("")}) {
            FlightWorld fw(false, 900, 500);
            auto& t = fw.world.flightTables;
            t.thrust.fill(0xFFFF);
            t.drag.fill(x);
            t.lift.fill(x);
            t.control.fill(x);
            fw.flight().velocity.x = start;
            fw.flight().throttleCommand = std::numeric_limits<int32_t>::max();
            sim::ControlSample s;
            s.stickX = s.stickY = s.rudder = std::numeric_limits<int32_t>::min();
            for (int i = 0; i < 50; ++i) {
                fw.step(s);
                const sim::Unit& p = fw.player();
                const sim::PlayerFlight& f = fw.flight();
                const double values[] = {
                    p.x,         p.y,          p.z,          p.heading,    p.pitch,     p.roll,
                    p.speed,     f.velocity.x, f.velocity.y, f.velocity.z, f.forward.x, f.forward.y,
                    f.forward.z, f.up.x,       f.up.y,       f.up.z,       f.gLoad,     f.fuel};
                for (size_t k = 0; k < std::size(values); ++k)
                    ASSERT_TRUE(std::isfinite(values[k]))
                        << "value " << k << " at step " << i << ", start " << start << ", x " << x;
                ASSERT_GE(p.x, 0);
                ASSERT_LT(p.x, 65536);
                ASSERT_GE(p.z, 0);
                ASSERT_LT(p.z, 65536);
                ASSERT_GE(f.stallWarning, 0);
                ASSERT_LE(f.stallWarning, 2);
            }
        }
    }
}

}  // namespace

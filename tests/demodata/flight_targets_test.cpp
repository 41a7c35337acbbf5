// The demo jet flown through vtrsim against the flying qualities its tables were tuned for (the
// figures are in docs/demo_flight.md): each scenario is one key script over the demo tables on
// a flat airfield.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "demodata/flight_tables.h"
#include "vtrsim/vtrsim_fixture.h"

namespace {

using namespace vtrsimtest;

constexpr double kDegree = 57.29577951308232;

class DemoFlight : public DataFolder {
protected:
    void SetUp() override {
        // GND: on the runway's threshold heading along +z, the runway's two ends as the
        // airfield. The others start in the air at the height in their name.
        std::vector<std::pair<std::string, datakit::MissionWriter>> missions;
        for (const auto& [id, feet] : {std::pair<std::string, int32_t>{"GND", -16},
                                       {"A2K", 2000},
                                       {"A10K", 10000},
                                       {"A20K", 20000},
                                       {"A36K", 36000}}) {
            datakit::MissionWriter m;
            m.setRegion(1);
            m.setTimeOfDay(1);
            m.fuelClass = 1;  // 10000 units
            datakit::ObjectRecord& jet = m.add("VTR", 32768, feet, 30000, 0, 2);
            jet.id = 1;
            jet.startAirborne = feet > 0 ? 1 : 0;
            m.add("RUNWAY", 32768, -16, 30500, 3, 16).id = 2;
            m.add("RUNWAY", 32768, -16, 31500, 3, 16).id = 3;
            missions.emplace_back(id, m);
        }
        writeData(missions);
        // The same folder with the demo tables in place of the test defaults.
        datakit::ImageWriter image;
        demodata::putDemoTables(image);
        ASSERT_TRUE(image.writeFile((dir_ / "extracted" / "VTR_decrypted.bin").string()));
    }

    std::vector<StateView> fly(const std::string& script, int steps, const std::string& mission,
                               int every = 1) {
        const Run r = run(
            script, {"--steps", std::to_string(steps), "--every", std::to_string(every)}, mission);
        EXPECT_EQ(r.code, 0) << r.err;
        lines_ = r.lines;
        return states(r.lines);
    }

    std::vector<std::string> lines_;
};

// Afterburner from a standstill, the pull at about 190 knots, the gear up once airborne.
constexpr const char* kTakeoff =
    "1 press Minus\n"
    "535 hold Down\n"
    "550 release Down\n";

TEST_F(DemoFlight, TakesOffAtAbout190KnotsAndClimbsClean) {
    const auto s = fly(std::string(kTakeoff) + "600 press G\n", 2000, "gnd");
    ASSERT_EQ(s.size(), 2000u);
    const StateView& pull = s[534];  // the first step of the pull
    EXPECT_NEAR(pull.player("knots"), 190, 8);
    EXPECT_EQ(pull.player("onGround"), 1);
    const int64_t airborne = noticeStep(lines_, "Airborne! G: retract the gear");
    EXPECT_GT(airborne, 535);
    EXPECT_LT(airborne, 535 + 40);  // rotation and lift-off within a second
    EXPECT_EQ(s[700].player("gearPosition"), 64);
    // Climbing all the way, gaining speed, at well over 4000 feet a minute.
    for (size_t i = 640; i < s.size(); i += 40) {
        EXPECT_GT(s[i].player("y"), s[i - 40].player("y")) << "step " << s[i].step;
        EXPECT_GT(s[i].player("knots"), s[i - 40].player("knots")) << "step " << s[i].step;
    }
    EXPECT_GT((s[1999].player("y") - s[599].player("y")) * 16, 4000 * 35 / 60.0);
    EXPECT_EQ(s.back().player("crashed"), 0);
}

TEST_F(DemoFlight, LevelAfterburnerAt36000FeetIsSupersonic) {
    // Mach 1 there is 573 knots true; the target is 660 within 30 s of lighting the burner.
    const auto s = fly("1 press Minus\n", 1200, "a36k", 40);
    ASSERT_EQ(s.size(), 30u);
    EXPECT_GT(s.back().player("knots"), 660);
    for (const StateView& v : s)
        EXPECT_NEAR(v.player("y") * 16, 36000, 50) << "step " << v.step;
}

TEST_F(DemoFlight, HardPullStaysNear9GThenWarnsAndStalls) {
    // Full back stick at military power from 560 knots: a loop whose back half runs out of
    // speed and angle of attack.
    const auto s = fly("1 press 7\n1 hold Down\n", 450, "a10k");
    double maxG = 0;
    int64_t warn = -1, stall = -1;
    for (const StateView& v : s) {
        maxG = std::max(maxG, v.player("gLoad"));
        const double w = v.player("stallWarning");
        if (w == 1 && warn < 0)
            warn = v.step;
        if (w == 2 && stall < 0)
            stall = v.step;
    }
    EXPECT_GT(maxG, 6.5);
    EXPECT_LT(maxG, 9.5);
    ASSERT_GT(warn, 0);
    EXPECT_GT(stall, warn);
    EXPECT_GE(
        s[static_cast<size_t>(warn - 1)].player("angleOfAttack") * 1.8725351414619643e-7 * kDegree,
        49);
}

TEST_F(DemoFlight, ApproachPowerGlidesBackOntoTheRunway) {
    // After lift-off: approach power, gear and flaps left down, the nose trimmed to about 2
    // degrees; the jet settles at its approach speed and sinks onto the runway.
    const auto s =
        fly(std::string(kTakeoff) + "560 press 6\n560 hold Up\n606 release Up\n", 3600, "gnd");
    const int64_t landed = noticeStep(lines_, "You have landed - B: brake");
    ASSERT_GT(landed, 600);
    const StateView& before = s[static_cast<size_t>(landed - 2)];  // the last step airborne
    EXPECT_EQ(before.player("onGround"), 0);
    EXPECT_GT(before.player("knots"), 140);
    EXPECT_LT(before.player("knots"), 190);
    EXPECT_GT(before.player("vy") * 640, -15);  // ft/s: a gentle sink
    EXPECT_GE(before.player("pitch") * kDegree, 0.5);
    EXPECT_EQ(s.back().player("landed"), 1);
    EXPECT_EQ(s.back().player("crashed"), 0);
    EXPECT_EQ(s.back().player("onGround"), 1);
    // It rolls to a stop on the runway and is refuelled there (class 1: 10000 units).
    EXPECT_LT(s[2999].player("fuel"), 10000);
    EXPECT_LT(s.back().player("knots"), 6);
    EXPECT_EQ(s.back().player("fuel"), 10000);
}

TEST_F(DemoFlight, CruiseFuelLastsAnHour) {
    // Throttle 80 at 20000 feet from the air start's 568 knots; the burn over the minute after
    // the speed has settled.
    const auto s = fly("1 press 8\n", 8400, "a20k", 200);
    ASSERT_EQ(s.size(), 42u);
    const StateView& a = s[29];  // step 6000
    const StateView& b = s[41];  // step 8400, a minute later
    ASSERT_EQ(a.player("throttleActual"), 80 * 256);
    EXPECT_NEAR(b.player("knots"), a.player("knots"), 2);
    EXPECT_GT(b.player("knots"), 450);
    const double perMinute = a.player("fuel") - b.player("fuel");
    ASSERT_GT(perMinute, 0);
    EXPECT_GT(10000 / perMinute, 55);
}

TEST_F(DemoFlight, AfterburnerTopsOutLowAndHighAndBurns1200AMinute) {
    struct Case {
        const char* mission;
        double feet, topKnots;
    };
    for (const Case c : {Case{"a2k", 2000, 814}, Case{"a36k", 36000, 1019}}) {
        SCOPED_TRACE(c.mission);
        const auto s = fly("1 press Minus\n", 4000, c.mission, 400);
        ASSERT_EQ(s.size(), 10u);
        const StateView& last = s[9];  // step 4000
        EXPECT_NEAR(last.player("knots"), c.topKnots, 3);
        EXPECT_NEAR(s[8].player("knots"), last.player("knots"), 0.5);  // no longer gaining
        EXPECT_NEAR(last.player("y") * 16, c.feet, 50);
        // The minute from step 1600 to 4000 on the burner: 8.3 minutes of a class 1 tank.
        EXPECT_NEAR(s[3].player("fuel") - last.player("fuel"), 1200, 0.01);
    }
}

TEST(DemoTables, TypesAndWeaponsHoldTogether) {
    const datakit::LegacyTables t = demodata::demoTables();
    for (size_t i = 0; i < t.aircraft.size(); ++i) {
        const sim::AircraftType& a = t.aircraft[i];
        EXPECT_EQ(demodata::demoAircraftType(demodata::kDemoAircraftNames[i]), static_cast<int>(i));
        EXPECT_LT(a.takeoffSpeed, a.cornerSpeed) << i;
        EXPECT_LT(a.cornerSpeed, a.cruiseSpeed) << i;
        EXPECT_LT(a.cruiseSpeed, a.maxSpeed) << i;
        EXPECT_GE(a.weapon, 1) << i;
        EXPECT_LE(a.weapon, 5) << i;
        EXPECT_NE(a.weapon, 4) << i;  // the missile sites' weapon
        // Each type flies and turns differently from every other.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(a.maxSpeed == t.aircraft[j].maxSpeed &&
                         a.headingRate == t.aircraft[j].headingRate)
                << i << " and " << j;
    }
    EXPECT_EQ(demodata::demoAircraftType("VTR"), -1);
    // A guided weapon reaches its range within its life at top speed.
    for (size_t w : {1u, 2u, 4u, 5u}) {
        const sim::WeaponType& x = t.weapons[w];
        EXPECT_GE(x.maxSpeed / 65536.0 * x.life, x.range) << x.name;
        EXPECT_GT(x.maxTurnRate, 0) << x.name;
    }
    // The flight tables keep the image's shared boundary entries.
    EXPECT_EQ(t.flight.lift[256], t.flight.drag[0]);
    EXPECT_EQ(t.flight.drag[256], t.flight.control[0]);
    EXPECT_EQ(t.flight.thrust[101], 512);
    EXPECT_LT(t.flight.thrust[100], 512);
}

}  // namespace

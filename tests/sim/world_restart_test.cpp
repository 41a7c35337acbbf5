/*
 * Checks the state of a World right after a mission starts or restarts, and how route points are
 * reached in the first steps. A test fills a MissionWriter with units, hands it to Flight, which
 * starts the mission over ground of a given sample height, and then reads the world's units,
 * notices, ammunition and flags. Unit indices follow the order of the add() calls, so the numbers
 * in the expectations hold only while that order does. Ground height is four times the sample: 5
 * gives 20 wu, 10 gives 40. The last test calls startMission itself, because it needs starts that
 * fail.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "world_fixture.h"

namespace {

using datakit::MissionWriter;
using simtest::Flight;

// The field counts sixteenths of a wu, so 32000 reads back as y = 2000 in the restart test; ground
// starts use a negative field instead.
constexpr int32_t kHigh = 16 * 2000;  // y field of an aircraft 2000 wu up

// The rules are tried in order: an aircraft (category 0) named VTR on side 2 with wing slot 0,
// then the first category 0 unit of side 2, then the first VTR whatever its side or category, and
// last a new unit at the end of the list.
TEST(WorldRestart, ChoosesThePlayerByTheFourRules) {
    struct Obj {
        const char* name;
        uint8_t category, side, wingSlot;
    };
    // The first two lists hold bait for later rules: in the first, the F16 at 1 would satisfy rule
    // two and the VTR at 0 rule three, yet 3 is expected. Without the bait, rules tried in the
    // wrong order would pass.
    const struct {
        const char* rule;
        std::vector<Obj> objects;
        int expected;
    } cases[] = {
        {"side-2 VTR leader",
         {{"VTR", 0, 4, 0}, {"F16", 0, 2, 0}, {"VTR", 0, 2, 1}, {"VTR", 0, 2, 0}},
         3},
        {"first side-2 aircraft", {{"VTR", 0, 4, 0}, {"F16", 1, 2, 0}, {"F16", 0, 2, 1}}, 2},
        {"first VTR", {{"MIG29", 0, 4, 0}, {"VTR", 1, 4, 0}}, 1},
        {"appended", {{"MIG29", 0, 4, 0}}, 1},
    };
    for (const auto& c : cases) {
        MissionWriter m;
        for (const Obj& o : c.objects)
            m.add(o.name, 1000, kHigh, 1000, o.category, o.side).wingSlot = o.wingSlot;
        Flight f(m, 5);
        ASSERT_TRUE(f.ok) << f.error;
        EXPECT_EQ(f.world.playerIndex, c.expected) << c.rule;
        const sim::Unit& p = *f.world.player();
        EXPECT_EQ(p.isPlayer, 1) << c.rule;
        // The player's strength is 512 however it was chosen, even for the category 1 VTR of the
        // third case.
        EXPECT_EQ(p.hitPoints, 512) << c.rule;
        EXPECT_EQ(p.maxHitPoints, 512) << c.rule;
    }
    MissionWriter m;
    m.add("MIG29", 1000, kHigh, 1000, 0, 4);
    Flight f(m, 5);
    // The lone MIG29 is unit 0, so the added player is unit 1, at the middle of the 65536 wu
    // torus.
    const sim::Unit& added = f.world.units.at(1);
    EXPECT_EQ(added.name, "VTR");
    EXPECT_EQ(added.side, 2);
    EXPECT_EQ(added.x, 32768);
    EXPECT_EQ(added.z, 32768);
    EXPECT_EQ(added.y, 20 + 0.734375) << "placed on the ground, wheels on the surface";
    // The added player is in the live list but not among the saved units, hence one more.
    EXPECT_EQ(f.world.units.size(), f.world.savedUnits.size() + 1);
}

TEST(WorldRestart, PlacesUnitsOnTheGroundAndSetsStrengths) {
    MissionWriter m;
    m.add("VTR", 3000, -1, 3000);        // 0 player, on the ground
    m.add("TANK", 100, -16, 100, 1, 4);  // 1 ground unit
    // Strength follows category and subtype: category 2 climbs from 128 at subtype 0 to 16384 at
    // subtype 4, while its subtype 7 gets 100. The category 3 row must stay last, since the
    // scenery check below computes its index from the table's size.
    const struct {
        uint8_t category, subtype;
        int32_t strength;
    } strengths[] = {{0, 3, 160}, {0, 12, 280}, {1, 0, 100},   {2, 0, 128}, {2, 1, 256},
                     {2, 2, 512}, {2, 3, 1024}, {2, 4, 16384}, {2, 7, 100}, {3, 0, 1073741824}};
    // One name for all rows keeps the name from explaining a difference in strength. Two units
    // come before them, so row i is unit 2 + i.
    for (const auto& s : strengths)
        m.add("THING", 200, kHigh, 200, s.category, 4).subtype = s.subtype;
    Flight f(m, 10);  // ground at 40 wu
    ASSERT_TRUE(f.ok) << f.error;
    const auto& u = f.world.units;
    EXPECT_EQ(u[1].y, 40);
    EXPECT_EQ(u[1].onGround, 1);
    // The player's origin rides 0.734375 wu above the surface on its wheels; the tank's y is the
    // ground height itself.
    EXPECT_EQ(u[0].y, 40 + 0.734375);
    for (size_t i = 0; i < std::size(strengths); ++i) {
        EXPECT_EQ(u[2 + i].hitPoints, strengths[i].strength) << i;
        EXPECT_EQ(u[2 + i].maxHitPoints, strengths[i].strength) << i;
    }
    ASSERT_EQ(f.world.scenery.size(), 1u);
    EXPECT_EQ(f.world.scenery[0], 2 + static_cast<int>(std::size(strengths)) - 1);
    EXPECT_EQ(f.world.human.ammo[0], 480);
    EXPECT_EQ(f.world.human.ammo[1], 2);
    EXPECT_EQ(f.world.human.ammo[2], 4);
    EXPECT_EQ(f.world.human.selectedWeapon, 2);
    EXPECT_EQ(f.world.human.flight.fuel, 10000);
    EXPECT_EQ(f.world.human.flight.gearPosition, 0);
    EXPECT_EQ(f.world.mission.eventFlags[0], 1);
}

TEST(WorldRestart, InitialBehaviourOfComputerAircraft) {
    MissionWriter m;
    m.add("VTR", 30000, -1, 30000);  // 0 the player, on the ground
    // The aircraft below stand at (5000, 5000), 10 wu from the middle node, so index 1 is the
    // nearest; index 0 would also be what an untouched field holds.
    m.taxiNetworks = {{{datakit::toFixed(1000), datakit::toFixed(1000), 0, 0},
                       {datakit::toFixed(5010), datakit::toFixed(5000), 0, 0},
                       {datakit::toFixed(9000), datakit::toFixed(9000), 0, 0}}};
    struct Case {
        const char* what;
        int32_t y;
        uint8_t side, mobile, holdFire, startAirborne, group, wingSlot, taxi;
        int state;
    };
    // Row i becomes unit 1 + i, and the leader checks rely on that: "flies its route" is unit 5
    // and leads group 5, which unit 6 joins with wing slot 1. Taxi 255 means no network. The
    // expected states are 0 parked or waiting, 1 taxiing, 3 on a route and 4 following a leader.
    const Case cases[] = {
        {"taxis without a network", -1, 4, 1, 0, 0, 1, 0, 255, 1},
        {"taxis on its network", -1, 4, 1, 0, 0, 2, 0, 0, 1},
        {"held fire stays parked", -1, 4, 1, 1, 0, 3, 0, 255, 0},
        {"immobile stays parked", -1, 4, 0, 0, 0, 4, 0, 255, 0},
        {"flies its route", kHigh, 4, 1, 0, 0, 5, 0, 255, 3},
        {"joins its leader", kHigh, 4, 1, 0, 0, 5, 1, 255, 4},
        {"starts in the air", -1, 4, 0, 0, 1, 6, 0, 255, 3},
        {"friendly wingman follows the player", kHigh, 2, 1, 0, 0, 9, 1, 255, 4},
        {"grounded wingman waits", -1, 4, 1, 0, 0, 5, 1, 255, 0},
    };
    for (const Case& c : cases) {
        auto& o = m.add("MIG29", 5000, c.y, 5000, 0, c.side);
        o.mobile = c.mobile;
        o.holdFire = c.holdFire;
        o.startAirborne = c.startAirborne;
        o.group = c.group;
        o.wingSlot = c.wingSlot;
        o.taxiNetwork = c.taxi;
    }
    m.add("SAM", 5000, -1, 5000, 1, 4);
    Flight f(m, 10);
    ASSERT_TRUE(f.ok) << f.error;
    const auto& w = f.world;
    // The table keeps speeds as integers with 16 fraction bits, so dividing by 65536 gives the
    // value held in the unit.
    const double cruise = datakit::defaultTables().aircraft[0].cruiseSpeed / 65536.0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const sim::Unit& u = w.units[1 + i];
        const Case& c = cases[i];
        EXPECT_EQ(u.aiState, c.state) << c.what;
        EXPECT_EQ(u.armed, c.holdFire ? 0 : 1) << c.what;
        const bool air = c.state >= 3;
        EXPECT_EQ(u.airborneMark, air ? 1 : 0) << c.what;
        EXPECT_EQ(u.speed, air ? cruise : 0.0) << c.what;
    }
    EXPECT_EQ(w.units[2].taxiIndex, 1) << "nearest node";
    EXPECT_EQ(w.units[6].leader, 5);
    EXPECT_EQ(w.units[8].leader, 0) << "the player";
    // Its y field of -1 alone would leave it on the ground at 40; startAirborne lifts it by 300,
    // even though it is not mobile.
    EXPECT_EQ(w.units[7].y, 40 + 300) << "raised above the ground";
    EXPECT_EQ(w.units[10].aiState, 0) << "ground units keep state 0";
    ASSERT_FALSE(w.notices.empty());
    EXPECT_EQ(
        w.notices.back().text,
        "Takeoff: - (minus) = afterburner, pull at about 190 knots (down arrow), then G = gear up");
    EXPECT_EQ(w.notices.back().expiry, 8.0f);
}

TEST(WorldRestart, AirStartHasNoTakeoffNotice) {
    MissionWriter m;
    m.add("VTR", 30000, kHigh, 30000).heading = 64;  // a quarter turn: east
    Flight f(m, 10);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_TRUE(f.world.notices.empty());
    EXPECT_EQ(f.world.player()->onGround, 0);
    // A full turn is 256, so 64 points along +x; the tolerance absorbs the rounding of the
    // trigonometry.
    EXPECT_NEAR(f.world.human.flight.velocity.x, 1.5, 1e-12);
    EXPECT_EQ(f.world.human.flight.throttleCommand, 40);
}

TEST(WorldRestart, MissileSitesCollectTheirLaunchers) {
    MissionWriter m;
    m.add("VTR", 30000, -1, 30000);
    m.add("SITE", 10000, -1, 10000, 1, 4).subtype = 2;    // 1
    m.add("LAUNCH", 11800, -1, 10000, 1, 4).subtype = 1;  // 2 within 1900
    m.add("LAUNCH", 12000, -1, 10000, 1, 4).subtype = 1;  // 3 too far
    m.add("LAUNCH", 10000, -1, 10500, 1, 2).subtype = 1;  // 4 other side
    m.add("SITE", 100, -1, 100, 1, 4).subtype = 2;        // 5
    // Across the seam the gap in x is 65536 - 65000 + 100 = 636 wu, well within reach of the site
    // at 100, while the plain difference of 64900 would rule it out.
    m.add("LAUNCH", 65000, -1, 100, 1, 4).subtype = 1;    // 6 across the seam
    Flight f(m);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.world.units[1].launchers, (std::vector<int32_t>{2}));
    EXPECT_EQ(f.world.units[5].launchers, (std::vector<int32_t>{6}));
}

TEST(WorldRestart, RestartDiscardsTheFlightAndRestoresUnits) {
    MissionWriter m;
    m.add("VTR", 30000, kHigh, 30000);
    m.add("MIG29", 5000, kHigh, 5000, 0, 4);
    Flight f(m, 10);
    ASSERT_TRUE(f.ok) << f.error;
    sim::World& w = f.world;
    // Steps first, so that stepCount and missionTime have moved and their zeros after the restart
    // mean something.
    for (int i = 0; i < 20; ++i)
        w.step({});
    w.missiles.push_back({});
    w.bullets.push_back({});
    w.countermeasures.push_back({});
    w.blasts.push_back({});
    w.postNotice("X", 100);
    w.units[1].x = 1;
    w.units[1].destroyed = 1;
    w.mission.goals.push_back({});
    w.mission.goals.back().done = 1;
    w.counters.goalsDone[0] = 3;
    w.mission.eventFlags[1] = 1;
    const auto draws = w.rng();
    w.restart();
    EXPECT_TRUE(w.missiles.empty() && w.bullets.empty() && w.countermeasures.empty());
    EXPECT_TRUE(w.blasts.empty() && w.notices.empty());
    EXPECT_EQ(w.units[1].x, 5000);
    EXPECT_EQ(w.units[1].destroyed, 0);
    EXPECT_EQ(w.units[0].y, 2000);
    EXPECT_EQ(w.stepCount, 0);
    EXPECT_EQ(w.missionTime, 0.0f);
    // The goal pushed above survives the restart with its done mark cleared; back() needs the list
    // to be non-empty.
    EXPECT_EQ(w.mission.goals.back().done, 0);
    EXPECT_EQ(w.counters.goalsDone[0], 0);
    // The flag set by hand is cleared, while flag 0 is on again as after a first start.
    EXPECT_EQ(w.mission.eventFlags, (std::array<uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_NE(w.rng(), draws) << "the generator goes on, it is not reseeded";
}

TEST(WorldRestart, RoutePointArrivalAdvancesAndSetsMarks) {
    MissionWriter m;
    auto& p = m.add("VTR", 10000, kHigh, 10000);
    p.route = 0;
    // From (10000, 10000) the first point is about 141 wu away and the second 50, both inside the
    // 152 wu radius; the third is far outside. One point is passed per step, so the marks can be
    // checked one at a time.
    m.routes = {{{datakit::toFixed(10100), datakit::toFixed(2000), datakit::toFixed(10100), 6, 0},
                 {datakit::toFixed(10050), datakit::toFixed(2000), datakit::toFixed(10000), 9, 1},
                 {datakit::toFixed(40000), datakit::toFixed(2000), datakit::toFixed(40000), 0, 0}}};
    Flight f(m);
    ASSERT_TRUE(f.ok) << f.error;
    sim::World& w = f.world;
    w.human.flight.crashed = 1;  // hold the aircraft still
    w.step({});
    EXPECT_EQ(w.player()->reachedMark, 1);
    EXPECT_EQ(w.human.flight.routePoint, 1);
    w.step({});
    EXPECT_EQ(w.mission.eventFlags[1], 1);
    EXPECT_EQ(w.human.flight.routePoint, 2);
    w.step({});
    EXPECT_EQ(w.human.flight.routePoint, 2) << "152 wu away at most";
}

TEST(WorldRestart, MissingMissionAndMissingTerrain) {
    MissionWriter m;
    m.add("VTR", 100, -1, 100);
    // Region 3 makes the mission ask for DEPTH03.PCX, which the first archive has without the
    // mission and the second lacks.
    m.setRegion(3);
    auto image = simtest::defaultImage();
    std::string error;
    sim::World w;
    // A name set beforehand shows that a failed start leaves the mission already in the world
    // alone.
    w.mission.missionName = "KEEP";
    const auto noMission = simtest::archiveOf({{"DEPTH03.PCX", datakit::flatHeightPcx(0)}});
    EXPECT_FALSE(w.startMission(noMission, image, "TEST", nullptr, false, error));
    EXPECT_EQ(error, "No such mission: TEST");
    EXPECT_EQ(w.errorText, error);
    EXPECT_EQ(w.mission.missionName, "KEEP");
    const auto noTerrain = simtest::archiveOf({{"TEST.ORF", m.build()}});
    EXPECT_FALSE(w.startMission(noTerrain, image, "TEST", nullptr, false, error));
    EXPECT_EQ(error, "Missing DEPTH03.PCX");
}

}  // namespace

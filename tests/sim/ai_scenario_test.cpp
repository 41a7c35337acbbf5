// A flight of two computer aircraft loaded from a mission file: the leader taxis to the runway,
// releases its wingman on the way, takes off and flies its route; the wingman follows and joins
// the formation.
#include <gtest/gtest.h>

#include "datakit/mission_writer.h"
#include "sim/ai/native_behaviour.h"
#include "world_fixture.h"

namespace {

using namespace sim;

datakit::MissionWriter twoShipMission() {
    datakit::MissionWriter m;
    // The player waits on the ground far away.
    m.add("VTR", 10000, -1, 10000, kCategoryAircraft, kSidePlayer);
    auto& lead = m.add("MIG29", 40000, -1, 40000, kCategoryAircraft, kSideEnemy);
    lead.group = 1;
    lead.mobile = 1;
    lead.taxiNetwork = 0;
    lead.route = 0;
    lead.id = 1;
    auto& wing = m.add("MIG29", 40000, -1, 39997, kCategoryAircraft, kSideEnemy);
    wing.group = 1;
    wing.wingSlot = 1;
    wing.formationSlot = 1;
    wing.mobile = 1;
    wing.taxiNetwork = 0;
    wing.route = 0;
    wing.id = 2;
    using datakit::toFixed;
    m.taxiNetworks = {{
        {toFixed(40000), toFixed(40000), 2, 0},  // releases the wingman
        {toFixed(40000), toFixed(40030), 0, 0},
        {toFixed(40000), toFixed(40060), 1, 0},  // runway start, heading north
    }};
    m.routes = {{
        {toFixed(40000), toFixed(600), toFixed(44000), 0, 0},
        {toFixed(42000), toFixed(600), toFixed(46000), 6, 0},
        {toFixed(40000), toFixed(600), toFixed(40000), 1, 0},
    }};
    return m;
}

TEST(AiScenario, FlightTaxisTakesOffAndFliesItsRoute) {
    simtest::Flight f(twoShipMission());
    ASSERT_TRUE(f.ok) << f.error;
    World& w = f.world;
    ASSERT_EQ(w.units.size(), 3u);
    const Unit& lead = w.units[1];
    const Unit& wing = w.units[2];
    ASSERT_EQ(w.playerIndex, 0);
    EXPECT_EQ(lead.aiState, kAiTaxi);
    EXPECT_EQ(wing.aiState, kAiParked);
    EXPECT_EQ(wing.leader, 1);

    bool wingReleased = false, leadOnRunway = false, wingFormed = false;
    int steps = 0;
    for (; steps < 20000 && !(lead.reachedMark && wingFormed); ++steps) {
        w.step(ControlSample{});
        wingReleased = wingReleased || wing.aiState == kAiTaxi;
        leadOnRunway = leadOnRunway || lead.aiState == kAiTakeoff;
        wingFormed = wingFormed || (wing.aiState == kAiForm && wing.formationDistance < 40);
        ASSERT_FALSE(lead.destroyed) << steps;
        ASSERT_FALSE(wing.destroyed) << steps;
    }
    EXPECT_TRUE(wingReleased);
    EXPECT_TRUE(leadOnRunway);
    EXPECT_TRUE(wingFormed);
    EXPECT_TRUE(lead.reachedMark) << "after " << steps << " steps";
    EXPECT_TRUE(lead.airborneMark);
    EXPECT_TRUE(wing.airborneMark);
    EXPECT_EQ(lead.aiState, kAiRoute);
    EXPECT_EQ(lead.routeIndex, 2);
    EXPECT_EQ(w.counters.aiCrashes, 0);
}

}  // namespace

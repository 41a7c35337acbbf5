// The state machine of the native behaviour: ground states, route points, formation, combat,
// evasion, pull-up and crashes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "ai_fixture.h"
#include "sim/ai/evasion.h"
#include "sim/ai/native_behaviour.h"
#include "sim/ai/steering.h"
#include "sim/weapons.h"

namespace {

using aitest::AiWorld;
using namespace sim;

constexpr double kPi = std::numbers::pi;

// Steps until the unit's state differs from `from` (at most `limit` steps); the steps taken.
int stepUntilLeaves(AiWorld& w, int u, int from, int limit) {
    // Steps before it looks, so even a unit already in another state costs one step. A result of
    // -1 tells that the state held for the whole limit, so callers assert a positive one.
    for (int n = 1; n <= limit; ++n) {
        w.step();
        if (w.unit(u).aiState != from)
            return n;
    }
    return -1;
}

TEST(AiGround, TaxiNetworkToTakeoff) {
    AiWorld w;
    // Parked aircraft stand on the ground far from the player.
    const int a = w.add(kCategoryAircraft, kSideEnemy, 0, -1000, -20000, kAiTaxi, true);
    const int other = w.add(kCategoryAircraft, kSideEnemy, 30, -1000, -20000, kAiParked, true);
    const int otherGroup = w.add(kCategoryAircraft, kSideEnemy, 60, -1000, -20000, kAiParked, true);
    w.unit(a).y = w.unit(other).y = w.unit(otherGroup).y = 0;
    // Differs from the other parked unit in its group, so the release at node 0 has to pass over
    // it.
    w.unit(otherGroup).group = 7;

    // Without a network: straight to takeoff.
    w.unit(a).taxiNetwork = -1;
    w.step();
    EXPECT_EQ(w.unit(a).aiState, kAiTakeoff);

    // Node 0 under the unit releases the next parked aircraft of its group; node 1 ahead is the
    // runway start with a heading of a quarter turn.
    const double x = w.unit(a).x, z = w.unit(a).z;
    // Built from the position after the first step, so node 0 lies exactly under the unit and is
    // reached in the next one. The third value is the node's type: 2 releases, 1 marks the runway
    // start, whose fourth value is its heading.
    w.world.mission.taxiNetworks = {{{x, z, 2, 0}, {x, z + 20, 0, 0}, {x + 0.5, z + 40, 1, 0x80}}};
    w.unit(a).taxiNetwork = w.unit(other).taxiNetwork = 0;
    w.unit(a).taxiIndex = 0;
    w.unit(a).aiState = kAiTaxi;
    w.unit(a).heading = 0;
    w.step();
    EXPECT_EQ(w.unit(a).taxiIndex, 1);
    EXPECT_EQ(w.unit(other).aiState, kAiTaxi);
    EXPECT_EQ(w.unit(otherGroup).aiState, kAiParked);
    EXPECT_DOUBLE_EQ(w.unit(a).speed, kTaxiSpeed);
    EXPECT_TRUE(w.unit(a).onGround);

    const int n = stepUntilLeaves(w, a, kAiTaxi, 2000);
    ASSERT_GT(n, 0);
    EXPECT_EQ(w.unit(a).aiState, kAiTakeoff);
    EXPECT_EQ(w.unit(a).taxiIndex, 3);
    // The nodes lie almost straight along z, so a quarter turn this exact must come from the node
    // and not from steering. 0x80 is 128 of 512 units to a full turn.
    EXPECT_NEAR(w.unit(a).heading, 0x80 * 65536.0 * kAngleUnit, 1e-12);  // π/2

    // A unit whose index is already past the last node takes off too.
    w.unit(other).taxiNetwork = 0;
    w.unit(other).taxiIndex = 3;
    w.step();
    EXPECT_EQ(w.unit(other).aiState, kAiTakeoff);
}

TEST(AiGround, TakeoffThenRouteOrFormation) {
    for (const bool withLeader : {false, true}) {
        AiWorld w;
        const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000, kAiTakeoff, true);
        w.unit(a).y = 0;
        if (withLeader)
            w.unit(a).leader = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -25000);
        const AircraftType& t = w.world.mission.aircraftTypes[0];
        w.step();
        // The type's figures are 16.16 fixed point, hence the division by 65536; the first step
        // from rest adds half the acceleration.
        EXPECT_NEAR(w.unit(a).speed, t.acceleration / 65536.0 * 0.5, 1e-15);
        EXPECT_TRUE(w.unit(a).onGround);
        int rotateStep = -1;
        // The bound ends the loop if the unit never leaves the takeoff state. rotateStep keeps the
        // first step off the ground, so speed and pitch are checked at lift-off and not during the
        // climb.
        for (int s = 0; s < 5000 && w.unit(a).aiState == kAiTakeoff; ++s) {
            w.step();
            if (rotateStep < 0 && !w.unit(a).onGround) {
                rotateStep = s;
                EXPECT_GE(w.unit(a).speed * 65536.0, t.takeoffSpeed);
                EXPECT_NEAR(w.unit(a).pitch, kTakeoffPitch, 1e-12);
            }
        }
        ASSERT_GE(rotateStep, 0);
        EXPECT_EQ(w.unit(a).aiState, withLeader ? kAiForm : kAiRoute);
        EXPECT_TRUE(w.unit(a).airborneMark);
        EXPECT_GT(w.unit(a).y, 50.0);
        EXPECT_FALSE(w.unit(a).destroyed);
    }
}

TEST(AiGround, ParkedWingmanWaitsForThePlayer) {
    AiWorld w;
    const int a = w.add(kCategoryAircraft, kSidePlayer, 0, 0, -500, kAiParked, true);
    w.unit(a).y = 0;
    w.unit(a).leader = 0;
    // Unit 0 is the player and the wingman's leader. Its airborneMark is what lets the parked
    // wingman go, so it is cleared here and set only after three steps.
    w.world.units[0].airborneMark = 0;
    w.step(3);
    EXPECT_EQ(w.unit(a).aiState, kAiParked);
    EXPECT_DOUBLE_EQ(w.unit(a).y, 0.0);
    w.world.units[0].airborneMark = 1;
    w.step();
    EXPECT_EQ(w.unit(a).aiState, kAiTaxi);
}

TEST(AiRoute, PointTypes) {
    struct Case {
        const char* what;
        int type;
        int parameter;
        int startIndex;
        double targetDistance;  // enemy of the unit this far ahead, 0 for none
        int expectIndex;
        int expectState;
    };
    // Index and state are checked after one step. A jump sets the index without advancing it:
    // parameter 0 gives 0, and 9 in a route of three points gives 0 too. A point that starts a
    // pursuit still advances, so the index is 1 there. The searches differ in reach: type 2 finds
    // a target at 10000, type 4 misses that one but finds one at 5000.
    const Case cases[] = {
        {"jump to the start is not advanced", 1, 0, 1, 0, 0, kAiRoute},
        {"jump beyond the route goes to 0", 1, 9, 1, 0, 0, kAiRoute},
        {"plain point advances", 0, 0, 0, 0, 1, kAiRoute},
        {"last point wraps", 0, 0, 2, 0, 0, kAiRoute},
        {"reached mark", 6, 0, 0, 0, 1, kAiRoute},
        {"text", 5, 1, 0, 0, 1, kAiRoute},
        {"attack by id", 3, 99, 0, 8000, 1, kAiPursue},
        {"wide search finds at 10000", 2, 0, 0, 10000, 1, kAiPursue},
        {"near search misses at 10000", 4, 0, 0, 10000, 1, kAiRoute},
        {"near search finds at 5000", 4, 0, 0, 5000, 1, kAiPursue},
    };
    for (const Case& c : cases) {
        AiWorld w;
        // Two texts, so that parameter 1 is seen to pick the second by a zero-based index.
        w.world.mission.texts = {{"ZERO", ""}, {"CHECKPOINT", ""}};
        const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000);
        Unit& u = w.unit(a);
        std::vector<Waypoint> route(3);
        for (size_t i = 0; i < route.size(); ++i)
            route[i] = {u.x, u.y, wrapCoord(u.z + 5000.0 * static_cast<double>(i)), 0, 0};
        // Puts the point under test in place of the starting one, near enough to be reached in the
        // first step. When the start is 1 or 2, point 0 still lies under the unit, so handling two
        // points in one step would show as index 1.
        route[static_cast<size_t>(c.startIndex)] = {u.x + 150, u.y - 150, u.z, c.type, c.parameter};
        w.world.mission.routes = {route};
        u.route = 0;
        u.routeIndex = c.startIndex;
        int target = -1;
        if (c.targetDistance > 0) {
            target = w.add(kCategoryAircraft, kSidePlayer, 0, 0, -20000 + c.targetDistance);
            w.unit(target).id = 99;
        }
        w.step();
        const Unit& r = w.unit(a);
        EXPECT_EQ(r.routeIndex, c.expectIndex) << c.what;
        EXPECT_EQ(r.aiState, c.expectState) << c.what;
        EXPECT_EQ(r.target, c.expectState == kAiPursue ? target : -1) << c.what;
        if (c.expectState == kAiPursue) {
            EXPECT_EQ(r.stateTimer, kPursuitSteps) << c.what;
        }
        EXPECT_EQ(r.reachedMark, c.type == 6 ? 1 : 0) << c.what;
        EXPECT_EQ(w.world.notices.size(), c.type == 5 ? 1u : 0u) << c.what;
        if (c.type == 5 && !w.world.notices.empty()) {
            EXPECT_EQ(w.world.notices[0].text, "CHECKPOINT");
        }
    }
}

TEST(AiRoute, AttackByIdNeedsAnOpposedSide) {
    AiWorld w;
    const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000);
    const int friendUnit = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -19000);
    w.unit(friendUnit).id = 42;
    w.world.mission.routes = {{{w.unit(a).x, w.unit(a).y, w.unit(a).z, 3, 42}, {0, 1000, 0, 0, 0}}};
    w.unit(a).route = 0;
    w.step();
    EXPECT_EQ(w.unit(a).aiState, kAiRoute);
    // The refused attack still uses up its point: the unit goes on to point 1 instead of trying
    // again.
    EXPECT_EQ(w.unit(a).routeIndex, 1);
}

TEST(AiRoute, PeriodicSearchRadius) {
    for (const bool wide : {false, true}) {
        AiWorld w;
        const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000);
        w.unit(a).wideSearch = wide ? 1 : 0;
        // A further side: opposed to the enemy and seen at the full range.
        w.add(kCategoryAircraft, 32, 0, 0, -16000);
        // Two before the unit's turn, so the first step must not search and the second must. The
        // target is 4000 ahead, beyond the ordinary radius and within the wide one.
        w.world.stepCount = w.turnOf(a, kSearchPeriod) - 2;
        w.step();
        EXPECT_EQ(w.unit(a).aiState, kAiRoute);  // not its turn yet
        w.step();
        EXPECT_EQ(w.unit(a).aiState, wide ? kAiPursue : kAiRoute) << wide;
    }
}

TEST(AiRoute, LeaderCallsWingmanBack) {
    struct Case {
        const char* what;
        int order;
        int leaderState;
        bool leaderDestroyed;
        int expectState;
        int expectOrder;
        int expectLeader;  // 1: still the leader, -1 none
    };
    // With order 0 the wingman returns to formation unless its leader is pursuing or tracking;
    // then it stays on the route and keeps its leader. A destroyed leader clears both fields:
    // leader becomes -1 and order 1 drops to 0.
    const Case cases[] = {
        {"no order: back to formation", 0, kAiRoute, false, kAiForm, 0, 1},
        {"order 1 keeps the route", 1, kAiRoute, false, kAiRoute, 1, 1},
        {"leader fighting", 0, kAiPursue, false, kAiRoute, 0, 1},
        {"leader tracking", 0, kAiTrack, false, kAiRoute, 0, 1},
        {"leader dead drops the order", 1, kAiRoute, true, kAiRoute, 0, -1},
    };
    for (const Case& c : cases) {
        AiWorld w;
        const int l = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000, c.leaderState);
        const int a = w.add(kCategoryAircraft, kSideEnemy, 20, 0, -20016);
        w.unit(l).destroyed = c.leaderDestroyed ? 1 : 0;
        w.unit(a).leader = l;
        w.unit(a).wingmanOrder = c.order;
        w.unit(l).target = 0;
        w.unit(l).stateTimer = 1000;
        // Updates the wingman alone; a full step would also run the leader, whose state could then
        // differ from the one the row sets.
        updateUnit(w.world, a);
        EXPECT_EQ(w.unit(a).aiState, c.expectState) << c.what;
        EXPECT_EQ(w.unit(a).wingmanOrder, c.expectOrder) << c.what;
        EXPECT_EQ(w.unit(a).leader, c.expectLeader == 1 ? l : -1) << c.what;
    }
}

}  // namespace

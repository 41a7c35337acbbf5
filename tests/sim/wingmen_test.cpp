// The five radio commands to the player's wingmen, with and without wingmen, their notices and
// radio calls.
#include <gtest/gtest.h>

#include "sim/wingmen.h"
#include "world_fixture.h"

namespace {

using datakit::MissionWriter;
using sim::World;
using simtest::Flight;

// Shared by all the airborne units, so the distances between them are purely horizontal.
constexpr int32_t kHigh = 16 * 2000;

// Indices into World::units. They must follow the order of the add() calls in wingMission(), so a
// unit added in between shifts all those after it.
enum : int32_t {
    kPlayer = 0,
    kWing1 = 1,   // 100 wu beside the player
    kWing2 = 2,   // 4000 wu behind: the near enemy is beyond its engage range
    kParked = 3,  // a wingman still on the ground
    kMig1 = 4,    // 2500 wu ahead
    kMig2 = 5,    // 10000 wu ahead
    kTank = 6,    // 1000 wu ahead; the wingmen attack aircraft only
};

MissionWriter wingMission() {
    MissionWriter m;
    m.add("VTR", 30000, kHigh, 30000, 0, 2).id = 1;
    const struct {
        int32_t x, y;
        uint8_t slot;
    } wings[] = {{30100, kHigh, 1}, {26000, kHigh, 2}, {30200, -1, 3}};
    // A y of -1 puts a unit on the ground. The third wingman differs from the others in little
    // else, so it shows what being parked changes.
    for (const auto& w : wings) {
        auto& o = m.add("F16", w.x, w.y, 30000, 0, 2);
        o.group = 4;
        o.wingSlot = w.slot;
        o.mobile = 1;
    }
    m.add("MIG29", 32500, kHigh, 30000, 0, 4).id = 10;
    m.add("MIG29", 40000, kHigh, 30000, 0, 4).id = 11;
    m.add("TANK", 31000, -1, 30000, 1, 4).id = 20;
    return m;
}

// Loads the mission afresh for each test. Fatal assertions cannot be used in a constructor, so
// SetUp() checks the result of loading, and a failure there stops the test before its body touches
// the units.
class Wingmen : public ::testing::Test {
protected:
    Wingmen() : flight_(wingMission()) {}
    void SetUp() override {
        ASSERT_TRUE(flight_.ok) << flight_.error;
        World& w = flight_.world;
        ASSERT_EQ(w.units.at(kWing1).leader, kPlayer);
        ASSERT_EQ(w.units.at(kParked).leader, kPlayer);
        ASSERT_EQ(w.units.at(kParked).onGround, 1);
        // Drops whatever loading and starting the mission left behind, so a test sees only the
        // messages of its own commands.
        w.notices.clear();
        w.events.clear();
    }
    World& world() { return flight_.world; }
    // at() throws on a bad index, and a negative one becomes a huge size_t, so a mistake fails the
    // test instead of reading past the list.
    sim::Unit& unit(int32_t i) { return world().units.at(static_cast<size_t>(i)); }

    Flight flight_;
};

TEST_F(Wingmen, WhoIsAWingman) {
    const struct {
        int32_t unit;
        bool wingman;
    } cases[] = {{kPlayer, false}, {kWing1, true}, {kWing2, true},
                 {kParked, false}, {kMig1, false}, {kTank, false}};
    for (const auto& c : cases)
        EXPECT_EQ(sim::isWingman(world(), c.unit), c.wingman) << c.unit;
    // A wingman has to be led by the player, in the air and not destroyed. Indices outside the
    // unit list give false rather than an error.
    unit(kWing1).destroyed = 1;
    EXPECT_FALSE(sim::isWingman(world(), kWing1));
    EXPECT_FALSE(sim::isWingman(world(), 99));
    EXPECT_FALSE(sim::isWingman(world(), -1));
}

// Situations the command tables start from.
void nothing(World&) {}
void nearEnemyDown(World& w) {
    w.units[kMig1].destroyed = 1;
}
void lockFarEnemy(World& w) {
    w.human.lockedTarget = kMig2;
}
void noLock(World& w) {
    w.human.lockedTarget = -1;
}
void lockDestroyedEnemy(World& w) {
    w.human.lockedTarget = kMig2;
    w.units[kMig2].destroyed = 1;
}
void lockSecondWingman(World& w) {
    w.human.lockedTarget = kWing2;
}
// Three units target the player, at 10000, 2500 and 1000 wu. The nearest is destroyed, so the
// answer must be kMig1.
void enemiesOnThePlayer(World& w) {
    w.units[kMig2].target = kPlayer;
    w.units[kMig1].target = kPlayer;
    w.units[kTank].target = kPlayer;
    w.units[kTank].destroyed = 1;  // nearer, but gone
}

TEST_F(Wingmen, CommandsSetOrdersAndAcknowledge) {
    struct Order {
        int32_t order, state, target;
    };
    // The marks the loop sets before each command, so they stand for a unit the command did not
    // touch. Rejoining changes the order to 0 and the state to 4 but leaves the old target, hence
    // the 7 in kRejoined.
    constexpr Order kUntouched{9, 0, 7};
    constexpr Order kRejoined{0, 4, 7};
    // State 3 goes with the patrol, 4 with the formation and 5 with an attack. Engaging depends on
    // range: kMig1 is 2400 wu from the first wingman but 6500 from the second. An assigned target
    // does not, so both take kMig2 from far away. A wingman cannot be sent against itself, so
    // locking the second one makes the command fail although the first obeys.
    const struct {
        const char* what;
        int32_t command;
        void (*setup)(World&);
        bool result;
        Order wing1, wing2;
        const char* notice;  // nullptr: none
        int32_t event;
    } cases[] = {
        {"patrol", 1, nothing, true, Order{1, 3, -1}, Order{1, 3, -1},
         "WING - FOLLOWING PATROL ROUTE", 17},
        {"formation", 2, nothing, true, Order{2, 4, -1}, Order{2, 4, -1},
         "WING - RETURNING TO FORMATION", 19},
        {"engage: the near wingman attacks, the far one rejoins", 3, nothing, true,
         Order{3, 5, kMig1}, kRejoined, "WING - ENGAGING ENEMY", 18},
        {"engage with nothing in range rejoins silently", 3, nearEnemyDown, true, kRejoined,
         kRejoined, nullptr, 0},
        {"your target", 4, lockFarEnemy, true, Order{4, 5, kMig2}, Order{4, 5, kMig2},
         "WING - USING YOUR TARGET FOR ATTACK", 20},
        {"your target without a lock", 4, noLock, false, kUntouched, kUntouched, nullptr, 0},
        {"your target destroyed", 4, lockDestroyedEnemy, false, kUntouched, kUntouched, nullptr, 0},
        {"your target is the second wingman: the first keeps its order", 4, lockSecondWingman,
         false, Order{4, 5, kWing2}, kUntouched, nullptr, 0},
        {"cover takes the nearest attacker of the player", 5, enemiesOnThePlayer, true,
         Order{5, 5, kMig1}, Order{5, 5, kMig1}, "WING - GOT YOUR BACK", 21},
        {"cover with nobody on the player rejoins silently", 5, nothing, true, kRejoined, kRejoined,
         nullptr, 0},
        {"unknown command", 6, nothing, true, kUntouched, kUntouched, nullptr, 0},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh mission, because the setups destroy units and change targets. The
        // restart has to come before the marks and the setup, or it would wipe them out.
        world().restart();
        world().notices.clear();
        world().events.clear();
        // Marks that show what a command leaves alone.
        for (int32_t i : {kWing1, kWing2, kParked}) {
            // No command writes 9 as an order or 0 as a state, and 7 is one past the last unit
            // index, so any field that was written shows.
            unit(i).wingmanOrder = 9;
            unit(i).aiState = 0;
            unit(i).target = 7;
            unit(i).stateTimer = 0;
        }
        c.setup(world());
        EXPECT_EQ(sim::wingmanCommand(world(), c.command), c.result) << c.what;
        const std::pair<int32_t, Order> expected[] = {{kWing1, c.wing1}, {kWing2, c.wing2}};
        for (const auto& [i, o] : expected) {
            EXPECT_EQ(unit(i).wingmanOrder, o.order) << c.what << ", unit " << i;
            EXPECT_EQ(unit(i).aiState, o.state) << c.what << ", unit " << i;
            EXPECT_EQ(unit(i).target, o.target) << c.what << ", unit " << i;
            // Only an attack order starts the timer, at 1200. Every other outcome leaves the 0 set
            // above.
            EXPECT_EQ(unit(i).stateTimer, o.state == 5 ? 1200 : 0) << c.what << ", unit " << i;
        }
        EXPECT_EQ(unit(kParked).wingmanOrder, 9) << c.what << ": a parked wingman is not commanded";
        // Rows without a notice must not make a radio call either: the two come together or not at
        // all.
        if (!c.notice) {
            EXPECT_TRUE(world().notices.empty()) << c.what;
            EXPECT_TRUE(world().events.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(world().notices.size(), 1u) << c.what;
        EXPECT_EQ(world().notices[0].text, c.notice);
        EXPECT_FLOAT_EQ(world().notices[0].expiry, world().missionTime + 4.0f);
        ASSERT_EQ(world().events.size(), 1u) << c.what;
        const sim::WorldEvent& e = world().events[0];
        EXPECT_EQ(e.kind, c.event) << c.what;
        // The call is heard as radio, at a fixed volume and not placed in the world, though it
        // carries the player's position.
        EXPECT_EQ(e.volume, 200);
        EXPECT_EQ(e.pitch, 1.0);
        EXPECT_EQ(e.positional, 0);
        EXPECT_EQ(e.x, unit(kPlayer).x);
        EXPECT_EQ(e.y, unit(kPlayer).y);
    }
}

TEST_F(Wingmen, WithoutWingmenEveryCommandFailsSilently) {
    // One wingman destroyed, one landed and one parked leave nobody to command. The lock and the
    // attacker are set so that commands 4 and 5 would have a target and can fail only for want of
    // wingmen.
    unit(kWing1).destroyed = 1;
    unit(kWing2).onGround = 1;  // landed: no longer a wingman for the radio
    world().human.lockedTarget = kMig1;
    unit(kMig1).target = kPlayer;
    for (int32_t n = 1; n <= 5; ++n) {
        EXPECT_FALSE(sim::wingmanCommand(world(), n)) << n;
        // No marks are set in this test, so an untouched parked wingman still has order 0.
        EXPECT_EQ(unit(kParked).wingmanOrder, 0) << n;
    }
    EXPECT_TRUE(world().notices.empty());
    EXPECT_TRUE(world().events.empty());
}

}  // namespace

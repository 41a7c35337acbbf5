// Mission goals: conditions on every subject kind, the actions, fraction goals, the events of
// the bytecode AI and the result record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/goals.h"
#include "world_fixture.h"

namespace {

using datakit::MissionWriter;
using sim::Goal;
using sim::World;
using simtest::Flight;

// Heights are written in sixteenths of a wu, so this is 2000 wu. Objects on the ground pass -1
// instead.
constexpr int32_t kHigh = 16 * 2000;

// Unit indices of the fixture mission.
enum : size_t {
    // These follow the order of the add calls in fixtureMission; a unit inserted there shifts the
    // ones after it.
    kPlayer = 0,
    kMig1 = 1,    // id 10, group 2, in the air
    kMig2 = 2,    // id 11, group 2, in the air
    kTank1 = 3,   // id 20, group 2
    kTank2 = 4,   // id 21, group 2
    kBunker = 5,  // id 22, group 3
    kWing = 6,    // id 30, the player's wingman on the ground
    kField = 7,   // id 40, scenery
};

// Group 2 deliberately mixes two aircraft, two tanks and a runway, so a goal on that group passes
// only if its subject kind picks out the right units. The last argument of add is the side: 2 for
// the player's, 4 for the enemy, 16 for the runway.
MissionWriter fixtureMission() {
    MissionWriter m;
    auto& p = m.add("VTR", 30000, -1, 30000, 0, 2);
    p.id = 1;
    p.group = 1;
    for (uint8_t id : {10, 11}) {
        // The id also offsets the position, so the aircraft stand at x 31010 and 31011.
        auto& o = m.add("MIG29", 31000 + id, kHigh, 31000, 0, 4);
        o.id = id;
        o.group = 2;
        o.mobile = 1;
    }
    for (uint8_t id : {20, 21}) {
        auto& o = m.add("TANK", 29000 + id, -1, 29000, 1, 4);
        o.id = id;
        o.group = 2;
    }
    auto& b = m.add("BUNKER", 28000, -1, 28000, 2, 4);
    b.id = 22;
    b.group = 3;
    auto& w = m.add("F16", 30100, -1, 30000, 0, 2);
    w.id = 30;
    w.group = 4;
    w.wingSlot = 1;
    auto& f = m.add("RUNWAY", 30000, -1, 30500, 3, 16);
    f.id = 40;
    f.group = 2;
    m.texts = {{"BRIDGE IN SIGHT", "RADIO01.WAV"}, {"QUIET TEXT", ""}};
    return m;
}

// Subject kind 0 is a flight group, 1 a unit id, 2 a ground group and 3 an event flag. Conditions
// are 0 destroyed, 1 airborne, 2 reached and 3 hit; for kind 3 the condition is the flag's index
// and the subject plays no part here. The defaults, action 3 with parameter 0, make a primary
// objective.
Goal goal(int32_t kind, int32_t condition, int32_t subject, int32_t action = 3, int32_t param = 0,
          int32_t arg = 0) {
    Goal g;
    g.subjectKind = kind;
    g.condition = condition;
    g.subject = subject;
    g.action = action;
    g.actionParam = param;
    // The meaning depends on the action: a percentage for an objective (3), an index into the
    // mission texts for a message (2), and a group or unit id for a unit command.
    g.actionArg = arg;
    return g;
}

class Goals : public ::testing::Test {
protected:
    Goals() : flight_(fixtureMission()) {}
    // The load is checked here because a fatal gtest assertion cannot be used in a constructor. If
    // it fails, the test body is not run.
    void SetUp() override { ASSERT_TRUE(flight_.ok) << flight_.error; }

    World& world() { return flight_.world; }
    sim::Unit& unit(size_t i) { return world().units.at(i); }
    // A fresh flight with these goals; the restart's own notices are dropped.
    void reset(std::vector<Goal> goals) {
        // The goals go in before the restart, which clears their done marks and the counters.
        // Table tests also rely on the restart to bring the units back: a tank destroyed in one
        // row must stand again in the next.
        world().mission.goals = std::move(goals);
        world().restart();
        world().notices.clear();
        world().events.clear();
    }
    std::vector<std::string> noticeTexts() const {
        std::vector<std::string> out;
        for (const sim::Notice& n : flight_.world.notices)
            out.push_back(n.text);
        return out;
    }

    Flight flight_;
};

TEST_F(Goals, EventFlagZeroCompletesAtTheEighthStep) {
    // Flags 0, 1 and 4. Only the first may complete; the last is beyond the four flags there are.
    reset({goal(3, 0, 0), goal(3, 1, 0), goal(3, 4, 0)});
    sim::ControlSample idle;
    for (int i = 1; i < 8; ++i) {
        world().step(idle);
        ASSERT_EQ(world().mission.goals[0].done, 0) << "step " << i;
    }
    world().step(idle);
    EXPECT_EQ(world().mission.goals[0].done, 1);
    EXPECT_EQ(world().mission.goals[1].done, 0) << "flag 1 is set only by a route point";
    EXPECT_EQ(world().mission.goals[2].done, 0) << "no fifth flag";
    EXPECT_EQ(world().counters.goalsDone[0], 1);
    ASSERT_FALSE(world().notices.empty());
    EXPECT_EQ(world().notices.back().text, "PRIMARY OBJECTIVE COMPLETED");
    // Eight steps of 0.025 s put the clock at 0.2 s, and an objective notice stays for 6 s.
    EXPECT_FLOAT_EQ(world().notices.back().expiry, 0.2f + 6.0f);
}

void allFlags(World& w) {
    // With all four flags set, a goal on flag 4 could complete only by reading past the array.
    w.mission.eventFlags = {1, 1, 1, 1};
}

TEST_F(Goals, ConditionsOnEverySubjectKind) {
    using Change = std::function<void(World&)>;
    auto destroy = [](std::vector<size_t> which) {
        // The list is captured by value because the returned function is called long after this
        // one has ended.
        return [which](World& w) {
            for (size_t i : which)
                w.units.at(i).destroyed = 1;
        };
    };
    // For a plain goal, destroyed needs the whole group, while airborne, reached and hit need just
    // one member. With a percentage, one of two destroyed is 50%: enough for 50, not for 60. A
    // value of 100 asks for both. The same number under action 2 is a text index and leaves the
    // goal a plain one.
    const struct {
        const char* what;
        Goal g;
        Change change;
        bool holds;
    } cases[] = {
        {"flight group, one of two destroyed", goal(0, 0, 2), destroy({kMig1}), false},
        {"flight group destroyed; its ground units do not count", goal(0, 0, 2),
         destroy({kMig1, kMig2}), true},
        {"flight group of the player alone", goal(0, 0, 1), destroy({kPlayer}), false},
        {"ground group destroyed; its aircraft do not count", goal(2, 0, 2),
         destroy({kTank1, kTank2, kField}), true},
        {"ground group with its aircraft destroyed only", goal(2, 0, 2), destroy({kMig1, kMig2}),
         false},
        {"unit by id destroyed", goal(1, 0, 22), destroy({kBunker}), true},
        {"unit id that no unit has", goal(1, 0, 99), destroy({kBunker}), false},
        {"airborne mark on one", goal(0, 1, 2), [](World& w) { w.units[kMig1].airborneMark = 0; },
         true},
        {"airborne needs the mark, not height", goal(0, 1, 2),
         [](World& w) { w.units[kMig1].airborneMark = w.units[kMig2].airborneMark = 0; }, false},
        {"airborne aircraft are no ground group", goal(2, 1, 2), [](World&) {}, false},
        {"reached mark", goal(2, 2, 2), [](World& w) { w.units[kTank2].reachedMark = 1; }, true},
        {"reached without a mark", goal(2, 2, 2), [](World&) {}, false},
        {"hit: one point lost", goal(1, 3, 20), [](World& w) { --w.units[kTank1].hitPoints; },
         true},
        {"hit: untouched", goal(0, 3, 2), [](World&) {}, false},
        {"unknown condition", goal(1, 7, 22), destroy({kBunker}), false},
        {"unknown subject kind", goal(5, 0, 22), destroy({kBunker}), false},
        {"event flag 1", goal(3, 1, 0), [](World& w) { w.mission.eventFlags[1] = 1; }, true},
        {"event flag 3 clear", goal(3, 3, 0), [](World&) {}, false},
        {"event flag beyond the four", goal(3, 4, 0), allFlags, false},
        {"fraction 50% of two", goal(0, 0, 2, 3, 0, 50), destroy({kMig1}), true},
        {"fraction 60% of two", goal(0, 0, 2, 3, 0, 60), destroy({kMig1}), false},
        {"fraction 100 means all", goal(0, 0, 2, 3, 0, 100), destroy({kMig1}), false},
        {"a text index is no fraction", goal(0, 0, 2, 2, 0, 50), destroy({kMig1}), false},
    };
    for (const auto& c : cases) {
        reset({c.g});
        // Applied after the reset, since the restart inside it would undo the change.
        c.change(world());
        // Called directly instead of stepping the world, so no unit moves and no mark changes
        // between the setup and the check.
        world().evaluateGoals();
        EXPECT_EQ(world().mission.goals[0].done, c.holds ? 1 : 0) << c.what;
    }
}

TEST_F(Goals, HitGoalStaysDoneAfterRepairAndRestartCompletesAgain) {
    // Being hit is judged by hit points below the maximum, which a repair undoes; the done mark
    // has to hold on its own. Flag 0 is met as soon as goals are evaluated, so other tests use it
    // as a trigger that needs no setup.
    reset({goal(1, 3, 20, 3, 1), goal(3, 0, 0, 3, 2)});
    unit(kTank1).hitPoints -= 5;
    world().evaluateGoals();
    unit(kTank1).hitPoints = unit(kTank1).maxHitPoints;
    world().evaluateGoals();
    EXPECT_EQ(world().mission.goals[0].done, 1);
    EXPECT_EQ(world().counters.goalsDone, (std::array<int32_t, 4>{0, 1, 1, 0}))
        << "each counted once";
    EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"SECONDARY OBJECTIVE COMPLETED",
                                                       "BONUS OBJECTIVE COMPLETED"}))
        << "two completions of one pass in list order";

    // A restart keeps the list of goals but clears the done marks and counters, so the same two
    // goals can be completed and counted afresh.
    world().restart();
    world().notices.clear();
    EXPECT_EQ(world().mission.goals[0].done, 0);
    EXPECT_EQ(world().counters.goalsDone, (std::array<int32_t, 4>{}));
    unit(kTank1).hitPoints -= 1;
    world().evaluateGoals();
    EXPECT_EQ(world().counters.goalsDone, (std::array<int32_t, 4>{0, 1, 1, 0}));
    EXPECT_EQ(noticeTexts().size(), 2u);
}

TEST_F(Goals, GoalEntriesCountInTheirSection) {
    const struct {
        int32_t param;
        size_t section;
        const char* notice;
    } cases[] = {{0, 0, "PRIMARY OBJECTIVE COMPLETED"},
                 {1, 1, "SECONDARY OBJECTIVE COMPLETED"},
                 {2, 2, "BONUS OBJECTIVE COMPLETED"},
                 {3, 3, "MISSION FAILED"},
                 {200, 3, "MISSION FAILED"}};
    // The parameter picks the counter: 0 primary, 1 secondary, 2 bonus, 3 failure. Larger values,
    // such as 200, count as failure too and must not index past the four counters.
    for (const auto& c : cases) {
        reset({goal(3, 0, 0, 3, c.param)});
        world().evaluateGoals();
        std::array<int32_t, 4> expected{};
        expected[c.section] = 1;
        EXPECT_EQ(world().counters.goalsDone, expected) << c.param;
        ASSERT_EQ(world().notices.size(), 1u);
        EXPECT_EQ(world().notices[0].text, c.notice);
        EXPECT_FLOAT_EQ(world().notices[0].expiry, world().missionTime + 6.0f);
    }
}

TEST_F(Goals, MissionTextsWithTheirRadioCallAndGuard) {
    const struct {
        const char* what;
        // The guard is the id of a unit that must exist and be alive for the text to appear; 0
        // means no guard.
        int32_t guard, text;
        bool guardDestroyed;
        const char* notice;  // nullptr: nothing shown
        const char* sound;   // nullptr: no event
    } cases[] = {
        {"text with sound", 0, 0, false, "BRIDGE IN SIGHT", "RADIO01.WAV"},
        {"text without sound", 0, 1, false, "QUIET TEXT", nullptr},
        {"index past the list", 0, 2, false, nullptr, nullptr},
        {"living guard", 22, 1, false, "QUIET TEXT", nullptr},
        {"destroyed guard", 22, 0, true, nullptr, nullptr},
        {"guard id of no unit", 99, 0, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        reset({goal(3, 0, 0, 2, c.guard, c.text)});
        unit(kBunker).destroyed = c.guardDestroyed;
        world().evaluateGoals();
        // The goal is done even when nothing is shown, because of a dead guard or a bad index.
        // Text goals never enter the objective counters.
        EXPECT_EQ(world().mission.goals[0].done, 1) << c.what;
        EXPECT_EQ(world().counters.goalsDone, (std::array<int32_t, 4>{})) << c.what;
        if (c.notice) {
            ASSERT_EQ(world().notices.size(), 1u) << c.what;
            EXPECT_EQ(world().notices[0].text, c.notice);
            EXPECT_FLOAT_EQ(world().notices[0].expiry, world().missionTime + 6.0f);
        } else {
            EXPECT_TRUE(world().notices.empty()) << c.what;
        }
        if (c.sound) {
            ASSERT_EQ(world().events.size(), 1u) << c.what;
            const sim::WorldEvent& e = world().events[0];
            EXPECT_EQ(e.kind, 38);
            EXPECT_EQ(e.soundName, c.sound);
            EXPECT_EQ(e.volume, 255);
            EXPECT_EQ(e.pitch, 1.0);
            EXPECT_EQ(e.positional, 0);
            // The event carries the player's position although it is not positional.
            EXPECT_EQ(e.x, unit(kPlayer).x);
            EXPECT_EQ(e.z, unit(kPlayer).z);
        } else {
            EXPECT_TRUE(world().events.empty()) << c.what;
        }
    }
}

TEST_F(Goals, ActivatingAFlightGroupWakesParkedAircraft) {
    // Group 2's two aircraft in every starting situation; the goal's action is a unit command.
    struct Start {
        // A leader of -1 means the aircraft leads itself; otherwise it is the index of the unit it
        // follows.
        int32_t mobile, leader, taxiNetwork;
        uint8_t onGround, destroyed;
    };
    // State 1 is taxiing, 3 is what an aircraft already in the air gets, and 0 is left parked.
    // Being armed does not depend on taxiing: an aircraft that stays parked is still armed and
    // freed to fire, and only the destroyed one is left alone. A network index past the list keeps
    // a parked leader in place, while -1 still lets it taxi.
    const struct {
        const char* what;
        int32_t action;
        Start start;
        int32_t state;
        bool armed;
    } cases[] = {
        {"parked leader with a network", 0, {1, -1, 0, 1, 0}, 1, true},
        {"parked leader without a network still taxis", 4, {1, -1, -1, 1, 0}, 1, true},
        {"network index past the list", 0, {1, -1, 5, 1, 0}, 0, true},
        {"mobile, in the air, network past the list", 0, {1, -1, 5, 0, 0}, 3, true},
        {"immobile leader stays parked", 0, {0, -1, 0, 1, 0}, 0, true},
        {"wingman of a computer leader taxis from its nearest node", 0, Start{1, kMig2, 0, 1, 0}, 1,
         true},
        {"immobile wingman of a computer leader also taxis", 0, {0, kMig2, 0, 1, 0}, 1, true},
        {"wingman of the player waits", 0, {1, kPlayer, 0, 1, 0}, 0, true},
        {"destroyed unit untouched", 0, {1, -1, 0, 1, 1}, 0, false},
    };
    for (const auto& c : cases) {
        reset({goal(3, 0, 0, c.action, 0, 2)});
        // The aircraft stands at (31010, 31000), so node 1 at (31000, 31000) is nearest. Node 0 is
        // far off, which makes a search for the nearest node differ from simply starting at the
        // beginning.
        world().mission.taxiNetworks = {{{0, 0, 0, 0}, {31000, 31000, 0, 0}, {40000, 40000, 0, 0}}};
        sim::Unit& u = unit(kMig1);
        u.mobile = c.start.mobile;
        u.leader = static_cast<int32_t>(c.start.leader);
        u.taxiNetwork = c.start.taxiNetwork;
        u.onGround = c.start.onGround;
        u.destroyed = c.start.destroyed;
        u.aiState = 0;
        u.taxiIndex = 0;
        u.holdFire = 1;
        u.armed = 0;
        // Tank 1 shares group 2; disarmed beforehand, it shows whether the command spills over to
        // ground units.
        unit(kTank1).armed = 0;
        world().evaluateGoals();
        EXPECT_EQ(u.aiState, c.state) << c.what;
        EXPECT_EQ(u.armed, c.armed ? 1 : 0) << c.what;
        EXPECT_EQ(u.holdFire, c.armed ? 0 : 1) << c.what;
        // Only a wingman that taxis looks for its nearest node, node 1 here; a leader starts from
        // node 0.
        const bool nearestNode = c.start.leader >= 0 && c.state == 1;
        EXPECT_EQ(u.taxiIndex, nearestNode ? 1 : 0) << c.what;
        EXPECT_EQ(unit(kTank1).armed, 0) << "ground units of the group are not aircraft";
    }
    // The player's own group is never woken as a computer group.
    reset({goal(3, 0, 0, 0, 0, 1)});
    const int32_t before = unit(kPlayer).aiState;
    world().evaluateGoals();
    EXPECT_EQ(unit(kPlayer).aiState, before);
}

TEST_F(Goals, ActivatingOneUnitAndDisarming) {
    // Parameter 1 addresses one unit by its id, here tank 1. It is armed and may fire, but unlike
    // an aircraft woken by its group it gets no new state.
    reset({goal(3, 0, 0, 1, 1, 20)});
    unit(kTank1).holdFire = 1;
    unit(kTank1).armed = 0;
    unit(kTank1).aiState = 0;
    world().evaluateGoals();
    EXPECT_EQ(unit(kTank1).holdFire, 0);
    EXPECT_EQ(unit(kTank1).armed, 1);
    EXPECT_EQ(unit(kTank1).aiState, 0) << "the state is not changed";

    // Disarm group 2: by id none matches 2; the ground units and scenery of group 2 do, its
    // aircraft do not.
    reset({goal(3, 0, 0, 0, 2, 2), goal(3, 0, 0, 0, 2, 22)});
    // Arming everything first means that a 0 below can only come from the disarm goals.
    for (sim::Unit& u : world().units)
        u.armed = 1;
    world().evaluateGoals();
    // The bunker is reached by its id, 22, through the second goal. The wingman matches neither
    // goal and stays armed.
    const struct {
        size_t unit;
        int armed;
    } expected[] = {{kMig1, 1},   {kMig2, 1}, {kTank1, 0}, {kTank2, 0},
                    {kBunker, 0}, {kWing, 1}, {kField, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(unit(e.unit).armed, e.armed) << "unit " << e.unit;
}

TEST_F(Goals, EventsFromTheBytecodeAiCompleteMatchingGoals) {
    // A plain goal takes only events with percentage 0. A goal with a percentage needs an event
    // that reaches it, so 50 completes a goal of 50, but 49 and 0 do not. Kind, condition and
    // subject must match as well.
    const struct {
        const char* what;
        Goal g;
        int32_t percentage;
        bool completes;
    } cases[] = {
        {"plain goal with percentage 0", goal(0, 0, 2, 2, 0, 1), 0, true},
        {"plain goal with a percentage", goal(0, 0, 2, 2, 0, 1), 50, false},
        {"fraction goal reached", goal(0, 0, 2, 3, 0, 50), 50, true},
        {"fraction goal short", goal(0, 0, 2, 3, 0, 50), 49, false},
        {"fraction goal with 0", goal(0, 0, 2, 3, 0, 50), 0, false},
        {"whole goal entry", goal(0, 0, 2, 3, 0, 0), 0, true},
        {"other condition", goal(0, 1, 2, 3, 0, 0), 0, false},
        {"other subject", goal(0, 0, 3, 3, 0, 0), 0, false},
    };
    for (const auto& c : cases) {
        reset({c.g});
        sim::goalEvent(world(), 0, 0, 2, c.percentage);
        // Every event is counted, whether or not it completes a goal; completions have their own
        // counter.
        EXPECT_EQ(world().counters.goalEventCount, 1) << c.what;
        EXPECT_EQ(world().mission.goals[0].done, c.completes ? 1 : 0) << c.what;
        EXPECT_EQ(world().counters.eventCompletionCount, c.completes ? 1 : 0) << c.what;
        // Only action 3 is an objective entry; the text goal completes without adding to
        // goalsDone.
        const int32_t entries = c.g.action == 3 && c.completes ? 1 : 0;
        EXPECT_EQ(world().counters.goalsDone[0], entries) << c.what;
    }
    // A done goal is not completed twice.
    reset({goal(1, 0, 22)});
    sim::goalEvent(world(), 1, 0, 22, 0);
    // The repeated event still raises the event count to 2, but the done mark stops a second
    // completion.
    sim::goalEvent(world(), 1, 0, 22, 0);
    EXPECT_EQ(world().counters.goalEventCount, 2);
    EXPECT_EQ(world().counters.eventCompletionCount, 1);
    EXPECT_EQ(world().counters.goalsDone[0], 1);
}

TEST_F(Goals, OutcomeRecord) {
    const struct {
        const char* what;
        // Indexed by section: primary, secondary, bonus, failure.
        std::array<int32_t, 4> required, done;
        bool crashed;
        // Exactly one of the three is set in each row. Success needs at least one primary
        // objective and all of them done; an open secondary does not matter. A failure goal or a
        // crash overrides finished primaries, and what is neither success nor failure counts as
        // aborted.
        uint8_t success, failed, aborted;
    } cases[] = {
        {"all primaries", {2, 1, 0, 0}, {2, 0, 0, 0}, false, 1, 0, 0},
        {"a primary left", {2, 0, 0, 0}, {1, 0, 0, 0}, false, 0, 0, 1},
        {"no primaries at all", {0, 1, 0, 0}, {0, 1, 0, 0}, false, 0, 0, 1},
        {"failure goal", {1, 0, 0, 1}, {1, 0, 0, 1}, false, 0, 1, 0},
        {"crashed after the goals", {1, 0, 0, 0}, {1, 0, 0, 0}, true, 0, 1, 0},
    };
    for (const auto& c : cases) {
        reset({});
        // Set after the reset, whose restart clears the counters.
        world().counters.goalsRequired = c.required;
        world().counters.goalsDone = c.done;
        world().human.flight.crashed = c.crashed;
        const sim::MissionOutcome o = sim::missionOutcome(world());
        EXPECT_EQ(o.success, c.success) << c.what;
        EXPECT_EQ(o.failed, c.failed) << c.what;
        EXPECT_EQ(o.aborted, c.aborted) << c.what;
        EXPECT_EQ(o.crashed, c.crashed ? 1 : 0) << c.what;
        EXPECT_EQ(o.goalsRequired, c.required) << c.what;
        EXPECT_EQ(o.goalsDone, c.done) << c.what;
    }

    reset({});
    // Tank 2 is left standing, so the enemy ground losses are tank 1 and the bunker. The wingman
    // and the runway are destroyed too, to show that neither is counted.
    for (size_t i : {kMig1, kMig2, kTank1, kBunker, kWing, kField})
        unit(i).destroyed = 1;
    World& w = world();
    w.human.flight.crashed = 0;
    w.counters.airKills = 2;
    w.counters.groundKills = 1;
    // Differs from the total of 6 below on purpose: the outcome's missilesFired takes the 5 of
    // side 2, while the weapon counters keep the 6.
    w.counters.missilesBySide[2] = 5;
    w.counters.missilesFired = 6;
    w.counters.gunShots = 100;
    // 8 gun hits are worth 200 points, 25 each, and the 3 missile hits below 450, 150 each.
    w.counters.gunHits = 8;
    w.counters.missileHits = 3;
    w.counters.bombsDropped = 2;
    w.counters.bombKills = 1;
    w.counters.goalsDone = {0, 0, 2, 0};
    w.stepCount = 400;
    w.missionTime = 10.0f;
    w.human.flight.landed = 1;
    // The outcome reports a locked control as an ejection.
    w.human.flight.controlLock = 1;
    unit(kPlayer).hitPoints = 256;  // of 512
    const sim::MissionOutcome o = sim::missionOutcome(w, false);
    EXPECT_EQ(o.enemyAircraftDestroyed, 2) << "the wingman is not an enemy";
    EXPECT_EQ(o.enemyGroundDestroyed, 2) << "scenery is not counted";
    EXPECT_EQ(o.airKills, 2);
    EXPECT_EQ(o.groundKills, 1);
    EXPECT_EQ(o.missilesFired, 5) << "the player's side";
    EXPECT_EQ(o.missionTime, 10.0f);
    EXPECT_EQ(o.weaponCounters, (std::array<int32_t, 6>{100, 8, 6, 3, 2, 1}));
    EXPECT_EQ(o.ejected, 1);
    EXPECT_EQ(o.landed, 1);
    // landed 1000 + bonus 2000 + air 500 + ground 200 + missile hits 450 + gun hits 200 + half
    // the hit points 250.
    EXPECT_EQ(o.score, 4600);
    EXPECT_EQ(sim::missionOutcome(w, true).score, 5600) << "campaign missions earn 1000 more";
    unit(kPlayer).hitPoints = -40;
    // The 250 points for half the hit points drop out, 4600 - 250 = 4350; a value of -40 takes
    // nothing more away.
    EXPECT_EQ(sim::missionScore(w, false), 4350) << "negative hit points count as 0";
}

}  // namespace

// Mission goals and scripted events.
#include "sim/goals.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "sim/ai/ai_bridge.h"
#include "sim/torus.h"
#include "sim/world_state.h"

namespace sim {
namespace {

constexpr double kGoalNoticeSeconds = 6.0;
constexpr int32_t kMissionTextEvent = 38;
// Indexed by the result of goalSection, so the order must follow kSectionPrimary ..
// kSectionFailure, with one text for each value 0..3.
constexpr const char* kSectionNotices[] = {
    "PRIMARY OBJECTIVE COMPLETED",
    "SECONDARY OBJECTIVE COMPLETED",
    "BONUS OBJECTIVE COMPLETED",
    "MISSION FAILED",
};

enum : int32_t {
    kSubjectFlightGroup = 0,
    kSubjectUnit = 1,
    kSubjectGroundGroup = 2,
    kSubjectEventFlag = 3,
};

enum : int32_t {
    kConditionDestroyed = 0,
    kConditionAirborne = 1,
    kConditionReached = 2,
    kConditionHit = 3,
};

enum : int32_t {
    kActionShowText = 2,
    kActionGoalEntry = 3,
};

enum : int32_t {
    kCommandActivateGroup = 0,
    kCommandActivateUnit = 1,
    kCommandDisarm = 2,
};

bool isUnitCommand(int32_t action) {
    return action == 0 || action == 1 || action == 4;
}

// Collects the units a goal is about in one pass over world.units; an unknown subject kind matches
// nothing. The pointers go into world.units, so the result must not outlive a change in that
// vector's size.
std::vector<const Unit*> subjects(const WorldState& world, const Goal& goal) {
    std::vector<const Unit*> out;
    for (size_t i = 0; i < world.units.size(); ++i) {
        const Unit& u = world.units[i];
        bool match = false;
        switch (goal.subjectKind) {
            case kSubjectFlightGroup:
                // The player's own aircraft is left out of its flight group, so a goal on that
                // group depends on the others alone. A goal naming the player's unit id still
                // finds it.
                match = u.category == kCategoryAircraft && u.group == goal.subject &&
                        static_cast<int32_t>(i) != world.playerIndex;
                break;
            case kSubjectUnit:
                match = u.id == goal.subject;
                break;
            case kSubjectGroundGroup:
                match = u.category != kCategoryAircraft && u.group == goal.subject;
                break;
            default:
                break;
        }
        if (match)
            out.push_back(&u);
    }
    return out;
}

bool conditionHolds(const WorldState& world, const Goal& goal) {
    // For event flags, condition is an index 0..3 rather than a kind of condition; the range check
    // keeps a bad value from reading outside the flags.
    if (goal.subjectKind == kSubjectEventFlag)
        return goal.condition >= 0 && goal.condition <= 3 &&
               world.mission.eventFlags[static_cast<size_t>(goal.condition)] != 0;
    const std::vector<const Unit*> set = subjects(world, goal);
    // Without this, a goal whose subject matches no unit would count as destroyed at once, since 0
    // of 0 units equals the whole set.
    if (set.empty())
        return false;
    auto any = [&set](auto&& pred) { return std::any_of(set.begin(), set.end(), pred); };
    switch (goal.condition) {
        case kConditionDestroyed: {
            const auto destroyed = static_cast<int64_t>(
                std::count_if(set.begin(), set.end(), [](const Unit* u) { return u->destroyed; }));
            // The percentage is cut to a whole number: 2 of 3 units destroyed gives 200 / 3 = 66,
            // enough for a fraction of 66 but not for 67. Without a fraction the whole set must be
            // gone.
            if (const int32_t fraction = goalFraction(goal))
                return destroyed * 100 / static_cast<int64_t>(set.size()) >= fraction;
            return destroyed == static_cast<int64_t>(set.size());
        }
        case kConditionAirborne:
            return any([](const Unit* u) { return u->airborneMark != 0; });
        case kConditionReached:
            return any([](const Unit* u) { return u->reachedMark != 0; });
        case kConditionHit:
            return any([](const Unit* u) { return u->hitPoints < u->maxHitPoints; });
        default:
            return false;
    }
}

// Wakes a flight group: parked aircraft that can move start taxiing (a leader, or a wingman
// whose leader is a computer aircraft) or join their route when already flying.
void activateGroup(WorldState& world, int32_t group) {
    const auto taxiCount = static_cast<int64_t>(world.mission.taxiNetworks.size());
    for (size_t i = 0; i < world.units.size(); ++i) {
        Unit& u = world.units[i];
        if (u.category != kCategoryAircraft || u.group != group ||
            static_cast<int32_t>(i) == world.playerIndex || u.destroyed)
            continue;
        u.holdFire = 0;
        u.armed = 1;
        // Only a unit still in state 0 changes state, so activating a group twice does not restart
        // one already under way. A leaderless aircraft whose taxi network number is below the
        // count gets 1; failing that, one in the air gets 3.
        if (u.aiState == 0 && u.mobile != 0) {
            if (u.leader < 0 && u.taxiNetwork < taxiCount)
                u.aiState = 1;
            else if (!u.onGround)
                u.aiState = 3;
        }
        // Tests aiState again, so a wingman just given state 3 above is passed over. One led by
        // the player is not sent taxiing here.
        if (u.aiState == 0 && u.leader >= 0 && u.leader != world.playerIndex) {
            u.aiState = 1;
            u.taxiIndex = world.nearestTaxiNode(u);
        }
        if (world.aiBridge)
            world.aiBridge->activate(world, static_cast<int32_t>(i));
    }
}

void unitCommand(WorldState& world, const Goal& goal) {
    switch (goal.actionParam) {
        case kCommandActivateGroup:
            activateGroup(world, goal.actionArg);
            break;
        case kCommandActivateUnit:
            for (size_t i = 0; i < world.units.size(); ++i) {
                Unit& u = world.units[i];
                if (u.id == goal.actionArg) {
                    u.holdFire = 0;
                    u.armed = 1;
                    if (world.aiBridge)
                        world.aiBridge->activate(world, static_cast<int32_t>(i));
                }
            }
            break;
        case kCommandDisarm:
            // The one number is compared both with unit ids and with the groups of non-aircraft
            // units: 5 disarms unit 5 and the non-aircraft units of group 5, but no aircraft for
            // its group.
            for (Unit& u : world.units)
                if (u.id == goal.actionArg ||
                    (u.category != kCategoryAircraft && u.group == goal.actionArg))
                    u.armed = 0;
            break;
        default:
            break;
    }
}

void showText(WorldState& world, const Goal& goal) {
    if (goal.actionArg < 0 || static_cast<size_t>(goal.actionArg) >= world.mission.texts.size())
        return;
    // A non-zero actionParam names a unit that must still be alive for the text to appear. The
    // goal is marked done before its action runs, so a text withheld here is not tried again.
    if (goal.actionParam != 0) {
        const bool guardAlive = std::any_of(
            world.units.begin(), world.units.end(),
            [&goal](const Unit& u) { return u.id == goal.actionParam && !u.destroyed; });
        if (!guardAlive)
            return;
    }
    const MissionText& text = world.mission.texts[static_cast<size_t>(goal.actionArg)];
    world.postNotice(text.text, kGoalNoticeSeconds);
    if (!text.sound.empty()) {
        const Unit* p = world.player();
        const V3 at = p ? WorldState::position(*p) : V3{0, 0, 0};
        world.postEvent(kMissionTextEvent, at, 255, 1.0, 0, text.sound);
    }
}

// An action number that fits none of the branches has no effect, yet its goal stays done.
void runAction(WorldState& world, const Goal& goal) {
    if (isUnitCommand(goal.action)) {
        unitCommand(world, goal);
    } else if (goal.action == kActionShowText) {
        showText(world, goal);
    } else if (goal.action == kActionGoalEntry) {
        const int32_t s = goalSection(goal);
        ++world.counters.goalsDone[static_cast<size_t>(s)];
        world.postNotice(kSectionNotices[s], kGoalNoticeSeconds);
    }
}

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Clamping keeps the result a legal index for goalsDone and kSectionNotices: 7 becomes 3, a
// failure, and a negative value becomes 0, primary.
int32_t goalSection(const Goal& goal) {
    return std::clamp(goal.actionParam, 0, 3);
}

int32_t goalFraction(const Goal& goal) {
    if (goal.action != kActionGoalEntry || goal.condition != kConditionDestroyed)
        return 0;
    return goal.actionArg >= 1 && goal.actionArg <= 99 ? goal.actionArg : 0;
}

void evaluateGoals(WorldState& world) {
    // By index: an action may not add goals, but it must see the effects of earlier ones.
    for (size_t i = 0; i < world.mission.goals.size(); ++i) {
        if (world.mission.goals[i].done || !conditionHolds(world, world.mission.goals[i]))
            continue;
        // Marked before the action runs, so the goal cannot fire again on a later step.
        world.mission.goals[i].done = 1;
        runAction(world, world.mission.goals[i]);
    }
}

void goalEvent(WorldState& world, int32_t subjectKind, int32_t condition, int32_t subject,
               int32_t percentage) {
    ++world.counters.goalEventCount;
    for (size_t i = 0; i < world.mission.goals.size(); ++i) {
        Goal& g = world.mission.goals[i];
        if (g.done || g.subjectKind != subjectKind || g.condition != condition ||
            g.subject != subject)
            continue;
        // A goal entry with a non-zero actionArg needs at least that percentage: with 50, a report
        // of 66 completes it and 33 does not. With actionArg 0, and for other actions, only a
        // report of 0 completes the goal. Unlike goalFraction, this checks neither the condition
        // nor the range 1..99.
        const int32_t b = g.action == kActionGoalEntry ? g.actionArg : 0;
        const bool completes = b != 0 ? percentage >= b : percentage == 0;
        if (!completes)
            continue;
        g.done = 1;
        ++world.counters.eventCompletionCount;
        runAction(world, g);
    }
}

int32_t missionScore(const WorldState& world, bool campaignMission) {
    int64_t score = world.human.flight.landed ? 1000 : 0;
    // Summed in 64 bits, hence the LL factors, and narrowed only by saturate. Landing with two air
    // kills and two missile hits makes 1000 + 500 + 300 = 1800 before hit points are added.
    score += 1000LL * world.counters.goalsDone[kSectionBonus] + 250LL * world.counters.airKills +
             200LL * world.counters.groundKills + 150LL * world.counters.missileHits +
             25LL * world.counters.gunHits;
    // The share of hit points left is worth up to 500 at full strength: 75 of 100 add 375.
    // Negative hit points count as zero, so damage cannot subtract, and the test on maxHitPoints
    // avoids a division by zero.
    if (const Unit* p = world.player(); p && p->maxHitPoints > 0)
        score += static_cast<int64_t>(std::max(p->hitPoints, 0)) * 500 / p->maxHitPoints;
    if (campaignMission)
        score += 1000;
    return saturate(score);
}

MissionOutcome missionOutcome(const WorldState& world, bool campaignMission) {
    MissionOutcome o;
    const bool crashed = world.human.flight.crashed != 0;
    // At least one primary goal must be required; a mission without one can end only as failed or
    // aborted. Success excludes a crash and a completed failure goal, so exactly one of success,
    // failed and aborted is set.
    const bool success = world.counters.goalsRequired[kSectionPrimary] > 0 &&
                         world.counters.goalsDone[kSectionPrimary] >=
                             world.counters.goalsRequired[kSectionPrimary] &&
                         world.counters.goalsDone[kSectionFailure] == 0 && !crashed;
    const bool failed = world.counters.goalsDone[kSectionFailure] > 0 || crashed;
    o.success = success;
    o.failed = failed;
    o.crashed = crashed;
    o.aborted = !success && !failed;
    // Counts enemy losses whoever caused them, while airKills and groundKills below come from the
    // world's counters.
    for (const Unit& u : world.units) {
        if (!u.destroyed || u.side != kSideEnemy)
            continue;
        if (u.category == kCategoryAircraft)
            ++o.enemyAircraftDestroyed;
        else if (u.category == kCategoryGround || u.category == kCategoryStructure)
            ++o.enemyGroundDestroyed;
    }
    o.airKills = world.counters.airKills;
    o.groundKills = world.counters.groundKills;
    o.missilesFired = world.counters.missilesBySide[kSidePlayer];
    o.goalsRequired = world.counters.goalsRequired;
    o.goalsDone = world.counters.goalsDone;
    o.missionTime = world.missionTime;
    o.score = missionScore(world, campaignMission);
    o.weaponCounters = {world.counters.gunShots,      world.counters.gunHits,
                        world.counters.missilesFired, world.counters.missileHits,
                        world.counters.bombsDropped,  world.counters.bombKills};
    o.ejected = world.human.flight.controlLock != 0;
    o.landed = world.human.flight.landed;
    return o;
}

}  // namespace sim

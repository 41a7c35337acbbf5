// Mission goals and scripted events, and the mission result record the debriefing scores.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

class WorldState;
struct Goal;

// Goal entry sections (a goal entry's actionParam, values above 3 counting as failures).
enum : int32_t {
    kSectionPrimary = 0,
    kSectionSecondary = 1,
    kSectionBonus = 2,
    kSectionFailure = 3,
};

// The record handed to the debriefing when the player leaves a mission, fields in the order the
// debriefing and its statistics read them.
struct MissionOutcome {
    uint8_t success = 0;
    uint8_t failed = 0;
    uint8_t crashed = 0;
    uint8_t aborted = 0;
    int32_t enemyAircraftDestroyed = 0;
    int32_t enemyGroundDestroyed = 0;
    int32_t airKills = 0;
    int32_t groundKills = 0;
    int32_t missilesFired = 0;
    std::array<int32_t, 4> goalsRequired{};
    std::array<int32_t, 4> goalsDone{};
    float missionTime = 0;
    int32_t score = 0;
    // Gun rounds fired, gun hits, missiles fired, missile hits, bombs dropped, bomb targets
    // destroyed.
    std::array<int32_t, 6> weaponCounters{};
    uint8_t ejected = 0;
    uint8_t landed = 0;
};

// The section a goal entry counts in.
int32_t goalSection(const Goal& goal);

// A goal entry whose condition is "destroyed" reads actionArg 1..99 as the percentage of its
// units that must be destroyed; 0 when the whole set must go.
int32_t goalFraction(const Goal& goal);

// An event reported by the bytecode AI: completes the matching goals that are not yet done (see
// goals.cpp for the percentage rule) and runs their actions.
void goalEvent(WorldState& world, int32_t subjectKind, int32_t condition, int32_t subject,
               int32_t percentage);

// The debriefing's score. campaignMission: the flown mission was chosen in the front end and
// belongs to a campaign.
int32_t missionScore(const WorldState& world, bool campaignMission);

MissionOutcome missionOutcome(const WorldState& world, bool campaignMission = false);

// Completes every goal entry whose condition holds and runs its action; a step part.
void evaluateGoals(WorldState& world);

}  // namespace sim

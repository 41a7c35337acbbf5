// The tallies of a flight that the debriefing, the music and the goals read: kills, shots and
// hits, the goals required and done, and the events the goals have counted.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

struct MissionCounters {
    int32_t kills = 0;  // enemy units destroyed
    int32_t airKills = 0;
    int32_t groundKills = 0;
    int32_t gunShots = 0;
    int32_t gunHits = 0;
    int32_t missilesFired = 0;
    int32_t bombsDropped = 0;
    int32_t missileHits = 0;
    int32_t bombKills = 0;
    int32_t aiCrashes = 0;
    std::array<int32_t, 16> missilesBySide{};
    int32_t shotsAtPlayer = 0;   // read and reset by the music
    int32_t shotsByFriends = 0;  // read and reset by the music
    std::array<int32_t, 4> goalsRequired{};
    std::array<int32_t, 4> goalsDone{};
    int32_t goalEventCount = 0;
    int32_t eventCompletionCount = 0;
};

}  // namespace sim

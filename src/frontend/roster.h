// The pilot roster: seven pilot slots with their campaign position and career, the user's
// options and the all-time statistics. All of it lives in the save file (save_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtr {

inline constexpr int kPilotSlotCount = 7;
inline constexpr int kCareerValueCount = 13;
// Names are typed with at most this many characters; a name read from the file may be longer.
inline constexpr size_t kPilotNameLength = 15;

// Indexes into PilotSlot::career.
enum CareerValue : int {
    kCareerScore = 0,
    kCareerAirKills = 1,
    kCareerGroundKills = 2,
    kCareerCrashes = 3,
    kCareerEjections = 4,
    kCareerLandings = 5,
    kCareerFlightMinutes = 6,
    kCareerGunRoundsFired = 7,  // the six weapon counters follow in the mission record's order
    kCareerGunHits = 8,
    kCareerMissilesFired = 9,
    kCareerMissileHits = 10,
    kCareerJdamsDropped = 11,
    kCareerJdamTargetsDestroyed = 12,
};

struct PilotSlot {
    int32_t campaign = -1;  // 0-based; -1 = none
    int32_t mission = 0;    // next mission within the campaign, 0-based
    std::string name;
    bool finished = false;  // all campaigns completed
    int32_t highestCampaign = 0;
    std::array<int32_t, kCareerValueCount> career{};
    bool operator==(const PilotSlot&) const = default;
};

// A slot holds a pilot while it is in a campaign or has finished them all.
inline bool holdsPilot(const PilotSlot& slot) {
    return slot.campaign >= 0 || slot.finished;
}

struct Options {
    int32_t soundVolume = 100;   // 0..100
    int32_t musicVolume = 80;    // 0..100
    int32_t viewDistance = 100;  // 0..100
    bool highDetail = true;
    int32_t controller = 1;  // non-zero: a joystick or game pad is used
    bool fullscreen = false;
    bool gEffects = true;
    bool hdModels = false;
    bool operator==(const Options&) const = default;
};

struct AllTimeStats {
    int32_t kills = 0;
    int32_t crashes = 0;
    int32_t missionsFlown = 0;
    int32_t missionsWon = 0;
    int32_t missilesFired = 0;
    double hoursFlown = 0;
    bool operator==(const AllTimeStats&) const = default;
};

struct Roster {
    std::array<PilotSlot, kPilotSlotCount> slots;
    int32_t currentPilot = 0;  // slot 0..6, or -1 for none
    Options options;
    AllTimeStats stats;
    bool operator==(const Roster&) const = default;
};

// The current pilot's slot when there is a current pilot and the slot holds one, else null.
PilotSlot* currentPilotSlot(Roster& roster);
const PilotSlot* currentPilotSlot(const Roster& roster);

// The name as it may be shown and stored: printable ASCII without the text colour escape '~',
// at most 63 characters. Anything else a file or a caller hands in is dropped.
std::string cleanPilotName(std::string_view name);

// a + b held to the i32 range: careers and statistics add up over years of play and may start
// from whatever a save file said.
int32_t addSaturated(int32_t a, int64_t b);

}  // namespace vtr

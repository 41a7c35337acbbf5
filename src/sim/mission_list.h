// The mission list "VTR.MSN" and the header of a mission file (what the menus show).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

struct MissionListEntry {
    std::string fileName;   // bytes 1..15 of the entry, up to the first zero
    std::string missionId;  // fileName without its last four characters when longer than four
    int campaign = -1;      // -1 for quick missions
    int position = 0;       // index within its list
};

struct MissionList {
    std::vector<MissionListEntry> quick;
    std::vector<std::vector<MissionListEntry>> campaigns;
};

// False when the bytes cannot hold even the quick-mission count and its entries; campaign
// parsing stops after the stated number of blocks or at the end of the bytes.
bool parseMissionList(std::span<const uint8_t> bytes, MissionList& out);

// The first bytes of a mission file: what the front end needs without loading the mission.
struct MissionHeader {
    int region = 0;                     // terrain set - 1: 0..15 (low nibble of byte 0)
    int timeOfDay = 0;                  // time of day - 1: 0..4 (from the high nibble of byte 0)
    std::array<int, 3> startingAmmo{};  // weapons 1, 2, 3
    std::string title;                  // as stored (the menus upper-case it)
    int fuel = 5000;                    // starting fuel: fuel class × 5000 + 5000
    std::string briefing;
};

// False when the bytes are too short for the header fields.
bool parseMissionHeader(std::span<const uint8_t> bytes, MissionHeader& out);

}  // namespace sim

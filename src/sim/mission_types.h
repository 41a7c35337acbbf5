// Records of a loaded mission and the World's output records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

struct Waypoint {
    double x = 0, y = 0, z = 0;  // wu; x and z wrapped
    int32_t type = 0;
    int32_t parameter = 0;
};

struct TaxiNode {
    double x = 0, z = 0;  // wu, wrapped
    int32_t type = 0;     // 1 runway start, 2 release the next parked aircraft of the group
    int32_t parameter = 0;
};

struct MissionText {
    std::string text;
    std::string sound;  // sound file name, may be empty
};

struct Goal {
    int32_t subjectKind = 0;  // 0 flight group, 1 unit id, 2 ground group, 3 event flag
    int32_t condition = 0;
    int32_t subject = 0;
    int32_t action = 0;  // 0, 1, 4 unit command; 2 show text; 3 goal entry
    int32_t actionParam = 0;
    int32_t actionArg = 0;
    uint8_t done = 0;
};

// Speeds 16.16 wu per step, rates in legacy angle units per step, as the image holds them.
struct AircraftType {
    int32_t maxSpeed = 0;
    int32_t takeoffSpeed = 0;
    int32_t cruiseSpeed = 0;
    int32_t headingRate = 0;
    int32_t pitchRate = 0;
    int32_t rollRate = 0;
    int32_t acceleration = 0;
    int32_t strength = 0;
    int32_t weapon = 0;
    int32_t fireInterval = 0;
    int32_t cornerSpeed = 0;
    std::array<uint16_t, 12> evasionMasks{};
};

struct WeaponType {
    std::string name;
    int32_t damage = 0;
    int32_t life = 0;  // steps
    double range = 0;  // wu
    int32_t maxTurnRate = 0;
    int32_t turnRateGrowth = 0;
    int32_t seekerHalfAngle = 0;
    int32_t acceleration = 0;
    int32_t maxSpeed = 0;     // 16.16
    uint8_t targetFlags = 0;  // bit 0 airborne aircraft, bit 1 ground targets
    uint8_t guidance = 0;     // 1 heat-seeking, 0 none, other radar
};

// The editor's quick-mission choices (28 signed 32-bit fields in the front end's record).
struct MissionOptions {
    struct Group {
        int32_t type = 0;
        int32_t skill = 0;
        int32_t count = 0;
    };
    std::array<Group, 4> foreign{};
    std::array<Group, 2> friendly{};
    int32_t groundObjective = 0;  // 0 none, 1, 2
    int32_t missileSiteSkill = 0;
    int32_t missileSiteCount = 0;
    int32_t aaGunSkill = 0;
    int32_t aaGunCount = 0;
    int32_t unused = 0;
    int32_t timeOfDay = 1;
    std::array<int32_t, 3> startingAmmo{};
};

struct WorldEvent {
    int32_t kind = 0;  // sound cue number
    double x = 0, y = 0, z = 0;
    int32_t volume = 255;
    double pitch = 1.0;
    int32_t positional = 1;  // 1 attenuated and panned by distance, 0 played at its volume
    std::string soundName;   // kind 38
    // In a flight of several humans: the unit of the human aircraft in whose cockpit a sound that
    // is not positional plays; -1 for everyone.
    int32_t unit = -1;
};

struct Notice {
    std::string text;
    float expiry = 0;  // mission time in seconds; shown while mission time <= expiry
    // In a flight of several humans: the unit of the human aircraft whose HUD shows it; -1 for
    // every HUD.
    int32_t unit = -1;
};

struct WreckRecord {
    int32_t unit = -1;
    uint8_t airborne = 0;  // an aircraft that was in the air: the wreck falls
    int32_t debris = -1;   // -1: the effects system's default
};

}  // namespace sim

// What a mission file and the legacy image give a flight: its name, terrain set and time of day,
// the player's loadout, the routes, taxi networks, goals and texts, the weapon and aircraft
// types, and the event flags the goals and the AI set while it runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/mission_types.h"

namespace sim {

struct MissionData {
    std::string missionName;
    int32_t region = 1;     // terrain set 1..16
    int32_t timeOfDay = 1;  // 1..5
    std::array<int32_t, 3> startingAmmo{};
    int32_t fuelClass = 0;
    std::vector<std::vector<Waypoint>> routes;
    std::vector<std::vector<TaxiNode>> taxiNetworks;
    std::vector<Goal> goals;
    std::vector<MissionText> texts;
    std::array<WeaponType, 6> weaponTypes{};
    std::array<AircraftType, 10> aircraftTypes{};
    std::array<uint8_t, 4> eventFlags{};
    // Objects of appearance 1 are loaded only when this is set before the load.
    bool optionalUnits = false;
};

}  // namespace sim

// Evasive manoeuvres: choosing one from the aircraft type's masks and flying its letter script.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

class WorldState;

// Eight manoeuvres, two variants each; the letters a unit flies between "Z" and "ZE".
inline constexpr std::array<std::array<std::string_view, 2>, 8> kManoeuvres{{
    {"LL", "RR"},
    {"UUVN", "UUVN"},
    {"VPLL", "VPRR"},
    {"UVDDVU", "UVDDVU"},
    {"VDDN", "VDDN"},
    {"UUUU", "UUUU"},
    {"RLLR", "LRRL"},
    {"RRUUVN", "LLUUVN"},
}};

// Picks a manoeuvre for the unit and puts it in the evade state (nothing when already evading).
void startEvasion(WorldState& world, int32_t unit);

// One step of the manoeuvre script; at its end the unit resumes its return state.
void runManoeuvreScript(WorldState& world, int32_t unit);

}  // namespace sim

// The player's wingmen and the five radio commands that change what they do.
#pragma once

#include <cstdint>

namespace sim {

class WorldState;

// Radio commands, numbered as the keys give them.
enum : int32_t {
    kWingPatrol = 1,
    kWingFormation = 2,
    kWingEngage = 3,
    kWingYourTarget = 4,
    kWingCover = 5,
};

// Orders a command leaves in a wingman's Unit record for its behaviour.
enum : int32_t {
    kOrderNone = 0,
    kOrderPatrol = 1,
    kOrderFormation = 2,
    kOrderEngage = 3,
    kOrderYourTarget = 4,
    kOrderCover = 5,
};

// Range of the engage command's target search (wu).
inline constexpr double kEngageRange = 6080.0;

// A living aircraft in the air that flies on the player's wing.
bool isWingman(const WorldState& world, int32_t unit);

// Applies command n (1..5) to every wingman and acknowledges it with a notice and a radio call.
// False when the player has no wingman, or for command 4 when there is no usable locked target.
bool wingmanCommand(WorldState& world, int32_t n);

}  // namespace sim

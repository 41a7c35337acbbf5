// The native behaviour of the computer aircraft: a state machine per unit, run once per step for
// every unit that the bytecode AI does not fly.
#pragma once

#include <cstdint>

namespace sim {

class WorldState;

enum : int32_t {
    kAiParked = 0,
    kAiTaxi = 1,
    kAiTakeoff = 2,
    kAiRoute = 3,
    kAiForm = 4,
    kAiPursue = 5,
    kAiTrack = 6,
    kAiExtend = 7,
    kAiEvade = 8,
    kAiPullUp = 9,
};

// The name a status line prints for a state ("?" outside 0..9).
const char* aiStateName(int32_t state);

// Ranges and timings of the behaviour (wu, steps).
inline constexpr int32_t kSearchPeriod = 64;
inline constexpr double kSearchRange = 3040.0;
inline constexpr double kWideSearchRange = 5700.0;
inline constexpr double kFormationSearchRange = 5700.0;
inline constexpr double kRouteSearchRange = 11400.0;  // route point type 2; type 4 uses 5700
inline constexpr double kRoutePointReach = 200.0;
inline constexpr int32_t kPursuitSteps = 1200;
inline constexpr int32_t kTrackingSteps = 400;
inline constexpr double kRearThreatRange = 1520.0;
inline constexpr double kGunReach = 380.0;
inline constexpr double kTaxiNodeReach = 4.0;
inline constexpr double kTaxiSpeed = 0.061515748031496065;   // wu per step
inline constexpr double kTaxiTurn = 0.011780972450961723;    // rad per step
inline constexpr double kTakeoffPitch = 0.1710422666954443;  // rad
inline constexpr double kPullUpPitch = 0.4904375198104066;   // rad
inline constexpr int32_t kDecoyInterval = 128;

// One step of the unit's behaviour and movement; nothing for the player, units that are not
// aircraft, destroyed units and invalid indices.
void updateUnit(WorldState& world, int32_t index);

}  // namespace sim

// The ground air defence: missile sites and anti-aircraft guns.
#pragma once

#include <cstdint>

namespace sim {

class WorldState;

inline constexpr int32_t kAirDefencePeriod = 32;  // steps, staggered by unit id
inline constexpr double kSiteRange = 3800.0;      // wu, times the target's visibility
inline constexpr int32_t kLauncherReload = 4800;  // steps between two launches of one launcher
inline constexpr double kSiteElevation = 1.1044661672776617;  // rad
inline constexpr double kGunRange = 1140.0;                   // wu
inline constexpr double kGunMuzzleSpeed = 3.0;                // wu per step

// Every living, armed ground unit whose turn it is: sites launch, guns fire. Units that the
// runsUnit test claims (the bytecode AI) are left alone.
void airDefence(WorldState& world);

}  // namespace sim

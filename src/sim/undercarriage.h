// Gear and flaps commands, the judgement of a touchdown, the aircraft on the ground, the crash of
// the player's aircraft, and the ejection with the pilot's parachute descent.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

class WorldState;

// Speed thresholds on |velocity| × 65536.
inline constexpr int64_t kGearLimit16 = 60529;       // 350 knots
inline constexpr int64_t kTouchdownLimit16 = 66560;  // 384.9 knots
inline constexpr int64_t kFlapsLimit16 = 69176;      // 400 knots

void toggleGear(WorldState& world);
void toggleFlaps(WorldState& world);

// First step of ground contact with the surface height h: lands the aircraft or crashes it.
void touchdown(WorldState& world, double h);
// Every step of ground contact: sits the wheels on the surface s, levels the attitude and, at a
// standstill, rearms and refuels.
void groundHandling(WorldState& world, double s);

// The player's aircraft is lost; a second crash keeps the first text.
void crashPlayer(WorldState& world, const std::string& text);
void eject(WorldState& world);
// Moves the ejected pilot while the parachute is active.
void parachuteStep(WorldState& world);

// The player's part of a restart: attitude from the Unit's heading, configuration for a start on
// the ground or in the air, and the landing, crash and ejection state cleared.
void resetPlayerFlight(WorldState& world, bool onGround);

}  // namespace sim

// The player's aircraft, one step at a time: attitude, thrust, lift, drag, side force, fuel,
// throttle, autopilot, and the hand-over to the undercarriage on ground contact.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/control_sample.h"
#include "sim/torus.h"

namespace sim {

class WorldState;
struct Waypoint;

// Truncation toward zero, with NaN giving 0 and values beyond the 64-bit range clamped.
int64_t truncToInt64(double d);

// Rewrites the sample's stick values while an autopilot mode is engaged; big stick or rudder
// inputs, or being on the ground, disengage it and leave the sample untouched.
void autopilot(WorldState& world, ControlSample& sample);
// Moves the player's aircraft by one step.
void fly(WorldState& world, const ControlSample& sample);

// Throttle keys: the command in percent (0, 60 .. 110); route following is switched off.
void setThrottle(WorldState& world, int32_t value);
// Moves the command one detent up (d > 0) or down (d < 0), silently.
void throttleStep(WorldState& world, int32_t d);

void toggleAutoLevel(WorldState& world);
void toggleAutopilotRoute(WorldState& world);
// The return leg: the second-to-last point of the player's route, then route following toggled.
void autopilotHome(WorldState& world);
// The next point of the player's route, wrapping to the first.
void nextRoutePoint(WorldState& world);

// The player's route, or null when the player has none (or its index is out of range).
const std::vector<Waypoint>* playerRoute(const WorldState& world);

// Values shown by the HUD and the cockpit.
double speedKnots(const WorldState& world);
double altitudeFeet(const WorldState& world);
double heightAboveGroundFeet(const WorldState& world);

}  // namespace sim

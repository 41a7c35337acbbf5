// The shared steering primitive of the computer aircraft and the skill scaling it applies.
#pragma once

#include <array>
#include <cstdint>

#include "sim/unit.h"
#include "sim/vec.h"

namespace sim {

class WorldState;
struct AircraftType;

// Factors by skill 0..3.
inline constexpr std::array<double, 4> kSteeringFactor{0.8, 0.85, 0.9, 1.0};
inline constexpr std::array<double, 4> kManoeuvreSpeedFactor{0.75, 0.8, 0.9, 1.0};
inline constexpr std::array<double, 4> kFireIntervalFactor{1.0, 0.82, 0.66, 0.5};

// The unit's skill as a table index (mission values are clamped, but a hand-made World may not
// be).
inline size_t skillIndex(const Unit& u) {
    return u.skill <= 0 ? 0 : (u.skill >= 3 ? 3 : static_cast<size_t>(u.skill));
}

// The AircraftType that flies the unit (subtypes above 9 use 9, negative ones 0).
const AircraftType& aircraftTypeOf(const WorldState& world, const Unit& u);

// Control effectiveness at the unit's speed (the flight model's table), at least 0.15.
double controlEffect(const WorldState& world, const Unit& u);

// Heading and pitch errors toward a point, measured before any steering.
struct AimErrors {
    double bearing = 0;    // wrapped bearing − heading
    double elevation = 0;  // wrapped clamped elevation − pitch
    double distance = 0;   // wrapped 3D distance
};
AimErrors aimErrors(const Unit& u, const V3& point);

// Turns the unit toward the point within its type's rates and, with adjustSpeed, moves its speed
// toward speed16 (16.16 wu per step). Returns the errors measured before the turn.
AimErrors steerTo(WorldState& world, Unit& u, const V3& point, double speed16, bool adjustSpeed);

// The bank that follows a heading change of turn radians this step.
void bankForTurn(Unit& u, double turn);
// Speed lost above the corner speed for a direction change of the given radians.
void bleedSpeed(const AircraftType& type, Unit& u, double change);

}  // namespace sim

/*
 * Steers a unit towards a point in small increments, one per call. steerTo measures the aim
 * errors, limits heading and pitch changes by the type's rates, skill and control effect, then
 * banks and optionally adjusts speed. Speeds in the type data are 16.16 fixed point, hence the
 * factors of 65536.
 */
#include "sim/ai/steering.h"

#include <algorithm>
#include <cmath>

#include "sim/det_math.h"
#include "sim/mission_types.h"
#include "sim/torus.h"
#include "sim/weapons.h"
#include "sim/world_state.h"

namespace sim {
namespace {

constexpr double kMinControlEffect = 0.15;
constexpr double kMaxBank = 1.4;

}  // namespace

// An out-of-range subtype falls back to entry 0 or 9, so the table must hold ten entries.
const AircraftType& aircraftTypeOf(const WorldState& world, const Unit& u) {
    return world.mission.aircraftTypes[static_cast<size_t>(std::clamp(u.subtype, 0, 9))];
}

double controlEffect(const WorldState& world, const Unit& u) {
    // Clamped in double first so that absurd or NaN speeds still pick a table entry.
    const double s16 = u.speed * 65536.0;
    // Each table entry spans 1/64 of a speed unit: speed 1.5 is 98304, shifted to index 96. NaN
    // fails the comparison and keeps index 0.
    int64_t index = 0;
    if (s16 > 0)
        index = static_cast<int64_t>(std::min(s16, 1e12)) >> 10;
    index = std::clamp<int64_t>(index, 0, 199);
    const double ce = world.flightTables.control[static_cast<size_t>(index)] / 65536.0;
    return std::max(ce, kMinControlEffect);
}

AimErrors aimErrors(const Unit& u, const V3& point) {
    const V3 d = wrappedDifference(WorldState::position(u), point);
    const double horizontal = detHypot(d.x, d.z);
    AimErrors e;
    e.bearing = wrapAngle(detAtan2(d.x, d.z) - u.heading);
    // The wanted pitch is held within 1 radian of level before the current pitch is subtracted.
    e.elevation = wrapAngle(std::clamp(detAtan2(d.y, horizontal), -1.0, 1.0) - u.pitch);
    e.distance = length(d);
    return e;
}

void bankForTurn(Unit& u, double turn) {
    // Closes a sixteenth of the gap per call: from level, a turn of 0.01 wants 0.64 and gives
    // 0.04.
    u.roll += (std::clamp(turn * 64.0, -kMaxBank, kMaxBank) - u.roll) * 0.0625;
}

void bleedSpeed(const AircraftType& type, Unit& u, double change) {
    if (u.speed * 65536.0 > type.cornerSpeed)
        u.speed -= std::abs(change) / kAngleUnit / 1024.0 / 65536.0;
}

AimErrors steerTo(WorldState& world, Unit& u, const V3& point, double speed16, bool adjustSpeed) {
    const AircraftType& t = aircraftTypeOf(world, u);
    const double ce = controlEffect(world, u);
    const double f = kSteeringFactor[skillIndex(u)];
    // Taken before the unit turns, so the returned errors still include this call's correction.
    const AimErrors e = aimErrors(u, point);

    const double headingLimit = std::abs(t.headingRate * kAngleUnit * f * ce);
    const double turn = std::clamp(e.bearing, -headingLimit, headingLimit);
    u.heading = wrapAngle(u.heading + turn);
    bankForTurn(u, turn);

    const double pitchLimit = std::abs(t.pitchRate * kAngleUnit * f * ce);
    u.pitch = wrapAngle(u.pitch + std::clamp(e.elevation, -pitchLimit, pitchLimit));

    if (adjustSpeed) {
        const double a = std::abs(t.acceleration / 65536.0);
        u.speed += std::clamp(speed16 / 65536.0 - u.speed, -a, a);
        // Uses the limited turn, not the whole bearing error.
        bleedSpeed(t, u, turn);
    }
    return e;
}

}  // namespace sim

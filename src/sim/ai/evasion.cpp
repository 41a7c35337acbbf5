/*
 * Flies evasive manoeuvres written as strings of letters. startEvasion draws a manoeuvre from the
 * type's mask for the unit's height and skill, and stores the script and the state to return to.
 * From then on runManoeuvreScript works on one letter per step, and the letter keeps its progress
 * in the unit's timer and three target angles until it reports that it is done. The letters share
 * those fields, so they are cleared before the next one starts. When the string runs out, the
 * saved state is restored.
 */
#include "sim/ai/evasion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "sim/ai/native_behaviour.h"
#include "sim/ai/steering.h"
#include "sim/mission_types.h"
#include "sim/torus.h"
#include "sim/weapons.h"
#include "sim/world_state.h"

namespace sim {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSpeedReached = 1e-9;

int heightBand(const WorldState& world, const Unit& u) {
    const double h = u.y - world.groundHeight(u.x, u.z);
    if (h >= 1800)
        return 2;
    return h > 375 ? 1 : 0;
}

// Moves value toward target (both angles) by at most step; true once it is there.
// A type that cannot turn that way (a rate of 0 in its table) counts as there at once, so that
// no letter waits for ever.
bool approachAngle(double& value, double target, double step, double& change) {
    // The wrapped difference takes the short way round: from 170° to −170° is +20°, not −340°.
    const double e = wrapAngle(target - value);
    if (std::abs(e) <= step) {
        change = e;
        value = target;
        return true;
    }
    if (!(step > 0)) {
        change = 0;
        return true;
    }
    change = e > 0 ? step : -step;
    value = wrapAngle(value + change);
    return false;
}

void nextLetter(Unit& u) {
    ++u.scriptCursor;
    u.evadeTimer = 0;
    u.evadeHeading = u.evadePitch = u.evadeRoll = Unit::kUnset;
}

// Z: wings level and nose on the horizon.
bool levelOut(const AircraftType& t, Unit& u, double f) {
    double change = 0;
    const bool pitchDone =
        approachAngle(u.pitch, 0, std::abs(t.pitchRate * kAngleUnit * f), change);
    const bool rollDone = approachAngle(u.roll, 0, std::abs(t.rollRate * kAngleUnit * f), change);
    return pitchDone && rollDone;
}

// E: settle to the manoeuvre speed, then hold it for a while before the next choice.
bool holdSpeed(WorldState& world, const AircraftType& t, Unit& u) {
    // Zero means the speed is still settling, a positive count means holding. The count therefore
    // stops at 1, and nextLetter brings it back to 0. A count of 3 gives one more unfinished step,
    // then a finished one.
    if (u.evadeTimer == 0) {
        const double target = t.cruiseSpeed * kManoeuvreSpeedFactor[skillIndex(u)] / 65536.0;
        const double a = std::abs(t.acceleration / 65536.0);
        u.speed += std::clamp(target - u.speed, -a, a);
        // Without acceleration the speed never settles: hold the one there is.
        if (std::abs(target - u.speed) <= kSpeedReached || !(a > 0)) {
            const int64_t timer =
                static_cast<int64_t>(world.rng() & 63) + static_cast<int64_t>(t.fireInterval) + 1;
            u.evadeTimer = static_cast<int32_t>(std::clamp<int64_t>(timer, 1, INT32_MAX));
        }
        return false;
    }
    if (u.evadeTimer > 1)
        --u.evadeTimer;
    return u.evadeTimer <= 1;
}

void setTargets(Unit& u, char letter) {
    // Targets are relative to the attitude at the start of the letter, so UU from level flight
    // pitches by 90° twice, to 180°.
    switch (letter) {
        case 'D':
            u.evadePitch = wrapAngle(u.pitch - kPi / 2);
            break;
        case 'U':
            u.evadePitch = wrapAngle(u.pitch + kPi / 2);
            break;
        case 'P':
            u.evadePitch = wrapAngle(u.pitch - kPi / 4);
            break;
        case 'L':
            u.evadeHeading = wrapAngle(u.heading - kPi / 2);
            break;
        case 'R':
            u.evadeHeading = wrapAngle(u.heading + kPi / 2);
            break;
        case 'V':
            u.evadeRoll = wrapAngle(u.roll + kPi);
            break;
        default:
            break;
    }
}

// D, U, P, L, R, V: turn toward the letter's targets; true when none remains.
bool turnToTargets(const WorldState& world, const AircraftType& t, Unit& u, char letter) {
    // No target set means a fresh letter. The letter is reported done in the step that clears its
    // last target, so it does not set its targets twice.
    if (std::isnan(u.evadeHeading) && std::isnan(u.evadePitch) && std::isnan(u.evadeRoll))
        setTargets(u, letter);
    const double f = kSteeringFactor[skillIndex(u)];
    const double ce = controlEffect(world, u);
    if (!std::isnan(u.evadePitch)) {
        double change = 0;
        if (approachAngle(u.pitch, u.evadePitch, std::abs(ce * t.pitchRate * kAngleUnit * f),
                          change))
            u.evadePitch = Unit::kUnset;
        bleedSpeed(t, u, 2 * change);
    }
    if (!std::isnan(u.evadeHeading)) {
        double change = 0;
        if (approachAngle(u.heading, u.evadeHeading, std::abs(ce * t.headingRate * kAngleUnit * f),
                          change)) {
            u.evadeHeading = Unit::kUnset;
            // A finished turn still has its bank. The roll target of 0 keeps the letter open until
            // the wings are level, from the next step on, as the roll branch is an else.
            u.evadeRoll = 0;
        }
        bankForTurn(u, change);
        bleedSpeed(t, u, change);
    } else if (!std::isnan(u.evadeRoll)) {
        double change = 0;
        if (approachAngle(u.roll, u.evadeRoll, std::abs(t.rollRate * kAngleUnit * f), change))
            u.evadeRoll = Unit::kUnset;
    }
    return std::isnan(u.evadeHeading) && std::isnan(u.evadePitch) && std::isnan(u.evadeRoll);
}

}  // namespace

void startEvasion(WorldState& world, int32_t unit) {
    if (!world.validUnit(unit))
        return;
    Unit& u = world.units[static_cast<size_t>(unit)];
    // A second start would save the evade state as its own return state, and the script's end
    // would no longer lead out of it.
    if (u.aiState == kAiEvade)
        return;
    const AircraftType& t = aircraftTypeOf(world, u);
    // Four skill entries per height band: 2000 wu above the ground with skill index 3 gives 2 * 4
    // + 3 = 11.
    const size_t entry = static_cast<size_t>(heightBand(world, u)) * 4 + skillIndex(u);
    uint32_t mask = t.evasionMasks[entry] & 0xFFu;
    if (mask == 0)
        mask = 1;
    const uint32_t start = world.rng() & 7u;
    uint32_t m = start;
    // Takes the first allowed manoeuvre from a random start, going round. With bits 1 and 4 set,
    // starts 2 to 4 give 4 and the other five give 1.
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t bit = (start + i) & 7u;
        if (mask & (1u << bit)) {
            m = bit;
            break;
        }
    }
    const uint32_t variant = world.rng() & 1u;

    u.evadeReturnState = (u.aiState == kAiExtend || u.aiState == kAiPullUp) ? kAiRoute : u.aiState;
    u.aiState = kAiEvade;
    u.script = "Z";
    u.script += kManoeuvres[m][variant];
    u.script += "ZE";
    u.scriptCursor = 0;
    u.evadeTimer = 0;
    u.evadeHeading = u.evadePitch = u.evadeRoll = Unit::kUnset;
    ++world.evasionManoeuvres[m];
}

void runManoeuvreScript(WorldState& world, int32_t unit) {
    if (!world.validUnit(unit))
        return;
    Unit& u = world.units[static_cast<size_t>(unit)];
    const AircraftType& t = aircraftTypeOf(world, u);
    if (u.scriptCursor < 0 || static_cast<size_t>(u.scriptCursor) >= u.script.size()) {
        u.aiState = u.evadeReturnState;
        return;
    }
    const char letter = u.script[static_cast<size_t>(u.scriptCursor)];
    bool done = true;
    switch (letter) {
        case 'Z':
            done = levelOut(t, u, kSteeringFactor[skillIndex(u)]);
            break;
        case 'N':
            // After UUV from level flight, pitch and roll are both 180°, which is the same
            // attitude as level flight on the opposite heading. This step only rewrites the angles
            // in that simpler form.
            u.heading = wrapAngle(u.heading + kPi);
            u.pitch = u.roll = 0;
            break;
        case 'E':
            done = holdSpeed(world, t, u);
            break;
        case 'D':
        case 'U':
        case 'L':
        case 'R':
        case 'P':
        case 'V':
            done = turnToTargets(world, t, u, letter);
            break;
        default:
            break;  // an unknown letter is passed over
    }
    if (!done)
        return;
    nextLetter(u);
    // Restored in the step that ends the last letter, so the next step already runs the return
    // state.
    if (static_cast<size_t>(u.scriptCursor) >= u.script.size())
        u.aiState = u.evadeReturnState;
}

}  // namespace sim

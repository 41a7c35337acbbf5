// The horizontal plane is a torus of 65536 wu in x and z; angles wrap at a full turn.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "sim/det_math.h"
#include "sim/vec.h"

namespace sim {

// floor(v) as an integer; NaN gives 0 and huge values are clamped to ±2^62, so that the masks
// and shifts of the height queries stay defined whatever position a caller passes.
inline int64_t floorToInt(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    const double f = std::floor(v);
    if (f >= kLimit)
        return static_cast<int64_t>(kLimit);
    if (f <= -kLimit)
        return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(f);
}

// One legacy angle unit in radians (2^25 units per turn).
inline constexpr double kAngleUnit = 1.8725351414619643e-7;

constexpr double kWorldSize = 65536.0;
constexpr double kHalfWorld = 32768.0;

// Reduces a coordinate into [0, 65536).
inline double wrapCoord(double v) {
    // Most coordinates are in range already: the sum gives them back unchanged, and −0 as +0,
    // as the reduction below does.
    if (v >= 0 && v < kWorldSize)
        return v + 0.0;
    double r = v - std::floor(v / kWorldSize) * kWorldSize;
    // Rounding can land a tiny negative value exactly on the period.
    if (r >= kWorldSize)
        r -= kWorldSize;
    return r;
}

// a − b taken the short way round, in [−32768, 32768).
inline double wrapDelta(double a, double b) {
    const double d = a - b;
    // Within half a world already: the reduction below would take nothing off.
    const double s = d + kHalfWorld;
    if (s >= 0 && s < kWorldSize)
        return d;
    return d - std::floor(s / kWorldSize) * kWorldSize;
}

// An angle difference reduced into [−π, π).
inline double wrapAngle(double a) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // Most angles are in range already; for them the quotient below rounds to less than one.
    const double s = a + std::numbers::pi;
    if (s >= 0 && s < kTwoPi)
        return a;
    return a - std::floor(s / kTwoPi) * kTwoPi;
}

// b − a with x and z taken the short way round and y plain.
inline V3 wrappedDifference(const V3& a, const V3& b) {
    return {wrapDelta(b.x, a.x), b.y - a.y, wrapDelta(b.z, a.z)};
}

inline double horizontalDistance(double ax, double az, double bx, double bz) {
    return detHypot(wrapDelta(bx, ax), wrapDelta(bz, az));
}

}  // namespace sim

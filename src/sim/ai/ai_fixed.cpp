/*
 * Converts the World's floating-point positions, heights, speeds and angles into the programs'
 * integer units, and reads sines and arctangents from tables in the image. Coordinates and angles
 * wrap around, whereas heights and speeds saturate. The table lookups go through bounds-checked
 * little-endian reads that give 0 outside the image.
 */
#include "sim/ai/ai_fixed.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sim {
namespace {

constexpr double kLegacyPerRadian = 16777216.0 / std::numbers::pi;
// The arctangent table's entries are angles of 2^16 units per turn; legacy angles have 2^25.
constexpr int kAtanShift = 9;
constexpr uint32_t kQuarterTurn16 = 0x4000;

int32_t saturate(double v) {
    // NaN fails this self-comparison; clamping would let it through to an undefined cast.
    // Infinities end at the limits.
    if (!(v == v))
        return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

uint32_t toFixedCoord(double wu) {
    if (!std::isfinite(wu))
        return 0;
    // Wraps modulo 2^32 instead of clamping: -1.0 becomes -65536, then 0xFFFF0000.
    const double m = std::fmod(std::round(wu * 65536.0), 4294967296.0);
    return static_cast<uint32_t>(static_cast<int64_t>(m < 0 ? m + 4294967296.0 : m));
}

int32_t toFixedHeight(double wu) {
    return saturate(std::round(wu * 65536.0));
}

int32_t toFixedSpeed(double wuPerStep) {
    return saturate(std::round(wuPerStep * 65536.0));
}

uint32_t toLegacyAngle(double radians) {
    if (!std::isfinite(radians))
        return 0;
    const double turns = std::fmod(std::round(radians * kLegacyPerRadian), 33554432.0);
    // A negative remainder wraps in the unsigned cast, so -π/2 gives -8388608, masked to three
    // quarters of a turn.
    return static_cast<uint32_t>(static_cast<int64_t>(turns)) & kAngleMask;
}

double toRadians(uint32_t legacy) {
    return wrapAngle(legacy & kAngleMask) / kLegacyPerRadian;
}

// Estimates length without a square root: the largest component plus 5/16 of the other two. For
// (300, 400, 0) that is 400 + 93 = 493, against a true 500. The result is at least 1.
int64_t dist3(int64_t dx, int64_t dy, int64_t dz) {
    const int64_t a = dx < 0 ? -dx : dx;
    const int64_t b = dy < 0 ? -dy : dy;
    const int64_t c = dz < 0 ? -dz : dz;
    const int64_t big = std::max({a, b, c});
    const int64_t d = big + (((std::min(a, b) + std::min(std::max(a, b), c)) * 5) >> 4);
    return d == 0 ? 1 : d;
}

uint32_t ImageView::u32(uint32_t at) const {
    // The sum is 64-bit so an address near 2^32 cannot wrap past the check.
    if (uint64_t{at} + 4 > bytes.size())
        return 0;
    return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

uint16_t ImageView::u16(uint32_t at) const {
    if (uint64_t{at} + 2 > bytes.size())
        return 0;
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

int32_t ImageView::sine(uint32_t angle) const {
    const uint32_t i = (angle >> 16) & 0x1FF;
    const int64_t a = i32(kSineTableOffset + 4 * i);
    // Index 511 reads entry 512, so the table needs 513 entries.
    const int64_t b = i32(kSineTableOffset + 4 * (i + 1));
    return static_cast<int32_t>(a + (((b - a) * (angle & 0xFFFF)) >> 16));
}

uint32_t ImageView::bearing(int64_t dx, int64_t dz) const {
    const int64_t ax = dx < 0 ? -dx : dx;
    const int64_t az = dz < 0 ? -dz : dz;
    if (ax == 0 && az == 0)
        return 0;
    // The angle from the nearer axis within one octant, then mirrored into place.
    uint32_t t;
    // The divisor is the larger side, hence nonzero, and the index stays within 0 to 4096.
    if (ax <= az)
        t = u16(kAtanTableOffset + 2 * static_cast<uint32_t>((ax << 12) / az));
    else
        t = kQuarterTurn16 - u16(kAtanTableOffset + 2 * static_cast<uint32_t>((az << 12) / ax));
    // t lies in [0, 90°] from +z toward the x axis.
    uint32_t a;
    if (dz >= 0)
        a = dx >= 0 ? t : 0x10000 - t;
    else
        a = dx >= 0 ? 2 * kQuarterTurn16 - t : 2 * kQuarterTurn16 + t;
    // The mask turns a full turn, 0x10000 when t is 0 and dx negative, into 0.
    return (a << kAtanShift) & kAngleMask;
}

}  // namespace sim

// Fixed-point arithmetic of the legacy AI: 16.16 positions, angles of 2^25 units per turn, and
// the trigonometry over the tables of the legacy image.
#pragma once

#include <cstdint>
#include <span>

namespace sim {

inline constexpr uint32_t kAngleMask = 0x1FFFFFF;
inline constexpr uint32_t kHalfTurn = 0x1000000;
inline constexpr int32_t kFixedOne = 65536;

// Image tables the trigonometry reads.
inline constexpr uint32_t kSineTableOffset = 0x56840;  // 512 + 128 i32 entries, 16.16
inline constexpr uint32_t kSineEntries = 640;
inline constexpr uint32_t kAtanTableOffset = 0x3AA7C;  // 4097 u16 entries
inline constexpr uint32_t kAtanEntries = 4097;

// wu as 16.16.
inline constexpr int64_t wu(int64_t n) {
    return n * kFixedOne;
}

// The signed difference of two angles, the short way round.
inline int32_t wrapAngle(uint32_t a) {
    return static_cast<int32_t>(a << 7) >> 7;
}

// 16.16 of a World coordinate: x and z wrap on 32 bits, heights saturate.
uint32_t toFixedCoord(double wu);
int32_t toFixedHeight(double wu);
int32_t toFixedSpeed(double wuPerStep);
// Radians to legacy angle units (rounded, masked) and back into [-pi, pi).
uint32_t toLegacyAngle(double radians);
double toRadians(uint32_t legacy);

// max + 5/16 of the two smaller absolute values; never 0.
int64_t dist3(int64_t dx, int64_t dy, int64_t dz);

// Read-only, bounds-checked reads of the legacy image: 0 outside.
struct ImageView {
    std::span<const uint8_t> bytes;
    uint32_t u32(uint32_t at) const;
    int32_t i32(uint32_t at) const { return static_cast<int32_t>(u32(at)); }
    uint16_t u16(uint32_t at) const;
    uint8_t u8(uint32_t at) const { return at < bytes.size() ? bytes[at] : 0; }
    size_t size() const { return bytes.size(); }

    // Sine and cosine of a legacy angle, 16.16, interpolated in the image's table.
    int32_t sine(uint32_t angle) const;
    int32_t cosine(uint32_t angle) const { return sine(angle + (kHalfTurn >> 1)); }
    // The legacy angle of the direction (dx, dz): 0 along +z, growing toward +x; with the
    // image's arctangent table over one octant.
    uint32_t bearing(int64_t dx, int64_t dz) const;
};

}  // namespace sim

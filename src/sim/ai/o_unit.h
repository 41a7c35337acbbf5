// The legacy AI's view of one unit: a 320-byte record at a fixed virtual address whose layout the
// legacy programs read and write directly, and the virtual address map around it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace sim {

// Virtual address ranges seen by the programs.
inline constexpr uint32_t kImageLimit = 0x100000;  // below: image offsets
inline constexpr uint32_t kRecordBase = 0x100000;
inline constexpr uint32_t kRecordSize = 320;
inline constexpr uint32_t kRouteBase = 0x1000000;
inline constexpr uint32_t kTaxiBase = 0x2000000;
inline constexpr uint32_t kRouteHeaderSize = 16;
inline constexpr uint32_t kRoutePointSize = 16;
inline constexpr uint32_t kTaxiHeaderSize = 12;
inline constexpr uint32_t kTaxiNodeSize = 12;
// The records fill the range up to the route data: no more units than this have an address.
inline constexpr uint32_t kMaxRecords = (kRouteBase - kRecordBase) / kRecordSize;
static_assert(kMaxRecords == 49152);

// A turn target that is not set.
inline constexpr uint32_t kNoTurn = 0x80000000u;

// AI states of the record (byte kState).
enum : uint8_t {
    kOParked = 0,
    kOTaxi = 1,
    kOAirborne = 2,
    kOTakeoff = 3,
    kOFormation = 4,
    kOAttack = 5,
    kOEvasion = 6,
    kOPullUp = 7,
};

// Record flags (byte kFlags).
enum : uint8_t {
    kOFlagAirborne = 1,
    kOFlagGround = 2,
};

struct OUnit {
    // Byte offsets the programs and the host share.
    enum Offset : uint32_t {
        kSide = 2,
        kX = 8,
        kY = 12,
        kZ = 16,
        kHeading = 36,
        kPitch = 40,
        kRoll = 44,
        kChainAll = 52,
        kId = 65,
        kFlags = 69,
        kAttackSides = 106,
        kCounter = 111,
        kDirX = 115,
        kDirY = 119,
        kDirZ = 123,
        kSpeed = 127,
        kTarget = 143,
        kFormationProgram = 147,
        kNext = 151,
        kRoutePoint = 155,
        kRouteStart = 159,
        kVisibility = 163,
        kRegisters = 167,  // R0..R3, link, flags, pc: seven words
        kRouteCount = 171,
        kAttackMark = 176,
        kTaxiPosition = 195,
        kLimitHeading = 199,
        kLimitPitch = 203,
        kLimitRoll = 207,
        kTurnHeading = 211,
        kTurnPitch = 215,
        kTurnRoll = 219,
        kLeader = 223,
        kFormationEntry = 227,
        kEscortNext = 231,
        kPending = 235,
        kGroup = 239,
        kSkill = 240,
        kWingman = 241,
        kState = 243,
        kSubtype = 245,
        kExtra = 246,
        kClassMask = 247,
        kOwnSearch = 248,
        kWideSearch = 249,
        kSavedState = 250,
        kWarning = 251,
        kCommandSpeed = 259,
        kLastLaunch = 263,
        kRouteTimer = 267,
        kAttackRange = 271,
    };

    std::array<uint8_t, kRecordSize> bytes{};

    // Accesses that would leave the record read 0 and write nothing.
    uint8_t u8(uint32_t at) const { return at < kRecordSize ? bytes[at] : 0; }
    void setU8(uint32_t at, uint8_t v) {
        if (at < kRecordSize)
            bytes[at] = v;
    }
    uint32_t u32(uint32_t at) const {
        uint32_t v = 0;
        if (at <= kRecordSize - 4)
            std::memcpy(&v, bytes.data() + at, 4);  // little-endian hosts only
        return v;
    }
    int32_t i32(uint32_t at) const { return static_cast<int32_t>(u32(at)); }
    void setU32(uint32_t at, uint32_t v) {
        if (at <= kRecordSize - 4)
            std::memcpy(bytes.data() + at, &v, 4);
    }
    void setI32(uint32_t at, int32_t v) { setU32(at, static_cast<uint32_t>(v)); }
};
static_assert(sizeof(OUnit) == kRecordSize);

// The virtual address of record i, and back (-1 for an address that is not a record's start).
inline uint32_t recordAddress(size_t index) {
    return kRecordBase + static_cast<uint32_t>(index) * kRecordSize;
}
inline int64_t recordIndex(uint32_t address, size_t count) {
    if (address < kRecordBase)
        return -1;
    const uint32_t off = address - kRecordBase;
    if (off % kRecordSize != 0 || off / kRecordSize >= count)
        return -1;
    return off / kRecordSize;
}

}  // namespace sim

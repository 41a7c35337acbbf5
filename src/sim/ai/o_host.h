// The host of the legacy AI programs: every instruction the machine passes on (the native
// operations) acting on the current unit record, and through callbacks on the World.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "sim/ai/ai_fixed.h"
#include "sim/ai/ai_machine.h"
#include "sim/ai/o_unit.h"

namespace sim {

// Image offsets of the legacy code entry points the host starts programs at.
enum : uint32_t {
    kEntryTaxi = 0x374C8,
    kEntryTakeoff = 0x374E8,
    kEntryAirStart = 0x37510,
    kEntryPullUp = 0x37550,
    kEntryFormation = 0x3759C,
    kEntryAttack = 0x375A8,
    kEntryNoTarget = 0x376B0,
    kEntryLeaderLanded = 0x37970,
    kEntryWingPatrol = 0x3796C,
    kEntryWingFormation = 0x37998,
    kEntryWingEngage = 0x379AC,
    kEntryWingYourTarget = 0x379C4,
    kEntryWingCover = 0x379D0,
    kProgramMember = 0x26714,
    kProgramNewLeader = 0x2668F,
};

// Image tables the host reads.
enum : uint32_t {
    kAircraftRecords = 0x24618,
    kAircraftRecordSize = 80,
    kWeaponRecords = 0x39034,
    kWeaponRecordSize = 64,
    kVmaxFactors = 0x36C02,
    kTurnRateFactors = 0x36C12,
    kVtgtFactors = 0x36C22,
    kEvasionEntries = 0x36C32,
    kRadioTexts = 0x36BC8,
    kRadioSounds = 0x36BF8,
    kFirstStateEntries = 0x36BA0,
    kFormationTables = 0x255FC,
    kControlTable = 0x2C4D0,
};

// Fields of the 80-byte aircraft record.
enum : uint32_t {
    kAtMaxSpeed = 0,
    kAtTakeoffSpeed = 4,
    kAtCruiseSpeed = 8,
    kAtHeadingRate = 16,
    kAtPitchRate = 20,
    kAtRollRate = 24,
    kAtAcceleration = 32,
    kAtWeapon = 38,
    kAtVtgtBase = 48,
    kAtCornerSpeed = 52,
    kAtEvasionMasks = 56,
};

struct FixedPoint {
    int32_t x = 0, y = 0, z = 0;
};

// An index of the records by position for the host's searches: square cells over the torus of
// fixed-point coordinates, folded so that cells a multiple of its span apart share a slot (the
// exact distance of each candidate tells them apart). A search visits it in rings of cells around
// the searching record, nearest first, and stops as soon as nothing farther can change its
// result, so that a search in a crowd costs the records near it instead of every record.
class RecordGrid {
public:
    static constexpr uint32_t kCellShift = 24;  // cells of 256 wu
    static constexpr uint32_t kSideShift = 7;   // 128 × 128 slots: the fold is 32,768 wu
    static constexpr int64_t kCellSize = int64_t{1} << kCellShift;
    // Rings 0 to kLastRing together visit every slot once.
    static constexpr int32_t kLastRing = (1 << kSideShift) / 2;

    void build(const std::vector<OUnit>& records);
    // Bins the record again where it is now.
    void update(const OUnit& r, size_t index);

    // Visits the records of ring k around (x, z): the cells k cells away in x or in z. After
    // rings 0 to k (k below kLastRing) every record not yet visited lies more than k cells
    // (k × kCellSize) away in x or in z, the short way round. Visit must not change the grid.
    template <class Visit>
    void forEachInRing(uint32_t x, uint32_t z, int32_t k, Visit&& visit) const;

private:
    static size_t slotOf(int64_t column, int64_t row) {
        constexpr int64_t mask = (int64_t{1} << kSideShift) - 1;
        return static_cast<size_t>(((column & mask) << kSideShift) | (row & mask));
    }
    static size_t slotOf(const OUnit& r) {
        return slotOf(r.u32(OUnit::kX) >> kCellShift, r.u32(OUnit::kZ) >> kCellShift);
    }
    void link(size_t index, size_t slot);
    void unlink(size_t index);

    // A list per slot, linked through the records' entries: a move is an unlink and a link.
    std::vector<int32_t> head_, next_, previous_;
    std::vector<uint32_t> slot_;
    // A bit per slot that holds a record: the cells a search passes over cost a bit each.
    std::vector<uint64_t> occupied_;
};

template <class Visit>
void RecordGrid::forEachInRing(uint32_t x, uint32_t z, int32_t k, Visit&& visit) const {
    const int64_t cx = x >> kCellShift, cz = z >> kCellShift;
    const auto cell = [&](int64_t a, int64_t b) {
        const size_t slot = slotOf(cx + a, cz + b);
        if (!((occupied_[slot >> 6] >> (slot & 63)) & 1))
            return;
        for (int32_t i = head_[slot]; i >= 0; i = next_[static_cast<size_t>(i)])
            visit(i);
    };
    if (k <= 0) {
        cell(0, 0);
        return;
    }
    if (k < kLastRing) {
        for (int64_t a = -k; a <= k; ++a) {
            cell(a, -k);
            cell(a, k);
        }
        for (int64_t b = 1 - k; b < k; ++b) {
            cell(-k, b);
            cell(k, b);
        }
        return;
    }
    // The last ring: cells k away on one side share their slots with those k away on the other.
    for (int64_t b = 1 - k; b <= k; ++b)
        cell(k, b);
    for (int64_t a = 1 - k; a < k; ++a)
        cell(a, k);
}

// The World services the host reaches; a missing one gives 0 or does nothing.
struct AiCallbacks {
    std::function<int32_t(uint32_t x, uint32_t z)> groundHeight;
    std::function<int32_t(uint32_t x, uint32_t z)> surfaceHeight;
    std::function<FixedPoint(uint32_t address)> pointOf;
    std::function<uint16_t(uint32_t address, uint32_t offset)> routeWord;
    std::function<void(uint32_t address, uint32_t offset, uint16_t value)> setRouteWord;
    std::function<void(int32_t n)> fire;
    std::function<void(uint32_t launcher)> siteLaunch;
    std::function<void(uint32_t heading, uint32_t pitch)> flak;
    std::function<void(bool flare)> decoy;
    std::function<void(int32_t n)> showText;
    std::function<void(int32_t n)> radio;
    std::function<void(int32_t kind, int32_t condition)> goalEvent;
    std::function<uint32_t(int32_t group)> groupLeader;
};

class OHost : public AiHost {
public:
    explicit OHost(std::span<const uint8_t> image);
    ~OHost() override;

    bool nativeOp(uint8_t opcode, const std::array<uint8_t, 4>& bytes,
                  AiRegisters& registers) override;
    int32_t reserved() override { return 0; }
    // Opcodes without an operation: carry set, next instruction, go on.
    bool unimplemented(AiRegisters& registers);

    AiCallbacks callbacks;
    uint32_t random = 0x1234567;
    int32_t stepCount = 0;
    uint32_t playerRecord = 0;  // the player's side is "the player's side" of the checks

    // The records the addresses reach (not owned); the current one, whose aircraft record is
    // copied in.
    void setRecords(std::vector<OUnit>* records);
    void setCurrent(size_t index);
    size_t currentIndex() const { return current_; }
    uint32_t currentAddress() const { return recordAddress(current_); }
    const ImageView& image() const { return image_; }

    // The record at a virtual address, or null for any address that is not a record's start.
    OUnit* record(uint32_t address);
    // 32-bit access anywhere in the records' address range, byte by byte; outside it reads 0
    // and writes nothing.
    uint32_t readVirtual(uint32_t address) const;
    void writeVirtual(uint32_t address, uint32_t value);

    // From indexRecords to releaseIndex the searches go through an index of the records'
    // positions, with the results of a walk of the chain of all records. Every change of a
    // record's x or z in between is reported through recordMoved; writes of the programs through
    // writeVirtual report themselves. While the chain of all records is not in index order the
    // searches walk it.
    void indexRecords();
    void recordMoved(size_t index);
    void releaseIndex() { indexLive_ = false; }
    bool indexed() const { return indexLive_ && brokenLinks_ == 0; }

    // ---- Shared checks and steering (on the current record unless a record is named) ----
    bool terrainCheck();
    bool fireCheck();
    void evasionCheck(uint32_t e, bool forced);
    void escortCall(uint32_t victim, bool forced);
    struct Found {
        uint32_t record = 0;
        int64_t distance = 0;
    };
    enum : uint32_t { kAboveMinimum = 1, kVisibility = 2, kSight = 4, kTargetsMe = 8 };
    Found search(uint8_t sideMask, uint8_t classMask, int64_t range, int64_t minimum,
                 uint32_t options);
    struct AimErrors {
        int32_t yaw = 0, pitch = 0;
    };
    AimErrors aimAt(const FixedPoint& point);
    void rebuildDirection(OUnit& r) const;
    uint32_t stepRandom();
    void assignWing();
    void maneuver();
    void formationStep();
    // The aircraft record of a unit record's type, and this unit's copy.
    uint32_t aircraftRecord(const OUnit& r) const;
    int32_t aircraftWord(uint32_t at) const;

private:
    OUnit& cur() { return (*records_)[current_]; }
    bool playerSide(const OUnit& r) const;
    void setCarry(bool on);
    void setPending(OUnit& r, uint32_t entry) { r.setU32(OUnit::kPending, entry); }
    void startAttack(OUnit& member, uint32_t target, uint8_t ownSearch, bool turnTargets);
    FixedPoint position(const OUnit& r) const;
    int64_t distance(const OUnit& a, const OUnit& b) const;
    int32_t controlEffect(int32_t speed) const;
    int32_t groundAt(uint32_t x, uint32_t z) const;
    bool lineOfSight(const OUnit& from, const OUnit& to, int64_t d) const;
    void matchSpeed(int32_t targetSpeed, int64_t d, int64_t threshold);
    void bombApproach();
    void routeFlight();
    void attackStep();
    void escortAttack();
    void fireAtTarget();
    void routeAction();
    void routeSearchAll(int64_t range, uint8_t ownSearch, bool fallback);
    void missileSite();
    void antiAircraftGun();
    void steerTaxi(bool setSpeed);
    int32_t skillWord(uint32_t table, const OUnit& r) const;
    template <typename F>
    void forChain(uint32_t first, uint32_t link, F&& f);
    // Through the index: the record nearest to the current one (by distance, then by index,
    // as the chain walk keeps the first of equals) nearer than range for which pass(record, d)
    // holds and then confirm(record, d), an expensive test made on the nearest candidates only.
    template <typename Pass, typename Confirm>
    Found nearest(int64_t range, Pass&& pass, Confirm&& confirm);
    // Whether record i's link in the chain of all records leads to record i + 1 (the last: 0).
    bool linkInOrder(size_t i) const;

    ImageView image_;
    std::vector<OUnit>* records_ = nullptr;
    size_t current_ = 0;
    std::array<uint8_t, kAircraftRecordSize> aircraft_{};
    AiRegisters* regs_ = nullptr;
    RecordGrid grid_;
    bool indexLive_ = false;
    size_t brokenLinks_ = 0;
    std::vector<std::pair<int64_t, int32_t>> candidates_;  // a min-heap of (distance, index)
};

}  // namespace sim

/*
 * Runs the native operations of a small program machine that flies and fights units: route flight,
 * attack, escort, evasion, formation, taxiing and ground weapons. The list of records has to be
 * set before a current record is chosen; nativeOp then works on that record and reports through
 * the carry flag, a pending program entry or a new pc. Nearly all state lives in the record bytes,
 * where programs can read and write it too. Searches for other units use a grid of cells kept in
 * step with the records' x and z, or else walk the chain of links in the records.
 */
#include "sim/ai/o_host.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace sim {
namespace {

// Ranges and periods of the operations, 16.16 where they are distances.
constexpr int64_t kAhead = 380;  // wu looked ahead by the terrain check
// Added to the ground height in the look-ahead, so a path that would clear the ground by 10 wu or
// less already triggers the pull-up.
constexpr int64_t kTerrainMargin = wu(10);
// Half the side of a box, tested on each axis alone: a unit 150 wu off in x, y and z has arrived,
// though it is about 260 wu away.
constexpr int64_t kRouteReach = wu(200);
constexpr int64_t kGunReach = wu(380);
constexpr int64_t kEscortReach = wu(1520);
constexpr int64_t kEscortLeash = wu(5700);
constexpr int64_t kTargetSearch = wu(3040);
constexpr int64_t kWideWing = wu(5700);
constexpr int64_t kWingmanSearch = wu(6080);
constexpr int64_t kRouteSearchFar = wu(11400);
constexpr int64_t kRouteSearchNear = wu(5700);
constexpr int64_t kSiteRange = wu(3800);
constexpr int64_t kGunRange = wu(1140);
constexpr int64_t kRearRange = wu(1520);
constexpr int64_t kLowBand = wu(375);
constexpr int64_t kHighBand = wu(1800);
constexpr int64_t kBombHeight = wu(1406);
constexpr int64_t kBombReach = wu(1500);
constexpr int64_t kSlotReach = wu(10);
constexpr int64_t kTaxiReach = wu(4);
// Largest yaw and pitch error, to either side, at which an attack or a bomb run counts as aimed.
constexpr int32_t kAimCone = 0x200000;
constexpr int32_t kSlotCone = 0x40000;
// The turn limits are amounts per call of the operation, so they set how fast a heading may
// change.
constexpr int32_t kTaxiTurn = 24768;
constexpr int32_t kHeadingTurn = 12384;
constexpr int32_t kGunTurn = 0x400000;
constexpr int32_t kTaxiTopSpeed = 8192;
// Below this speed a taxiing unit at its point is stopped outright, because the proportional
// braking would never bring it to 0.
constexpr int32_t kTaxiStop = 257;
constexpr int32_t kMinimumAttackSpeed = 28000;
constexpr uint32_t kTakeoffPitch = 0x140000;
constexpr uint32_t kRouteTimerStep = 81920;
// Counted in steps of stepCount and measured from a launcher's last launch.
constexpr int32_t kLauncherReload = 4800;
constexpr int64_t kShellSpeed = 0x30000;  // 3 wu per step
// Last index of the control table, not its length: the table is read at 0 to 198, which is 199
// words.
constexpr int kControlEntries = 198;
constexpr int32_t kBombWeapon = 3;

// Keeps the low 32 bits. For x and z differences this gives the short way around the edge of the
// range: from 2147483647 to -2147483648 the raw difference is -4294967295, which wraps to 1.
int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// A product of record words that a broken record can push past 64 bits wraps there instead of
// being undefined; the words of real units stay far below that.
int64_t wrapProduct(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

int64_t absolute(int64_t v) {
    return v < 0 ? -v : v;
}

// Clamp to ±limit; a negative limit (a broken record) allows nothing.
int64_t clampTo(int64_t v, int64_t limit) {
    limit = std::max<int64_t>(limit, 0);
    return std::clamp(v, -limit, limit);
}

// Estimates the length of a horizontal offset without a square root. It errs on the long side:
// offsets of 300 and 400 give 400 + 150 = 550, where the true length is 500.
int64_t horizontal(int64_t dx, int64_t dz) {
    const int64_t a = absolute(dx), b = absolute(dz);
    return std::max(a, b) + std::min(a, b) / 2;
}

// A negative delta wraps modulo 2^32 before the mask, so a turn to either side leaves an angle
// within the mask.
uint32_t addAngle(uint32_t angle, int64_t delta) {
    return (angle + static_cast<uint32_t>(static_cast<uint64_t>(delta))) & kAngleMask;
}

}  // namespace

// ---- The index of the records ----

void RecordGrid::build(const std::vector<OUnit>& records) {
    // Only the slots of the last build are cleared: a few hundred records leave most empty.
    if (head_.empty()) {
        // One list head for each cell of a square grid, with -1 for an empty cell, and one
        // occupancy bit for each cell, 64 to a word.
        head_.assign(size_t{1} << (2 * kSideShift), -1);
        occupied_.assign(head_.size() / 64, 0);
    }
    // slot_ still names the cells of the previous build, moves by update included, and those are
    // the cells that can be in use. Clearing whole occupancy words is therefore enough, since any
    // bit set in them belongs to a cell on this same list. This must run before slot_ is
    // reassigned.
    for (const uint32_t slot : slot_) {
        head_[slot] = -1;
        occupied_[slot >> 6] = 0;
    }
    next_.assign(records.size(), -1);
    previous_.assign(records.size(), -1);
    slot_.assign(records.size(), 0);
    for (size_t i = 0; i < records.size(); ++i)
        link(i, slotOf(records[i]));
}

// Moves one record to the cell its position now falls in. Most calls end at the comparison, as a
// small move stays in the same cell; an index beyond the last build is ignored.
void RecordGrid::update(const OUnit& r, size_t index) {
    if (index >= slot_.size())
        return;
    const size_t slot = slotOf(r);
    if (slot == slot_[index])
        return;
    // unlink finds the old cell through slot_, which link overwrites, so the two can't change
    // places.
    unlink(index);
    link(index, slot);
}

// Puts the record at the head of its cell's doubly linked list. The lists hold indices into the
// records, not pointers, and -1 ends them in both directions.
void RecordGrid::link(size_t index, size_t slot) {
    const auto i = static_cast<int32_t>(index);
    slot_[index] = static_cast<uint32_t>(slot);
    previous_[index] = -1;
    next_[index] = head_[slot];
    if (head_[slot] >= 0)
        previous_[static_cast<size_t>(head_[slot])] = i;
    head_[slot] = i;
    // The occupancy bit sits in word slot / 64 at bit slot % 64: cell 70 is bit 6 of word 1.
    occupied_[slot >> 6] |= uint64_t{1} << (slot & 63);
}

// Joins the neighbours around the record, and clears the cell's occupancy bit once its list is
// empty. The record's own next_ and previous_ keep their old values until link sets them again.
void RecordGrid::unlink(size_t index) {
    const int32_t p = previous_[index], n = next_[index];
    const uint32_t slot = slot_[index];
    if (p >= 0)
        next_[static_cast<size_t>(p)] = n;
    else
        head_[slot] = n;
    if (n >= 0)
        previous_[static_cast<size_t>(n)] = p;
    if (head_[slot] < 0)
        occupied_[slot >> 6] &= ~(uint64_t{1} << (slot & 63));
}

// ---- The host ----

OHost::OHost(std::span<const uint8_t> image) : image_{image} {}
OHost::~OHost() = default;

// An operation that can't be carried out is skipped: carry is set for the program to test, and pc
// moves past the four-byte instruction so the run goes on.
bool OHost::unimplemented(AiRegisters& g) {
    g.flags |= kFlagCarry;
    g.pc += 4;
    return true;
}

// The list stays the caller's and must outlive its use here. Dropping indexLive_ keeps a grid
// built for another list out of use until indexRecords runs again.
void OHost::setRecords(std::vector<OUnit>* records) {
    records_ = records;
    current_ = 0;
    indexLive_ = false;
}

// True when the record's chain link names the next record of the list, or is 0 for the last one.
bool OHost::linkInOrder(size_t i) const {
    const size_t n = records_->size();
    return (*records_)[i].u32(OUnit::kChainAll) == (i + 1 < n ? recordAddress(i + 1) : 0);
}

void OHost::indexRecords() {
    if (!records_)
        return;
    // With a count of 0, the chain from the first record passes through the whole list in index
    // order, so a chain walk and an index walk see the same records in the same order.
    brokenLinks_ = 0;
    for (size_t i = 0; i < records_->size(); ++i)
        brokenLinks_ += linkInOrder(i) ? 0 : 1;
    grid_.build(*records_);
    indexLive_ = true;
}

// Keeps the grid in step after x or z changed. Code that sets those words directly has to call
// this, or a search looks for the record in its old cell.
void OHost::recordMoved(size_t index) {
    if (indexLive_ && records_ && index < records_->size())
        grid_.update((*records_)[index], index);
}

// Copies the aircraft record of the unit's subtype, which aircraftWord then reads. Needs a valid
// index in a list already set, and has to run again if the subtype changes, as the copy does not
// follow it.
void OHost::setCurrent(size_t index) {
    current_ = index;
    const uint32_t at = aircraftRecord(cur());
    for (uint32_t i = 0; i < kAircraftRecordSize; ++i)
        aircraft_[i] = image_.u8(at + i);
}

// The pointer leads into the list's own storage, so it must not be kept across a change of the
// list's size. Address 0 and the like come back as null when recordIndex finds no record for them.
OUnit* OHost::record(uint32_t address) {
    if (!records_)
        return nullptr;
    const int64_t i = recordIndex(address, records_->size());
    return i < 0 ? nullptr : &(*records_)[static_cast<size_t>(i)];
}

// Reads a little-endian word byte by byte, so it may be unaligned or straddle two records. Bytes
// outside the list read as 0: a word that starts two bytes before the end has only its low half
// filled.
uint32_t OHost::readVirtual(uint32_t address) const {
    uint32_t v = 0;
    if (!records_)
        return 0;
    const uint64_t end = kRecordBase + uint64_t{kRecordSize} * records_->size();
    for (uint32_t k = 0; k < 4; ++k) {
        // In 64 bits, so that an address near the top of the 32-bit range doesn't wrap around to a
        // low one.
        const uint64_t a = uint64_t{address} + k;
        uint8_t byte = 0;
        if (a >= kRecordBase && a < end) {
            const uint64_t off = a - kRecordBase;
            byte = (*records_)[off / kRecordSize].bytes[off % kRecordSize];
        }
        v |= uint32_t{byte} << (8 * k);
    }
    return v;
}

// Counterpart of readVirtual: bytes outside the list are dropped. A program can write any byte of
// a record this way, so the count of broken links and the grid are brought up to date here as
// well.
void OHost::writeVirtual(uint32_t address, uint32_t value) {
    if (!records_)
        return;
    const uint64_t end = kRecordBase + uint64_t{kRecordSize} * records_->size();
    for (uint32_t k = 0; k < 4; ++k) {
        const uint64_t a = uint64_t{address} + k;
        if (a < kRecordBase || a >= end)
            continue;
        const uint64_t off = a - kRecordBase;
        const auto i = static_cast<size_t>(off / kRecordSize);
        const auto at = static_cast<uint32_t>(off % kRecordSize);
        const bool link = indexLive_ && at >= OUnit::kChainAll && at < OUnit::kChainAll + 4;
        // The record's share in the count is taken out before the byte changes and put back after
        // it. A link rewritten over four bytes may pass through wrong values, yet the count is
        // right after each byte.
        if (link)
            brokenLinks_ -= linkInOrder(i) ? 0 : 1;
        (*records_)[i].bytes[at] = static_cast<uint8_t>(value >> (8 * k));
        if (link)
            brokenLinks_ += linkInOrder(i) ? 0 : 1;
        if ((at >= OUnit::kX && at < OUnit::kX + 4) || (at >= OUnit::kZ && at < OUnit::kZ + 4))
            recordMoved(i);
    }
}

// Subtypes above 9 share the last record, so a broken subtype can't index past the table.
uint32_t OHost::aircraftRecord(const OUnit& r) const {
    return kAircraftRecords + kAircraftRecordSize * std::min<uint32_t>(r.u8(OUnit::kSubtype), 9);
}

// Little-endian word from the copy made by setCurrent, thus about the current unit's aircraft and
// no other. An offset that would run past the copy gives 0.
int32_t OHost::aircraftWord(uint32_t at) const {
    if (at + 4 > kAircraftRecordSize)
        return 0;
    return static_cast<int32_t>(uint32_t{aircraft_[at]} | (uint32_t{aircraft_[at + 1]} << 8) |
                                (uint32_t{aircraft_[at + 2]} << 16) |
                                (uint32_t{aircraft_[at + 3]} << 24));
}

// Tables by skill have four words; a skill above 3 takes the last.
int32_t OHost::skillWord(uint32_t table, const OUnit& r) const {
    return image_.i32(table + 4 * std::min<uint32_t>(r.u8(OUnit::kSkill), 3));
}

// Compares the whole side byte, unlike search, which tests single bits of it. Without a player
// record no unit counts as the player's.
bool OHost::playerSide(const OUnit& r) const {
    const OUnit* p = const_cast<OHost*>(this)->record(playerRecord);
    return p && r.u8(OUnit::kSide) == p->u8(OUnit::kSide);
}

// Replaces the carry flag alone and leaves the other flags. Outside nativeOp there are no
// registers and the call has no effect.
void OHost::setCarry(bool on) {
    if (regs_)
        regs_->flags = (regs_->flags & ~kFlagCarry) | (on ? kFlagCarry : 0u);
}

FixedPoint OHost::position(const OUnit& r) const {
    return {r.i32(OUnit::kX), r.i32(OUnit::kY), r.i32(OUnit::kZ)};
}

// x and z differences wrap at 32 bits, so units on both sides of the edge of the range are near
// each other; height has no such wrap.
int64_t OHost::distance(const OUnit& a, const OUnit& b) const {
    return dist3(wrap32(int64_t{b.i32(OUnit::kX)} - a.i32(OUnit::kX)),
                 int64_t{b.i32(OUnit::kY)} - a.i32(OUnit::kY),
                 wrap32(int64_t{b.i32(OUnit::kZ)} - a.i32(OUnit::kZ)));
}

// Factor in 16.16 by which speed scales the turn limits. The index is speed / 1024, held to the
// table: a speed of 28000 reads word 27.
int32_t OHost::controlEffect(int32_t speed) const {
    const int32_t i = std::clamp(speed >> 10, 0, kControlEntries);
    return image_.i32(kControlTable + 4 * static_cast<uint32_t>(i));
}

int32_t OHost::groundAt(uint32_t x, uint32_t z) const {
    return callbacks.groundHeight ? callbacks.groundHeight(x, z) : 0;
}

// Heading 0 points along +z, and roll plays no part. Has to follow each change of heading or
// pitch, as the terrain look-ahead and the gun's lead read these direction words, not the angles.
void OHost::rebuildDirection(OUnit& r) const {
    const uint32_t h = r.u32(OUnit::kHeading), p = r.u32(OUnit::kPitch);
    const int64_t cp = image_.cosine(p);
    r.setI32(OUnit::kDirX, wrap32((image_.sine(h) * cp) >> 16));
    r.setI32(OUnit::kDirY, image_.sine(p));
    r.setI32(OUnit::kDirZ, wrap32((image_.cosine(h) * cp) >> 16));
}

// Adds the state to itself rotated left by 11 bits, then rotates the sum left by 3: a state of 1
// gives 2049 and then 16392. A state of 0 stays 0, so the seed must be something else.
uint32_t OHost::stepRandom() {
    const uint32_t s = random;
    const uint32_t v = ((s >> 21) | (s << 11)) + s;
    random = (v << 3) | (v >> 29);
    return random;
}

// Walks a chain of records by the link at the given offset until f returns false, the chain ends
// in 0 or an address names no record.
template <typename F>
void OHost::forChain(uint32_t first, uint32_t link, F&& f) {
    // A broken or hostile chain may loop: no walk is longer than the list of records.
    const size_t limit = records_ ? records_->size() : 0;
    uint32_t a = first;
    for (size_t n = 0; a != 0 && n < limit; ++n) {
        OUnit* m = record(a);
        if (!m)
            return;
        // Read before f runs, so f may change this record's link without diverting the walk.
        const uint32_t next = m->u32(link);
        if (!f(a, *m))
            return;
        a = next;
    }
}

// ---- Shared checks ----

bool OHost::terrainCheck() {
    // Looks 380 wu along the direction and compares the height there with the ground. At 120 wu
    // with a direction y of -0.05, the unit would be at 101 wu; over ground of 100 wu that is
    // under the 110 wu needed, and the pull-up starts. Runs at one counter value in four.
    OUnit& r = cur();
    if (r.u8(OUnit::kCounter) & 3)
        return false;
    const uint32_t ax = r.u32(OUnit::kX) + static_cast<uint32_t>(kAhead * r.i32(OUnit::kDirX));
    const uint32_t az = r.u32(OUnit::kZ) + static_cast<uint32_t>(kAhead * r.i32(OUnit::kDirZ));
    const int64_t h = int64_t{groundAt(ax, az)} + kTerrainMargin;
    const int64_t y = int64_t{r.i32(OUnit::kY)} + kAhead * r.i32(OUnit::kDirY);
    // A unit already pulling up is left alone; otherwise its saved state would be overwritten with
    // the pull-up itself and the state to return to would be lost.
    if (h < y || r.u8(OUnit::kState) == kOPullUp)
        return false;
    r.setU8(OUnit::kSavedState, r.u8(OUnit::kState));
    r.setU8(OUnit::kState, kOPullUp);
    setPending(r, kEntryPullUp);
    return true;
}

// Answers a warning with a decoy and, unless the unit is evading already, with an evasion. It acts
// at one counter value in 128 and for skills above 1. True tells the caller to give up the rest of
// its operation.
bool OHost::fireCheck() {
    OUnit& r = cur();
    const uint8_t warning = r.u8(OUnit::kWarning);
    if (!warning || r.u8(OUnit::kSkill) <= 1 || (r.u8(OUnit::kCounter) & 0x7F) != 0)
        return false;
    if (callbacks.decoy)
        callbacks.decoy(warning == 1);
    if (r.u8(OUnit::kState) == kOEvasion)
        return false;
    evasionCheck(currentAddress(), true);
    return true;
}

// Sends the unit at the address into an evasion, if it is airborne, not on the player's side and
// not evading yet. Unforced, the current unit must also be a plausible pursuer: close, behind it
// and flying much the same way.
void OHost::evasionCheck(uint32_t address, bool forced) {
    OUnit* e = record(address);
    if (!e || playerSide(*e) || !(e->u8(OUnit::kFlags) & kOFlagAirborne) ||
        e->u8(OUnit::kState) == kOEvasion)
        return;
    const OUnit& a = cur();
    if (!forced) {
        if (a.u8(OUnit::kCounter) & 63)
            return;
        if (distance(a, *e) > kRearRange)
            return;
        const uint32_t b = image_.bearing(wrap32(int64_t{a.i32(OUnit::kX)} - e->i32(OUnit::kX)),
                                          wrap32(int64_t{a.i32(OUnit::kZ)} - e->i32(OUnit::kZ)));
        // Multiplying by 128 keeps the low 25 bits of the angle, so that the subtraction wraps
        // with the circle. What passes is the quarter centred on straight behind: bearing minus
        // heading from 0xC00000 to 0x1400000, the second comparison adding the upper end itself.
        const uint32_t rel = (b - e->u32(OUnit::kHeading)) * 128u - 0x60000000u;
        if (!(rel <= 0x3FFFFF80u || rel == 0x40000000u))
            return;
        if (absolute(wrapAngle(e->u32(OUnit::kHeading) - a.u32(OUnit::kHeading))) > 0x300000)
            return;
    }
    e->setU8(OUnit::kSavedState, e->u8(OUnit::kState));
    e->setU8(OUnit::kState, kOEvasion);
    const int64_t above =
        int64_t{e->i32(OUnit::kY)} - groundAt(e->u32(OUnit::kX), e->u32(OUnit::kZ));
    // Height above ground picks one of three rows of four masks, one for each skill: skill 2 at
    // 1000 wu is in row 1, so it reads mask 2 + 4 = 6.
    const uint32_t band = above <= kLowBand ? 0 : (above < kHighBand ? 1 : 2);
    const uint16_t mask =
        image_.u16(aircraftRecord(*e) + kAtEvasionMasks + 2 * (e->u8(OUnit::kSkill) + 4 * band));
    if ((mask & 0xFF) == 0)
        return;
    // Starts at a random bit and goes up, with wrap, to the next one set: with bits 1 and 4 set
    // and a start of 2, entry 4 is taken. The test for an empty mask above guarantees that a set
    // bit is found.
    uint32_t k = stepRandom() & 7;
    for (uint32_t j = 0; j < 8 && !((mask >> k) & 1); ++j)
        k = (k + 1) & 7;
    setPending(*e, image_.u32(kEvasionEntries + 4 * k));
}

// Gives a unit its target and sends its program to the attack entry. With turnTargets it first
// breaks away by the heading and pitch offsets of its formation entry; without an entry the
// offsets are 0 and it holds its course. Leaders are started without them, having no slot to
// leave.
void OHost::startAttack(OUnit& m, uint32_t target, uint8_t ownSearch, bool turnTargets) {
    m.setU32(OUnit::kTarget, target);
    setPending(m, kEntryAttack);
    m.setU8(OUnit::kOwnSearch, ownSearch);
    if (!turnTargets)
        return;
    const uint32_t entry = m.u32(OUnit::kFormationEntry);
    const int32_t dh = entry ? image_.i32(entry + 12) : 0;
    const int32_t dp = entry ? image_.i32(entry + 16) : 0;
    m.setU32(OUnit::kTurnHeading, addAngle(m.u32(OUnit::kHeading), dh));
    m.setU32(OUnit::kTurnPitch, addAngle(m.u32(OUnit::kPitch), dp));
}

// Lets a unit under attack by the current one call for help: the first member of its leader's
// group still in formation is sent after the attacker. This applies to leaders with kWideSearch
// set, and at most one call in 64 counts gets through unless forced.
void OHost::escortCall(uint32_t victim, bool forced) {
    OUnit* v = record(victim);
    if (!v || !(v->u8(OUnit::kFlags) & kOFlagAirborne) || playerSide(*v))
        return;
    if (!forced && (cur().u8(OUnit::kCounter) & 63))
        return;
    const uint32_t leaderAddress =
        callbacks.groupLeader ? callbacks.groupLeader(v->u8(OUnit::kGroup)) : 0;
    OUnit* l = record(leaderAddress);
    if (!l || playerSide(*l) || l->u8(OUnit::kWideSearch) == 0)
        return;
    const uint32_t me = currentAddress();
    // If one member already has the attacker as target, no second one is sent. The walk stops at
    // that member, so answered keeps its value.
    bool answered = false;
    forChain(l->u32(OUnit::kNext), OUnit::kEscortNext, [&](uint32_t, OUnit& m) {
        answered = m.u32(OUnit::kTarget) == me;
        return !answered;
    });
    if (answered)
        return;
    forChain(l->u32(OUnit::kNext), OUnit::kNext, [&](uint32_t, OUnit& m) {
        if (m.u8(OUnit::kState) != kOFormation)
            return true;
        startAttack(m, me, 0, true);
        return false;
    });
}

// Samples the line at steps of about 32 wu and compares each point with the heights below it. The
// two end points' own heights are taken from the records, so raising a unit's y raises its end of
// the line.
bool OHost::lineOfSight(const OUnit& from, const OUnit& to, int64_t d) const {
    // The shift by 6 here and the halves below work out to a step of 32 wu: for 320 wu straight
    // along x, half the offset times 65536 over d / 64 gives 0x200000. A distance under 64 units
    // would make the divisor 0 and counts as clear.
    const int64_t den = d >> 6;
    if (den == 0)
        return true;
    const int64_t hx = wrap32(int64_t{to.i32(OUnit::kX)} - from.i32(OUnit::kX)) / 2;
    const int64_t hy = (int64_t{to.i32(OUnit::kY)} - from.i32(OUnit::kY)) / 2;
    const int64_t hz = wrap32(int64_t{to.i32(OUnit::kZ)} - from.i32(OUnit::kZ)) / 2;
    const int64_t ix = hx * 65536 / den, iy = hy * 65536 / den, iz = hz * 65536 / den;
    // Steps of 32 wu over the whole line.
    const int64_t n = d >> 21;
    uint32_t x = from.u32(OUnit::kX), z = from.u32(OUnit::kZ);
    int64_t y = from.i32(OUnit::kY);
    for (int64_t i = 0; i < n; ++i) {
        x += static_cast<uint32_t>(ix);
        z += static_cast<uint32_t>(iz);
        y += iy;
        const int64_t g = groundAt(x, z);
        const int64_t s = callbacks.surfaceHeight ? callbacks.surfaceHeight(x, z) : 0;
        // The line is blocked where ground and surface both reach it, so one of them alone is not
        // enough.
        if (g >= y && s >= y)
            return false;
    }
    return true;
}

// Finds the nearest record by widening square rings of cells around the current one. pass is the
// cheap filter, run on what each ring yields; confirm may be costly and runs on candidates in
// order of distance until one holds.
template <typename Pass, typename Confirm>
OHost::Found OHost::nearest(int64_t range, Pass&& pass, Confirm&& confirm) {
    const OUnit& self = cur();
    const uint32_t x = self.u32(OUnit::kX), z = self.u32(OUnit::kZ);
    // The buffer is a member so that its storage is reused, which means pass and confirm must not
    // start another search.
    auto& heap = candidates_;
    heap.clear();
    // Puts the smallest pair on top of the heap. Between equal distances the lower index wins, the
    // same choice a walk of an ordered chain makes by keeping the first.
    const auto later = std::greater<std::pair<int64_t, int32_t>>{};
    for (int32_t k = 0; k <= RecordGrid::kLastRing; ++k) {
        grid_.forEachInRing(x, z, k, [&](int32_t i) {
            if (static_cast<size_t>(i) == current_)
                return;
            const OUnit& c = (*records_)[static_cast<size_t>(i)];
            const int64_t d = distance(self, c);
            if (d >= range || !pass(c, d))
                return;
            heap.emplace_back(d, i);
            std::push_heap(heap.begin(), heap.end(), later);
        });
        // The distance is never below the larger of the offsets in x and z, so every record
        // not yet visited is farther than this: the candidates up to it are settled.
        const bool all = k == RecordGrid::kLastRing;
        const int64_t settled = all ? range : int64_t{k} * RecordGrid::kCellSize;
        while (!heap.empty() && heap.front().first <= settled) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const auto [d, i] = heap.back();
            heap.pop_back();
            if (confirm((*records_)[static_cast<size_t>(i)], d))
                return {recordAddress(static_cast<size_t>(i)), d};
        }
        // Candidates are closer than range, so none can remain once everything up to range - 1 is
        // settled. Without this, a search that finds nothing would go through all the rings.
        if (all || settled >= range - 1)
            break;
    }
    return {};
}

// Finds the nearest record, other than the current one, that shares a bit with each mask and is
// closer than range. options switch on the further tests. The result has record 0 if nothing fits.
OHost::Found OHost::search(uint8_t sideMask, uint8_t classMask, int64_t range, int64_t minimum,
                           uint32_t options) {
    if (!records_ || records_->empty())
        return {};
    const uint32_t me = currentAddress();
    const OUnit& self = cur();
    const auto pass = [&](const OUnit& c, int64_t d) {
        if (!(sideMask & c.u8(OUnit::kSide)) || !(classMask & c.u8(OUnit::kFlags)))
            return false;
        if ((options & kAboveMinimum) && d <= minimum)
            return false;
        if ((options & kTargetsMe) && c.u32(OUnit::kTarget) != me)
            return false;
        // For sides with a bit of 0x22, the unit's visibility scales the range in 16.16: at 0x8000
        // a search over 3040 wu finds it within 1520 wu.
        return !((options & kVisibility) && (c.u8(OUnit::kSide) & 0x22) &&
                 d >= (int64_t{c.i32(OUnit::kVisibility)} * range) >> 16);
    };
    const auto sight = [&](const OUnit& c, int64_t d) {
        return !(options & kSight) || lineOfSight(self, c, d);
    };
    if (indexed())
        return nearest(range, pass, sight);
    // Starting with the range as best distance folds the range test into the comparison. Sight is
    // tested last, for records that would beat the best so far, because it samples the terrain
    // many times.
    Found best{0, range};
    forChain(recordAddress(0), OUnit::kChainAll, [&](uint32_t a, OUnit& c) {
        if (a == me || !(sideMask & c.u8(OUnit::kSide)) || !(classMask & c.u8(OUnit::kFlags)))
            return true;
        const int64_t d = distance(self, c);
        if (d >= best.distance || !pass(c, d) || !sight(c, d))
            return true;
        best = {a, d};
        return true;
    });
    return best.record ? best : Found{};
}

// Turns the current unit one step toward a point, within its limits, and returns the yaw and pitch
// errors from before the turn. Callers judge their aim by these, so a unit that has just come into
// line is reported as aligned on the next call.
OHost::AimErrors OHost::aimAt(const FixedPoint& p) {
    OUnit& r = cur();
    const int64_t ce = controlEffect(r.i32(OUnit::kSpeed));
    const int64_t corner = aircraftWord(kAtCornerSpeed);
    int64_t speed = r.i32(OUnit::kSpeed);
    const int64_t dx = wrap32(int64_t{p.x} - r.i32(OUnit::kX));
    const int64_t dz = wrap32(int64_t{p.z} - r.i32(OUnit::kZ));
    const int64_t dy = int64_t{p.y} - r.i32(OUnit::kY);

    AimErrors e;
    const uint32_t heading = r.u32(OUnit::kHeading);
    e.yaw = wrapAngle(image_.bearing(dx, dz) - heading);
    const int64_t turn = clampTo(e.yaw, (int64_t{r.i32(OUnit::kLimitHeading)} * ce) >> 16);
    // Above corner speed a turn costs speed, 64 for a turn of 0x10000. The pitch change below is
    // charged in the same way, against the speed that is left.
    if (speed > corner)
        speed -= absolute(turn) >> 10;
    r.setU32(OUnit::kHeading, addAngle(heading, turn));
    const int64_t roll = wrapAngle(r.u32(OUnit::kRoll));
    // Adds -4 times the turn and takes away a sixteenth of the present roll. A steady turn thus
    // settles at a roll of -64 times the turn per step, and a straight course levels the wings.
    r.setU32(OUnit::kRoll, addAngle(r.u32(OUnit::kRoll), (-8192 * turn - 128 * roll) >> 11));

    const uint32_t pitch = r.u32(OUnit::kPitch);
    // Halving both sides leaves the angle as it is, while the horizontal estimate, up to one and a
    // half times the larger offset, still fits 32 bits.
    const int64_t h = horizontal(dx / 2, dz / 2);
    e.pitch = wrapAngle(image_.bearing(dy / 2, h) - pitch);
    const int64_t climb = clampTo(e.pitch, (int64_t{r.i32(OUnit::kLimitPitch)} * ce) >> 16);
    if (speed > corner)
        speed -= absolute(climb) >> 10;
    r.setU32(OUnit::kPitch, addAngle(pitch, climb));
    r.setI32(OUnit::kSpeed, wrap32(speed));
    rebuildDirection(r);
    return e;
}

// Within the threshold the unit takes on the target's speed, but no less than kMinimumAttackSpeed.
// Farther away it speeds up to cruise and no further: at 39900 with a cruise of 40000 and an
// acceleration of 300, it gains 100. A unit faster than cruise isn't slowed there.
void OHost::matchSpeed(int32_t targetSpeed, int64_t d, int64_t threshold) {
    OUnit& r = cur();
    const int64_t cruise = aircraftWord(kAtCruiseSpeed);
    const int64_t accel = aircraftWord(kAtAcceleration);
    int64_t speed = r.i32(OUnit::kSpeed);
    if (d <= threshold) {
        speed += clampTo(int64_t{targetSpeed} - speed, accel);
        speed = std::max<int64_t>(speed, kMinimumAttackSpeed);
    } else if (speed < cruise) {
        speed += std::min(accel, cruise - speed);
    }
    r.setI32(OUnit::kSpeed, wrap32(speed));
}

// Hands out targets to the members in formation, then to the leader. All searches start from the
// leader, the current record, whichever member gets the result; each is given the distance of the
// last target as its minimum.
void OHost::assignWing() {
    OUnit& l = cur();
    const bool wide = l.u8(OUnit::kWideSearch) != 0;
    const int64_t range = wide ? kWideWing : kTargetSearch;
    const uint32_t options = wide ? 15u : 7u;
    const uint8_t sides = l.u8(OUnit::kAttackSides), classes = l.u8(OUnit::kClassMask);
    int64_t previous = 0;
    bool ended = false;
    forChain(l.u32(OUnit::kNext), OUnit::kNext, [&](uint32_t, OUnit& m) {
        if (m.u8(OUnit::kState) != kOFormation || m.u8(OUnit::kExtra) != 0)
            return true;
        const Found f = search(sides, classes, range, previous, options);
        // When one member finds nothing, the members behind it and the leader go without as well.
        if (!f.record) {
            ended = true;
            return false;
        }
        startAttack(m, f.record, 0, true);
        previous = f.distance;
        return true;
    });
    // A leader with kWideSearch set sends members but takes no target of its own.
    if (ended || wide || l.u8(OUnit::kExtra) != 0)
        return;
    const Found f = search(sides, classes, range, previous, options);
    if (f.record)
        startAttack(l, f.record, 0, false);
}

// ---- Operations ----

void OHost::routeFlight() {
    if (terrainCheck() || fireCheck()) {
        setCarry(true);
        return;
    }
    OUnit& r = cur();
    r.setU32(OUnit::kRouteTimer, r.u32(OUnit::kRouteTimer) + kRouteTimerStep);
    if ((r.u8(OUnit::kCounter) & 63) == 0 && r.u8(OUnit::kWideSearch) == 0)
        assignWing();
    const FixedPoint p =
        callbacks.pointOf ? callbacks.pointOf(r.u32(OUnit::kRoutePoint)) : FixedPoint{};
    const FixedPoint at = position(r);
    const bool far = absolute(wrap32(int64_t{p.x} - at.x)) > kRouteReach ||
                     absolute(int64_t{p.y} - at.y) > kRouteReach ||
                     absolute(wrap32(int64_t{p.z} - at.z)) > kRouteReach;
    if (!far) {
        setCarry(true);
        return;
    }
    // Comes before the speed is read, since the turn may have used some of it up.
    aimAt(p);
    const int64_t cruise = aircraftWord(kAtCruiseSpeed);
    const int64_t speed = r.i32(OUnit::kSpeed);
    if (speed < cruise)
        r.setI32(OUnit::kSpeed,
                 wrap32(speed + std::min<int64_t>(aircraftWord(kAtAcceleration), cruise - speed)));
    setCarry(false);
}

// Flies toward a point at a fixed height above the ground beneath the target, whatever the
// target's own height. Carry is set once the unit is inside the box around that point and was
// aimed at it before this step's turn.
void OHost::bombApproach() {
    OUnit& r = cur();
    OUnit* t = record(r.u32(OUnit::kTarget));
    if (!t) {
        setPending(r, kEntryNoTarget);
        setCarry(false);
        return;
    }
    FixedPoint aim = position(*t);
    aim.y = wrap32(int64_t{groundAt(t->u32(OUnit::kX), t->u32(OUnit::kZ))} + kBombHeight);
    const AimErrors e = aimAt(aim);
    const FixedPoint at = position(r);
    const bool near = absolute(wrap32(int64_t{aim.x} - at.x)) <= kBombReach &&
                      absolute(int64_t{aim.y} - at.y) <= kBombReach &&
                      absolute(wrap32(int64_t{aim.z} - at.z)) <= kBombReach;
    setCarry(near && absolute(e.yaw) <= kAimCone && absolute(e.pitch) <= kAimCone);
}

// One step of pursuit. Carry set means the target is in attack range and in the aim cone, or that
// a check took over; in the first case the target also gets its chance to evade.
void OHost::attackStep() {
    if (terrainCheck() || fireCheck()) {
        setCarry(true);
        return;
    }
    // The weapon number is the low half of the word. Type 3 is flown as a bomb run, and the
    // pursuit below is left out.
    if ((aircraftWord(kAtWeapon) & 0xFFFF) == kBombWeapon) {
        bombApproach();
        return;
    }
    OUnit& r = cur();
    const uint32_t ta = r.u32(OUnit::kTarget);
    OUnit* t = record(ta);
    if (!t) {
        setPending(r, kEntryNoTarget);
        setCarry(false);
        return;
    }
    if (t->u8(OUnit::kSide) & 2)
        t->setU8(OUnit::kAttackMark, 1);
    const AimErrors e = aimAt(position(*t));
    const int64_t d = distance(r, *t);
    matchSpeed(t->i32(OUnit::kSpeed), d, kGunReach);
    if (int64_t{r.i32(OUnit::kAttackRange)} >= d && absolute(e.yaw) <= kAimCone &&
        absolute(e.pitch) <= kAimCone) {
        evasionCheck(ta, false);
        setCarry(true);
    } else {
        setCarry(false);
    }
}

// Pursuit as done by an escort. It differs from attackStep in that a triggered check clears carry,
// range alone sets it without any aim cone, and speed is matched from 1520 wu on.
void OHost::escortAttack() {
    if (terrainCheck() || fireCheck()) {
        setCarry(false);
        return;
    }
    if ((aircraftWord(kAtWeapon) & 0xFFFF) == kBombWeapon) {
        bombApproach();
        return;
    }
    OUnit& r = cur();
    OUnit* l = record(r.u32(OUnit::kLeader));
    // An escort drawn more than 5700 wu from such a leader gives up the chase and goes back to
    // formation, even if its target is still there.
    if (l && !playerSide(*l) && l->u8(OUnit::kWideSearch) != 0 && distance(r, *l) > kEscortLeash) {
        r.setU8(OUnit::kState, kOFormation);
        setPending(r, kEntryNoTarget);
        setCarry(false);
        return;
    }
    // The address is kept next to the pointer, as escortCall looks the unit up by address.
    const uint32_t ta = r.u32(OUnit::kTarget);
    OUnit* t = record(ta);
    if (!t) {
        setPending(r, kEntryNoTarget);
        setCarry(false);
        return;
    }
    escortCall(ta, false);
    aimAt(position(*t));
    const int64_t d = distance(r, *t);
    matchSpeed(t->i32(OUnit::kSpeed), d, kEscortReach);
    setCarry(int64_t{r.i32(OUnit::kAttackRange)} >= d);
}

// Chooses what to fire by weapon and distance: 2 for bombs, 0 within 380 wu and 1 beyond. Carry is
// clear for 0 alone, and set when there is no target.
void OHost::fireAtTarget() {
    OUnit& r = cur();
    OUnit* t = record(r.u32(OUnit::kTarget));
    if (!t) {
        setPending(r, kEntryNoTarget);
        setCarry(true);
        return;
    }
    int32_t n;
    if ((aircraftWord(kAtWeapon) & 0xFFFF) == kBombWeapon)
        n = 2;
    else
        n = distance(r, *t) <= kGunReach ? 0 : 1;
    if (callbacks.fire)
        callbacks.fire(n);
    setCarry(n != 0);
}

// Brings pitch, heading and roll toward the stored turn targets, where kNoTurn means none for that
// axis. Carry stays clear until all are reached, so a program can repeat the operation until then.
void OHost::maneuver() {
    OUnit& r = cur();
    const uint8_t warning = r.u8(OUnit::kWarning);
    if (r.u8(OUnit::kState) == kOEvasion && warning && r.u8(OUnit::kSkill) > 1 &&
        (r.u8(OUnit::kCounter) & 0x7F) == 0) {
        if (callbacks.decoy)
            callbacks.decoy(warning == 1);
        if (r.u8(OUnit::kState) != kOEvasion) {
            evasionCheck(currentAddress(), true);
            rebuildDirection(r);
            setCarry(false);
            return;
        }
    }
    const int64_t ce = controlEffect(r.i32(OUnit::kSpeed));
    const int64_t corner = aircraftWord(kAtCornerSpeed);
    int64_t speed = r.i32(OUnit::kSpeed);
    const uint32_t pitchTarget = r.u32(OUnit::kTurnPitch);
    const uint32_t headingTarget = r.u32(OUnit::kTurnHeading);
    const uint32_t rollTarget = r.u32(OUnit::kTurnRoll);
    if (pitchTarget != kNoTurn) {
        const int64_t e = clampTo(wrapAngle(pitchTarget - r.u32(OUnit::kPitch)),
                                  (int64_t{r.i32(OUnit::kLimitPitch)} * ce) >> 16);
        // Pitch costs twice the speed a heading change does: 128 for a change of 0x10000.
        if (speed > corner)
            speed -= absolute(2 * e) >> 10;
        r.setU32(OUnit::kPitch, addAngle(r.u32(OUnit::kPitch), e));
    }
    if (headingTarget != kNoTurn) {
        const int64_t e = clampTo(wrapAngle(headingTarget - r.u32(OUnit::kHeading)),
                                  (int64_t{r.i32(OUnit::kLimitHeading)} * ce) >> 16);
        if (speed > corner)
            speed -= absolute(e) >> 10;
        r.setU32(OUnit::kHeading, addAngle(r.u32(OUnit::kHeading), e));
        const int64_t roll = wrapAngle(r.u32(OUnit::kRoll));
        // While a heading target stands, roll follows the turn as in aimAt. A roll target counts
        // only without one, and its limit isn't scaled by speed.
        r.setU32(OUnit::kRoll, addAngle(r.u32(OUnit::kRoll), (-8192 * e - 128 * roll) >> 11));
    } else if (rollTarget != kNoTurn) {
        const int64_t e =
            clampTo(wrapAngle(rollTarget - r.u32(OUnit::kRoll)), r.i32(OUnit::kLimitRoll));
        r.setU32(OUnit::kRoll, addAngle(r.u32(OUnit::kRoll), e));
    }
    r.setI32(OUnit::kSpeed, wrap32(speed));
    rebuildDirection(r);

    bool carry = true;
    if (pitchTarget != kNoTurn) {
        if (wrapAngle(pitchTarget - r.u32(OUnit::kPitch)) == 0)
            r.setU32(OUnit::kTurnPitch, kNoTurn);
        else
            carry = false;
    }
    if (headingTarget != kNoTurn) {
        if (wrapAngle(headingTarget - r.u32(OUnit::kHeading)) == 0) {
            // The heading is reached, but the unit is still banked. A roll target of 0 makes the
            // following calls level the wings, and carry stays clear in this one.
            r.setU32(OUnit::kTurnHeading, kNoTurn);
            r.setU32(OUnit::kTurnRoll, 0);
        }
        carry = false;
    } else if (carry &&
               (rollTarget == kNoTurn || wrapAngle(rollTarget - r.u32(OUnit::kRoll)) == 0)) {
        // Reached when no axis has anything left to do; clearing all three leaves no stale target
        // for the next manoeuvre.
        r.setU32(OUnit::kTurnPitch, kNoTurn);
        r.setU32(OUnit::kTurnHeading, kNoTurn);
        r.setU32(OUnit::kTurnRoll, kNoTurn);
    } else {
        carry = false;
    }
    setCarry(carry);
}

// Steers a wingman to its slot beside the leader. It leaves carry alone and gives way to terrain
// and warnings first; once the leader is on the ground, the program goes to the entry for that
// case.
void OHost::formationStep() {
    if (terrainCheck() || fireCheck())
        return;
    OUnit& r = cur();
    OUnit* l = record(r.u32(OUnit::kLeader));
    if (!l)
        return;
    if (l->u8(OUnit::kFlags) & kOFlagGround) {
        setPending(r, kEntryLeaderLanded);
        return;
    }
    const uint32_t entry = r.u32(OUnit::kFormationEntry);
    const int64_t lat = entry ? image_.i32(entry) : 0;
    const int64_t vert = entry ? image_.i32(entry + 4) : 0;
    const int64_t lon = entry ? image_.i32(entry + 8) : 0;
    // The slot's offsets are turned by the leader's heading: at heading 0 lat goes along +x and
    // lon along +z. The vertical offset is added as it is, so the slot doesn't tilt with the
    // leader's pitch or roll.
    const uint32_t h = l->u32(OUnit::kHeading);
    const double s = image_.sine(h) / 65536.0, c = image_.cosine(h) / 65536.0;
    FixedPoint slot;
    slot.x =
        wrap32(l->i32(OUnit::kX) + static_cast<int64_t>(std::rint(static_cast<double>(lon) * s +
                                                                  static_cast<double>(lat) * c)));
    slot.y = wrap32(l->i32(OUnit::kY) + vert);
    slot.z =
        wrap32(l->i32(OUnit::kZ) + static_cast<int64_t>(std::rint(static_cast<double>(lon) * c -
                                                                  static_cast<double>(lat) * s)));
    const int64_t m = aircraftWord(kAtMaxSpeed);
    const int64_t leaderSpeed = l->i32(OUnit::kSpeed);
    const FixedPoint at = position(r);
    const bool inSlot = absolute(wrap32(int64_t{slot.x} - at.x)) <= kSlotReach &&
                        absolute(int64_t{slot.y} - at.y) <= kSlotReach &&
                        absolute(wrap32(int64_t{slot.z} - at.z)) <= kSlotReach;
    int64_t change;
    if (inSlot) {
        // In the slot the unit stops steering, takes a sixteenth off its roll and closes a quarter
        // of the speed difference in each step.
        const int64_t roll = wrapAngle(r.u32(OUnit::kRoll));
        r.setU32(OUnit::kRoll, addAngle(r.u32(OUnit::kRoll), (-128 * roll) >> 11));
        rebuildDirection(r);
        change = (leaderSpeed - r.i32(OUnit::kSpeed)) >> 2;
    } else {
        const AimErrors e = aimAt(slot);
        const int64_t speed = r.i32(OUnit::kSpeed);
        // One small error of the two is enough here. The distance to the leader then adds to the
        // wanted speed, and 1280 balances it at 20 wu: at equal speeds and 40 wu the term is 2560
        // - 1280, shifted to a gain of 10.
        if (absolute(e.yaw) < kSlotCone || absolute(e.pitch) < kSlotCone)
            change = (leaderSpeed + (distance(r, *l) >> 10) - speed - 1280) >> 7;
        else
            change = (leaderSpeed - speed) >> 2;
    }
    const int64_t speed = int64_t{r.i32(OUnit::kSpeed)} + clampTo(change, m);
    r.setI32(OUnit::kSpeed, wrap32(std::min(speed, m)));
}

// Turns toward the taxi point by at most kTaxiTurn. With setSpeed, carry reports that no turn was
// needed, and the speed is set only while turning; without it, speed and carry are left to the
// caller.
void OHost::steerTaxi(bool setSpeed) {
    OUnit& r = cur();
    const FixedPoint p =
        callbacks.pointOf ? callbacks.pointOf(r.u32(OUnit::kTaxiPosition)) : FixedPoint{};
    const uint32_t b = image_.bearing(wrap32(int64_t{p.x} - r.i32(OUnit::kX)),
                                      wrap32(int64_t{p.z} - r.i32(OUnit::kZ)));
    const int32_t turn =
        static_cast<int32_t>(clampTo(wrapAngle(b - r.u32(OUnit::kHeading)), kTaxiTurn));
    r.setU32(OUnit::kHeading, addAngle(r.u32(OUnit::kHeading), turn));
    rebuildDirection(r);
    if (!setSpeed)
        return;
    setCarry(turn == 0);
    if (turn != 0)
        r.setI32(OUnit::kSpeed, static_cast<int32_t>(~(static_cast<uint32_t>(turn) >> 13) & 0x7FF));
}

// Sends the members in formation and then the leader to targets at increasing distance from the
// leader. Each member brings its own sides to attack, but the leader's class mask holds for all.
void OHost::routeSearchAll(int64_t range, uint8_t ownSearch, bool fallback) {
    OUnit& l = cur();
    const uint8_t classes = l.u8(OUnit::kClassMask);
    auto find = [&](uint8_t sides, int64_t previous) {
        // The minimum keeps two units from getting the same target. With targets at 1000 and 3000
        // wu and three members, the first two get one each; with fallback the third starts over at
        // 1000 wu, which leaves 3000 wu for the leader.
        Found f = search(sides, classes, range, previous, kAboveMinimum);
        if (!f.record && fallback)
            f = search(sides, classes, range, 0, 0);
        return f;
    };
    int64_t previous = 0;
    bool ended = false;
    forChain(l.u32(OUnit::kNext), OUnit::kNext, [&](uint32_t, OUnit& m) {
        if (m.u8(OUnit::kState) != kOFormation)
            return true;
        const Found f = find(m.u8(OUnit::kAttackSides), previous);
        if (!f.record) {
            ended = true;
            return false;
        }
        startAttack(m, f.record, ownSearch, true);
        previous = f.distance;
        return true;
    });
    const Found f = ended ? Found{} : find(l.u8(OUnit::kAttackSides), previous);
    if (f.record)
        startAttack(l, f.record, ownSearch, false);
    else
        l.setU32(OUnit::kRoutePoint, l.u32(OUnit::kRoutePoint) + kRoutePointSize);
}

// Carries out the action stored with the route point, its type in the word at 12 and its parameter
// in the word at 14. Without routeWord both are 0, which just moves on to the next point. An
// unknown type leaves the route point unchanged.
void OHost::routeAction() {
    OUnit& r = cur();
    const uint32_t a = r.u32(OUnit::kRoutePoint);
    const uint16_t type = callbacks.routeWord ? callbacks.routeWord(a, 12) : 0;
    const uint16_t p = callbacks.routeWord ? callbacks.routeWord(a, 14) : 0;
    auto advance = [&r, a] { r.setU32(OUnit::kRoutePoint, a + kRoutePointSize); };
    switch (type) {
        case 0:
            advance();
            break;
        case 1:
            // A jump to point p counted from the start of the route; a p at or before the present
            // point makes the route a loop.
            r.setU32(OUnit::kRoutePoint, r.u32(OUnit::kRouteStart) + kRoutePointSize * p);
            break;
        case 2:
            routeSearchAll(kRouteSearchFar, 1, true);
            break;
        case 3: {
            // Sends one unit after the record whose id has p as its low half: the first member in
            // formation whose classes fit, or the leader if none does. The route goes on even when
            // no such record exists.
            uint32_t found = 0;
            forChain(recordAddress(0), OUnit::kChainAll, [&](uint32_t at, OUnit& c) {
                if ((c.u32(OUnit::kId) & 0xFFFF) != p)
                    return true;
                found = at;
                return false;
            });
            if (OUnit* x = record(found)) {
                const uint8_t flags = x->u8(OUnit::kFlags);
                bool taken = false;
                forChain(r.u32(OUnit::kNext), OUnit::kNext, [&](uint32_t, OUnit& m) {
                    if (m.u8(OUnit::kState) != kOFormation || !(m.u8(OUnit::kClassMask) & flags))
                        return true;
                    startAttack(m, found, 0, true);
                    taken = true;
                    return false;
                });
                if (!taken && (r.u8(OUnit::kClassMask) & flags))
                    startAttack(r, found, 0, false);
            }
            advance();
            break;
        }
        case 4:
            routeSearchAll(kRouteSearchNear, 0, false);
            break;
        case 5:
            // Turns the point into type 0 before the text is shown, so a route that comes by again
            // passes it without repeating the text.
            if (callbacks.setRouteWord)
                callbacks.setRouteWord(a, 12, 0);
            if (callbacks.showText)
                callbacks.showText(p);
            advance();
            break;
        case 6:
            if (callbacks.goalEvent) {
                callbacks.goalEvent(1, 2);
                callbacks.goalEvent(0, 2);
            }
            advance();
            break;
        default:
            break;
    }
}

// Looks for an airborne target at one counter value in 32 and launches from the launcher that
// faces it best.
void OHost::missileSite() {
    OUnit& r = cur();
    if (r.u8(OUnit::kCounter) & 31)
        return;
    const int32_t y = r.i32(OUnit::kY);
    // The site is lifted by 1 wu during the search, as a line of sight starting at ground level
    // would be blocked by its own ground. The height has to be restored before any way out of the
    // method.
    r.setI32(OUnit::kY, wrap32(int64_t{y} + kFixedOne));
    const Found f =
        search(r.u8(OUnit::kAttackSides), kOFlagAirborne, kSiteRange, 0, kVisibility | kSight);
    r.setI32(OUnit::kY, y);
    OUnit* t = record(f.record);
    if (!t)
        return;
    if (callbacks.goalEvent)
        callbacks.goalEvent(1, 4);
    const uint32_t b = image_.bearing(wrap32(int64_t{t->i32(OUnit::kX)} - r.i32(OUnit::kX)),
                                      wrap32(int64_t{t->i32(OUnit::kZ)} - r.i32(OUnit::kZ)));
    uint32_t chosen = 0;
    int64_t best = 0;
    forChain(r.u32(OUnit::kNext), OUnit::kNext, [&](uint32_t a, OUnit& l) {
        const int64_t off = absolute(wrapAngle(l.u32(OUnit::kHeading) - b));
        if (!chosen || off < best) {
            chosen = a;
            best = off;
        }
        return true;
    });
    OUnit* l = record(chosen);
    // Only the best facing launcher is considered, so nothing is launched while it reloads, even
    // if another is ready. After a launch at step 10000 the next can come at step 14801.
    if (!l || int64_t{stepCount} - l->i32(OUnit::kLastLaunch) <= kLauncherReload)
        return;
    l->setU32(OUnit::kTarget, f.record);
    if (callbacks.siteLaunch)
        callbacks.siteLaunch(chosen);
    l->setI32(OUnit::kLastLaunch, stepCount);
}

void OHost::antiAircraftGun() {
    OUnit& r = cur();
    if (r.u8(OUnit::kCounter) & 31)
        return;
    const Found f = search(r.u8(OUnit::kAttackSides), kOFlagAirborne, kGunRange, 0, 0);
    // Written before the test for a result, so a target that has left the range is cleared to 0.
    r.setU32(OUnit::kTarget, f.record);
    OUnit* t = record(f.record);
    if (!t)
        return;
    // Flight time of the shell in whole steps, by which the target is moved along its direction.
    // At 900 wu that is 300 steps, and a target doing 0x8000 a step is led by 150 wu.
    const int64_t n = f.distance / kShellSpeed;
    const int64_t travel = n * t->i32(OUnit::kSpeed);
    const int64_t lx = t->i32(OUnit::kX) + (wrapProduct(t->i32(OUnit::kDirX), travel) >> 16);
    const int64_t ly = t->i32(OUnit::kY) + (wrapProduct(t->i32(OUnit::kDirY), travel) >> 16);
    const int64_t lz = t->i32(OUnit::kZ) + (wrapProduct(t->i32(OUnit::kDirZ), travel) >> 16);
    // Taken from the target to the gun, so the heading points away from the target. The elevation
    // uses a negative horizontal distance and so lies past the vertical; the two reversals cancel
    // and the shot goes toward the target. Changing the sign in one place alone would turn the
    // fire around.
    const int64_t dx = wrap32(int64_t{r.i32(OUnit::kX)} - lx);
    const int64_t dz = wrap32(int64_t{r.i32(OUnit::kZ)} - lz);
    const uint32_t b = image_.bearing(dx, dz);
    const int64_t turn = clampTo(wrapAngle(b - r.u32(OUnit::kHeading)), kGunTurn);
    r.setU32(OUnit::kHeading, addAngle(r.u32(OUnit::kHeading), turn));
    rebuildDirection(r);
    const uint32_t e = image_.bearing(ly - r.i32(OUnit::kY), -horizontal(dx, dz));
    if (callbacks.flak)
        callbacks.flak(r.u32(OUnit::kHeading), e);
}

// Runs one operation for the current record. Cases that break fall through to the common step of
// pc past the instruction; those that return have set pc themselves, which is how an operation
// jumps.
bool OHost::nativeOp(uint8_t op, const std::array<uint8_t, 4>& b, AiRegisters& g) {
    // The registers are the run's, on its caller's stack: the host holds them for this operation
    // only, so that nothing it does outside a run reaches registers that are gone.
    regs_ = &g;
    struct Release {
        AiRegisters*& held;
        ~Release() { held = nullptr; }
    } release{regs_};
    if (!records_ || current_ >= records_->size())
        return unimplemented(g);
    OUnit& r = cur();
    // The low two bits of the second byte select one of four registers; the last two bytes form a
    // 16-bit value, high byte first.
    uint32_t& reg = g.r[b[1] & 3u];
    const uint32_t imm = (uint32_t{b[2]} << 8) | b[3];
    const auto storeRegisters = [&] {
        const uint32_t words[7] = {g.r[0], g.r[1], g.r[2], g.r[3], g.link, g.flags, g.pc};
        for (uint32_t k = 0; k < 7; ++k)
            r.setU32(OUnit::kRegisters + 4 * k, words[k]);
    };
    switch (op) {
        // pc moves on before the registers are stored, so the record holds the address of the next
        // instruction. Everything is read back after the write: a store into the register area
        // changes the running program, and one to the seventh word is a jump.
        case kOpStf: {
            // The program sees its own registers in the record as it runs.
            g.pc += 4;
            storeRegisters();
            writeVirtual(currentAddress() + imm, reg);
            g.r = {r.u32(OUnit::kRegisters), r.u32(OUnit::kRegisters + 4),
                   r.u32(OUnit::kRegisters + 8), r.u32(OUnit::kRegisters + 12)};
            g.link = r.u32(OUnit::kRegisters + 16);
            g.flags = r.u32(OUnit::kRegisters + 20);
            g.pc = r.u32(OUnit::kRegisters + 24);
            return true;
        }
        case kOpLdf:
            // The registers go into the record first, so a load from the register area sees their
            // present values.
            g.pc += 4;
            storeRegisters();
            reg = readVirtual(currentAddress() + imm);
            return true;
        case kOpRnd:
            // The mask has 16 bits, so the result can't be negative and the sign flag is simply
            // cleared.
            reg = stepRandom() & imm;
            g.flags &= ~(kFlagCarry | kFlagZero | kFlagSign);
            if (reg == 0)
                g.flags |= kFlagZero;
            break;
        case kOpWpset:
            r.setU32(OUnit::kRoutePoint, r.u32(OUnit::kRouteStart) + kRoutePointSize * b[1]);
            break;
        case kOpState:
            r.setU8(OUnit::kState, b[1]);
            break;
        case kOpAgl:
            // A 32-bit difference that wraps like the legacy machine's own subtraction: a height
            // near the end of the range (the move wraps y, programs write it) stays defined, and
            // the programs' compares see the word they always saw.
            reg = static_cast<uint32_t>(
                wrap32(int64_t{r.i32(OUnit::kY)} - groundAt(r.u32(OUnit::kX), r.u32(OUnit::kZ))));
            break;
        case kOpTgt:
            // Searches only for a unit without a target that may search for itself. Carry tells
            // the program that there is still no target.
            if (r.u32(OUnit::kTarget) == 0 && r.u8(OUnit::kOwnSearch) != 0)
                r.setU32(OUnit::kTarget, search(r.u8(OUnit::kAttackSides), r.u8(OUnit::kClassMask),
                                                kTargetSearch, 0, kVisibility | kSight)
                                             .record);
            setCarry(r.u32(OUnit::kTarget) == 0);
            break;
        case kOpRoute:
            routeFlight();
            break;
        case kOpSpd: {
            const int64_t speed = r.i32(OUnit::kSpeed);
            const int64_t next = speed + clampTo(int64_t{r.i32(OUnit::kCommandSpeed)} - speed,
                                                 aircraftWord(kAtAcceleration));
            r.setI32(OUnit::kSpeed, wrap32(next));
            // The terrain is checked while the speed is still changing. Carry set therefore means
            // either that the speed is reached or that a pull-up has begun.
            if (r.i32(OUnit::kSpeed) == r.i32(OUnit::kCommandSpeed))
                setCarry(true);
            else
                setCarry(terrainCheck());
            break;
        }
        case kOpLevel: {
            const int64_t pitch = wrapAngle(r.u32(OUnit::kPitch));
            const int64_t roll = wrapAngle(r.u32(OUnit::kRoll));
            // Works on the signed angle, so the shorter way to level is taken. The limits cap the
            // step and can't overshoot: once the angle is within the limit, the result is exactly
            // 0, which the carry test relies on.
            const int64_t np = pitch + clampTo(-pitch, r.i32(OUnit::kLimitPitch));
            const int64_t nr = roll + clampTo(-roll, r.i32(OUnit::kLimitRoll));
            r.setU32(OUnit::kPitch, static_cast<uint32_t>(np) & kAngleMask);
            r.setU32(OUnit::kRoll, static_cast<uint32_t>(nr) & kAngleMask);
            rebuildDirection(r);
            setCarry(np == 0 && nr == 0);
            break;
        }
        case kOpSteerTaxi:
            steerTaxi(true);
            break;
        case kOpTaxiHold: {
            steerTaxi(false);
            const FixedPoint p =
                callbacks.pointOf ? callbacks.pointOf(r.u32(OUnit::kTaxiPosition)) : FixedPoint{};
            const int64_t speed = r.i32(OUnit::kSpeed);
            // Outside a box of 4 wu the unit gathers speed by 64 a step; inside it loses a
            // thirty-second each step, from 8192 to 7936 at first. Below 32 that loss would be 0,
            // hence the cut to a full stop under kTaxiStop.
            if (absolute(wrap32(int64_t{p.x} - r.i32(OUnit::kX))) > kTaxiReach ||
                absolute(wrap32(int64_t{p.z} - r.i32(OUnit::kZ))) > kTaxiReach) {
                r.setI32(OUnit::kSpeed, wrap32(std::min<int64_t>(speed + 64, kTaxiTopSpeed)));
                setCarry(false);
            } else {
                const int64_t slower = speed - (speed >> 5);
                r.setI32(OUnit::kSpeed, wrap32(slower < kTaxiStop ? 0 : slower));
                setCarry(slower < kTaxiStop);
            }
            break;
        }
        case kOpHeadingTurn: {
            const int64_t e = clampTo(
                wrapAngle(r.u32(OUnit::kTurnHeading) - r.u32(OUnit::kHeading)), kHeadingTurn);
            r.setU32(OUnit::kHeading, addAngle(r.u32(OUnit::kHeading), e));
            rebuildDirection(r);
            // The step that completes the turn still has a nonzero e, so carry is set and the
            // target cleared one call later.
            if (e == 0)
                r.setU32(OUnit::kTurnHeading, kNoTurn);
            setCarry(e == 0);
            break;
        }
        case kOpTkoff: {
            r.setU8(OUnit::kState, kOTakeoff);
            // Takes on speed at half the normal acceleration until takeoff speed is reached. Then
            // the flags byte is replaced as a whole, which drops the ground flag along with any
            // other bit.
            const int64_t speed = int64_t{r.i32(OUnit::kSpeed)} + aircraftWord(kAtAcceleration) / 2;
            r.setI32(OUnit::kSpeed, wrap32(speed));
            if (speed < aircraftWord(kAtTakeoffSpeed)) {
                setCarry(false);
                break;
            }
            if (callbacks.goalEvent)
                callbacks.goalEvent(1, 1);
            r.setU32(OUnit::kTurnPitch, kTakeoffPitch);
            r.setU8(OUnit::kState, kOAirborne);
            r.setU8(OUnit::kFlags, kOFlagAirborne);
            setCarry(true);
            break;
        }
        case kOpLeader: {
            const uint32_t at = r.u32(OUnit::kTaxiPosition);
            // The taxi node's word at 8 decides: 1 jumps to the takeoff entry with the heading
            // from the word at 10, any other nonzero value lets the next unit in the chain start
            // taxiing, and 0 just goes on to the next node.
            const uint16_t t = callbacks.routeWord ? callbacks.routeWord(at, 8) : 0;
            if (t == 1) {
                g.pc = kEntryTakeoff;
                const uint16_t h = callbacks.routeWord ? callbacks.routeWord(at, 10) : 0;
                r.setU32(OUnit::kTurnHeading, uint32_t{h} << 16);
                return true;
            }
            if (t != 0) {
                if (OUnit* next = record(r.u32(OUnit::kNext))) {
                    // This is the pc in the other unit's stored registers, so its own program
                    // carries on from the taxi entry.
                    next->setU32(OUnit::kRegisters + 24, kEntryTaxi);
                    next->setU8(OUnit::kState, kOTaxi);
                }
            }
            r.setU32(OUnit::kTaxiPosition, at + kTaxiNodeSize);
            break;
        }
        case kOpCls:
            routeAction();
            break;
        case kOpForm: {
            // A wingman whose leader is gone or not in the airborne state first looks for a target
            // of its own, and joins the formation if there is none. Other units go to cruise speed
            // and continue with the next instruction.
            if (r.u8(OUnit::kWingman) == 1) {
                const OUnit* l = record(r.u32(OUnit::kLeader));
                if (!l || l->u8(OUnit::kState) != kOAirborne) {
                    // The search's result replaces the target, none included: a target kept
                    // from before would outlive the search that no longer finds it.
                    const Found f = search(r.u8(OUnit::kAttackSides), r.u8(OUnit::kClassMask),
                                           kWingmanSearch, 0, kVisibility | kSight);
                    r.setU32(OUnit::kTarget, f.record);
                    if (f.record) {
                        g.pc = kEntryAttack;
                        r.setU8(OUnit::kState, kOAttack);
                        return true;
                    }
                }
                g.pc = kEntryFormation;
                r.setU8(OUnit::kState, kOFormation);
                return true;
            }
            r.setI32(OUnit::kCommandSpeed, aircraftWord(kAtCruiseSpeed));
            r.setU8(OUnit::kState, kOAirborne);
            break;
        }
        case kOpAct: {
            const uint32_t la = r.u32(OUnit::kLeader);
            OUnit* l = record(la);
            const uint32_t me = currentAddress();
            // Chooses a target by b[1]: 1 takes the leader's, 3 the nearest unit that has the
            // leader as target, and 0 an own search, which 1 also falls back on without a leader.
            // Other values leave the target as it is.
            if (b[1] == 1 && l) {
                const uint32_t t = l->u32(OUnit::kTarget);
                // A leader that has this very unit as target would make it attack itself, so the
                // target becomes 0.
                r.setU32(OUnit::kTarget, t == me ? 0 : t);
            } else if (b[1] == 3) {
                Found best;
                if (l && indexed()) {
                    // The range is unlimited, so an attacker of the leader is found wherever it
                    // is; the chain walk below has no range either.
                    best = nearest(
                        std::numeric_limits<int64_t>::max(),
                        [la](const OUnit& c, int64_t) { return c.u32(OUnit::kTarget) == la; },
                        [](const OUnit&, int64_t) { return true; });
                } else if (l) {
                    forChain(recordAddress(0), OUnit::kChainAll, [&](uint32_t a, OUnit& c) {
                        if (a != me && c.u32(OUnit::kTarget) == la) {
                            const int64_t d = distance(r, c);
                            if (!best.record || d < best.distance)
                                best = {a, d};
                        }
                        return true;
                    });
                }
                r.setU32(OUnit::kTarget, best.record);
            } else if (b[1] == 0 || b[1] == 1) {
                r.setU32(OUnit::kTarget, search(r.u8(OUnit::kAttackSides), r.u8(OUnit::kClassMask),
                                                kWingmanSearch, 0, kVisibility | kSight)
                                             .record);
            }
            break;
        }
        case kOpAttack:
            attackStep();
            break;
        case kOpEscort:
            escortAttack();
            break;
        case kOpManeuver:
            maneuver();
            break;
        case kOpFireAt:
            fireAtTarget();
            break;
        case kOpFormation:
            formationStep();
            break;
        case kOpSite:
            missileSite();
            break;
        case kOpGun:
            antiAircraftGun();
            break;
        case kOpVmax: {
            // Command speed from the aircraft's maximum for 0, an eighth of cruise for 3 and
            // cruise for the rest, scaled by a 16.16 factor for the unit's skill.
            const int64_t base = b[1] == 0   ? aircraftWord(kAtMaxSpeed)
                                 : b[1] == 3 ? aircraftWord(kAtCruiseSpeed) / 8
                                             : aircraftWord(kAtCruiseSpeed);
            r.setI32(OUnit::kCommandSpeed, wrap32((base * skillWord(kVmaxFactors, r)) >> 16));
            break;
        }
        case kOpVtgt:
            g.r[0] = static_cast<uint32_t>(
                wrap32((int64_t{aircraftWord(kAtVtgtBase)} * skillWord(kVtgtFactors, r)) >> 16));
            break;
        case kOpRadio:
            if (callbacks.radio)
                callbacks.radio(b[1]);
            break;
        default:
            return unimplemented(g);
    }
    g.pc += 4;
    return true;
}

}  // namespace sim

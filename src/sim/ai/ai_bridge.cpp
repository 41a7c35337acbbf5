/*
 * Lets the AI programs held in the legacy image fly the World's units. Every mapped unit has a
 * record that the programs address, while routes and taxi networks are laid out as bytes in
 * address windows of their own. setUp builds all of this from the World; run then copies World
 * facts into the records, executes the programs, moves the records and copies the results back.
 * The callbacks reach the World through world_, which syncRestart sets at the start of each
 * outside call, and dirty_ marks records that have to be rebuilt before use.
 */
#include "sim/ai/ai_bridge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "data/legacy_image.h"
#include "sim/det_math.h"
#include "sim/goals.h"
#include "sim/torus.h"
#include "sim/weapons.h"
#include "sim/world_state.h"

namespace sim {
namespace {

constexpr uint32_t kMaxFormationSet = 7;
constexpr uint32_t kFormationEntryFloor = 0x20000;
constexpr uint32_t kFormationEntrySize = 20;
constexpr int32_t kMaxSlot = 10;
// Radians, about 63.3 degrees.
constexpr double kSiteLaunchPitch = 1.1044661672776617;
constexpr double kFlakSpeed = 3.0;
constexpr double kRadioSeconds = 4.0;
constexpr double kTextSeconds = 6.0;
constexpr size_t kRadioTextLimit = 80;
constexpr int32_t kEventDecoy = 23;
constexpr int32_t kEventMissionText = 38;
constexpr double kSiteLauncherRange = 1900.0;

bool isGroundState(uint8_t s) {
    return s == kOParked || s == kOTaxi || s == kOTakeoff;
}

// The World state each record state stands for; -1 for values the programs invented.
int32_t worldState(uint8_t s) {
    // Indexed by the record state: 2 gives 3 and 3 gives 2, and nothing gives 5 or 7. On -1
    // copyBack leaves the unit's aiState as it was.
    static constexpr int32_t kMap[] = {0, 1, 3, 2, 4, 6, 8, 9};
    return s < 8 ? kMap[s] : -1;
}

uint8_t attackSides(int32_t side) {
    if (side == kSideEnemy)
        return 10;
    return side == kSideNeutral || side == kSideInert ? 0 : 4;
}

// The result is 16.16 fixed point. Only the player's own value varies: with the radar on and
// bayDoor at 64 it is 0.75 + 0.5 = 1.25. Other units of the player's side stay at 0.4 and the
// remaining ones at 1.0.
int32_t visibilityOf(const WorldState& w, size_t i) {
    const Unit& u = w.units[i];
    double v = 1.0;
    if (static_cast<int32_t>(i) == w.playerIndex)
        v = (w.human.radarOn ? 0.75 : 0.4) + w.human.bayDoor / 128.0;
    else if (u.side == kSidePlayer)
        v = 0.4;
    return toFixedSpeed(v);
}

// Reads past the end give 0, so a program that follows a bad address gets a harmless number. The
// 64-bit position keeps the bounds test from wrapping.
uint32_t readLe32(const std::vector<uint8_t>& d, uint64_t at) {
    if (at + 4 > d.size())
        return 0;
    return uint32_t{d[at]} | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) |
           (uint32_t{d[at + 3]} << 24);
}

void putLe32(std::vector<uint8_t>& d, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        d.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void putLe16(std::vector<uint8_t>& d, uint32_t v) {
    d.push_back(static_cast<uint8_t>(v));
    d.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

AiBridge::AiBridge(std::span<const uint8_t> image) : image_{image}, host_{image} {}

// Ground units of subtype 1, the launchers, run no program of their own: a site takes them into
// its chain, and they fire through the siteLaunch callback.
bool AiBridge::isRun(const WorldState& world, int32_t unit) {
    if (!world.validUnit(unit) || world.flownByHuman(unit))
        return false;
    const Unit& u = world.units[static_cast<size_t>(unit)];
    return u.category == kCategoryAircraft ||
           (u.category == kCategoryGround && (u.subtype == 0 || u.subtype == 2));
}

uint32_t AiBridge::groupLeader(int32_t group) const {
    return group >= 0 && group < kGroups ? leaders_[static_cast<size_t>(group)] : 0;
}

// An address is the window's base plus the byte offset at which setUp placed the route. The
// callers take 0 as "no route", which is also the answer for a number outside the mission's list.
uint32_t AiBridge::routeAddress(int32_t route) const {
    if (route < 0 || static_cast<size_t>(route) >= routeStarts_.size())
        return 0;
    return kRouteBase + routeStarts_[static_cast<size_t>(route)];
}

uint32_t AiBridge::taxiAddress(int32_t network) const {
    if (network < 0 || static_cast<size_t>(network) >= taxiStarts_.size())
        return 0;
    return kTaxiBase + taxiStarts_[static_cast<size_t>(network)];
}

// The address alone decides the table: route points carry a height, taxi nodes do not and get 0.
// The taxi window is taken to be as long as the route window, and an address outside both gives
// the zero point.
FixedPoint AiBridge::pointOf(uint32_t a) const {
    if (a >= kRouteBase && a < kTaxiBase) {
        const uint64_t off = a - kRouteBase;
        return {static_cast<int32_t>(readLe32(routeData_, off)),
                static_cast<int32_t>(readLe32(routeData_, off + 4)),
                static_cast<int32_t>(readLe32(routeData_, off + 8))};
    }
    if (a >= kTaxiBase && a < kTaxiBase + (kTaxiBase - kRouteBase)) {
        const uint64_t off = a - kTaxiBase;
        return {static_cast<int32_t>(readLe32(taxiData_, off)), 0,
                static_cast<int32_t>(readLe32(taxiData_, off + 4))};
    }
    return {};
}

// With the address of a route point, offset 12 reads its type and 14 its parameter; for a taxi
// node these are 8 and 10. The sum is formed in 64 bits, so that a large offset cannot wrap round
// into a window.
uint16_t AiBridge::routeWord(uint32_t address, uint32_t offset) const {
    const uint64_t a = uint64_t{address} + offset;
    const std::vector<uint8_t>* d = nullptr;
    uint64_t off = 0;
    if (a >= kRouteBase && a < kTaxiBase) {
        d = &routeData_;
        off = a - kRouteBase;
    } else if (a >= kTaxiBase && a < kTaxiBase + (kTaxiBase - kRouteBase)) {
        d = &taxiData_;
        off = a - kTaxiBase;
    }
    if (!d || off + 2 > d->size())
        return 0;
    return static_cast<uint16_t>((*d)[off] | ((*d)[off + 1] << 8));
}

// Only route data can be changed; a write to a taxi address is ignored. The change lasts until
// setUp lays the routes out again from the mission.
void AiBridge::setRouteWord(uint32_t address, uint32_t offset, uint16_t value) {
    const uint64_t a = uint64_t{address} + offset;
    if (a < kRouteBase || a >= kTaxiBase)
        return;
    const uint64_t off = a - kRouteBase;
    if (off + 2 > routeData_.size())
        return;
    routeData_[off] = static_cast<uint8_t>(value);
    routeData_[off + 1] = static_cast<uint8_t>(value >> 8);
}

// The callers treat a negative result as "no unit".
int32_t AiBridge::unitOf(uint32_t address) const {
    const int64_t i = recordIndex(address, records_.size());
    return static_cast<int32_t>(i);
}

// ---- Set-up ----

void AiBridge::startFirstProgram(OUnit& r, const Unit& u) {
    // The image holds a table of entries by subtype, of which the first four can be chosen. A zero
    // entry leaves the unit parked with nothing pending. Otherwise the state leaves kOParked,
    // which also keeps activate from starting the unit a second time.
    const uint32_t entry =
        image_.u32(kFirstStateEntries + 4 * static_cast<uint32_t>(std::clamp(u.subtype, 0, 3)));
    if (entry == 0)
        return;
    r.setU32(OUnit::kPending, entry);
    r.setU8(OUnit::kState, kOTaxi);
}

// Rebuilds everything from the World, in an order that matters. The route and taxi bytes come
// first because the records store addresses into them, the host gets the records before its
// helpers are used on them, and the group and site chains are linked last, over finished records.
// Programs start again at an entry chosen from the unit's state.
void AiBridge::setUp(WorldState& w) {
    dirty_ = false;
    // Without an address for every unit the bridge maps none and flies nothing (attach refuses
    // such a World; a bridge made by hand stays idle).
    const size_t n = w.units.size() <= kMaxRecords ? w.units.size() : 0;
    records_.assign(n, OUnit{});
    stats_.assign(n, AiUnitStats{});
    flown_.assign(n, 0);
    lostHandled_.assign(n, 0);
    leaders_ = {};

    routeData_.assign(kRouteHeaderSize, 0);
    routeStarts_.clear();
    for (const auto& route : w.mission.routes) {
        routeStarts_.push_back(static_cast<uint32_t>(routeData_.size()));
        for (const Waypoint& p : route) {
            // A point takes 16 bytes: x at 0, y at 4, z at 8, type at 12, parameter at 14. pointOf
            // and routeWord count on these places.
            putLe32(routeData_, toFixedCoord(p.x));
            putLe32(routeData_, static_cast<uint32_t>(toFixedHeight(p.y)));
            putLe32(routeData_, toFixedCoord(p.z));
            putLe16(routeData_, static_cast<uint32_t>(p.type));
            putLe16(routeData_, static_cast<uint32_t>(p.parameter));
        }
    }
    taxiData_.assign(kTaxiHeaderSize, 0);
    taxiStarts_.clear();
    for (const auto& net : w.mission.taxiNetworks) {
        taxiStarts_.push_back(static_cast<uint32_t>(taxiData_.size()));
        for (const TaxiNode& t : net) {
            // A node takes 12 bytes: x at 0, z at 4, type at 8, parameter at 10. There is no
            // height.
            putLe32(taxiData_, toFixedCoord(t.x));
            putLe32(taxiData_, toFixedCoord(t.z));
            putLe16(taxiData_, static_cast<uint32_t>(t.type));
            putLe16(taxiData_, static_cast<uint32_t>(t.parameter));
        }
    }

    host_.setRecords(&records_);
    host_.playerRecord = w.validUnit(w.playerIndex) ? recordAddress(w.playerIndex) : 0;
    host_.stepCount = w.stepCount;
    installCallbacks();

    for (size_t i = 0; i < n; ++i) {
        const Unit& u = w.units[i];
        OUnit& r = records_[i];
        r.setU32(OUnit::kChainAll, i + 1 < n ? recordAddress(i + 1) : 0);
        flown_[i] = isRun(w, static_cast<int32_t>(i)) ? 1 : 0;
        r.setU32(OUnit::kX, toFixedCoord(u.x));
        r.setI32(OUnit::kY, toFixedHeight(u.y));
        r.setU32(OUnit::kZ, toFixedCoord(u.z));
        r.setU32(OUnit::kHeading, toLegacyAngle(u.heading));
        r.setU32(OUnit::kPitch, toLegacyAngle(u.pitch));
        r.setU8(OUnit::kSide, static_cast<uint8_t>(u.side));
        r.setI32(OUnit::kId, u.id);
        r.setU8(OUnit::kGroup, static_cast<uint8_t>(u.group));
        r.setU8(OUnit::kSubtype, static_cast<uint8_t>(u.subtype));
        r.setU8(OUnit::kSkill, static_cast<uint8_t>(u.skill));
        r.setU8(OUnit::kWingman, u.wingSlot != 0 ? 1 : 0);
        r.setU8(OUnit::kExtra, static_cast<uint8_t>(u.extra1));
        r.setU8(OUnit::kClassMask, static_cast<uint8_t>(u.targetMask));
        r.setU8(OUnit::kWideSearch, static_cast<uint8_t>(u.wideSearch));
        r.setU8(OUnit::kAttackSides, attackSides(u.side));
        r.setU32(OUnit::kTurnHeading, kNoTurn);
        r.setU32(OUnit::kTurnPitch, kNoTurn);
        r.setU32(OUnit::kTurnRoll, kNoTurn);
        r.setU8(OUnit::kState, kOParked);
        // The last launch is put kLaunchMemory steps back, so that a fresh record does not look as
        // if it had just fired. The subtraction is done in 64 bits and narrowed afterwards.
        r.setI32(OUnit::kLastLaunch, static_cast<int32_t>(int64_t{w.stepCount} - kLaunchMemory));
        // run adds one per step, so units with different low id bits count out of step with each
        // other; ids 5 and 37 both begin at 5.
        r.setU8(OUnit::kCounter, static_cast<uint8_t>(u.id & 31));
        host_.rebuildDirection(r);

        const bool player = static_cast<int32_t>(i) == w.playerIndex;
        // The player and everything that is not an aircraft stop here, without turn limits, attack
        // range or route. Their records still matter, because other units' programs can find and
        // target them.
        if (u.category != kCategoryAircraft || player) {
            r.setU8(OUnit::kFlags, u.category != kCategoryAircraft ? kOFlagGround : kOFlagAirborne);
            if (player)
                r.setU8(OUnit::kState, kOAirborne);
            if (flown_[i] && u.armed)
                startFirstProgram(r, u);
            continue;
        }
        const uint32_t at = host_.aircraftRecord(r);
        const uint32_t skill = std::min<uint32_t>(r.u8(OUnit::kSkill), 3);
        // The skill factor is 16.16 fixed point and scales all three turn rates: a factor of
        // 0x8000 is one half, so a rate of 0x300 becomes 0x180. The products need 64 bits before
        // the shift.
        const int64_t turn = image_.i32(kTurnRateFactors + 4 * skill);
        r.setI32(OUnit::kLimitHeading,
                 static_cast<int32_t>((image_.i32(at + kAtHeadingRate) * turn) >> 16));
        r.setI32(OUnit::kLimitPitch,
                 static_cast<int32_t>((image_.i32(at + kAtPitchRate) * turn) >> 16));
        r.setI32(OUnit::kLimitRoll,
                 static_cast<int32_t>((image_.i32(at + kAtRollRate) * turn) >> 16));
        const uint32_t weapon = image_.u16(at + kAtWeapon);
        // The low 16 bits of this word are a whole number of world units, moved up to make a 16.16
        // distance: 25 becomes 1638400.
        const uint32_t range = image_.u32(kWeaponRecords + kWeaponRecordSize * weapon + 16);
        r.setU32(OUnit::kAttackRange, (range & 0xFFFF) << 16);
        r.setU8(OUnit::kFlags, u.onGround ? kOFlagGround : kOFlagAirborne);
        if (const uint32_t route = routeAddress(u.route)) {
            r.setU32(OUnit::kRoutePoint, route);
            r.setU32(OUnit::kRouteStart, route);
            // The count is one byte, so longer routes report 255 points.
            r.setU8(OUnit::kRouteCount,
                    static_cast<uint8_t>(std::min<size_t>(
                        w.mission.routes[static_cast<size_t>(u.route)].size(), 255)));
        }
        if (const uint32_t taxi = taxiAddress(u.taxiNetwork))
            r.setU32(OUnit::kTaxiPosition,
                     taxi + kTaxiNodeSize * static_cast<uint32_t>(w.nearestTaxiNode(u)));
        r.setI32(OUnit::kSpeed, toFixedSpeed(u.speed));
        // State 0 stays parked with nothing pending until activate or, for the player's wingmen,
        // run starts it. Every value besides 0, 1 and 2 begins with the air start, whatever the
        // unit was doing before.
        switch (u.aiState) {
            case 0:
                break;
            case 1:
                r.setU32(OUnit::kPending, kEntryTaxi);
                r.setU8(OUnit::kState, kOTaxi);
                break;
            case 2:
                r.setU32(OUnit::kPending, kEntryTakeoff);
                r.setU8(OUnit::kState, kOTakeoff);
                break;
            default:
                r.setU32(OUnit::kPending, kEntryAirStart);
                r.setU8(OUnit::kState, kOAirborne);
                break;
        }
    }

    // Groups: the first aircraft without a wing slot leads; the others follow in slot order.
    const std::span<const uint8_t> bytes = image_.bytes;
    for (int32_t g = 0; g < kGroups; ++g) {
        int32_t leader = -1;
        std::vector<std::pair<int32_t, size_t>> members;
        for (size_t i = 0; i < n; ++i) {
            const Unit& u = w.units[i];
            if (u.category != kCategoryAircraft || u.group != g)
                continue;
            if (u.wingSlot == 0) {
                if (leader < 0)
                    leader = static_cast<int32_t>(i);
            } else {
                members.emplace_back(std::clamp(u.formationSlot, 1, kMaxSlot), i);
            }
        }
        // Members of a group without a leader are left unchained and get no formation program.
        if (leader < 0)
            continue;
        leaders_[static_cast<size_t>(g)] = recordAddress(static_cast<size_t>(leader));
        // Stable, so that two members with the same slot stay in unit order and the chain comes
        // out the same each time.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        OUnit* previous = &records_[static_cast<size_t>(leader)];
        for (const auto& [slot, i] : members) {
            const Unit& u = w.units[i];
            OUnit& m = records_[i];
            uint32_t entry = 0;
            if (u.formationSet >= 0 && static_cast<uint32_t>(u.formationSet) <= kMaxFormationSet) {
                // Slots count from 1: slot 1 is the table's first entry and slot 3 lies 40 bytes
                // further. The sum is 64 bits wide, and an entry at or below the floor or reaching
                // past the image is dropped, which leaves 0 in the record.
                const uint64_t e =
                    uint64_t{
                        image_.u32(kFormationTables + 4 * static_cast<uint32_t>(u.formationSet))} +
                    kFormationEntrySize * static_cast<uint32_t>(slot) - kFormationEntrySize;
                if (e > kFormationEntryFloor && e + kFormationEntrySize <= bytes.size())
                    entry = static_cast<uint32_t>(e);
            }
            m.setU32(OUnit::kFormationProgram, kProgramMember);
            m.setU32(OUnit::kFormationEntry, entry);
            m.setU32(OUnit::kLeader, recordAddress(static_cast<size_t>(leader)));
            previous->setU32(OUnit::kNext, recordAddress(i));
            previous = &m;
        }
    }

    // Missile sites take the launchers around them into their chains, each at the head. A
    // launcher within reach of two sites belongs to the first only: taken again, it would carry
    // the first site's chain behind it into the second one's, and the first site would lose
    // every launcher it took before.
    std::vector<uint8_t> adopted(n, 0);
    for (size_t s = 0; s < n; ++s) {
        const Unit& site = w.units[s];
        if (site.category != kCategoryGround || site.subtype != 2)
            continue;
        OUnit& sr = records_[s];
        for (size_t l = 0; l < n; ++l) {
            const Unit& launcher = w.units[l];
            if (launcher.category != kCategoryGround || launcher.subtype != 1 || adopted[l])
                continue;
            OUnit& lr = records_[l];
            // Unsigned subtraction read as signed gives the short way round the map edge: x 0.5
            // and x 65535.5 are one unit apart, not 65535. Height does not wrap and is subtracted
            // plainly in 64 bits.
            const int64_t d = dist3(static_cast<int32_t>(lr.u32(OUnit::kX) - sr.u32(OUnit::kX)),
                                    int64_t{lr.i32(OUnit::kY)} - sr.i32(OUnit::kY),
                                    static_cast<int32_t>(lr.u32(OUnit::kZ) - sr.u32(OUnit::kZ)));
            if (d > wu(static_cast<int64_t>(kSiteLauncherRange)))
                continue;
            // A launcher's kLeader names the link before it, not always the site. With A taken
            // first and B second the chain runs site, B, A: B points back to the site and A to B.
            // Both directions have to be changed together.
            const uint32_t head = sr.u32(OUnit::kNext);
            lr.setU32(OUnit::kNext, head);
            lr.setU32(OUnit::kLeader, recordAddress(s));
            if (OUnit* old = host_.record(head))
                old->setU32(OUnit::kLeader, recordAddress(l));
            sr.setU32(OUnit::kNext, recordAddress(l));
            adopted[l] = 1;
        }
    }
}

// ---- Callbacks ----

void AiBridge::installCallbacks() {
    AiCallbacks& c = host_.callbacks;
    // The unit whose program is running. It is null before a World is known or when the host's
    // index lies past the units, and the callbacks that use it then do nothing.
    auto cur = [this]() -> Unit* {
        const size_t i = host_.currentIndex();
        return world_ && i < world_->units.size() ? &world_->units[i] : nullptr;
    };
    c.groundHeight = [this](uint32_t x, uint32_t z) {
        return world_ ? toFixedHeight(world_->groundHeight(x / 65536.0, z / 65536.0)) : 0;
    };
    c.surfaceHeight = [this](uint32_t x, uint32_t z) {
        return world_ ? toFixedHeight(world_->surfaceHeight(x / 65536.0, z / 65536.0)) : 0;
    };
    c.pointOf = [this](uint32_t a) { return pointOf(a); };
    c.routeWord = [this](uint32_t a, uint32_t off) { return routeWord(a, off); };
    c.setRouteWord = [this](uint32_t a, uint32_t off, uint16_t v) { setRouteWord(a, off, v); };
    c.groupLeader = [this](int32_t g) { return groupLeader(g); };
    c.fire = [this, cur](int32_t n) {
        Unit* u = cur();
        if (!u || u->destroyed)
            return;
        const int32_t self = static_cast<int32_t>(host_.currentIndex());
        // The aim comes from the record and not from the Unit: the program may have turned it
        // during this very run, and copyBack has not happened yet.
        const OUnit& r = records_[host_.currentIndex()];
        const double h = toRadians(r.u32(OUnit::kHeading));
        const double p = toRadians(r.u32(OUnit::kPitch));
        const int32_t target = unitOf(r.u32(OUnit::kTarget));
        // 0 fires the gun, 1 launches the weapon named in the aircraft's record, and any other
        // number launches weapon 3.
        if (n == 0) {
            const V3 dir = directionOf(h, p);
            const V3 velocity = dir * (r.i32(OUnit::kSpeed) / 65536.0);
            fireGun(*world_, self, dir, velocity,
                    2 * int64_t{world_->mission.weaponTypes[0].maxSpeed}, false);
            return;
        }
        const uint32_t at = host_.aircraftRecord(r);
        const int32_t weapon = n == 1 ? image_.u16(at + kAtWeapon) : 3;
        launch(*world_, self, weapon, target, h, p, r.i32(OUnit::kSpeed),
               u->category == kCategoryAircraft);
    };
    c.siteLaunch = [this](uint32_t a) {
        const int32_t li = unitOf(a);
        if (!world_ || li < 0 || world_->units[static_cast<size_t>(li)].destroyed)
            return;
        Unit& l = world_->units[static_cast<size_t>(li)];
        l.lastLaunchStep = world_->stepCount;
        // The target is the one in the launcher's own record, not that of the site whose program
        // is running. The missile leaves towards it, or along the launcher's heading when the
        // target is not a valid unit, always at the same fixed pitch.
        const int32_t target = unitOf(records_[static_cast<size_t>(li)].u32(OUnit::kTarget));
        double heading = l.heading;
        if (world_->validUnit(target)) {
            const V3 d =
                wrappedDifference(WorldState::position(l),
                                  WorldState::position(world_->units[static_cast<size_t>(target)]));
            heading = detAtan2(d.x, d.z);
        }
        launch(*world_, li, kWeaponSiteMissile, target, heading, kSiteLaunchPitch, 0, false);
    };
    c.flak = [this, cur](uint32_t heading, uint32_t pitch) {
        Unit* u = cur();
        if (!u || u->destroyed)
            return;
        const V3 dir = directionOf(toRadians(heading), toRadians(pitch));
        fireGun(*world_, static_cast<int32_t>(host_.currentIndex()), dir, {0, 0, 0},
                static_cast<int64_t>(kFlakSpeed * 65536), true);
    };
    c.decoy = [this, cur](bool flare) {
        Unit* u = cur();
        if (!u)
            return;
        releaseDecoy(*world_, static_cast<int32_t>(host_.currentIndex()), flare);
        world_->postEvent(kEventDecoy, WorldState::position(*u), 255, 1.0, 1);
    };
    c.showText = [this](int32_t n) {
        if (!world_ || n < 0 || static_cast<size_t>(n) >= world_->mission.texts.size())
            return;
        const MissionText& t = world_->mission.texts[static_cast<size_t>(n)];
        world_->postNotice(t.text, kTextSeconds);
        if (!t.sound.empty()) {
            // The sound is placed at the player, or at the origin when there is none.
            const Unit* p = world_->player();
            world_->postEvent(kEventMissionText, p ? WorldState::position(*p) : V3{}, 255, 1.0, 0,
                              t.sound);
        }
    };
    c.radio = [this](int32_t n) {
        if (!world_ || n < 0 || n > 4)
            return;
        // Only a unit whose record names the player as its leader is heard. The second test is
        // needed because without a player both addresses would be 0 and match.
        const OUnit& r = records_[host_.currentIndex()];
        if (r.u32(OUnit::kLeader) != host_.playerRecord || host_.playerRecord == 0)
            return;
        std::string text;
        // The text ends at a zero byte, at the end of the image or after 80 characters, whichever
        // comes first. The sound below is posted even when the text is empty.
        for (uint32_t at = image_.u32(kRadioTexts + 4 * static_cast<uint32_t>(n));
             text.size() < kRadioTextLimit; ++at) {
            const uint8_t ch = at < image_.size() ? image_.u8(at) : 0;
            if (ch == 0)
                break;
            text.push_back(static_cast<char>(ch));
        }
        if (!text.empty())
            world_->postNotice(text, kRadioSeconds);
        const Unit* p = world_->player();
        world_->postEvent(image_.u16(kRadioSounds + 2 * static_cast<uint32_t>(n)),
                          p ? WorldState::position(*p) : V3{}, 200, 1.0, 0);
    };
    c.goalEvent = [this, cur](int32_t kind, int32_t condition) {
        const Unit* u = cur();
        if (!u)
            return;
        // Kind 1 is about the single unit and passes its id; every other kind passes the group
        // number.
        goalEvent(*world_, kind, condition, kind == 1 ? u->id : u->group, 0);
    };
}

// ---- The step ----

void AiBridge::copyIn(WorldState& w, size_t i) {
    // Refreshes the record with what the World decides. For a flown unit the record itself holds
    // the position, heading and speed, so only side, visibility, flags and target are taken over;
    // for the others, the player included, the movement is copied too.
    const Unit& u = w.units[i];
    OUnit& r = records_[i];
    // A lost unit keeps its last position but has neither the airborne nor the ground flag, no
    // side and no target.
    if (u.destroyed) {
        r.setU8(OUnit::kFlags, 0);
        r.setU8(OUnit::kSide, 0);
        r.setU32(OUnit::kTarget, 0);
        return;
    }
    r.setU8(OUnit::kSide, static_cast<uint8_t>(u.side));
    r.setI32(OUnit::kVisibility, visibilityOf(w, i));
    if (flown_[i]) {
        r.setU8(OUnit::kFlags, u.onGround ? kOFlagGround : kOFlagAirborne);
    } else {
        r.setU32(OUnit::kX, toFixedCoord(u.x));
        r.setI32(OUnit::kY, toFixedHeight(u.y));
        r.setU32(OUnit::kZ, toFixedCoord(u.z));
        r.setU32(OUnit::kHeading, toLegacyAngle(u.heading));
        host_.rebuildDirection(r);
        const bool player = static_cast<int32_t>(i) == w.playerIndex;
        r.setI32(OUnit::kSpeed, toFixedSpeed(player ? length(w.human.flight.velocity) : u.speed));
        r.setU8(OUnit::kFlags,
                u.category != kCategoryAircraft || u.onGround ? kOFlagGround : kOFlagAirborne);
    }
    // For the player the target is the radar lock, which is how wingmanCommand learns what "your
    // target" means.
    const int32_t t = static_cast<int32_t>(i) == w.playerIndex ? w.human.lockedTarget : u.target;
    r.setU32(OUnit::kTarget, w.validUnit(t) ? recordAddress(static_cast<size_t>(t)) : 0);
}

// The reverse of copyIn, for flown units only. Coordinates go from 16.16 back to doubles, so
// 0x18000 becomes 1.5, and the ground marks follow from the record's state alone.
void AiBridge::copyBack(WorldState& w, size_t i) {
    Unit& u = w.units[i];
    const OUnit& r = records_[i];
    u.x = r.u32(OUnit::kX) / 65536.0;
    u.y = r.i32(OUnit::kY) / 65536.0;
    u.z = r.u32(OUnit::kZ) / 65536.0;
    u.heading = toRadians(r.u32(OUnit::kHeading));
    u.pitch = toRadians(r.u32(OUnit::kPitch));
    u.roll = toRadians(r.u32(OUnit::kRoll));
    u.speed = r.i32(OUnit::kSpeed) / 65536.0;
    const uint8_t s = r.u8(OUnit::kState);
    if (const int32_t ws = worldState(s); ws >= 0)
        u.aiState = ws;
    u.onGround = isGroundState(s) ? 1 : 0;
    u.airborneMark = u.onGround ? 0 : 1;
    const int32_t t = unitOf(r.u32(OUnit::kTarget));
    // A destroyed target is dropped here, so the next copyIn clears it in the record as well.
    u.target = t >= 0 && !w.units[static_cast<size_t>(t)].destroyed ? t : -1;
}

// Mends the chain after a flown unit is lost. When leader A of the chain A, B, C goes, B loses its
// wingman flag, takes over A's place on the route and becomes the leader named in C's record. When
// B goes, A is linked straight to C.
void AiBridge::handOver(WorldState& w, size_t i) {
    OUnit& r = records_[i];
    const uint32_t self = recordAddress(i);
    const uint8_t group = r.u8(OUnit::kGroup);
    if (group < kGroups && leaders_[group] == self) {
        const uint32_t first = r.u32(OUnit::kNext);
        leaders_[group] = host_.record(first) ? first : 0;
        OUnit* n = host_.record(first);
        if (!n)
            return;
        n->setU8(OUnit::kWingman, 0);
        n->setU32(OUnit::kRoutePoint, r.u32(OUnit::kRoutePoint));
        n->setU32(OUnit::kRouteStart, r.u32(OUnit::kRouteStart));
        n->setU32(OUnit::kFormationProgram, kProgramNewLeader);
        // The programs can write the links, so the walk is limited to the number of records and
        // ends even if the chain closes on itself.
        size_t guard = records_.size();
        for (OUnit* m = host_.record(n->u32(OUnit::kNext)); m && guard-- > 0;
             m = host_.record(m->u32(OUnit::kNext)))
            m->setU32(OUnit::kLeader, first);
        // A successor flying in formation goes on with the air start. Otherwise it takes up
        // taxiing if the lost leader was taxiing, and in any other case carries on with its own
        // program.
        if (n->u8(OUnit::kState) == kOFormation) {
            n->setU32(OUnit::kPending, kEntryAirStart);
        } else if (r.u8(OUnit::kState) == kOTaxi) {
            n->setU32(OUnit::kPending, kEntryTaxi);
            n->setU8(OUnit::kState, kOTaxi);
        }
        return;
    }
    // A member leaves its leader's chain.
    OUnit* l = host_.record(r.u32(OUnit::kLeader));
    size_t guard = records_.size();
    for (OUnit* m = l; m && guard-- > 0; m = host_.record(m->u32(OUnit::kNext))) {
        if (m->u32(OUnit::kNext) == self) {
            m->setU32(OUnit::kNext, r.u32(OUnit::kNext));
            break;
        }
    }
}

// Has to come first in every outside call, since the callbacks use world_. The World's rebuild
// request is taken over into dirty_ and cleared, but the rebuild itself waits for run or
// wingmanCommand; attacked and activate do nothing until then.
void AiBridge::syncRestart(WorldState& w) {
    world_ = &w;
    if (w.aiBridgeRebuild) {
        dirty_ = true;
        w.aiBridgeRebuild = false;
    }
}

// One step for all flown units, in index order. The records are refreshed together before the
// first program runs, but each unit moves right after its own run, so later units already see the
// new positions of earlier ones.
void AiBridge::run(WorldState& w) {
    syncRestart(w);
    if (dirty_)
        setUp(w);
    // Happens when units were added or removed since setUp, or when there are more than
    // kMaxRecords and setUp mapped none. Nothing flies in this step and the next one tries again.
    if (records_.size() != w.units.size()) {
        dirty_ = true;
        return;
    }
    host_.stepCount = w.stepCount;
    host_.playerRecord = w.validUnit(w.playerIndex) ? recordAddress(w.playerIndex) : 0;
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
        // Each loss is handled once. setUp clears the marks because it links destroyed units into
        // the chains again, so after a rebuild they are taken out here anew.
        if (flown_[i] && w.units[i].destroyed && !lostHandled_[i]) {
            lostHandled_[i] = 1;
            handOver(w, i);
        }
    }
    for (size_t i = 0; i < n; ++i)
        copyIn(w, i);
    // The programs' searches go through an index of the records. A record moves at the end of
    // its own run or when a program writes its position, and the index is told either way.
    host_.indexRecords();

    const Unit* player = w.player();
    const std::span<const uint8_t> code = image_.bytes;
    for (size_t i = 0; i < n; ++i) {
        Unit& u = w.units[i];
        if (!flown_[i] || u.destroyed)
            continue;
        OUnit& r = records_[i];
        // The player's parked wingmen wait until the player is airborne. They start to taxi only
        // with no saved program counter and nothing pending, so a program already under way is not
        // cut off.
        if (r.u8(OUnit::kState) == kOParked && u.category == kCategoryAircraft &&
            r.u32(OUnit::kLeader) == host_.playerRecord && u.armed && u.mobile && player &&
            player->airborneMark && r.u32(OUnit::kRegisters + 24) == 0 &&
            r.u32(OUnit::kPending) == 0) {
            if (const uint32_t taxi = taxiAddress(u.taxiNetwork)) {
                r.setU32(OUnit::kPending, kEntryTaxi);
                r.setU32(OUnit::kTaxiPosition,
                         taxi + kTaxiNodeSize * static_cast<uint32_t>(w.nearestTaxiNode(u)));
                r.setU8(OUnit::kState, kOTaxi);
            }
        }
        host_.setCurrent(i);
        // The infrared warning wins when both are set. The World's marks are cleared at once and
        // the record's after the run, so a warning is seen in one run only.
        r.setU8(OUnit::kWarning, u.irMissileWarning ? 1 : (u.radarMissileWarning ? 2 : 0));
        u.irMissileWarning = u.radarMissileWarning = 0;

        AiRegisters g;
        // A program keeps its place between steps in seven saved words: four registers, then link,
        // flags and program counter at byte 24. A zero counter with nothing pending means there is
        // nothing to run.
        g.r = {r.u32(OUnit::kRegisters), r.u32(OUnit::kRegisters + 4), r.u32(OUnit::kRegisters + 8),
               r.u32(OUnit::kRegisters + 12)};
        g.link = r.u32(OUnit::kRegisters + 16);
        g.flags = r.u32(OUnit::kRegisters + 20);
        g.pc = r.u32(OUnit::kRegisters + 24);
        g.pending = r.u32(OUnit::kPending);
        if (g.pc != 0 || g.pending != 0) {
            // The run takes the pending entry; whatever the host makes pending during the run is
            // for the next one.
            r.setU32(OUnit::kPending, 0);
            const int32_t used = AiMachine::run(code, g, host_, kAiBudget);
            AiUnitStats& st = stats_[i];
            ++st.runs;
            // A count above the budget marks an overrun; it is added as the budget itself, so the
            // total never grows by more than that per run.
            st.instructions += std::min(used, kAiBudget);
            if (used > kAiBudget)
                ++st.overruns;
            const uint32_t words[7] = {g.r[0], g.r[1], g.r[2], g.r[3], g.link, g.flags, g.pc};
            for (uint32_t k = 0; k < 7; ++k)
                r.setU32(OUnit::kRegisters + 4 * k, words[k]);
        }
        r.setU8(OUnit::kWarning, 0);
        r.setU8(OUnit::kCounter, static_cast<uint8_t>(r.u8(OUnit::kCounter) + 1));
        // One bit per state; the test keeps the shift below the width of the word.
        if (r.u8(OUnit::kState) < 32)
            stats_[i].statesVisited |= 1u << r.u8(OUnit::kState);

        // Speed and direction are both 16.16, so the 64-bit product is shifted back by 16: speed
        // 2.0 with a direction part of 0.5 moves the unit by 1.0. X and Z are added unsigned and
        // wrap at the map edge.
        if (const int64_t speed = r.i32(OUnit::kSpeed); speed != 0) {
            r.setU32(OUnit::kX,
                     r.u32(OUnit::kX) + static_cast<uint32_t>((speed * r.i32(OUnit::kDirX)) >> 16));
            r.setI32(OUnit::kY, static_cast<int32_t>(static_cast<uint32_t>(
                                    r.i32(OUnit::kY) + ((speed * r.i32(OUnit::kDirY)) >> 16))));
            r.setU32(OUnit::kZ,
                     r.u32(OUnit::kZ) + static_cast<uint32_t>((speed * r.i32(OUnit::kDirZ)) >> 16));
            host_.recordMoved(i);
        }
        copyBack(w, i);
    }
    // Between steps nobody reports moves to the index, and the next copyIn rewrites positions, so
    // it is not kept.
    host_.releaseIndex();
}

// ---- Outside calls ----

void AiBridge::attacked(WorldState& w, int32_t victim, int32_t attacker) {
    // The host's checks are made with the attacker as the current unit. The old index is put back
    // afterwards, so that a call arriving while a program runs does not leave that program's
    // callbacks acting for the attacker.
    syncRestart(w);
    if (dirty_ || records_.size() != w.units.size() || !w.validUnit(victim) ||
        !w.validUnit(attacker) || !flown_[static_cast<size_t>(victim)])
        return;
    if (!(records_[static_cast<size_t>(victim)].u8(OUnit::kFlags) & kOFlagAirborne))
        return;
    const size_t saved = host_.currentIndex();
    host_.setCurrent(static_cast<size_t>(attacker));
    host_.evasionCheck(recordAddress(static_cast<size_t>(victim)), true);
    host_.escortCall(recordAddress(static_cast<size_t>(victim)), true);
    host_.setCurrent(saved);
}

// Starts a parked unit and leaves one that is already under way alone. An aircraft with a wing
// slot is not started here; a leader begins with the taxi entry on the ground and the air start
// otherwise.
void AiBridge::activate(WorldState& w, int32_t unit) {
    syncRestart(w);
    if (dirty_ || records_.size() != w.units.size() || !w.validUnit(unit) ||
        !flown_[static_cast<size_t>(unit)])
        return;
    OUnit& r = records_[static_cast<size_t>(unit)];
    const Unit& u = w.units[static_cast<size_t>(unit)];
    if (r.u8(OUnit::kState) != kOParked)
        return;
    if (u.category != kCategoryAircraft) {
        startFirstProgram(r, u);
    } else if (u.wingSlot == 0) {
        const bool ground = u.onGround != 0;
        r.setU32(OUnit::kPending, ground ? kEntryTaxi : kEntryAirStart);
        r.setU8(OUnit::kState, ground ? kOTaxi : kOAirborne);
    }
}

bool AiBridge::wingmanCommand(WorldState& w, int32_t n) {
    syncRestart(w);
    if (dirty_)
        setUp(w);
    if (records_.size() != w.units.size() || !w.validUnit(w.playerIndex))
        return false;
    // The command can come between steps, so the player's record is refreshed first; its target
    // may have changed since the last run.
    copyIn(w, static_cast<size_t>(w.playerIndex));
    OUnit& p = records_[static_cast<size_t>(w.playerIndex)];
    // Only the first unit in the player's chain gets the order, and only while it is airborne. The
    // entry made pending here is taken up at its next run and replaces one still waiting.
    const uint32_t first = p.u32(OUnit::kNext);
    OUnit* m = host_.record(first);
    if (!m || !(m->u8(OUnit::kFlags) & kOFlagAirborne))
        return false;
    switch (n) {
        case 1:
            m->setU32(OUnit::kPending, kEntryWingPatrol);
            return true;
        case 2:
            m->setU32(OUnit::kPending, kEntryWingFormation);
            return true;
        case 3:
            m->setU32(OUnit::kPending, kEntryWingEngage);
            m->setU8(OUnit::kOwnSearch, 1);
            return true;
        case 4: {
            const uint32_t t = p.u32(OUnit::kTarget);
            // Refused without a lock, or when the locked unit is the very wingman being ordered.
            if (t == 0 || t == first)
                return false;
            m->setU32(OUnit::kPending, kEntryWingYourTarget);
            m->setU8(OUnit::kOwnSearch, 0);
            return true;
        }
        case 5:
            m->setU32(OUnit::kPending, kEntryWingCover);
            return true;
        default:
            return false;
    }
}

bool attachAiBridge(WorldState& world, std::string* error) {
    // Without an image any earlier bridge is removed and the call still succeeds; too many units
    // remove it as well but count as a failure.
    if (!world.image || world.units.size() > kMaxRecords) {
        world.aiBridge.reset();
        world.unitAttacked = nullptr;
        if (!world.image)
            return true;
        // Records past the limit would have addresses the programs read as route data.
        if (error)
            *error = "Mission has " + std::to_string(world.units.size()) +
                     " units: the AI bridge maps at most " + std::to_string(kMaxRecords);
        return false;
    }
    auto bridge = std::make_shared<AiBridge>(world.image->data());
    world.aiBridge = bridge;
    WorldState* w = &world;
    // The World owns the bridge. A strong pointer here would keep it alive after the World dropped
    // it. The World itself is held by plain pointer and has to stay at its address while the
    // callback is installed.
    std::weak_ptr<AiBridge> weak = bridge;
    world.unitAttacked = [w, weak](int32_t victim, int32_t attacker) {
        if (auto b = weak.lock())
            b->attacked(*w, victim, attacker);
    };
    return true;
}

}  // namespace sim

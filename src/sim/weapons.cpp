// Weapons, missiles, bullets and damage.
#include "sim/weapons.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sim/det_math.h"
#include "sim/torus.h"
#include "sim/undercarriage.h"
#include "sim/unit_grid.h"
#include "sim/world_state.h"

namespace sim {
namespace {

// Steps a missile dropped by an aircraft falls before its own flight. missileStep lowers drop
// first, then takes (21 - drop)/128 off y, so the 21 there is this value plus one. The pulls run
// from 2/128 to 21/128 and add up to 230/128, about 1.8 units, besides the inherited vertical
// velocity.
constexpr int32_t kDropSteps = 20;
// The door counter must pass this value, so doors that start closed need 32 steps before the
// weapon leaves.
constexpr int32_t kBayDoorOpen = 31;
// stepsSinceShot must exceed this, so a new launch sequence can begin on the 20th step after the
// last launch at the earliest.
constexpr int32_t kShotPause = 19;
// Bullet life falls by 2 a step, so 380 lasts 190 steps.
constexpr int32_t kBulletLife = 380;
// Lowered by 1 in each missileStep, so a decoy stays in the list for 200 steps.
constexpr int32_t kDecoyLife = 200;
constexpr double kBombGravity = 0.0012359619140625;
// Added to a bomb's horizontal speed on each step in which its target is alive. Without a living
// target the horizontal speed stays as it is.
constexpr double kBombSpeedGain = 0.00030517578125;
constexpr double kBombBlastRadius = 48.0;
constexpr double kHeatSearchRange = 480.0;
constexpr double kDecoyRange = 1140.0;
// Radians, about 12.7 degrees off the nose.
constexpr double kBoresightAngle = 0.2209586833024821;
// Radians, about 30.9 degrees off the nose.
constexpr double kCycleAngle = 0.5400048705670456;
// Radians the seeker can swing per step on each axis, about 0.44 degrees.
constexpr double kSeekerSlew = 0.007669903939428206;
// Least distance ahead along the nose for a lock. It rules out targets beside or behind the
// aircraft and keeps the depth used for the seeker angles positive.
constexpr double kSeekerMinDepth = 0.0625;
constexpr float kBlastSeconds = 1.1f;

constexpr float kBlastBomb = 4.0f;
constexpr float kBlastGround = 2.0f;
constexpr float kBlastHit = 2.5f;
constexpr float kBlastAircraft = 3.2f;
constexpr float kBlastOther = 3.0f;

constexpr int32_t kEventExplosion = 2;
constexpr int32_t kEventCheer = 4;
constexpr int32_t kEventLaunch = 6;
constexpr int32_t kEventGun = 11;
constexpr int32_t kEventWarning = 16;
constexpr int32_t kEventGroundGun = 22;
constexpr int32_t kEventDecoy = 23;
constexpr int32_t kEventBayDoors = 26;

Unit& unitAt(WorldState& w, int32_t i) {
    return w.units[static_cast<size_t>(i)];
}
const Unit& unitAt(const WorldState& w, int32_t i) {
    return w.units[static_cast<size_t>(i)];
}

// The index is checked before the unit is read, so callers can pass -1 for "no target" and get
// false.
bool living(const WorldState& w, int32_t i) {
    return w.validUnit(i) && !unitAt(w, i).destroyed;
}

bool airborneAircraft(const Unit& u) {
    return u.category == kCategoryAircraft && !u.onGround;
}

// Without a player unit the answer falls back to kSidePlayer, so side comparisons still have
// something to work with.
int32_t playerSide(const WorldState& w) {
    const Unit* p = w.player();
    return p ? p->side : kSidePlayer;
}

bool enemyOfPlayer(const WorldState& w, const Unit& u) {
    return sidesOpposed(playerSide(w), u.side);
}

// Vector leading from the first point to the second, across the map edge where needed. Distances
// and bearings between positions must come from here and not from plain subtraction, since x and z
// are wrapped on every move.
V3 offset(const V3& from, const V3& to) {
    return wrappedDifference(from, to);
}

// The start time is what missileStep later compares with kBlastSeconds to remove the blast.
void addBlast(WorldState& w, const V3& p, float size) {
    Blast b;
    b.x = p.x;
    b.y = p.y;
    b.z = p.z;
    b.startTime = w.missionTime;
    b.size = size;
    w.blasts.push_back(b);
}

// Type 0 is a flare and type 1 is chaff. decoyed matches these numbers against the missile's
// guidance.
void addDecoy(WorldState& w, const V3& p, int32_t type) {
    Countermeasure c;
    c.x = p.x;
    c.y = p.y;
    c.z = p.z;
    c.life = kDecoyLife;
    c.type = type;
    c.releaseTime = w.missionTime;
    w.countermeasures.push_back(c);
}

// The point lies in the unit's box of half-size radius.
bool insideBox(const Unit& u, const V3& p) {
    // The test is per axis, so the shape is a cube and not a sphere: with radius 10, a point 9
    // away on all three axes is inside although it is about 15.6 from the centre.
    const V3 d = offset(WorldState::position(u), p);
    return std::fabs(d.x) <= u.radius && std::fabs(d.y) <= u.radius && std::fabs(d.z) <= u.radius;
}

// Callers add or multiply in 64 bits and narrow here, so an overflowing sum stops at the int32
// limit and does not wrap to the opposite sign.
int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Music counters: +weight for a shooter going for the player, else for a friendly shooter.
void countShot(WorldState& w, int32_t owner, int32_t target, int32_t weight) {
    // The player's own shots never count.
    if (!w.validUnit(owner) || owner == w.playerIndex)
        return;
    const Unit& o = unitAt(w, owner);
    // The first branch wins, so a shooter with side bit 8 that aims at the player counts as a shot
    // at the player. Gun fire passes target -1, which leaves the shooter's own target to decide.
    if (w.playerIndex >= 0 && (o.target == w.playerIndex || target == w.playerIndex))
        w.counters.shotsAtPlayer += weight;
    else if (o.side & 8)
        w.counters.shotsByFriends += weight;
}

// wu per step as 16.16, saturated; a broken velocity (NaN) launches at 0.
int64_t toFixed(double v) {
    const double f = v * 65536.0;
    // Written as a negated comparison so that NaN, which fails every comparison, lands here
    // together with zero and negative speeds.
    if (!(f > 0))
        return 0;
    // The cap comes before the cast because converting a double too large for the integer type is
    // undefined. As an example, 1.5 wu per step becomes 98304.
    return f >= 2147483647.0 ? 2147483647 : static_cast<int64_t>(f);
}

// Zero points along +z and the angle grows toward +x, the same convention as directionOf, so
// results can be compared with a heading directly.
double azimuthOf(const V3& d) {
    return detAtan2(d.x, d.z);
}
double elevationOf(const V3& d) {
    return detAtan2(d.y, detHypot(d.x, d.z));
}

// The unit the player may select: alive, not the player, in range and in sight.
bool selectable(const WorldState& w, int32_t i) {
    if (!living(w, i) || i == w.playerIndex)
        return false;
    const Unit* p = w.player();
    if (!p)
        return false;
    if (length(offset(WorldState::position(*p), WorldState::position(unitAt(w, i)))) > kTargetRange)
        return false;
    return w.playerLineOfSight(i);
}

// The clamp keeps a cosine that rounding pushed just past 1 or -1 from turning into NaN in the arc
// cosine.
double angleOffNose(const WorldState& w, int32_t i) {
    return detAcos(std::clamp(w.offNose(i), -1.0, 1.0));
}

// Resets the seeker to the centre but leaves lockedTarget alone. The selection functions depend on
// that: cycleTarget and cycleContact continue from the old target after calling this.
void clearLock(WorldState& w) {
    w.human.lockState = 0;
    w.human.seekerAzimuth = w.human.seekerElevation = 0;
    w.human.seekerLateral = w.human.seekerVertical = 0;
}

void weaponNotice(WorldState& w) {
    // An index without a weapon type gives a notice with an empty name.
    const WeaponType* t = weaponType(w, w.human.selectedWeapon);
    w.postNotice("Fegyver: " + (t ? t->name : std::string()), 1.5);
}

bool isGoalSubject(const WorldState& w, const Unit& u, int32_t index) {
    // Goals with action 3 and a parameter below 3 are considered. Subject kind 0 matches aircraft
    // of a group except the player, kind 1 a single unit by id, and kind 2 the units of a group
    // that are not aircraft.
    for (const Goal& g : w.mission.goals) {
        if (g.action != 3 || g.actionParam >= 3)
            continue;
        switch (g.subjectKind) {
            case 0:
                if (u.category == kCategoryAircraft && u.group == g.subject &&
                    index != w.playerIndex)
                    return true;
                break;
            case 1:
                if (u.id == g.subject)
                    return true;
                break;
            case 2:
                if (u.category != kCategoryAircraft && u.group == g.subject)
                    return true;
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

// ---- Queries ----

const WeaponType* weaponType(const WorldState& world, int32_t weapon) {
    // The pointer leads into the mission's own list, so it must not be kept across a change to
    // that list. Callers have to handle null for an index out of range.
    if (weapon < 0 || static_cast<size_t>(weapon) >= world.mission.weaponTypes.size())
        return nullptr;
    return &world.mission.weaponTypes[static_cast<size_t>(weapon)];
}

// Gives a vector of length 1. Heading 0 with pitch 0 is (0, 0, 1), and a positive pitch points up.
V3 directionOf(double heading, double pitch) {
    return {detSin(heading) * detCos(pitch), detSin(pitch), detCos(heading) * detCos(pitch)};
}

V3 unitVelocity(const WorldState& world, int32_t unit) {
    // Units flown by a person take their velocity from the flight model, where it need not follow
    // the nose. For the rest it is rebuilt from heading, pitch and speed. otherHumanOf gives 0
    // when no other person flies the unit.
    if (!world.validUnit(unit))
        return {};
    if (unit == world.playerIndex)
        return world.human.flight.velocity;
    if (const size_t k = world.otherHumanOf(unit))
        return world.humanAt(k).flight.velocity;
    const Unit& u = unitAt(world, unit);
    return directionOf(u.heading, u.pitch) * u.speed;
}

// Result is a bit set: 1 for an aircraft in the air, 2 for everything else including a parked
// aircraft, and 64 on top for a goal subject. A building that is a goal subject gives 66. An
// invalid index gives 0, which matches no mask.
int32_t targetClass(const WorldState& world, int32_t unit) {
    if (!world.validUnit(unit))
        return 0;
    const Unit& u = unitAt(world, unit);
    int32_t c = airborneAircraft(u) ? 1 : 2;
    if (isGoalSubject(world, u, unit))
        c |= 64;
    return c;
}

// Uses the same bits 1 and 2 as targetClass, so an aircraft changes from one class to the other
// when it lands or takes off.
bool weaponAccepts(const WeaponType& weapon, const Unit& unit) {
    return (weapon.targetFlags & (airborneAircraft(unit) ? 1 : 2)) != 0;
}

// Reading also resets both counters, so a second call before the next shot returns zeros.
ShotCounters takeShotCounters(WorldState& world) {
    ShotCounters c{world.counters.shotsAtPlayer, world.counters.shotsByFriends};
    world.counters.shotsAtPlayer = world.counters.shotsByFriends = 0;
    return c;
}

// ---- Launchers ----

void launch(WorldState& world, int32_t owner, int32_t weapon, int32_t target, double heading,
            double pitch, int64_t speed16, bool fromAircraft) {
    const WeaponType* type = weaponType(world, weapon);
    if (!type || !world.validUnit(owner))
        return;
    const Unit& o = unitAt(world, owner);
    Missile m;
    m.weapon = weapon;
    m.owner = owner;
    // From here on -1 is the single form of "no target" that the missile code tests for.
    m.target = world.validUnit(target) ? target : -1;
    m.x = o.x;
    // Below the fuselage of an aircraft. A ground launcher stands on the ground itself, so its
    // missile starts where it stands; half a unit lower it would be in the ground at once.
    m.y = fromAircraft ? o.y - 0.5 : o.y;
    m.z = o.z;
    // The launcher's velocity carries the missile through its drop, and a bomb through its whole
    // fall. Guided flight ignores it and moves by speed, heading and pitch.
    const V3 v = unitVelocity(world, owner);
    m.vx = v.x;
    m.vy = v.y;
    m.vz = v.z;
    m.heading = heading;
    m.pitch = pitch;
    m.speed = saturate(speed16);
    m.life = type->life;
    // With no drop steps a ground-launched missile goes straight to guidedStep.
    m.drop = fromAircraft ? kDropSteps : 0;
    // A site missile starts unarmed and passes through units until guidedStep finds it at full
    // speed. The others can hit a unit from their first guided step.
    m.proximityArmed = weapon != kWeaponSiteMissile ? 1 : 0;
    m.launchTime = world.missionTime;
    world.missiles.push_back(m);

    // The mask keeps the index within 0 to 15 whatever bits the side has.
    world.counters.missilesBySide[static_cast<size_t>(o.side & 15)] += 1;
    countShot(world, owner, m.target, 4);
    const V3 at = WorldState::position(o);
    // The first test stops a missile without a target from matching a negative player index.
    if (m.target >= 0 && m.target == world.playerIndex) {
        world.postNotice("MISSILE LAUNCH! (G: countermeasures)", 2.5);
        world.postEvent(kEventWarning, at, 235, 1.0, 0);
    }
    world.postEvent(kEventLaunch, at, 255, owner == world.playerIndex ? 1.0 : 1.25, 1);
}

void fireGun(WorldState& world, int32_t owner, const V3& direction, const V3& baseVelocity,
             int64_t muzzle16, bool groundFire) {
    if (!world.validUnit(owner))
        return;
    const Unit& o = unitAt(world, owner);
    const V3 at = WorldState::position(o);
    Bullet b;
    // The bullet starts two units ahead of the shooter's position, and x and z are wrapped because
    // that point may lie beyond the map edge.
    const V3 p = at + direction * 2.0;
    b.x = wrapCoord(p.x);
    b.y = p.y;
    b.z = wrapCoord(p.z);
    // muzzle16 is 16.16 fixed point, so 131072 adds 2 wu per step along the direction to the
    // shooter's own velocity.
    const V3 v = baseVelocity + direction * (static_cast<double>(muzzle16) / 65536.0);
    b.vx = v.x;
    b.vy = v.y;
    b.vz = v.z;
    b.life = kBulletLife;
    b.owner = owner;
    b.damage = world.mission.weaponTypes[kWeaponGun].damage;
    b.groundFire = groundFire ? 1 : 0;
    world.bullets.push_back(b);

    countShot(world, owner, -1, 1);
    // The player's gun posts its event on one step in eight. Other shooters post one for each
    // bullet.
    if (owner != world.playerIndex || world.stepCount % 8 == 0)
        world.postEvent(groundFire ? kEventGroundGun : kEventGun, at, 255, 1.0, 1);
}

// Takes nothing from any stock and posts no event, unlike releaseCountermeasures. A caller that
// has to count decoys must do so itself.
void releaseDecoy(WorldState& world, int32_t unit, bool flare) {
    if (!world.validUnit(unit))
        return;
    addDecoy(world, WorldState::position(unitAt(world, unit)), flare ? 0 : 1);
}

void releaseCountermeasures(WorldState& world) {
    const Unit* p = world.player();
    // Gives up when both stocks are empty. With one left, the call still goes ahead and releases
    // that kind alone.
    if (!p || (world.human.flares <= 0 && world.human.chaff <= 0))
        return;
    const V3 at = WorldState::position(*p);
    world.postEvent(kEventDecoy, at, 200, 1.0, 1);
    if (world.human.flares > 0) {
        --world.human.flares;
        addDecoy(world, at, 0);
    }
    if (world.human.chaff > 0) {
        --world.human.chaff;
        // The chaff starts one unit below the flare.
        addDecoy(world, at - V3{0, 1, 0}, 1);
    }
}

// ---- Damage ----

void damage(WorldState& world, int32_t unit, int32_t amount, const V3& position, int32_t attacker) {
    // A unit already destroyed is skipped before the random draw below, so it takes no number from
    // the generator.
    if (!living(world, unit))
        return;
    Unit& u = unitAt(world, unit);
    // The factor runs from 32769 to 65536, so after the shift the loss lies between half and all
    // of the amount: 100 points cost 50 to 100. One number is drawn per hit, so handling hits in
    // another order changes the outcome of later ones.
    const int64_t factor = static_cast<int64_t>(world.rng() & 0x7FFF) + 32769;
    const int64_t loss = (static_cast<int64_t>(amount) * factor) >> 16;
    u.hitPoints = saturate(static_cast<int64_t>(u.hitPoints) - loss);
    // A fatal hit leaves here, so neither unitAttacked nor the hit notice follows it.
    if (u.hitPoints <= 0) {
        destroy(world, unit, position, attacker);
        return;
    }
    if (world.unitAttacked && world.aiBridgeRunsUnit(unit))
        world.unitAttacked(unit, attacker);
    auto hitNotice = [&world, &u] {
        // A maximum of 0 would divide by zero, hence the floor of 1. The percentage has a floor as
        // well: 2 of 300 points would round down to 0 while the aircraft still flies, so 1 is
        // shown.
        const int64_t maxHp = std::max<int32_t>(1, u.maxHitPoints);
        const int64_t percent =
            std::max<int64_t>(1, static_cast<int64_t>(u.hitPoints) * 100 / maxHp);
        world.postNotice("You were hit! Airframe " + std::to_string(percent) + "%", 2.0);
    };
    if (unit == world.playerIndex)
        hitNotice();
    else if (const size_t k = world.otherHumanOf(unit))
        world.withHuman(k, hitNotice);
}

void destroy(WorldState& world, int32_t unit, const V3& position, int32_t attacker) {
    // Together with the flag set just below, this makes destruction happen once per unit: a second
    // call finds the unit dead and adds no blast, wreck or kill.
    if (!living(world, unit))
        return;
    Unit& u = unitAt(world, unit);
    u.destroyed = 1;
    const bool aircraft = u.category == kCategoryAircraft;
    addBlast(world, position, aircraft ? kBlastAircraft : kBlastOther);
    WreckRecord wreck;
    wreck.unit = unit;
    wreck.airborne = aircraft && !u.onGround ? 1 : 0;
    wreck.debris = -1;
    world.wrecks.push_back(wreck);
    // Aircraft flown by a person leave through crashPlayer, so they post no explosion event here
    // and add to no kill counter.
    if (unit == world.playerIndex) {
        crashPlayer(world, "You were shot down");
        return;
    }
    if (const size_t k = world.otherHumanOf(unit)) {
        world.withHuman(k, [&world] { crashPlayer(world, "You were shot down"); });
        return;
    }
    world.postEvent(kEventExplosion, position, 255, 1.0, 1);
    // Counts the loss of an enemy whoever caused it. Kills credited to the player are counted
    // separately below.
    if (u.side == kSideEnemy) {
        ++world.counters.kills;
        world.postNotice("Hit: " + u.name + " destroyed", 2.0);
    }
    // The attacker must be a real index, so that -1 for "nobody" cannot match a negative player
    // index. An aircraft destroyed on the ground still counts as an air kill, because the category
    // alone decides.
    if (attacker >= 0 && attacker == world.playerIndex && enemyOfPlayer(world, u)) {
        if (aircraft) {
            world.postEvent(kEventCheer, position, 210, 0.875, 0);
            ++world.counters.airKills;
        } else {
            ++world.counters.groundKills;
        }
    }
}

// ---- Player actions ----

void nextWeapon(WorldState& world) {
    // Adding 3 modulo 4 steps down by one: 3, 2, 1, 0, then 3 again. The loop passes over empty
    // weapons but stops at 0 whatever its ammunition, so the search always ends on a choice. From
    // 0 with 3 and 2 empty and 1 loaded, it ends on 1.
    int32_t sel = (world.human.selectedWeapon + 3) & 3;
    for (int i = 1; i < 4 && sel != 0 && world.human.ammo[static_cast<size_t>(sel)] <= 0; ++i)
        sel = (sel + 3) & 3;
    world.human.selectedWeapon = sel;
    // The lock has to be built up again for the new weapon, while the locked target stays
    // selected.
    world.human.lockState = 0;
    weaponNotice(world);
}

// The mask keeps the index within 0 to 3. Unlike nextWeapon, this also selects a weapon without
// ammunition.
void selectWeapon(WorldState& world, int32_t n) {
    world.human.selectedWeapon = n & 3;
    world.human.lockState = 0;
    weaponNotice(world);
}

// Weapon 2 cannot hold a lock with the radar off, since seekerUpdate tests this flag on each call.
void toggleRadar(WorldState& world) {
    world.human.radarOn = world.human.radarOn ? 0 : 1;
    world.postNotice(world.human.radarOn ? "RADAR ON" : "RADAR OFF", 1.5);
}

void radarScan(WorldState& world) {
    clearLock(world);
    const Unit* p = world.player();
    if (!p)
        return;
    // With the bomb selected the scan keeps goal subjects alone, whether in the air or on the
    // ground. With any other weapon it keeps airborne aircraft.
    const int32_t mask = world.human.selectedWeapon == kWeaponBomb ? 64 : 1;
    struct Candidate {
        double distance;
        int32_t unit;
    };
    std::vector<Candidate> found;
    for (size_t i = 0; i < world.units.size(); ++i) {
        const auto idx = static_cast<int32_t>(i);
        if (!selectable(world, idx) || !enemyOfPlayer(world, world.units[i]) ||
            (targetClass(world, idx) & mask) == 0)
            continue;
        found.push_back(
            {length(offset(WorldState::position(*p), WorldState::position(world.units[i]))), idx});
    }
    // The sort is stable, so units at equal distance stay in list order and the result does not
    // depend on the sort's inner workings.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance;
    });
    world.human.radarContacts.clear();
    // At most the four nearest are kept as contacts for cycleContact.
    for (size_t i = 0; i < found.size() && i < 4; ++i)
        world.human.radarContacts.push_back(found[i].unit);
    // The nearest unit replaces the former target, and an empty scan leaves no target at all.
    world.human.lockedTarget = found.empty() ? -1 : found.front().unit;
}

// Picks the unit with the smallest angle off the nose, whatever its side or class. If nothing lies
// within the limit, the earlier target is kept.
void boresightLock(WorldState& world) {
    clearLock(world);
    int32_t best = -1;
    double bestAngle = kBoresightAngle;
    for (size_t i = 0; i < world.units.size(); ++i) {
        const auto idx = static_cast<int32_t>(i);
        if (!selectable(world, idx))
            continue;
        const double a = angleOffNose(world, idx);
        // The first match may lie exactly on the limit. After that a unit must be strictly closer
        // to the nose, so a tie goes to the lower index.
        if (a <= bestAngle && (best < 0 || a < bestAngle)) {
            best = idx;
            bestAngle = a;
        }
    }
    if (best >= 0)
        world.human.lockedTarget = best;
}

void cycleTarget(WorldState& world, int32_t direction) {
    clearLock(world);
    const auto n = static_cast<int64_t>(world.units.size());
    if (n == 0 || !world.player()) {
        world.human.lockedTarget = -1;
        return;
    }
    // Class wanted for each weapon slot: airborne aircraft for 0 to 2, everything else for 3.
    static constexpr int32_t kWanted[4] = {1, 1, 1, 2};
    const int32_t wanted = kWanted[world.human.selectedWeapon & 3];
    const int64_t step = direction < 0 ? -1 : 1;
    // Without a valid target the walk starts one place outside the list, so its first step lands
    // on unit 0 going forward or on the last unit going backward.
    int64_t i =
        world.validUnit(world.human.lockedTarget) ? world.human.lockedTarget : (step > 0 ? -1 : n);
    // After n steps the walk is back where it began, so a current target that still qualifies is
    // found again when nothing else does.
    for (int64_t k = 0; k < n; ++k) {
        // The remainder of a negative number is negative in C++, hence the second round: with n =
        // 5, going back from 0 gives -1, then 4.
        i = ((i + step) % n + n) % n;
        const auto idx = static_cast<int32_t>(i);
        if (selectable(world, idx) && (targetClass(world, idx) & wanted) != 0 &&
            angleOffNose(world, idx) <= kCycleAngle) {
            world.human.lockedTarget = idx;
            return;
        }
    }
    world.human.lockedTarget = -1;
}

void cycleContact(WorldState& world, int32_t direction) {
    clearLock(world);
    const auto& c = world.human.radarContacts;
    const auto n = static_cast<int64_t>(c.size());
    if (n == 0)
        return;
    const auto at = std::find(c.begin(), c.end(), world.human.lockedTarget);
    // With no current contact both directions begin at the nearest one: forward goes from -1 to 0,
    // backward from 1 to 0.
    const int64_t step = direction < 0 ? -1 : 1;
    // Without a current lock the walk starts just before the first entry.
    int64_t i = at != c.end() ? (at - c.begin()) : -step;
    for (int64_t k = 0; k < n; ++k) {
        i = ((i + step) % n + n) % n;
        // Contacts date from the last radarScan and may since have been destroyed, flown out of
        // range or gone out of sight, so each is tested again. If none passes, the target stays
        // unchanged.
        if (selectable(world, c[static_cast<size_t>(i)])) {
            world.human.lockedTarget = c[static_cast<size_t>(i)];
            return;
        }
    }
}

// ---- World step parts ----

void playerWeapons(WorldState& world) {
    ++world.human.stepsSinceShot;
    Unit* p = world.player();
    if (!p)
        return;
    const int32_t sel = world.human.selectedWeapon & 3;
    // Refers to the ammunition of the weapon selected at the start of this step. It must not be
    // used after nextWeapon, which moves the selection on.
    auto& rounds = world.human.ammo[static_cast<size_t>(sel)];
    if (sel != kWeaponGun) {
        // Starts a launch sequence. Once started, the sequence runs on by itself, so the trigger
        // need not be held while the doors open.
        if (world.human.control.fire && world.human.launchSequence == -1 &&
            world.human.stepsSinceShot > kShotPause && rounds > 0 && !p->onGround) {
            world.human.launchSequence = 0;
            // Whether the shot is guided is settled when the trigger is pulled. Which unit it goes
            // for is read later, when the weapon leaves, so a change of target in between takes
            // effect.
            world.human.lockAtLaunch = world.human.lockState == 2 ? 1 : 0;
            if (world.human.bayDoor == 0)
                world.postEvent(kEventBayDoors, WorldState::position(*p), 100, 1.0, 1);
        }
        if (world.human.launchSequence == 0) {
            // The doors move one count per step and close again while no sequence runs. With fire
            // held after a launch they close from 32 to 13 during the pause, then need 19 steps to
            // open, so the next weapon leaves 38 steps after the last.
            world.human.bayDoor = std::min(world.human.bayDoor + 1, kBayDoorOpen + 1);
            if (world.human.bayDoor > kBayDoorOpen) {
                const int32_t target = world.human.lockAtLaunch ? world.human.lockedTarget : -1;
                launch(world, world.playerIndex, sel, target, p->heading, p->pitch,
                       toFixed(length(world.human.flight.velocity)), true);
                if (sel == kWeaponBomb)
                    ++world.counters.bombsDropped;
                else
                    ++world.counters.missilesFired;
                rounds = std::max(0, rounds - 1);
                world.human.stepsSinceShot = 0;
                // Back to -1, which lets the fire test above start another sequence.
                world.human.launchSequence = -1;
                if (rounds == 0)
                    nextWeapon(world);
            }
            return;
        }
        world.human.bayDoor = std::max(0, world.human.bayDoor - 1);
        return;
    }
    // The doors also go on closing while the gun is selected.
    world.human.bayDoor = std::max(0, world.human.bayDoor - 1);
    // One round leaves per step for as long as fire is held, with none of the pause that missiles
    // and bombs have.
    if (world.human.control.fire && rounds > 0 && !p->onGround) {
        --rounds;
        ++world.counters.gunShots;
        // The muzzle speed is twice the type's maxSpeed in 16.16, so a maxSpeed of 65536 gives 2
        // wu per step on top of the aircraft's velocity.
        fireGun(world, world.playerIndex, world.human.flight.forward, world.human.flight.velocity,
                static_cast<int64_t>(world.mission.weaponTypes[kWeaponGun].maxSpeed) * 2, false);
    }
}

// Moves the seeker toward the locked target and sets lockState: 0 for none, 1 while it is still
// swinging, 2 when it is on the target. playerWeapons launches with a target if the state is 2 as
// the sequence starts. Whenever a condition fails, the seeker returns to the centre and the lock
// must be built up from nothing.
void seekerUpdate(WorldState& world) {
    if (world.validUnit(world.human.lockedTarget) &&
        world.units[static_cast<size_t>(world.human.lockedTarget)].destroyed)
        world.human.lockedTarget = -1;
    const Unit* p = world.player();
    const int32_t sel = world.human.selectedWeapon & 3;
    const WeaponType* type = weaponType(world, sel);
    const bool canLock =
        p && world.validUnit(world.human.lockedTarget) && sel != kWeaponGun && type &&
        world.human.ammo[static_cast<size_t>(sel)] > 0 && (sel != 2 || world.human.radarOn) &&
        weaponAccepts(*type, world.units[static_cast<size_t>(world.human.lockedTarget)]);
    if (canLock) {
        const V3 d = offset(
            WorldState::position(*p),
            WorldState::position(world.units[static_cast<size_t>(world.human.lockedTarget)]));
        const V3 right = normalize(cross(world.human.flight.up, world.human.flight.forward));
        // The offset is split along the aircraft's axes: t is the depth ahead along the nose, u
        // the distance to the right and w the distance upward.
        const double t = dot(d, world.human.flight.forward);
        const double u = dot(d, right);
        const double w = dot(d, world.human.flight.up);
        // Limiting u and w to half the depth keeps the target within about 26.6 degrees of the
        // nose on each axis.
        if (t >= kSeekerMinDepth && length(d) <= type->range && std::fabs(u) <= t / 2 &&
            std::fabs(w) <= t / 2 && world.playerLineOfSight(world.human.lockedTarget)) {
            // The seeker position is kept as a distance at the target's depth, so the step grows
            // with t. At a depth of 1000 it is about 7.67 units, and a steady target 100 units to
            // the side is locked on the 14th step.
            const double slew = detSin(kSeekerSlew) * t;
            const double du = u - world.human.seekerLateral;
            const double dw = w - world.human.seekerVertical;
            world.human.seekerLateral += std::clamp(du, -slew, slew);
            world.human.seekerVertical += std::clamp(dw, -slew, slew);
            // The state is judged by the gap before this step's move: a gap that one step can
            // close on both axes counts as locked.
            world.human.lockState = (std::fabs(du) <= slew && std::fabs(dw) <= slew) ? 2 : 1;
            world.human.seekerAzimuth = detAtan2(world.human.seekerLateral, t);
            world.human.seekerElevation = detAtan2(world.human.seekerVertical, t);
            return;
        }
    }
    clearLock(world);
}

namespace {

// Steps 2 and 3 of a bomb: gravity, steering toward a living target, ground impact.
void bombStep(WorldState& w, size_t index) {
    Missile& m = w.missiles[index];
    const WeaponType& type = w.mission.weaponTypes[kWeaponBomb];
    m.vy -= kBombGravity;
    // Steering turns and slightly speeds up the horizontal part of the velocity. The vertical part
    // is left to gravity, so the bomb can correct its course but not its fall.
    if (living(w, m.target)) {
        const V3 d = offset({m.x, m.y, m.z}, WorldState::position(unitAt(w, m.target)));
        const double len = detHypot(m.vx, m.vz) + kBombSpeedGain;
        const double current = detAtan2(m.vx, m.vz);
        const double limit = std::fabs(static_cast<double>(type.maxTurnRate) * kAngleUnit);
        const double h = current + std::clamp(wrapAngle(azimuthOf(d) - current), -limit, limit);
        m.vx = detSin(h) * len;
        m.vz = detCos(h) * len;
    }
    m.x = wrapCoord(m.x + m.vx);
    m.y += m.vy;
    m.z = wrapCoord(m.z + m.vz);
    // Reaching the ground is what sets off a bomb. A unit it passes through on the way does not.
    if (!w.inGround(m.x, m.y, m.z, 0))
        return;
    m.dead = 1;
    // Position and owner are copied because damage may reach code that adds missiles, which can
    // move the list and leave m dangling.
    const V3 at{m.x, m.y, m.z};
    const int32_t owner = m.owner;
    addBlast(w, at, kBlastBomb);
    w.contactGrid.forEachNear(at.x, at.z, kBombBlastRadius, [&](int32_t idx) {
        const Unit& u = unitAt(w, idx);
        // Aircraft, even parked ones, are not harmed by the blast.
        if (u.destroyed || (u.category != kCategoryGround && u.category != kCategoryStructure))
            return false;
        // The grid narrows the candidates by x and z. This test makes the reach a sphere around
        // the impact.
        if (length(offset(at, WorldState::position(u))) > kBombBlastRadius)
            return false;
        damage(w, idx, type.damage, WorldState::position(u), owner);
        // The unit was alive when tested above, so being destroyed now means this bomb did it.
        if (owner >= 0 && owner == w.playerIndex && unitAt(w, idx).destroyed)
            ++w.counters.bombKills;
        return false;
    });
}

// What the missile walk builds once for all missiles, when the first needs it.
struct MissileWalk {
    // Both indexes are built on first use, so a step in which no missile searches or is decoyed
    // does not pay for them. The flags live for a single missileStep, which forces fresh indexes
    // on the next one.
    bool heatGridBuilt = false;
    bool decoyGridBuilt = false;
    size_t decoysIndexed = 0;  // decoys released during the walk are not in the index
};

// The farthest matching decoy near the target and inside the seeker cone pulls the missile off.
bool decoyed(WorldState& w, const Missile& m, const WeaponType& type, MissileWalk& walk) {
    if (!walk.decoyGridBuilt) {
        w.decoyGrid.buildPoints(
            w.countermeasures.size(),
            [&w](size_t i, double& x, double& z, int32_t& tag) {
                const Countermeasure& c = w.countermeasures[i];
                x = c.x;
                z = c.z;
                // Types other than flare and chaff get no tag, as no missile looks for them.
                tag = c.type == 0 || c.type == 1 ? c.type : UnitGrid::kNoTag;
                return true;
            },
            kDecoyRange);
        walk.decoyGridBuilt = true;
        walk.decoysIndexed = w.countermeasures.size();
    }
    const Unit& target = unitAt(w, m.target);
    const V3 from{m.x, m.y, m.z};
    // Missiles with guidance 1 follow flares, the others chaff.
    const int32_t kind = type.guidance == 1 ? 0 : 1;
    const double half = std::fabs(static_cast<double>(type.seekerHalfAngle) * kAngleUnit);
    // The first of the farthest in list order, as a scan of the list would keep it.
    int32_t best = -1;
    // Starts below zero so that a decoy exactly at the target's position, at distance 0, can still
    // be taken.
    double bestDistance = -1;
    auto consider = [&](int32_t i) {
        const Countermeasure& c = w.countermeasures[static_cast<size_t>(i)];
        if (c.type != kind)
            return;
        const V3 cp{c.x, c.y, c.z};
        const double fromTarget = length(offset(WorldState::position(target), cp));
        if (fromTarget > kDecoyRange)
            return;
        const V3 d = offset(from, cp);
        if (std::fabs(wrapAngle(azimuthOf(d) - m.heading)) > half ||
            std::fabs(wrapAngle(elevationOf(d) - m.pitch)) > half)
            return;
        // The grid does not have to visit decoys in list order, so a tie is settled by the lower
        // index.
        if (fromTarget > bestDistance || (best >= 0 && fromTarget == bestDistance && i < best)) {
            bestDistance = fromTarget;
            best = i;
        }
    };
    // Only a decoy within range of the target can be taken, and range in space bounds the
    // distance in x and z.
    w.decoyGrid.forEachInRange(
        target.x, target.z, kDecoyRange, [kind](int32_t tag) { return tag == kind; }, consider);
    // Decoys released since the index was built are not in it and are tested one by one.
    for (size_t i = walk.decoysIndexed; i < w.countermeasures.size(); ++i)
        consider(static_cast<int32_t>(i));
    if (best < 0)
        return false;
    const Countermeasure& c = w.countermeasures[static_cast<size_t>(best)];
    const V3 toDecoy = offset(from, {c.x, c.y, c.z});
    const V3 toTarget = offset(from, WorldState::position(target));
    // The decoy must stand far enough from the target as the missile sees it, on either axis. With
    // a half angle of 20 degrees, a target 5 left and a decoy 12 right are 17 apart, which is too
    // little. For a target of the player's side the limit is 10, and the same decoy works.
    const double limit = target.side == kSidePlayer ? half / 2 : half;
    return std::fabs(wrapAngle(azimuthOf(toDecoy) - azimuthOf(toTarget))) >= limit ||
           std::fabs(wrapAngle(elevationOf(toDecoy) - elevationOf(toTarget))) >= limit;
}

// unitVelocity of a missile's target; many missiles aim at the same few units.
V3 targetVelocity(WorldState& w, int32_t target) {
    // Units flown by a person skip the memo, because their velocity comes from the flight model
    // and not from the three values the memo compares.
    if (target == w.playerIndex || w.otherHumanOf(target))
        return unitVelocity(w, target);
    // A change in the number of units discards every entry.
    if (w.velocityMemo.size() != w.units.size())
        w.velocityMemo.assign(w.units.size(), {});
    const Unit& u = unitAt(w, target);
    WorldState::VelocityMemo& memo = w.velocityMemo[static_cast<size_t>(target)];
    // Compared bit for bit: −0 and 0 give velocities whose zeros differ in sign.
    auto same = [](double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    // Each entry holds the inputs it was worked out from, so it renews itself when the unit turns
    // or changes speed and needs no clearing between steps.
    if (!memo.valid || !same(memo.heading, u.heading) || !same(memo.pitch, u.pitch) ||
        !same(memo.speed, u.speed))
        memo = {u.heading, u.pitch, u.speed, unitVelocity(w, target), true};
    return memo.velocity;
}

// Boost: the speed grows by a boost that grows by the acceleration, up to the maximum speed.
void boostMissile(Missile& m, const WeaponType& type) {
    // The boost is raised before it is added. With acceleration 100 and speed 1000, the speed goes
    // to 1100, 1300 and 1600 over three steps.
    m.boost = saturate(static_cast<int64_t>(m.boost) + type.acceleration);
    m.speed = saturate(std::min<int64_t>(type.maxSpeed, static_cast<int64_t>(m.speed) + m.boost));
}

// A heat seeker without a target takes the nearest airborne aircraft in range, the first in the
// list on a tie.
void searchHeatTarget(WorldState& w, Missile& m, const V3& here, MissileWalk& walk) {
    if (!walk.heatGridBuilt) {
        w.aircraftGrid.build(
            w.units, [](const Unit& u, int32_t) { return !u.destroyed && airborneAircraft(u); },
            [](const Unit&) { return 0.0; }, kHeatSearchRange);
        walk.heatGridBuilt = true;
    }
    // Starts at the range limit, so an aircraft at exactly that distance can still be taken.
    double best = kHeatSearchRange;
    w.aircraftGrid.forEachCandidate(here.x, here.z, kHeatSearchRange, [&](int32_t idx) {
        const Unit& u = unitAt(w, idx);
        // An aircraft may have been destroyed by an earlier missile since the index was built, so
        // its state is read again. Sides are not compared: any airborne aircraft but the owner can
        // draw the seeker.
        if (u.destroyed || idx == m.owner || !airborneAircraft(u))
            return;
        const double d = length(offset(here, WorldState::position(u)));
        // m.target doubles as the best index so far. On equal distance the lower index wins, which
        // makes the result independent of the order in which the grid gives its candidates.
        if (d <= best && (m.target < 0 || d < best || (d == best && idx < m.target))) {
            best = d;
            m.target = idx;
        }
    });
}

// Turns toward the point the target reaches in two steps, by at most the turn rate; a target
// outside the seeker's cone is lost.
void homeOnTarget(WorldState& w, Missile& m, const WeaponType& type, const V3& here) {
    const V3 aim = WorldState::position(unitAt(w, m.target)) + targetVelocity(w, m.target) * 2.0;
    const V3 d = offset(here, aim);
    const double eh = wrapAngle(azimuthOf(d) - m.heading);
    const double ep = wrapAngle(elevationOf(d) - m.pitch);
    const double half = std::fabs(static_cast<double>(type.seekerHalfAngle) * kAngleUnit);
    // The cone is tested against the predicted point, not the present position, so a fast target
    // crossing near the edge may be lost a little early.
    if (std::fabs(eh) > half || std::fabs(ep) > half) {
        m.target = -1;
    } else {
        // Uses the missile's own turn rate, which guidedStep raises step by step up to the type's
        // maximum.
        const double turn = std::fabs(static_cast<double>(m.turnRate) * kAngleUnit);
        m.heading = wrapAngle(m.heading + std::clamp(eh, -turn, turn));
        m.pitch += std::clamp(ep, -turn, turn);
    }
}

// The target's missile warning; every 16 steps of life a decoy may pull the missile off.
void warnTarget(WorldState& w, Missile& m, const WeaponType& type, MissileWalk& walk) {
    Unit& t = unitAt(w, m.target);
    if (type.guidance == 1)
        t.irMissileWarning = 1;
    else
        t.radarMissileWarning = 1;
    // The remainder test comes first, so decoys are searched for when the remaining life is a
    // multiple of 16 and not on other steps.
    if (m.life % 16 == 0 && decoyed(w, m, type, walk)) {
        // The notice must come before the target is cleared, as it depends on who was being
        // chased.
        if (m.target == w.playerIndex)
            w.postNotice("The missile lost its target!", 2.0);
        m.target = -1;
    }
}

void advanceMissile(Missile& m) {
    // Speed is 16.16 fixed point: 98304 moves the missile 1.5 wu in the step.
    const double s = static_cast<double>(m.speed) / 65536.0;
    const V3 dir = directionOf(m.heading, m.pitch);
    m.x = wrapCoord(m.x + dir.x * s);
    m.y += dir.y * s;
    m.z = wrapCoord(m.z + dir.z * s);
}

// The ground ends the missile; once armed, so does the first unit whose box holds it.
void missileImpact(WorldState& w, Missile& m, const WeaponType& type) {
    const V3 at{m.x, m.y, m.z};
    // The ground is tested before the units, so a missile that has entered it does no damage, not
    // even to a unit whose box it is in.
    if (w.inGround(m.x, m.y, m.z, 0)) {
        m.dead = 1;
        addBlast(w, at, kBlastGround);
        return;
    }
    if (!m.proximityArmed)
        return;
    // A reach of 0 is enough because the contact grid holds each unit with its radius.
    const int32_t idx = w.contactGrid.firstMatch(at.x, at.z, 0, [&](int32_t i) {
        const Unit& u = unitAt(w, i);
        return !u.destroyed && i != m.owner && u.category != kCategoryScenery && insideBox(u, at);
    });
    if (idx < 0)
        return;
    const Unit& u = unitAt(w, idx);
    m.dead = 1;
    const int32_t owner = m.owner;
    addBlast(w, at, kBlastHit);
    // Hits by the player count when the unit's side has bit 2 or 4 set.
    if (owner >= 0 && owner == w.playerIndex && (u.side & 6))
        ++w.counters.missileHits;
    damage(w, idx, type.damage, WorldState::position(u), owner);
}

// One step of a guided missile after its drop: life, turn rate, boost or guidance, warning and
// decoys, the move, and the impact.
void guidedStep(WorldState& w, size_t index, MissileWalk& walk) {
    Missile& m = w.missiles[index];
    const WeaponType& type = w.mission.weaponTypes[static_cast<size_t>(m.weapon)];
    // Life is lowered before the move, so a type life of 1 ends the missile without any guided
    // flight. Running out adds no blast.
    if (--m.life <= 0) {
        m.dead = 1;
        return;
    }
    // Clears a target that has been destroyed, so the code below can use any index of 0 or more
    // without testing it again.
    if (m.target >= 0 && !living(w, m.target))
        m.target = -1;
    // The turn rate grows during the boost as well, so part of it is already built up when
    // steering begins.
    m.turnRate = saturate(std::min<int64_t>(
        type.maxTurnRate, static_cast<int64_t>(m.turnRate) + type.turnRateGrowth));
    const V3 here{m.x, m.y, m.z};
    // During the boost the missile flies straight on. Homing starts on the step after it reaches
    // full speed.
    if (m.speed < type.maxSpeed) {
        boostMissile(m, type);
    } else {
        if (m.weapon == kWeaponSiteMissile)
            m.proximityArmed = 1;
        // The search runs on one step in 16 of the world's step count. It comes before homing, so
        // a target found here is steered toward in the same step.
        if (type.guidance == 1 && m.target < 0 && w.stepCount % 16 == 0)
            searchHeatTarget(w, m, here, walk);
        if (m.target >= 0)
            homeOnTarget(w, m, type, here);
    }
    // Tested again because homeOnTarget may just have lost the target. Warnings and decoys also
    // work during the boost, when the missile does not steer yet.
    if (m.target >= 0 && type.guidance != 0)
        warnTarget(w, m, type, walk);
    advanceMissile(m);
    missileImpact(w, m, type);
}

}  // namespace

// Units that a missile, bomb or bullet can hit, boxed by their radius. Cells about as wide as a
// bullet's step and a small box keep most of the bullets' queries to one or two cells.
void buildContactGrid(WorldState& world) {
    // Units destroyed after the build stay in the grid until the next one, which is why the hit
    // tests look at the destroyed flag again.
    world.contactGrid.build(
        world.units,
        [](const Unit& u, int32_t) { return !u.destroyed && u.category != kCategoryScenery; },
        [](const Unit& u) { return u.radius; }, 32);
}

// Moves the missiles and bombs by one step, then ages decoys and blasts and removes what has
// ended. Removal waits until the walk is over, so the indexes in use stay correct. Decoys are aged
// after the walk, so one on its last step can still draw a missile. Missiles added during the walk
// are stepped in it too.
void missileStep(WorldState& world) {
    // Units stand still while missiles fly, so one index serves the whole walk.
    if (!world.contactGridKept)
        buildContactGrid(world);
    MissileWalk walk;
    // Indexed walk: damage may reach code that appends to the list.
    for (size_t i = 0; i < world.missiles.size(); ++i) {
        // Fetched anew on each turn, because a list that has grown may have moved.
        Missile& m = world.missiles[i];
        if (m.dead)
            continue;
        // Drops missiles without a weapon type here, since guidedStep and bombStep index the type
        // list directly.
        if (!weaponType(world, m.weapon)) {
            m.dead = 1;
            continue;
        }
        if (m.drop > 0) {
            // Falls clear of the launcher before its own flight starts.
            --m.drop;
            m.y += m.vy - static_cast<double>(21 - m.drop) / 128.0;
            m.x = wrapCoord(m.x + m.vx);
            m.z = wrapCoord(m.z + m.vz);
            continue;
        }
        // Bombs fall under gravity from here on. Everything else flies by guidance.
        if (m.weapon == kWeaponBomb)
            bombStep(world, i);
        else
            guidedStep(world, i, walk);
    }
    for (Countermeasure& c : world.countermeasures)
        --c.life;
    std::erase_if(world.countermeasures, [](const Countermeasure& c) { return c.life <= 0; });
    std::erase_if(world.blasts, [&world](const Blast& b) {
        return world.missionTime - b.startTime > kBlastSeconds;
    });
    std::erase_if(world.missiles, [](const Missile& m) { return m.dead != 0; });
}

namespace {

// Most bullets are nowhere near a unit: asked once, at the first half-step's point, whether
// anything lies near the step's path (the second point lies within half the velocity of the
// first in x and z; NaN velocities give a reach no index can narrow), those that are not
// make their whole step first, from their own state and the ground alone.
void stepBulletsAway(WorldState& world, size_t count) {
    world.bulletNear.clear();
    // Above the highest ground nothing is in it (without heights, above 0): the ground test
    // without a call for most points.
    const HeightField* h = world.activeHeights();
    // The test is written as "not above", so a NaN height is still handed to inGround and not
    // taken for clear air.
    const double clear = h ? 4.0 * h->top() : 0.0;
    auto inGroundAt = [&](double x, double y, double z) {
        return !(y > clear) && world.inGround(x, y, z, 0);
    };
    for (size_t i = 0; i < count; ++i) {
        Bullet& b = world.bullets[i];
        if (b.life <= 0) {
            b.life -= 2;
            continue;
        }
        // A step is split into two halves and the bullet is tested at both points, which makes it
        // harder for a fast bullet to jump over a unit or a ridge.
        const double x = wrapCoord(b.x + b.vx / 2);
        const double y = b.y + b.vy / 2;
        const double z = wrapCoord(b.z + b.vz / 2);
        const bool ground = inGroundAt(x, y, z);
        // The reach adds both speed components and halves them, so it covers the second point
        // whichever way the bullet flies.
        if (!ground && world.contactGrid.anyNear(x, z, (std::fabs(b.vx) + std::fabs(b.vz)) / 2)) {
            // The bullet has not been changed yet, so stepBulletsNear starts from its old position
            // and makes the whole step.
            world.bulletNear.push_back(static_cast<uint32_t>(i));
            continue;
        }
        b.x = x;
        b.y = y;
        b.z = z;
        if (ground) {
            // The same end value as in stepBulletsNear, where life is set to 0 on impact and then
            // lowered by 2.
            b.life = -2;
            continue;
        }
        b.x = wrapCoord(x + b.vx / 2);
        b.y = y + b.vy / 2;
        b.z = wrapCoord(z + b.vz / 2);
        b.life = inGroundAt(b.x, b.y, b.z) ? -2 : b.life - 2;
    }
}

// The others in the order of the list, hits and their damage as they come; bullets the
// damage may add make their whole step here.
void stepBulletsNear(WorldState& world, size_t count) {
    // The bound is worked out again on each turn, as damage may add bullets. First come the noted
    // indexes, then the added ones: with a count of 100 and 3 noted bullets, n = 3 means bullet
    // 100.
    for (size_t n = 0; n < world.bulletNear.size() + (world.bullets.size() - count); ++n) {
        const size_t i = n < world.bulletNear.size() ? world.bulletNear[n]
                                                     : count + (n - world.bulletNear.size());
        for (int half = 0; half < 2 && world.bullets[i].life > 0; ++half) {
            // Fetched for each half, since damage in the first may have moved the list.
            Bullet& b = world.bullets[i];
            b.x = wrapCoord(b.x + b.vx / 2);
            b.y += b.vy / 2;
            b.z = wrapCoord(b.z + b.vz / 2);
            if (world.inGround(b.x, b.y, b.z, 0)) {
                b.life = 0;
                break;
            }
            const V3 at{b.x, b.y, b.z};
            const int32_t idx = world.contactGrid.firstMatch(at.x, at.z, 0, [&](int32_t k) {
                const Unit& u = world.units[static_cast<size_t>(k)];
                // Ground fire hits aircraft alone, parked ones included. A bullet never hits the
                // unit that fired it.
                return !u.destroyed && k != b.owner && u.category != kCategoryScenery &&
                       (!b.groundFire || u.category == kCategoryAircraft) && insideBox(u, at);
            });
            if (idx < 0)
                continue;
            const Unit& u = world.units[static_cast<size_t>(idx)];
            // Life goes to 0 before damage is dealt, which ends the half-step loop. Owner and
            // damage are copied because b may no longer be valid after the call.
            b.life = 0;
            const int32_t owner = b.owner;
            const int32_t amount = b.damage;
            if (owner >= 0 && owner == world.playerIndex && (u.side & 6))
                ++world.counters.gunHits;
            damage(world, idx, amount, WorldState::position(u), owner);
        }
        // Goes through the index and not a reference, for the same reason.
        world.bullets[i].life -= 2;
    }
}

}  // namespace

// The bullets are stepped in two passes. The first touches neither units nor random numbers, so
// moving those bullets ahead of the others does not change any hit. The count is taken beforehand
// so that the second pass can tell bullets added by damage from those already there. Spent bullets
// are erased last, because bulletNear holds positions in the list.
void bulletStep(WorldState& world) {
    if (!world.contactGridKept)
        buildContactGrid(world);
    const size_t count = world.bullets.size();
    stepBulletsAway(world, count);
    stepBulletsNear(world, count);
    std::erase_if(world.bullets, [](const Bullet& b) { return b.life <= 0; });
}

}  // namespace sim

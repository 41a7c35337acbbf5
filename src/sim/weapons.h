// Launchers, the gun, decoys, damage and destruction, and the player's weapon and target
// selection. Computer units use the same launch, gun, decoy and damage operations as the player.
#pragma once

#include <cstdint>

#include "sim/torus.h"
#include "sim/vec.h"

namespace sim {

class WorldState;
struct Unit;
struct WeaponType;

// Weapon table indices with a fixed role.
enum : int32_t {
    kWeaponGun = 0,
    kWeaponBomb = 3,
    kWeaponSiteMissile = 4,
};

// Player targets must lie within this range (wu).
inline constexpr double kTargetRange = 15200.0;

// ---- Launchers ----

// Appends a Missile (or bomb) at the owner, 0.5 wu below it. fromAircraft gives the 20-step drop
// phase. target may be -1. speed16 is the launch speed in 16.16 wu per step.
void launch(WorldState& world, int32_t owner, int32_t weapon, int32_t target, double heading,
            double pitch, int64_t speed16, bool fromAircraft);

// Appends a Bullet at owner + 2 × direction moving at baseVelocity + direction × muzzle16/65536.
// direction should be a unit vector. groundFire bullets hit aircraft only.
void fireGun(WorldState& world, int32_t owner, const V3& direction, const V3& baseVelocity,
             int64_t muzzle16, bool groundFire);

// One flare (flare = true) or chaff at the unit's position, life 200; posts no WorldEvent.
// Callers that want the release sound post WorldEvent 23 themselves.
void releaseDecoy(WorldState& world, int32_t unit, bool flare);

// ---- Damage ----

// Hit points −= amount × a random factor in about [0.5, 1); destroys at 0 or below. Nothing for a
// destroyed or invalid unit. attacker may be -1.
void damage(WorldState& world, int32_t unit, int32_t amount, const V3& position, int32_t attacker);

// Once per unit: Blast, WreckRecord, events, notices and kill counters; the player crashes.
void destroy(WorldState& world, int32_t unit, const V3& position, int32_t attacker);

// ---- Player actions ----

void nextWeapon(WorldState& world);
void selectWeapon(WorldState& world, int32_t n);
void toggleRadar(WorldState& world);
// Enter: the nearest enemies in range become the radar contacts, the nearest the target.
void radarScan(WorldState& world);
// The living unit nearest the nose direction (within about 12.7°).
void boresightLock(WorldState& world);
// Next (direction > 0) or previous target in the unit list in front of the player.
void cycleTarget(WorldState& world, int32_t direction);
// [ and ]: steps through the radar contacts.
void cycleContact(WorldState& world, int32_t direction);
// One flare and one chaff, each while any remain, with the release sound.
void releaseCountermeasures(WorldState& world);

// ---- Queries shared with the AI, HUD and goals ----

// The unit's velocity in wu per step: the player's flight velocity, others from heading, pitch
// and speed.
V3 unitVelocity(const WorldState& world, int32_t unit);
// (sin h cos p, sin p, cos h cos p).
V3 directionOf(double heading, double pitch);
// 1 airborne aircraft, 2 ground unit, structure or landed aircraft; plus 64 when the unit is the
// subject of a goal entry outside the failure section. 0 for an invalid unit.
int32_t targetClass(const WorldState& world, int32_t unit);
// The weapon's target flags accept the unit (bit 0 airborne aircraft, bit 1 the rest).
bool weaponAccepts(const WeaponType& weapon, const Unit& unit);
// The table entry, or nullptr for an index outside the table.
const WeaponType* weaponType(const WorldState& world, int32_t weapon);

// The two counters the dynamic music reads; reading resets them.
struct ShotCounters {
    int32_t atPlayer = 0;
    int32_t byFriends = 0;
};
ShotCounters takeShotCounters(WorldState& world);

// ---- Step parts, called in their places by the World's step ----

// The player's trigger: the bay-door launch sequence of the selected station, or the gun.
void playerWeapons(WorldState& world);
// Tracks the locked target with the seeker, or clears the lock.
void seekerUpdate(WorldState& world);
// The index of what a missile, bomb or bullet can hit (the World's contactGrid).
void buildContactGrid(WorldState& world);
// Missiles, bombs, decoys and blasts; builds the contact index unless the step keeps one.
void missileStep(WorldState& world);
// Bullets and their hits; builds the contact index unless the step keeps one.
void bulletStep(WorldState& world);

}  // namespace sim

/*
 * Hands the weapon, target, countermeasure and wingman keys on to the simulation's free functions
 * and keeps no state of its own. The sim:: prefix is essential: most members share their
 * function's name, and without it such a member would call itself without end.
 */
#include "app/world_targets.h"

#include "sim/weapons.h"
#include "sim/wingmen.h"
#include "sim/world.h"

namespace vtr {

void WorldTargets::selectWeapon(sim::World& world, int station) {
    sim::selectWeapon(world, station);
}

void WorldTargets::nextWeapon(sim::World& world) {
    sim::nextWeapon(world);
}

void WorldTargets::cycleTarget(sim::World& world, int direction) {
    sim::cycleTarget(world, direction);
}

void WorldTargets::cycleContact(sim::World& world, int direction) {
    sim::cycleContact(world, direction);
}

void WorldTargets::buildTargetList(sim::World& world) {
    // Filling the list is the radar scan itself; there is no separate list here.
    sim::radarScan(world);
}

void WorldTargets::targetNearestNose(sim::World& world) {
    sim::boresightLock(world);
}

void WorldTargets::releaseCountermeasures(sim::World& world) {
    sim::releaseCountermeasures(world);
}

void WorldTargets::wingmanCommand(sim::World& world, int command) {
    // The acknowledgement (or its absence) is the player's feedback; nothing more to report.
    sim::wingmanCommand(world, command);
}

}  // namespace vtr

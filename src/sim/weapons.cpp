// Weapons, missiles, bullets and damage.
#include "sim/world.h"

namespace sim {

void World::playerWeapons() {}
void World::seekerUpdate() {}
void World::missileStep() {}
void World::bulletStep() {}

}  // namespace sim

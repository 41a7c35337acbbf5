// Mission goals and scripted events.
#include "sim/world.h"

namespace sim {

void World::evaluateGoals() {}

}  // namespace sim

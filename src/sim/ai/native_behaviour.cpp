// The native behaviour of the computer units and the ground air defence.
#include "sim/world.h"

namespace sim {

void World::nativeUnitUpdate(int32_t) {}
void World::groundAirDefence() {}

}  // namespace sim

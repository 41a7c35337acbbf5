// A 64-bit fingerprint of the World's state after a step: what a replay compares with the
// recording to find the first step where it went another way.
#pragma once

#include <cstdint>

namespace sim {
class World;
}

namespace vtr {

// FNV-1a 64 over the bit patterns of the mission time, the player's flight, every unit's pose,
// state and damage, the weapons in flight, the goals, the event flags, the notices and the
// generator's next draw. Equal Worlds give equal hashes on every platform.
uint64_t worldStateHash(const sim::World& world);

}  // namespace vtr

// The JSON lines of a vtrsim trace, built from the World as it stands.
#pragma once

#include <cstdint>
#include <string>

#include "sim/mission_types.h"

namespace sim {
class World;
}

namespace vtr {

std::string missionLine(const sim::World& world, const std::string& id, int timeOfDay);
// seconds: the notice's duration as posted (its expiry minus the time it was posted at).
std::string noticeLine(int64_t step, double time, const sim::Notice& notice, double seconds);
std::string eventLine(int64_t step, const sim::WorldEvent& event);
std::string stateLine(int64_t step, const sim::World& world);
std::string outcomeLine(const sim::World& world);

}  // namespace vtr

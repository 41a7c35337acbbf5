// The taxi-route dump of VTR_TAXIDUMP: where the player and its group stand at a mission load,
// and the taxi routes their aircraft will follow, for checking a mission's airfield by hand.
#pragma once

#include <string>

#include "platform/platform.h"

namespace sim {
class World;
}

namespace vtr {

inline constexpr const char* kTaxiDumpVariable = "VTR_TAXIDUMP";
inline constexpr const char* kTaxiDumpFileName = "taxidump.txt";

// One line for the player (position, heading in degrees, taxi route number and group), then one
// line for every other unit of the player's group (name, wing number, state, position, heading,
// taxi route number and the points of that route).
std::string taxiDumpText(const sim::World& world, const std::string& missionId);

// With VTR_TAXIDUMP set, writes the dump to path ("taxidump.txt": the current directory) through
// a temporary file beside it. False when the variable is not set or the file could not be
// written.
bool writeTaxiDumpIfAsked(platform::Platform& platform, const sim::World& world,
                          const std::string& missionId,
                          const std::string& path = kTaxiDumpFileName);

}  // namespace vtr

// Loading a mission file (".ORF") into a World, with the tables of the legacy image and the
// editor's options.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sim/mission_types.h"

namespace vtr {
class LegacyImage;
class ResourceArchive;
}  // namespace vtr

namespace sim {

class WorldState;

// The archive member of a mission.
std::string missionFileName(const std::string& name);

// Loads name + ".ORF" into the world: legacy tables, units, reserve, taxi networks, routes,
// goals, texts, then the options when given, and keeps the unit list for restart. Objects of
// appearance 1 load only when world.mission.optionalUnits is set. A missing file leaves the
// world as it was and sets errorText to "No such mission: " + name.
bool loadMission(WorldState& world, const vtr::ResourceArchive& archive,
                 const vtr::LegacyImage& image, const std::string& name, std::string& errorText,
                 const MissionOptions* options = nullptr);

// The file part of the load on bytes already in memory. A section that runs past the end of the
// bytes keeps its complete records and ends the parse there; true when every section was whole.
bool parseMission(WorldState& world, std::span<const uint8_t> bytes);

// The editor's options onto a parsed mission (goals replaced, placeholders removed, groups and
// reserve units activated).
void applyMissionOptions(WorldState& world, const MissionOptions& options);

// The aircraft and weapon types and the flight tables, copied from the image.
void readLegacyTables(WorldState& world, const vtr::LegacyImage& image);

}  // namespace sim

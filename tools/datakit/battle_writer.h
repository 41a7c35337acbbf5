// Battles for benchmarks, soak runs and trace comparisons: the 300-unit battle of every kind of
// unit, and square blocks of airborne fighters of two sides for measuring how the step grows.
#pragma once

#include <string>
#include <vector>

#include "datakit/mission_writer.h"

namespace datakit {

class ArchiveWriter;
class ImageWriter;

// Fighters of both sides in the air, a flight taxiing out to take off, missile sites with their
// launchers, anti-aircraft guns, armour and structures; the player high above the front.
MissionWriter battleMission();

// `fighters` airborne fighters, sides alternating, on a square grid 300 wu apart, the two
// sides heading at each other; the player above the block.
MissionWriter scaleMission(int fighters);

// The mission id of a scale battle: "SC1000" for 1000 fighters (archive names stay within 8.3).
std::string scaleMissionId(int fighters);

// Adds "BATTLE" and one scale battle per count to the archive with their mission list, a
// rolling height field and the terrain files they start on; the image gets the legacy tables.
void addBattles(ArchiveWriter& archive, ImageWriter& image, const std::vector<int>& scaleCounts);

}  // namespace datakit

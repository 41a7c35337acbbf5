// The demo's four regions: height fields with flat airfields, tile sets drawn by our own code,
// shading pictures and the cell map that each mission of a region uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"

namespace demodata {

// A runway along z whose middle lies on a cell corner; it runs kRunwayHalfLength either way.
struct Airfield {
    double x = 0;  // wu, the runway's centre line
    double z = 0;  // wu, the runway's middle
};

constexpr double kRunwayHalfLength = 512;
constexpr double kRunwayHalfWidth = 8;

struct RegionLayout {
    int set = 1;  // terrain set number; the mission's region byte is set - 1
    std::string name;
    uint8_t fieldLevel = 4;          // height sample value of the airfields
    std::array<Airfield, 2> fields;  // [0] the player's side, [1] the enemy's
};

// ISLAND, SNOW, DESERT, JUNGLE (sets 1..4).
const std::array<RegionLayout, 4>& demoRegions();

// 512 × 512 height samples of set 1..4, row = z.
std::vector<uint8_t> regionHeights(int set);

// "BIN%02d.BIN", "DEPTH%02d.PCX" and "SHADOW%02d.PCX" of every region.
void putDemoTerrainSets(datakit::ArchiveWriter& archive);
// The cell map of a region, written as mission + ".REF".
std::vector<uint8_t> regionCellMap(int set);

}  // namespace demodata

// Puts the native AI's formation tables into a legacy image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "datakit/image_writer.h"

namespace datakit {

// Where our images keep the slot entries (the eight table offsets point into this area).
constexpr uint32_t kFormationDataOffset = 0x25620;
constexpr int kFormationSlotsPerSet = 10;

// One slot: lateral, vertical, longitudinal offsets in wu (stored as 16.16).
struct FormationSlotRecord {
    double lateral = 0;
    double vertical = 0;
    double longitudinal = 0;
};

using FormationSets = std::array<std::vector<FormationSlotRecord>, 8>;

// Formations of our own design: echelon right, echelon left, line abreast, trail, vee, a wide
// combat spread, a stepped-up box and a low trail.
FormationSets defaultFormations();

// Writes the table offsets at 0x255FC and every set's slot entries (20 bytes each: the three
// 16.16 values then zeros), set after set from dataOffset on.
void putFormationTables(ImageWriter& image, const FormationSets& sets,
                        uint32_t dataOffset = kFormationDataOffset);

}  // namespace datakit

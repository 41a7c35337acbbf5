// Formation slot offsets: eight tables in the legacy image, with a fixed pair of slots as the
// fallback.
#pragma once

#include <cstdint>

namespace vtr {
class LegacyImage;
}

namespace sim {

// The image holds the image offsets of the eight formation tables here (32-bit each).
inline constexpr uint32_t kFormationTableOffsets = 0x255FC;
inline constexpr int32_t kFormationSets = 8;
// One slot entry: lateral, vertical and longitudinal offsets (16.16 wu), then unused bytes.
inline constexpr uint32_t kFormationEntrySize = 20;
// Entries at or below this offset are not formation data.
inline constexpr uint32_t kFormationEntryFloor = 0x20000;

struct FormationOffset {
    double lateral = 0;       // along the leader's right axis, wu
    double vertical = 0;      // along the leader's up axis
    double longitudinal = 0;  // along the leader's forward axis
};

// The offset of a slot: from the image for slots above 0 of sets 0..7 when the entry lies inside
// it, else 20 wu to the side (right for odd slots, left for even) and 16 wu behind.
FormationOffset formationOffset(const vtr::LegacyImage* image, int32_t formationSet,
                                int32_t formationSlot);

}  // namespace sim

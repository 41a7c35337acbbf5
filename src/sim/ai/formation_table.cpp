/*
 * Looks up a wingman's slot through a table of offsets in the image, and falls back to a fixed
 * place beside and behind the leader whenever a lookup or read fails.
 */
#include "sim/ai/formation_table.h"

#include "data/byte_reader.h"
#include "data/legacy_image.h"

namespace sim {
namespace {

FormationOffset fallback(int32_t slot) {
    const double side = (slot & 1) ? 1.0 : -1.0;
    return {20.0 * side, 0.0, -16.0};
}

}  // namespace

FormationOffset formationOffset(const vtr::LegacyImage* image, int32_t set, int32_t slot) {
    if (!image || slot <= 0 || set < 0 || set >= kFormationSets)
        return fallback(slot);
    const std::span<const uint8_t> bytes = image->data();
    uint32_t table = 0;
    if (!vtr::readU32LE(bytes, kFormationTableOffsets + 4u * static_cast<uint32_t>(set), table))
        return fallback(slot);
    // 64-bit so that a table offset near the top of the range cannot wrap below the floor.
    const int64_t entry = static_cast<int64_t>(table) +
                          static_cast<int64_t>(kFormationEntrySize) * slot -
                          static_cast<int64_t>(kFormationEntrySize);
    if (entry <= static_cast<int64_t>(kFormationEntryFloor) ||
        entry > static_cast<int64_t>(bytes.size()))
        return fallback(slot);
    vtr::ByteReader r(bytes, static_cast<size_t>(entry));
    int32_t lateral = 0, vertical = 0, longitudinal = 0;
    // The range test above covers just the start of the entry; these reads catch one cut off by
    // the end of the image.
    if (!r.i32(lateral) || !r.i32(vertical) || !r.i32(longitudinal))
        return fallback(slot);
    return {lateral / 65536.0, vertical / 65536.0, longitudinal / 65536.0};
}

}  // namespace sim

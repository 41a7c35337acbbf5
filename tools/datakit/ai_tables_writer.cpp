/*
 * Generates eight formations as real-valued slot offsets, then writes any such group of sets as an
 * offset table plus fixed-point entries.
 */
#include "datakit/ai_tables_writer.h"

#include <cmath>

#include "sim/ai/formation_table.h"

namespace datakit {
namespace {

int32_t fixed16(double wu) {
    return static_cast<int32_t>(std::lround(wu * 65536.0));
}

}  // namespace

FormationSets defaultFormations() {
    FormationSets sets;
    for (int n = 1; n <= kFormationSlotsPerSet; ++n) {
        const double k = n;
        // Integer division pairs the slots: n = 3 and n = 4 both give 2, so the sets that use side
        // put them equally far out on opposite sides.
        const double pair = (n + 1) / 2;           // 1, 1, 2, 2, ...
        const double side = (n & 1) ? 1.0 : -1.0;  // right for odd slots
        sets[0].push_back({24 * k, 0, -18 * k});
        sets[1].push_back({-24 * k, 0, -18 * k});
        sets[2].push_back({side * 30 * pair, 0, 0});
        sets[3].push_back({0, -3 * k, -36 * k});
        sets[4].push_back({side * 22 * pair, 0, -20 * pair});
        sets[5].push_back({side * 120 * pair, 10 * pair, -10});
        sets[6].push_back({side * 26 * pair, 8 * k, -26 * pair});
        sets[7].push_back({side * 6 * pair, -2 * k, -48 * k});
    }
    return sets;
}

void putFormationTables(ImageWriter& image, const FormationSets& sets, uint32_t dataOffset) {
    uint32_t at = dataOffset;
    for (size_t s = 0; s < sets.size(); ++s) {
        // The offset is written before the set's entries advance it, so an empty set would get the
        // same offset as the set after it. No entry count is stored.
        image.putU32(sim::kFormationTableOffsets + 4 * static_cast<uint32_t>(s), at);
        for (const FormationSlotRecord& r : sets[s]) {
            image.putI32(at + 0, fixed16(r.lateral));
            image.putI32(at + 4, fixed16(r.vertical));
            image.putI32(at + 8, fixed16(r.longitudinal));
            at += sim::kFormationEntrySize;
        }
    }
}

}  // namespace datakit

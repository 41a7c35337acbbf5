// Cell maps: every tile and orientation, and a demo mission's map.
#include "datakit/terrain_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_cellmap) {
    seeds.add("all_cells.ref", datakit::cellMapRef([](int r, int c) { return (r * 7 + c) & 127; },
                                                   [](int r, int c) { return (r + c) & 7; }));
    seeds.add("demo.ref", seeds::demoMember("DM01.REF"));
}

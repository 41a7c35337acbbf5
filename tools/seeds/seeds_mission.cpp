// Mission files: a small one, and demo missions with routes, taxiing fighters, goals and texts
// (the first byte's top bit asks the fuzz target for the optional units as well).
#include "datakit/mission_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_mission) {
    datakit::MissionWriter small;
    small.add("VTR", 32768, -16, 30000, 0, 2).id = 1;
    small.add("MIG29", 40000, 16000, 40000, 0, 4).appearance = 1;
    seeds.add("small.orf", small.build());
    for (const char* id : {"DM01", "DM05", "QMC01", "C1M1", "C5M2"})
        seeds.add(std::string(id) + ".orf", seeds::demoMember(std::string(id) + ".ORF"));
}

// Model packages: the small jet (two variants, textured body) and the demo's own jet with its
// cockpit, moving surfaces and afterburner.
#include "datakit/model_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_model_package) {
    seeds.add("small_jet.pak", datakit::writeModelPackage(datakit::smallJetPackage("SKIN.PCX")));
    for (const char* name : {"VTR", "MIG29", "HANGAR", "SAMSITE"}) {
        std::vector<uint8_t> bytes = seeds::demoMember(std::string(name) + ".PAK");
        if (!bytes.empty())
            seeds.add(std::string(name) + ".pak", bytes);
    }
}

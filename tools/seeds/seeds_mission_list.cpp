// Mission lists and mission headers: the fixture's list, the demo's and a mission header.
#include "datakit/front_end_fixture.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_mission_list) {
    const datakit::FrontEndFixture f = datakit::FrontEndFixture::standard();
    seeds.add("fixture.msn", datakit::missionListBytes(f.quick, f.campaigns));
    seeds.add("demo.msn", seeds::demoMember("VTR.MSN"));
    seeds.add("header.orf", datakit::missionFileBytes(f.quick[0]));
}

// Flight recordings: a short flight with stick movement, keys with modifiers, a restart,
// controller commands, the throttle lever, the end notice and state checks; the same flight cut
// short; a flight from the menus with quick-mission options.
#include <span>
#include <vector>

#include "records/recording.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_recording) {
    vtr::RecordingHeader header;
    header.programVersion = "vtrnative";
    header.missionId = "M01";
    header.archiveHash = 0x6A09E667F3BCC908ull;
    header.imageHash = vtr::fnv1a64(seeds::demoImageBytes());
    header.hudBrightness = 0.8f;
    vtr::RecordingWriter writer(header);
    writer.key({0x0C, false, false, false, false, false, 0xBD});
    for (int i = 0; i < 600; ++i) {
        sim::ControlSample s;
        if (i > 100 && i < 140)
            s.stickY = -(i - 100);
        s.fire = (i == 300) ? 1 : 0;
        if (i == 400) {
            writer.restart();
            writer.key({0x22, false, true, true, false, false, 'G'});
        }
        if (i == 200) {
            writer.command(5);
            writer.throttle(87);
            writer.throttleStep(-1);
        }
        if (i == 500)
            writer.endNotice();
        writer.step(s);
        if (writer.steps() % vtr::kRecordingCheckSteps == 0)
            writer.stateHash(0x9E3779B97F4A7C15ull * writer.steps());
    }
    const std::vector<uint8_t> whole = writer.finish();
    seeds.add("flight.vtrrec", whole);
    seeds.add("cut.vtrrec", std::span<const uint8_t>(whole.data(), whole.size() / 2));
    vtr::RecordingWriter empty(vtr::RecordingHeader{});
    seeds.add("empty.vtrrec", empty.finish());

    vtr::RecordingHeader menus = header;
    menus.missionId = "QMC01";
    menus.optionalUnits = true;
    menus.invertedElevator = true;
    sim::MissionOptions options;
    options.foreign[0] = {2, 3, 4};
    options.missileSiteCount = 2;
    menus.missionOptions = options;
    vtr::RecordingWriter quick(menus);
    for (int i = 0; i < 90; ++i)
        quick.step({});
    seeds.add("quick.vtrrec", quick.finish());
}

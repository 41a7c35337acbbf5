// Flight recordings: a short flight with stick movement, keys with modifiers and a restart, and
// the same flight cut short.
#include <span>
#include <vector>

#include "app/recording.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_recording) {
    vtr::RecordingHeader header;
    header.programVersion = "vtrnative";
    header.missionId = "M01";
    header.archiveHash = 0x6A09E667F3BCC908ull;
    header.imageHash = vtr::fnv1a64(seeds::demoImageBytes());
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
        writer.step(s);
    }
    const std::vector<uint8_t> whole = writer.finish();
    seeds.add("flight.vtrrec", whole);
    seeds.add("cut.vtrrec", std::span<const uint8_t>(whole.data(), whole.size() / 2));
    vtr::RecordingWriter empty(vtr::RecordingHeader{});
    seeds.add("empty.vtrrec", empty.finish());
}

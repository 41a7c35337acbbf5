// The flight recording reader on any bytes: it ends, every step it gives writes back to a
// recording that reads the same steps again. A run record can claim billions of quiet steps, so
// only the first ones are taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/recording.h"

// Well past the seeds' flights, and the same paths as any more would take.
constexpr size_t kMaxSteps = 1 << 12;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::RecordingReader reader(std::span<const uint8_t>(data, size));
    if (!reader.ok())
        return 0;
    vtr::RecordingWriter writer(reader.header());
    std::vector<vtr::RecordedStep> steps;
    vtr::RecordedStep step;
    while (steps.size() < kMaxSteps && reader.next(step)) {
        if (step.restart)
            writer.restart();
        for (const vtr::RecordedKey& key : step.keys)
            writer.key(key);
        if (step.ranStep)
            writer.step(step.sample);
        steps.push_back(step);
    }
    const std::vector<uint8_t> again = writer.finish();
    vtr::RecordingReader back(again);
    if (!back.ok())
        std::abort();
    for (const vtr::RecordedStep& s : steps) {
        vtr::RecordedStep b;
        if (!back.next(b) || b.ranStep != s.ranStep || b.restart != s.restart || b.keys != s.keys ||
            b.sample.stickX != s.sample.stickX || b.sample.stickY != s.sample.stickY ||
            b.sample.rudder != s.sample.rudder || b.sample.fire != s.sample.fire ||
            b.sample.airbrake != s.sample.airbrake)
            std::abort();
    }
    if (steps.size() < kMaxSteps && (back.next(step) || !back.complete()))
        std::abort();
    return 0;
}

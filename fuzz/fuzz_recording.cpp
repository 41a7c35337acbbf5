// The flight recording reader on any bytes: it ends, every step it gives writes back to a
// recording that reads the same steps again. A run record can claim billions of quiet steps, so
// only the first ones are taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "records/recording.h"

// Well past the seeds' flights, and the same paths as any more would take.
constexpr size_t kMaxSteps = 1 << 12;

namespace {

void write(vtr::RecordingWriter& writer, const vtr::RecordedStep& step) {
    using Kind = vtr::RecordedInput::Kind;
    if (step.stateHash)
        writer.stateHash(*step.stateHash);
    for (const vtr::RecordedInput& in : step.inputs) {
        switch (in.kind) {
            case Kind::Key:
                writer.key(in.key);
                break;
            case Kind::Restart:
                writer.restart();
                break;
            case Kind::Command:
                writer.command(in.value);
                break;
            case Kind::Throttle:
                writer.throttle(in.value);
                break;
            case Kind::ThrottleStep:
                writer.throttleStep(in.value);
                break;
            case Kind::EndNotice:
                writer.endNotice();
                break;
        }
    }
    if (step.ranStep)
        writer.step(step.sample);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::RecordingReader reader(std::span<const uint8_t>(data, size));
    if (!reader.ok())
        return 0;
    // The writer writes the current version: a version 1 recording reads back as version 2.
    vtr::RecordingWriter writer(reader.header());
    std::vector<vtr::RecordedStep> steps;
    vtr::RecordedStep step;
    while (steps.size() < kMaxSteps && reader.next(step)) {
        write(writer, step);
        steps.push_back(step);
    }
    const std::vector<uint8_t> again = writer.finish();
    vtr::RecordingReader back(again);
    if (!back.ok() ||
        back.header().missionOptions.has_value() != reader.header().missionOptions.has_value())
        std::abort();
    for (const vtr::RecordedStep& s : steps) {
        vtr::RecordedStep b;
        if (!back.next(b) || b.ranStep != s.ranStep || b.restart != s.restart || b.keys != s.keys ||
            b.inputs != s.inputs || b.stateHash != s.stateHash ||
            b.sample.stickX != s.sample.stickX || b.sample.stickY != s.sample.stickY ||
            b.sample.rudder != s.sample.rudder || b.sample.fire != s.sample.fire ||
            b.sample.airbrake != s.sample.airbrake)
            std::abort();
    }
    if (steps.size() < kMaxSteps && (back.next(step) || !back.complete()))
        std::abort();
    return 0;
}

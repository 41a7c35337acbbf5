// Reads a WAV member of the archive into the mixer's mono float samples.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vtr {

struct WavSound {
    std::vector<float> samples;  // mono, nominally −1..1; empty when nothing decoded
    int rate = 22050;            // samples per second
    int channels = 1;            // as the file says (the samples are their mean)
    int bits = 16;
};

// The highest sample rate taken from a file; above it (or at 0) the sound is refused, since its
// playback step would be meaningless.
inline constexpr uint32_t kMaxWavRate = 768000;

// Walks the RIFF chunks from offset 12; decodes the first "data" chunk with the "fmt " values
// seen before it (1 channel, 16 bits, 22050 Hz when none). The result has no samples when the
// bytes are not a WAV (44 bytes or fewer, no "RIFF"), hold no complete frame, or give a format
// that cannot be played (no channels, frames narrower than their samples, a rate of 0 or past
// kMaxWavRate).
WavSound readWav(std::span<const uint8_t> bytes);

}  // namespace vtr

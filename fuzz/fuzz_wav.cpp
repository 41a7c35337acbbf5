// The WAV reader on any bytes, then the decoded sound through the mixer's voice arithmetic at a
// pitch and loop taken from the input: no read outside the bytes, no endless loop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "audio/mixer_voice.h"
#include "audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vtr::WavSound s = vtr::readWav(std::span(data, size));
    if (s.samples.empty())
        return 0;
    float pitch = 1.0f;
    if (size >= 4)
        std::memcpy(&pitch, data + size - 4, 4);
    vtr::Voice v;
    v.sound = 0;
    v.step = vtr::voiceStep(s.rate, pitch);
    v.volume = 1.0f;
    v.pan = static_cast<float>(data[size / 2]) / 128.0f - 1.0f;
    v.loop = (data[0] & 1) != 0;
    v.active = true;
    std::vector<float> mix(size_t{vtr::kFramesPerBuffer} * 2);
    for (int b = 0; b < 4 && v.active; ++b)
        vtr::mixVoice(v, s.samples, 1.0f, mix.data());
    for (float x : mix)
        (void)vtr::softClip(x);
    return 0;
}

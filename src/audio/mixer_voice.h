// The mixer's arithmetic: one voice mixed into a 20 ms buffer, and the soft clip to 16 bits.
#pragma once

#include <cstdint>
#include <vector>

namespace vtr {

inline constexpr int kMixRate = 44100;
inline constexpr int kFramesPerBuffer = 882;  // 20 ms
inline constexpr int kBufferBytes = kFramesPerBuffer * 4;
inline constexpr int kBufferCount = 4;
inline constexpr int kChannelCount = 8;
inline constexpr int kMaxOneShots = 25;

struct Voice {
    int32_t sound = -1;   // sound index, −1 none
    double position = 0;  // read position in source samples
    double step = 0;      // source samples per output sample
    float volume = 0;     // 0..1
    float pan = 0;        // −1 left .. +1 right
    float pitch = 1;
    bool loop = false;
    bool active = false;
};

// rate / 44100 × pitch; a negative or non-finite result holds the voice still instead of
// letting it read before its first sample.
double voiceStep(int rate, float pitch);

// Adds the voice's next kFramesPerBuffer frames into mix (left, right interleaved) and advances
// it; a voice that runs off the end of a sound without looping becomes inactive there. A voice
// over an empty sound becomes inactive at once.
void mixVoice(Voice& voice, const std::vector<float>& samples, float effectsVolume, float* mix);

// x / (1 + 0.35 |x|), clamped to −1..1, times 32000, truncated toward zero.
int16_t softClip(float x);

}  // namespace vtr

#include "audio/mixer_voice.h"

#include <algorithm>
#include <cmath>

namespace vtr {

double voiceStep(int rate, float pitch) {
    const double step = static_cast<double>(rate) / kMixRate * static_cast<double>(pitch);
    return std::isfinite(step) && step > 0 ? step : 0.0;
}

void mixVoice(Voice& v, const std::vector<float>& samples, float effectsVolume, float* mix) {
    const size_t n = samples.size();
    if (n == 0) {
        v.active = false;
        return;
    }
    const auto count = static_cast<double>(n);
    const float left = std::min(1.0f - v.pan, 1.0f) * v.volume * effectsVolume;
    const float right = std::min(1.0f + v.pan, 1.0f) * v.volume * effectsVolume;
    // The end test works on the double so that a position far past the end (a huge step) never
    // reaches the integer conversion.
    if (!(v.position >= 0))
        v.position = 0;
    for (int f = 0; f < kFramesPerBuffer; ++f) {
        if (!(v.position < count)) {
            if (!v.loop) {
                v.active = false;
                return;
            }
            v.position -= count;
            if (!(v.position < count))
                v.position = 0;
        }
        const auto g = static_cast<size_t>(v.position);
        const float s0 = samples[g];
        const float s1 = g + 1 < n ? samples[g + 1] : (v.loop ? samples[0] : s0);
        const float s = s0 + static_cast<float>(v.position - static_cast<double>(g)) * (s1 - s0);
        mix[2 * f] += left * s;
        mix[2 * f + 1] += right * s;
        v.position += v.step;
    }
}

int16_t softClip(float x) {
    float y = x / (1.0f + 0.35f * std::fabs(x));
    if (std::isnan(y))  // an infinite sum (or NaN) must not reach the integer conversion
        y = x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
    y = std::clamp(y, -1.0f, 1.0f);
    return static_cast<int16_t>(y * 32000.0f);
}

}  // namespace vtr

/*
 * Holds the table of time-of-day presets and copies a chosen one into a SkyState, turning its
 * 0..255 colours into 0..1 on the way. applyTimeOfDay writes the colours, shadow opacity, index
 * and sun direction, while applySkySettings writes the clouds and fog distance. The two touch
 * different fields, so they can run in either order. timeOfDayTransform then reads the matrix and
 * offset from that state.
 */
#include "render/time_of_day.h"

#include <algorithm>
#include <cmath>

namespace vtr {

namespace {

// An identity matrix with a zero offset, so this preset leaves a colour in 0..1 unchanged.
constexpr TimeOfDay kDay = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {188, 213, 233}, 0.5f, SkyBody::Sun, 3.0f};

// The position is the preset's index, so kNames must keep the same order.
constexpr std::array<TimeOfDay, kTimeOfDayCount> kPresets = {{
    kDay,
    kDay,
    {{0.202f, 0.021f, 0.087f, -0.044f, 0.237f, 0.104f, -0.039f, 0.015f, 0.366f},
     {-2.646f, -3.593f, -3.063f},
     {14, 14, 27},
     0.3f,
     SkyBody::Moon,
     2.5f},
    {{0.577f, 0.014f, -0.012f, -0.049f, 0.559f, 0.04f, -0.027f, 0.003f, 0.656f},
     {2.204f, 1.103f, 3.55f},
     {104, 105, 150},
     0.45f,
     SkyBody::Sun,
     3.5f},
    {{0.386f, 0.047f, -0.101f, -0.032f, 0.469f, -0.105f, 0.041f, 0.0f, 0.295f},
     {18.571f, 18.889f, 18.154f},
     {99, 93, 96},
     0.2f,
     SkyBody::None,
     0.0f},
    {{1.007f, 0.064f, -0.098f, 0.0f, 0.61f, 0.042f, 0.005f, 0.025f, 0.539f},
     {10.779f, 2.982f, 0.811f},
     {213, 138, 105},
     0.45f,
     SkyBody::Sun,
     3.5f},
}};

constexpr std::array<const char*, kTimeOfDayCount> kNames = {"Day",  "Day",      "Night",
                                                             "Dusk", "Overcast", "Sunset"};

// Turns 0 into 1 as well, unlike timeOfDayPreset, which accepts 0.
int validIndex(int index) {
    return index >= 1 && index <= 5 ? index : 1;
}

}  // namespace

const TimeOfDay& timeOfDayPreset(int index) {
    return kPresets[static_cast<size_t>(index >= 0 && index < kTimeOfDayCount ? index : 1)];
}

const char* timeOfDayName(int index) {
    return kNames[static_cast<size_t>(validIndex(index))];
}

int chooseTimeOfDay(int optionValue, int missionValue) {
    return validIndex(optionValue != 0 ? optionValue : missionValue);
}

// Visibility 0 gives 0.35 * 260000 = 91000 metres, 50 gives 175500 and 100 gives the full 260000.
float fogDistanceForVisibility(int visibility) {
    const int v = std::clamp(visibility, 0, 100);
    return (static_cast<float>(v) * 0.65f / 100.0f + 0.35f) * 260000.0f;
}

// The result has length 1, with y as height; at the angles set in the header each component is
// about 0.577.
std::array<float, 3> sunDirection() {
    constexpr double kDegrees = 3.14159265358979323846 / 180.0;
    const double a = kSunAzimuthDegrees * kDegrees;
    const double e = kSunElevationDegrees * kDegrees;
    return {static_cast<float>(std::sin(a) * std::cos(e)), static_cast<float>(std::sin(e)),
            static_cast<float>(std::cos(a) * std::cos(e))};
}

// Stores the corrected index, so state.index stays within 1..5 after this call.
void applyTimeOfDay(SkyState& state, int index) {
    const int i = validIndex(index);
    const TimeOfDay& t = kPresets[static_cast<size_t>(i)];
    for (size_t c = 0; c < 3; ++c) {
        state.sky[c] = static_cast<float>(t.sky[c]) / 255.0f;
        state.offset[c] = t.offset[c] / 255.0f;
    }
    state.matrix = t.matrix;
    state.shadowOpacity = t.shadowOpacity;
    state.index = i;
    state.sunDirection = sunDirection();
}

void applySkySettings(SkyState& state, bool cloudsOn, int visibility) {
    state.cloudsOn = cloudsOn;
    state.fogDistance = fogDistanceForVisibility(visibility);
}

// The state's offset is already in 0..1, so rgb has to be in 0..1 too.
std::array<float, 3> timeOfDayTransform(const SkyState& state, const std::array<float, 3>& rgb) {
    std::array<float, 3> out{};
    for (size_t r = 0; r < 3; ++r) {
        const float v = state.matrix[r * 3] * rgb[0] + state.matrix[r * 3 + 1] * rgb[1] +
                        state.matrix[r * 3 + 2] * rgb[2] + state.offset[r];
        out[r] = std::clamp(v, 0.0f, 1.0f);
    }
    return out;
}

}  // namespace vtr

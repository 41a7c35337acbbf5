// The five times of day: a colour matrix and offset applied to the final colour of terrain,
// clouds and lit models, the sky (clear and fog) colour, the shadow opacity, and the sun or moon.
#pragma once

#include <array>
#include <cstdint>

namespace vtr {

enum class SkyBody { None, Sun, Moon };

struct TimeOfDay {
    std::array<float, 9> matrix{};  // row-major: row i gives output channel i
    std::array<float, 3> offset{};  // in 0..255 units
    std::array<uint8_t, 3> sky{};
    float shadowOpacity = 0;
    SkyBody body = SkyBody::None;
    float bodyHalfSizeDegrees = 0;  // angular half-size of the sun or moon disc
};

inline constexpr int kTimeOfDayCount = 6;  // index 0 is a copy of 1 and never selected
inline constexpr float kDefaultFogDistance = 260000.0f;  // metres, before any setting
// Where the sun and moon stand in every preset.
inline constexpr float kSunAzimuthDegrees = 45.0f;
inline constexpr float kSunElevationDegrees = 35.26f;

// Any index outside 0..5 gives preset 1.
const TimeOfDay& timeOfDayPreset(int index);
// A display name for the preset (index outside 1..5: the name of 1).
const char* timeOfDayName(int index);
// The index a mission flies at: the command-line value when it is nonzero, else the mission's
// own; anything outside 1..5 becomes 1.
int chooseTimeOfDay(int optionValue, int missionValue);
// Fog distance in metres for the front end's visibility option (0..100; clamped).
float fogDistanceForVisibility(int visibility);
// (sin A · cos E, sin E, cos A · cos E) in the world frame.
std::array<float, 3> sunDirection();

// The sky state the scene renderer holds; the defaults are the look before the first mission.
struct SkyState {
    std::array<float, 3> sky{0.55f, 0.68f, 0.82f};
    std::array<float, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<float, 3> offset{0, 0, 0};  // 0..1
    bool cloudsOn = true;
    std::array<float, 3> sunDirection{0.41f, 0.82f, -0.41f};
    float shadowOpacity = 0.5f;
    int index = 1;
    float fogDistance = kDefaultFogDistance;
};

// Copies the preset (index outside 1..5 becomes 1) into the state.
void applyTimeOfDay(SkyState& state, int index);
// The front end's clouds and visibility options.
void applySkySettings(SkyState& state, bool cloudsOn, int visibility);
// The shaders' colour transform, clamp(M · c + offset, 0, 1), for CPU-side colours.
std::array<float, 3> timeOfDayTransform(const SkyState& state, const std::array<float, 3>& rgb);

}  // namespace vtr

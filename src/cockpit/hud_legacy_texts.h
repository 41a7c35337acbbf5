// Where the HUD finds its texts in the legacy image. A template text holds a run of '#' for a
// number; the pointer entries hold the image offset of the text.
#pragma once

#include <cstdint>

namespace vtr::hud_texts {

inline constexpr uint32_t kMissionFailed = 0x22316;
inline constexpr uint32_t kMissionWon = 0x222ae;
inline constexpr uint32_t kFuelTemplate = 0x3244d;
inline constexpr uint32_t kWaypointTemplate = 0x32465;
inline constexpr uint32_t kAirTargetPointer = 0x320b2;
inline constexpr uint32_t kOtherTargetPointer = 0x320be;
inline constexpr uint32_t kWeaponTemplatePointers = 0x32092;  // + 4 × weapon, weapons 0..3

}  // namespace vtr::hud_texts

// The display entries of the two options screens: RESOLUTION, TEXTURES and SHADOWS on the
// options screen, the vertical sync and the frame cap on the DISPLAY row of the more-options
// screen. They live in the settings file (the save file's options stay as they are), so these
// are their keys and the choices the screens offer.
#pragma once

#include <string>

#include "frontend/settings_file.h"

namespace vtr {

inline constexpr const char* kSettingResolution = "display.resolution";
inline constexpr const char* kSettingTextures = "display.textures";
inline constexpr const char* kSettingShadows = "display.shadows";
inline constexpr const char* kSettingVsync = "display.vsync";
inline constexpr const char* kSettingFrameCap = "display.frame_cap";

// The 3D picture's resolutions: "full" is the window's own pixel size (the options screen's
// 640X480, its finest choice); the others give the picture's lines, its width following the
// window's shape.
inline constexpr const char* kResolutionChoices[] = {"320x240", "400x300", "640x480", "full"};
// The frame caps the DISPLAY row steps through (0: the display's refresh rate).
inline constexpr int kFrameCapChoices[] = {0, 30, 60, 120, 144};

// Actions of the rows' areas.
inline constexpr int kActionResolutionFirst = 440;  // 440, 441, 442: 320X240, 400X300, 640X480
inline constexpr int kActionTexturesHigh = 443;
inline constexpr int kActionTexturesLow = 444;
inline constexpr int kActionShadowsOn = 445;
inline constexpr int kActionShadowsOff = 446;
inline constexpr int kActionVsync = 447;
inline constexpr int kActionFrameCap = 448;
inline constexpr int kActionDisplayLast = 448;

// The options screen's choice shown for the resolution: 0, 1 or 2 (640X480 for "full" too).
int resolutionRow(const Settings& settings);
bool texturesHigh(const Settings& settings);
bool shadowsOn(const Settings& settings);
bool vsyncOn(const Settings& settings);
// "AUTO" or "60 FPS" and so on.
std::string frameCapLabel(const Settings& settings);

// Runs one of the rows' actions; true when a setting changed.
bool displayRowAction(Settings& settings, int action);



}  // namespace vtr

// The display settings of vtrnative.cfg ("display.*"), the file's place and reading, and
// the command line's one-run overrides of any setting.
#pragma once

#include <string>
#include <vector>

#include "app/launch_options.h"
#include "frontend/display_rows.h"
#include "frontend/settings_file.h"

namespace vtr {

inline constexpr const char* kSettingWidth = "display.width";
inline constexpr const char* kSettingHeight = "display.height";
inline constexpr const char* kSettingFullscreenMode = "display.fullscreen_mode";
inline constexpr const char* kSettingMonitor = "display.monitor";
inline constexpr const char* kSettingHighDpi = "display.high_dpi";
inline constexpr const char* kSettingUpscale = "display.upscale";
inline constexpr const char* kSettingHudWide = "hud.wide";

// Adds the display settings' definitions (and the HUD's layout, which goes with the window).
void defineDisplaySettings(Settings& settings);

// Applies the --set key=value pairs of the command line on top of what the file set, for this
// run only (they are never written to the file); each refused pair is reported on standard
// error.
void applySettingOverrides(Settings& settings, const LaunchOptions& options);

// The settings file beside the save file: saveFolder + "/vtrnative.cfg" (saveFolder empty: the
// current folder).
std::string settingsFilePath(const std::string& saveFolder);
// The folder the save file goes to for this program folder, the same choice the front end makes.
std::string saveFolderFor(const std::string& programFolder);

// Reads the settings file into settings. A missing file is no problem (true, nothing changes);
// an unreadable one gives false. Each refused line adds one problem text ("line N: ...") and
// changes nothing; every other line counts.
bool loadSettingsFile(Settings& settings, const std::string& path,
                      std::vector<std::string>& problems);

// --help's list of the settings: one entry per defined key with its default and its help.
std::string settingsHelpText(const Settings& settings);

// The display settings in the shell's terms.
struct DisplayConfig {
    int width = 1280;
    int height = 720;
    bool exclusiveFullscreen = false;  // a display mode change rather than a borderless window
    int monitor = 0;                   // 0: the system's choice; n: the n-th display
    bool vsync = true;
    int frameCap = 0;  // frames a second at most; 0: the display's refresh rate
    bool highDpi = true;
    int pictureLines = 0;  // the 3D picture's height in pixels; 0: the window's
    bool linearUpscale = false;
    bool lowTextures = false;
    bool shadows = true;
    bool hudWide = false;  // the HUD's side elements out at a wide window's edges
};
DisplayConfig displayConfig(const Settings& settings);

// The frame cap the loop keeps: the setting, else the display's refresh rate when known, else
// 60; in the menus and in a paused flight never more than 60, and in menus that have shown the
// same picture for a while (nobody is using them) no more than kIdleMenuFrameCap.
inline constexpr int kIdleMenuFrameCap = 15;
int frameCapFor(const DisplayConfig& config, int refreshRate, bool menusOrPaused,
                bool idleMenus = false);

}  // namespace vtr

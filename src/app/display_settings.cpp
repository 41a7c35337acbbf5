/*
 * Declares the display settings, fills them from the settings file and the command line, and turns
 * them into the values used for drawing. The functions share one Settings object:
 * defineDisplaySettings gives it keys, defaults and checks, loadSettingsFile and
 * applySettingOverrides put values in, and displayConfig reads them out as a plain DisplayConfig.
 * frameCapFor then combines that with the display's refresh rate and what is on screen.
 */
#include "app/display_settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/front_end.h"
#include "frontend/save_file.h"
#include "platform/process/process_services.h"

namespace vtr {

// The choice words are compared literally in displayConfig, so renaming one here means changing it
// there too.
void defineDisplaySettings(Settings& s) {
    s.define({kSettingWidth, "1280", "width of the window's client area in pixels",
              settingIsInteger(320, 16384)});
    s.define({kSettingHeight, "720", "height of the window's client area in pixels",
              settingIsInteger(240, 16384)});
    s.define({kSettingFullscreenMode, "borderless",
              "full screen as a borderless window over the monitor, or exclusive (a display "
              "mode of the window's size)",
              settingIsOneOf({"borderless", "exclusive"})});
    s.define({kSettingMonitor, "0",
              "the monitor the window opens on and goes full screen on: 1 the first, 2 the "
              "second...; 0 where the system puts it",
              settingIsInteger(0, 16)});
    s.define({kSettingVsync, "on", "vertical sync: frames paced by the display's refresh",
              settingIsBool()});
    s.define({kSettingFrameCap, "0",
              "frames a second at most, kept by sleeping (0: the display's refresh rate, or 60 "
              "when it is unknown); the menus and a paused flight never draw more than 60",
              settingIsInteger(0, 1000)});
    s.define({kSettingHighDpi, "on",
              "on high-DPI displays draw at the true pixel size rather than a scaled-up window",
              settingIsBool()});
    // A new entry in kResolutionChoices also needs a branch in displayConfig; without one it
    // passes the check but yields 0 lines, the same as "full".
    s.define({kSettingResolution, "full",
              "lines of the 3D picture, scaled up to the window: 320x240, 400x300, 640x480 or "
              "full (the window's own resolution)",
              settingIsOneOf({std::begin(kResolutionChoices), std::end(kResolutionChoices)})});
    s.define({kSettingUpscale, "nearest",
              "how a 3D picture smaller than the window is scaled up: nearest or linear",
              settingIsOneOf({"nearest", "linear"})});
    s.define({kSettingTextures, "high",
              "texture detail: high, or low (coarser mip levels, no anisotropic filtering)",
              settingIsOneOf({"high", "low"})});
    s.define({kSettingShadows, "on", "the shadows of aircraft and vehicles on the ground",
              settingIsBool()});
    s.define({kSettingHudWide, "off",
              "on a window wider than 4:3 lay the HUD's tapes, readouts and texts across the "
              "whole width (off: all of the HUD in the centred 4:3 area); the symbols that line "
              "up with the view ahead stay where they are",
              settingIsBool()});
}

// A rejected override is reported on the error output and skipped, and the ones after it are still
// applied.
void applySettingOverrides(Settings& settings, const LaunchOptions& options) {
    for (const std::string& word : options.badSettings)
        platform::writeErrorLine("vtrnative", "--set " + word + ": not \"key=value\"");
    for (const auto& [key, value] : options.settingOverrides) {
        std::string problem;
        if (!settings.setForRun(key, value, &problem))
            platform::writeErrorLine("vtrnative", "--set " + key + "=" + value + ": " + problem);
    }
}

std::string settingsFilePath(const std::string& saveFolder) {
    return (saveFolder.empty() ? std::string(".") : saveFolder) + "/" + kSettingsFileName;
}

std::string saveFolderFor(const std::string& programFolder) {
    // The same choice as the front end's set-up, which owns the save path.
    const std::string save = savePathFor(programFolder);
    const size_t slash = save.find_last_of("/\\");
    // An empty folder is a valid result: settingsFilePath turns it into ".".
    return slash == std::string::npos ? std::string() : save.substr(0, slash);
}

bool loadSettingsFile(Settings& settings, const std::string& path,
                      std::vector<std::string>& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        std::error_code error;
        // A file that does not exist counts as success and leaves the settings as they were. One
        // that exists but cannot be opened, or whose existence cannot be checked, gives false.
        return !std::filesystem::exists(path, error) && !error;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Tests the input stream only: an empty file sets the fail bit on text instead, and so loads
    // as an empty string.
    if (in.bad())
        return false;
    std::vector<std::string> found = settings.parse(text.str());
    // Complaints from the parser are added after those already in the list and do not make the
    // load fail.
    problems.insert(problems.end(), found.begin(), found.end());
    return true;
}

std::string settingsHelpText(const Settings& settings) {
    std::string out =
        "Settings (in vtrnative.cfg beside the save file, or for one run with --set "
        "key=value):\n";
    // The text is built from the definitions themselves, so a newly defined setting shows up
    // without a change here.
    for (const SettingDefinition& def : settings.definitions()) {
        out += "  " + def.key + " (default " +
               (def.defaultValue.empty() ? "none" : def.defaultValue) + ")\n";
        if (!def.help.empty())
            out += "      " + def.help + "\n";
    }
    return out;
}

DisplayConfig displayConfig(const Settings& s) {
    DisplayConfig c;
    c.width = static_cast<int>(s.getInteger(kSettingWidth));
    c.height = static_cast<int>(s.getInteger(kSettingHeight));
    // One size below its minimum replaces both, so 200 by 900 becomes 1280 by 720 rather than a
    // mix of the two.
    if (c.width < 320 || c.height < 240) {
        c.width = 1280;
        c.height = 720;
    }
    c.exclusiveFullscreen = s.get(kSettingFullscreenMode) == "exclusive";
    // The 0L is needed because std::max takes both arguments as one type, here long.
    c.monitor = static_cast<int>(std::max(0L, s.getInteger(kSettingMonitor)));
    c.vsync = vsyncOn(s);
    c.frameCap = static_cast<int>(std::max(0L, s.getInteger(kSettingFrameCap)));
    // An empty value counts as on, whereas hudWide below relies on getBool alone.
    c.highDpi = s.get(kSettingHighDpi).empty() || s.getBool(kSettingHighDpi);
    const std::string& resolution = s.get(kSettingResolution);
    c.pictureLines = resolution == "320x240"   ? 240
                     : resolution == "400x300" ? 300
                     : resolution == "640x480" ? 480
                                               : 0;
    c.linearUpscale = s.get(kSettingUpscale) == "linear";
    c.lowTextures = !texturesHigh(s);
    c.shadows = shadowsOn(s);
    c.hudWide = s.getBool(kSettingHudWide);
    return c;
}

int frameCapFor(const DisplayConfig& config, int refreshRate, bool menusOrPaused, bool idleMenus) {
    // A configured cap wins over the refresh rate, and 60 stands in when neither is positive. With
    // no cap on a 144 Hz display, flight gets 144 and the menus 60; a configured 30 stays 30 in
    // both.
    int cap = config.frameCap > 0 ? config.frameCap : refreshRate > 0 ? refreshRate : 60;
    if (menusOrPaused)
        cap = std::min(cap, 60);
    // Applied after the menu limit and independently of it; both steps can only lower the cap.
    if (idleMenus)
        cap = std::min(cap, kIdleMenuFrameCap);
    return cap;
}

}  // namespace vtr

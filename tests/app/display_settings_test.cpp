#include "app/display_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "frontend/temp_folder.h"

namespace {

vtr::Settings displaySettings() {
    vtr::Settings s;
    vtr::defineDisplaySettings(s);
    return s;
}

// The defaults are the program's picture as it always was: the window at 1280x720, vertical
// sync, the 3D picture at the window's resolution, shadows, high textures, the 4:3 HUD.
TEST(DisplaySettings, DefaultsKeepThePictureAsItWas) {
    const vtr::Settings s = displaySettings();
    for (const vtr::SettingDefinition& def : s.definitions()) {
        SCOPED_TRACE(def.key);
        EXPECT_TRUE(def.key.rfind("display.", 0) == 0 || def.key.rfind("hud.", 0) == 0);
        EXPECT_FALSE(def.help.empty());
        EXPECT_TRUE(!def.valid || def.valid(def.defaultValue));
    }
    const vtr::DisplayConfig c = vtr::displayConfig(s);
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    EXPECT_FALSE(c.exclusiveFullscreen);
    EXPECT_EQ(c.monitor, 0);
    EXPECT_TRUE(c.vsync);
    EXPECT_EQ(c.frameCap, 0);
    EXPECT_TRUE(c.highDpi);
    EXPECT_EQ(c.pictureLines, 0);
    EXPECT_FALSE(c.lowTextures);
    EXPECT_TRUE(c.shadows);
    EXPECT_FALSE(c.wideHud);
}

TEST(DisplaySettings, ValuesInTheShellsTerms) {
    vtr::Settings s = displaySettings();
    const struct {
        const char* key;
        const char* value;
        bool accepted;
    } cases[] = {
        {"display.resolution", "320x240", true}, {"display.resolution", "800x600", false},
        {"display.width", "100", false},         {"display.width", "1920", true},
        {"display.height", "1080", true},        {"display.frame_cap", "-5", false},
        {"display.frame_cap", "144", true},      {"display.fullscreen_mode", "exclusive", true},
        {"display.textures", "low", true},       {"display.shadows", "off", true},
        {"display.vsync", "maybe", false},       {"hud.wide", "on", true},
        {"display.upscale", "linear", true},     {"display.monitor", "2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.set(c.key, c.value), c.accepted) << c.key << " = " << c.value;
    const vtr::DisplayConfig c = vtr::displayConfig(s);
    EXPECT_EQ(c.pictureLines, 240);
    EXPECT_EQ(c.width, 1920);
    EXPECT_EQ(c.height, 1080);
    EXPECT_EQ(c.frameCap, 144);
    EXPECT_TRUE(c.exclusiveFullscreen);
    EXPECT_TRUE(c.lowTextures);
    EXPECT_FALSE(c.shadows);
    EXPECT_TRUE(c.wideHud);
    EXPECT_TRUE(c.linearUpscale);
    EXPECT_EQ(c.monitor, 2);
}

// The cap: the setting, else the refresh rate, else 60; the menus and a paused flight at most 60,
// idle menus at most 15.
TEST(DisplaySettings, FrameCap) {
    const struct {
        int setting, refresh;
        bool menus, idle;
        int cap;
    } cases[] = {{0, 0, false, false, 60},   {0, 144, false, false, 144},
                 {0, 144, true, false, 60},  {30, 144, false, false, 30},
                 {30, 144, true, false, 30}, {240, 60, false, false, 240},
                 {240, 60, true, false, 60}, {0, 50, true, false, 50},
                 {0, 144, true, true, 15},   {10, 144, true, true, 10}};
    for (const auto& c : cases) {
        vtr::DisplayConfig config;
        config.frameCap = c.setting;
        EXPECT_EQ(vtr::frameCapFor(config, c.refresh, c.menus, c.idle), c.cap)
            << c.setting << " " << c.refresh << " " << c.menus << " " << c.idle;
    }
}

// --set values count for the run, refused ones cost only themselves, and none reaches the file.
TEST(DisplaySettings, CommandLineOverridesAreForOneRun) {
    vtr::Settings s = displaySettings();
    ASSERT_TRUE(s.parse("display.shadows = off\n").empty());
    vtr::LaunchOptions o;
    o.settingOverrides = {{"display.shadows", "on"},
                          {"display.frame_cap", "lots"},
                          {"no.such", "1"},
                          {"display.frame_cap", "75"}};
    o.badSettings = {"oops"};
    vtr::applySettingOverrides(s, o);
    EXPECT_TRUE(s.getBool("display.shadows"));
    EXPECT_EQ(s.getInteger("display.frame_cap"), 75);
    const std::string file = s.format();
    EXPECT_NE(file.find("\ndisplay.shadows = off\n"), std::string::npos);
    EXPECT_NE(file.find("\n# display.frame_cap = 0\n"), std::string::npos);
}

// A missing file is no problem; a damaged one costs its bad lines only.
TEST(DisplaySettings, LoadSettingsFile) {
    vtrtest::TempFolder folder;
    const std::string path = vtr::settingsFilePath(folder.str());
    EXPECT_EQ(path, folder.str() + "/vtrnative.cfg");
    EXPECT_EQ(vtr::settingsFilePath(""), "./vtrnative.cfg");

    vtr::Settings s = displaySettings();
    std::vector<std::string> problems;
    EXPECT_TRUE(vtr::loadSettingsFile(s, path, problems));
    EXPECT_TRUE(problems.empty());

    std::ofstream(path, std::ios::binary)
        << "display.width = 1600\r\n\x01\xff garbage\ndisplay.height = tall\n"
           "display.height = 900\n# display.vsync = off\nhud.wide=on";
    EXPECT_TRUE(vtr::loadSettingsFile(s, path, problems));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rfind("line 2:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("line 3:", 0), 0u);
    const vtr::DisplayConfig c = vtr::displayConfig(s);
    EXPECT_EQ(c.width, 1600);
    EXPECT_EQ(c.height, 900);
    EXPECT_TRUE(c.vsync);
    EXPECT_TRUE(c.wideHud);
}

TEST(DisplaySettings, HelpListsEverySetting) {
    vtr::Settings s = displaySettings();
    s.define({"key.fire", "Space", "fire the selected weapon", {}});
    const std::string help = vtr::settingsHelpText(s);
    EXPECT_NE(help.find("--set key=value"), std::string::npos);
    for (const vtr::SettingDefinition& def : s.definitions()) {
        EXPECT_NE(help.find("  " + def.key + " (default " + def.defaultValue + ")\n"),
                  std::string::npos)
            << def.key;
        EXPECT_NE(help.find(def.help), std::string::npos) << def.key;
    }
}

}  // namespace

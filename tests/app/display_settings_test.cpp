/*
 * Follows the display settings from text to use: definitions supply defaults and checks, files and
 * command line change the values, and displayConfig turns them into the typed numbers and flags
 * that the window needs. Command line values lie over the stored ones for a single run and stay
 * out of the written file. The second group drives the options screen through frontEndAction and
 * catches the file writes in memory. Definitions must be added to a Settings object before values
 * are set or parsed.
 */
#include "app/display_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "frontend/front_end.h"
#include "frontend/front_end_settings.h"
#include "frontend/temp_folder.h"

namespace {

vtr::Settings displaySettings() {
    vtr::Settings s;
    vtr::defineDisplaySettings(s);
    return s;
}

// The defaults are the program's picture as it always was: the window at 1280x720, vertical
// sync, the 3D picture at the window's resolution, shadows, high textures, the HUD in 4:3.
TEST(DisplaySettings, DefaultsKeepThePictureAsItWas) {
    const vtr::Settings s = displaySettings();
    // Runs over whatever is defined, so a new setting is held to the same rules: a known key, a
    // help text and a default that passes its own check. An empty check function means that the
    // definition itself restricts nothing.
    for (const vtr::SettingDefinition& def : s.definitions()) {
        SCOPED_TRACE(def.key);
        EXPECT_TRUE(def.key.rfind("display.", 0) == 0 || def.key == vtr::kSettingHudWide);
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
    EXPECT_FALSE(c.hudWide);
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
        {"display.vsync", "maybe", false},       {"display.upscale", "linear", true},
        {"display.monitor", "2", true},
    };
    // All rows act on the same object in order, so a refused value must also leave the earlier one
    // alone: 800x600 is refused after 320x240, and the picture still has 240 lines below.
    for (const auto& c : cases)
        EXPECT_EQ(s.set(c.key, c.value), c.accepted) << c.key << " = " << c.value;
    EXPECT_FALSE(s.set("hud.wide", "wide"));
    EXPECT_TRUE(s.set("hud.wide", "on"));
    const vtr::DisplayConfig c = vtr::displayConfig(s);
    EXPECT_EQ(c.pictureLines, 240);
    EXPECT_EQ(c.width, 1920);
    EXPECT_EQ(c.height, 1080);
    EXPECT_EQ(c.frameCap, 144);
    EXPECT_TRUE(c.exclusiveFullscreen);
    EXPECT_TRUE(c.lowTextures);
    EXPECT_FALSE(c.shadows);
    EXPECT_TRUE(c.linearUpscale);
    EXPECT_EQ(c.monitor, 2);
    EXPECT_TRUE(c.hudWide);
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
    // The limits only ever lower the cap. A setting of 240 drops to 60 in the menus, but 10 stays
    // 10 in idle menus although 15 would be allowed, and a refresh rate of 50 stays 50.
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
    // This is the stored value, as if read from the file; the override below has to win over it
    // without replacing it.
    ASSERT_TRUE(s.parse("display.shadows = off\n").empty());
    vtr::LaunchOptions o;
    // The same key comes twice, first with a value that is refused. The refusal must not block the
    // later 75, nor may the unknown key between them stop the list.
    o.settingOverrides = {{"display.shadows", "on"},
                          {"display.frame_cap", "lots"},
                          {"no.such", "1"},
                          {"display.frame_cap", "75"}};
    o.badSettings = {"oops"};
    vtr::applySettingOverrides(s, o);
    EXPECT_TRUE(s.getBool("display.shadows"));
    EXPECT_EQ(s.getInteger("display.frame_cap"), 75);
    // Formatting looks at the stored values, so shadows are still off here although getBool has
    // just returned true.
    const std::string file = s.format();
    // The leading line break ties the match to the start of a line; without it a commented-out
    // entry would match too.
    EXPECT_NE(file.find("\ndisplay.shadows = off\n"), std::string::npos);
    // A setting still at its default is written as a comment. The 75 from the command line leaves
    // no mark.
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
    // Nothing has been written to the folder yet, so this is the missing file: it counts as
    // success and adds no problem.
    EXPECT_TRUE(vtr::loadSettingsFile(s, path, problems));
    EXPECT_TRUE(problems.empty());

    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before it is loaded. Binary mode keeps the bytes as given: a Windows line end, a line of
    // garbage, a height that is no number, and a last line without spaces or line break.
    std::ofstream(path, std::ios::binary)
        << "display.width = 1600\r\n\x01\xff garbage\ndisplay.height = tall\n"
           "display.height = 900\n# display.vsync = off\ndisplay.shadows=off";
    EXPECT_TRUE(vtr::loadSettingsFile(s, path, problems));
    // Has to stop the test when it fails, because the next lines index into the list.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rfind("line 2:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("line 3:", 0), 0u);
    const vtr::DisplayConfig c = vtr::displayConfig(s);
    EXPECT_EQ(c.width, 1600);
    EXPECT_EQ(c.height, 900);
    // The line that turned vertical sync off was commented out, so the default remains.
    EXPECT_TRUE(c.vsync);
}

TEST(DisplaySettings, HelpListsEverySetting) {
    vtr::Settings s = displaySettings();
    // A key from outside the display group, to show that the help is built from the definitions
    // present and not from a fixed list.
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

namespace {

// The options screens' display rows change their settings and write the file beside the save
// file; a click on the choice already in force changes and writes nothing.
TEST(DisplayRows, ClicksChangeTheSettingsAndWriteTheFile) {
    vtr::FrontEnd fe;
    vtr::defineDisplaySettings(fe.settings);
    fe.savePath = "pilots/vtrnative.sav";
    fe.settingsPath = vtr::settingsPathFor(fe.savePath);
    std::vector<std::pair<std::string, std::string>> writes;
    // The content arrives as a view, so it is copied into a string to outlive the call.
    fe.writeFile = [&writes](const std::string& path, std::string_view content) {
        writes.emplace_back(path, std::string(content));
        return true;
    };
    // The order matters, since a click on the choice in force writes nothing. Each row therefore
    // differs from the state before it: textures go low before high, shadows off before on.
    // Vertical sync has a single action that flips it, hence its two rows.
    const struct {
        int action;
        const char* key;
        const char* value;
    } clicks[] = {
        {vtr::kActionResolutionFirst, "display.resolution", "320x240"},
        {vtr::kActionResolutionFirst + 1, "display.resolution", "400x300"},
        {vtr::kActionResolutionFirst + 2, "display.resolution", "full"},
        {vtr::kActionTexturesLow, "display.textures", "low"},
        {vtr::kActionTexturesHigh, "display.textures", "high"},
        {vtr::kActionShadowsOff, "display.shadows", "off"},
        {vtr::kActionShadowsOn, "display.shadows", "on"},
        {vtr::kActionVsync, "display.vsync", "off"},
        {vtr::kActionVsync, "display.vsync", "on"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.action);
        const size_t before = writes.size();
        vtr::frontEndAction(fe, c.action);
        EXPECT_EQ(fe.settings.get(c.key), c.value);
        // One click is one write, and the list must not be empty when its last entry is read
        // below.
        ASSERT_EQ(writes.size(), before + 1);
        EXPECT_EQ(writes.back().first, "pilots/vtrnative.cfg");
        EXPECT_NE(writes.back().second.find(std::string(c.key) + " = " + c.value),
                  std::string::npos);
    }
    // The clicks above ended with shadows on, so this click asks for what is already set.
    const size_t before = writes.size();
    vtr::frontEndAction(fe, vtr::kActionShadowsOn);
    EXPECT_EQ(writes.size(), before);

    // The frame cap steps through its choices and round again; a cap of the file's own goes on
    // to the next larger choice.
    std::vector<std::string> labels;
    // Starts from the default 0, shown as AUTO. Five presses visit every choice and come back to
    // AUTO, and the sixth shows that the cycle begins again.
    for (int k = 0; k < 6; ++k) {
        vtr::frontEndAction(fe, vtr::kActionFrameCap);
        labels.push_back(vtr::frameCapLabel(fe.settings));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"30 FPS", "60 FPS", "120 FPS", "144 FPS", "AUTO",
                                                "30 FPS"}));
    // 75 is not among the choices: 30 and 60 are passed over as smaller, and the next press lands
    // on 120.
    ASSERT_TRUE(fe.settings.set("display.frame_cap", "75"));
    vtr::frontEndAction(fe, vtr::kActionFrameCap);
    EXPECT_EQ(fe.settings.getInteger("display.frame_cap"), 120);
}

// What the rows show: 640X480 stands for the window's own resolution too; a front end without
// the display definitions shows the defaults.
TEST(DisplayRows, ShownChoices) {
    // No definitions at all, so each row function has to supply its own fallback instead of
    // relying on a default from the settings.
    vtr::Settings bare;
    EXPECT_EQ(vtr::resolutionRow(bare), 2);
    EXPECT_TRUE(vtr::texturesHigh(bare) && vtr::shadowsOn(bare) && vtr::vsyncOn(bare));
    EXPECT_EQ(vtr::frameCapLabel(bare), "AUTO");
    vtr::Settings s = displaySettings();
    const std::pair<const char*, int> rows[] = {
        {"320x240", 0}, {"400x300", 1}, {"640x480", 2}, {"full", 2}};
    for (const auto& [value, row] : rows) {
        ASSERT_TRUE(s.set("display.resolution", value));
        EXPECT_EQ(vtr::resolutionRow(s), row) << value;
    }
    EXPECT_EQ(vtr::settingsPathFor("vtrnative.sav"), "vtrnative.cfg");
    EXPECT_EQ(vtr::settingsPathFor("C:\\Games\\VTR\\vtrnative.sav"),
              "C:\\Games\\VTR\\vtrnative.cfg");
}

}  // namespace

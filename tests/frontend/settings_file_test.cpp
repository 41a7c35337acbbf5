#include <gtest/gtest.h>

#include <string>

#include "frontend/settings_file.h"

namespace {

vtr::Settings sample() {
    vtr::Settings s;
    s.define({"display.vsync", "on", "vertical sync", vtr::settingIsBool()});
    s.define({"display.frame_cap", "0", "frames a second at most (0: the display's rate)",
              vtr::settingIsInteger(0, 1000)});
    s.define({"stick.deadzone", "0.05", "dead zone", vtr::settingIsNumber(0.0, 0.9)});
    s.define({"display.mode", "window", "window, fullscreen or borderless",
              vtr::settingIsOneOf({"window", "fullscreen", "borderless"})});
    s.define({"key.fire", "Space", "", {}});
    return s;
}

// A damaged file costs only its bad lines: each is reported with its number, and every good
// line around it still counts.
TEST(SettingsFile, BadLinesAreReportedAndTheRestKept) {
    vtr::Settings s = sample();
    const auto problems = s.parse(
        "# comment\n"
        "display.vsync = off\n"
        "no equals sign here\n"
        "display.frame_cap = 99999\n"
        "unknown.key = 3\n"
        "  stick.deadzone=0.2  \r\n"
        "display.mode = sideways\n"
        "= 4\n"
        "key.fire = Ctrl+Space\n");
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_EQ(problems[0].rfind("line 3:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("line 4:", 0), 0u);
    EXPECT_NE(problems[2].find("unknown.key"), std::string::npos);
    EXPECT_EQ(problems[3].rfind("line 7:", 0), 0u);
    EXPECT_EQ(problems[4].rfind("line 8:", 0), 0u);
    EXPECT_FALSE(s.getBool("display.vsync"));
    EXPECT_EQ(s.getInteger("display.frame_cap"), 0);  // the refused value left the default
    EXPECT_FALSE(s.isSet("display.frame_cap"));
    EXPECT_DOUBLE_EQ(s.getNumber("stick.deadzone"), 0.2);
    EXPECT_EQ(s.get("display.mode"), "window");
    EXPECT_EQ(s.get("key.fire"), "Ctrl+Space");
}

TEST(SettingsFile, ValueTests) {
    struct Case {
        const char* key;
        const char* value;
        bool accepted;
    } cases[] = {
        {"display.vsync", "yes", true},
        {"display.vsync", "OFF", true},
        {"display.vsync", "2", false},
        {"display.frame_cap", "60", true},
        {"display.frame_cap", "-1", false},
        {"display.frame_cap", "6x", false},
        {"display.frame_cap", "", false},
        {"stick.deadzone", "0.9", true},
        {"stick.deadzone", "nan", false},
        {"stick.deadzone", "1e400", false},
        {"display.mode", "borderless", true},
        {"display.mode", "Borderless", false},
        {"nope", "1", false},
    };
    for (const Case& c : cases) {
        vtr::Settings s = sample();
        std::string problem;
        EXPECT_EQ(s.set(c.key, c.value, &problem), c.accepted) << c.key << "=" << c.value;
        EXPECT_EQ(problem.empty(), c.accepted) << problem;
    }
}

// What format writes reads back to the same values; defaults are shown commented out and a
// reset key goes back to its default.
TEST(SettingsFile, FormatReadsBack) {
    vtr::Settings s = sample();
    ASSERT_TRUE(s.set("display.vsync", "off"));
    ASSERT_TRUE(s.set("key.fire", "Enter"));
    const std::string text = s.format();
    EXPECT_NE(text.find("\n# display.frame_cap = 0\n"), std::string::npos);
    EXPECT_NE(text.find("\ndisplay.vsync = off\n"), std::string::npos);

    vtr::Settings back = sample();
    EXPECT_TRUE(back.parse(text).empty());
    for (const auto& def : back.definitions()) {
        EXPECT_EQ(back.get(def.key), s.get(def.key)) << def.key;
        EXPECT_EQ(back.isSet(def.key), s.isSet(def.key)) << def.key;
    }
    back.reset("display.vsync");
    EXPECT_TRUE(back.getBool("display.vsync"));
    // A value cannot smuggle a line of its own into the file.
    EXPECT_FALSE(back.set("key.fire", "A\ndisplay.vsync = off"));
}

// A one-run value (the command line's) is in force but never written to the file, survives the
// file being read again, and gives way to the player's own change, which is written.
TEST(SettingsFile, OneRunValuesStayOutOfTheFile) {
    vtr::Settings s = sample();
    ASSERT_TRUE(s.parse("display.frame_cap = 30\n").empty());
    ASSERT_TRUE(s.setForRun("display.frame_cap", "144"));
    ASSERT_TRUE(s.setForRun("display.vsync", "off"));
    EXPECT_FALSE(s.setForRun("display.frame_cap", "fast"));
    EXPECT_FALSE(s.setForRun("no.such", "1"));
    EXPECT_EQ(s.getInteger("display.frame_cap"), 144);
    EXPECT_FALSE(s.getBool("display.vsync"));
    EXPECT_TRUE(s.isSet("display.vsync"));
    std::string text = s.format();
    EXPECT_NE(text.find("\ndisplay.frame_cap = 30\n"), std::string::npos);
    EXPECT_NE(text.find("\n# display.vsync = on\n"), std::string::npos);

    EXPECT_TRUE(s.parse(text).empty());
    EXPECT_EQ(s.getInteger("display.frame_cap"), 144);

    ASSERT_TRUE(s.set("display.vsync", "on"));
    ASSERT_TRUE(s.set("display.vsync", "off"));
    text = s.format();
    EXPECT_NE(text.find("\ndisplay.vsync = off\n"), std::string::npos);
    s.reset("display.frame_cap");
    EXPECT_EQ(s.getInteger("display.frame_cap"), 0);
}

TEST(SettingsFile, SplitSetting) {
    std::string k, v;
    EXPECT_TRUE(vtr::splitSetting(" display.vsync = off ", k, v));
    EXPECT_EQ(k, "display.vsync");
    EXPECT_EQ(v, "off");
    EXPECT_TRUE(vtr::splitSetting("a=", k, v));
    EXPECT_EQ(v, "");
    EXPECT_FALSE(vtr::splitSetting("novalue", k, v));
    EXPECT_FALSE(vtr::splitSetting(" =x", k, v));
}

}  // namespace

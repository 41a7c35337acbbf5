/*
 * Parses lists of command-line words with parseCommandLine and checks the resulting LaunchOptions,
 * then checks the help text that optionHelpText makes from a Markdown table. The rule behind many
 * cases is that a word not taken as an option or as an option's value becomes the mission, in
 * upper case, and sets directStart. Options can also imply other fields, so the cases check these
 * side effects along with the option's own field.
 */
#include "app/launch_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "build_info.h"

namespace {

using vtr::LaunchOptions;
using vtr::parseCommandLine;

// The check is a function because the cases look at different fields; a field that a case does not
// mention is not tested by it.
struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(const LaunchOptions&)> check;
};

// Expects that nothing on the command line asked to go straight into a flight. Used where options
// must leave the normal start alone, and where a value must not be mistaken for a mission.
void expectPlain(const LaunchOptions& o) {
    EXPECT_FALSE(o.directStart);
    EXPECT_FALSE(o.testRun);
    EXPECT_TRUE(o.missionId.empty());
}

TEST(CommandLine, TableOfArguments) {
    const std::vector<Case> cases = {
        {"empty",
         {},
         [](const LaunchOptions& o) {
             expectPlain(o);
             // Zero stands for no override, so "--tod 0" further down gives the same result as
             // leaving the option out.
             EXPECT_EQ(o.timeOfDayOverride, 0);
             EXPECT_TRUE(o.resourcePath.empty());
         }},
        {"res",
         {"--res", "x/RESOURCE.RES"},
         [](const LaunchOptions& o) {
             EXPECT_EQ(o.resourcePath, "x/RESOURCE.RES");
             expectPlain(o);
         }},
        {"flags",
         {"--nointro", "--aivm", "--hd"},
         [](const LaunchOptions& o) {
             EXPECT_TRUE(o.skipIntro && o.useAiBridge && o.forceHdModels);
             expectPlain(o);
         }},
        {"fps with a mission",
         {"--fps", "QM01"},
         [](const LaunchOptions& o) {
             // --fps takes no value, so QM01 after it is still read as the mission, and it is the
             // mission that sets directStart.
             EXPECT_TRUE(o.showFrameRate && o.directStart);
             EXPECT_EQ(o.missionId, "QM01");
             EXPECT_FALSE(o.testRun);
         }},
        {"tod", {"--tod", "3"}, [](const LaunchOptions& o) { EXPECT_EQ(o.timeOfDayOverride, 3); }},
        {"tod zero keeps the mission's own",
         {"--tod", "0"},
         [](const LaunchOptions& o) { EXPECT_EQ(o.timeOfDayOverride, 0); }},
        {"tod like atol",
         {"--tod", "12abc"},
         [](const LaunchOptions& o) { EXPECT_EQ(o.timeOfDayOverride, 12); }},
        {"dumptex",
         {"--dumptex"},
         [](const LaunchOptions& o) {
             // Skipping the intro and starting directly are implied by this one word, yet it does
             // not count as a test run.
             EXPECT_TRUE(o.dumpTextures && o.skipIntro && o.directStart);
             EXPECT_FALSE(o.testRun);
         }},
        {"joytest",
         {"--joytest"},
         [](const LaunchOptions& o) {
             EXPECT_TRUE(o.joyTest);
             expectPlain(o);
         }},
        {"autotest",
         {"--autotest"},
         [](const LaunchOptions& o) { EXPECT_TRUE(o.autoTest && o.testRun && o.directStart); }},
        {"topdown with height",
         {"--topdown", "c01m02", "900"},
         [](const LaunchOptions& o) {
             EXPECT_TRUE(o.topDown && o.directStart);
             // The mission given as an option's value is upper-cased just like a bare mission
             // word; the number after it is the height, and 1500 applies when none follows.
             EXPECT_EQ(o.missionId, "C01M02");
             EXPECT_DOUBLE_EQ(o.topDownHeight, 900.0);
         }},
        {"topdown default height",
         {"--topdown", "M1"},
         [](const LaunchOptions& o) { EXPECT_DOUBLE_EQ(o.topDownHeight, 1500.0); }},
        {"createtest alone",
         {"--createtest"},
         [](const LaunchOptions& o) {
             EXPECT_TRUE(o.createTest && o.testRun && o.directStart);
             EXPECT_EQ(o.missionId, "QMC01");
         }},
        {"createtest with mission",
         {"--createtest", "qm07"},
         [](const LaunchOptions& o) { EXPECT_EQ(o.missionId, "QM07"); }},
        {"createtest before an option",
         {"--createtest", "--nointro"},
         [](const LaunchOptions& o) {
             // The word after --createtest is taken as its mission unless it is an option. Here
             // --nointro keeps its own meaning and the mission falls back to QMC01.
             EXPECT_EQ(o.missionId, "QMC01");
             EXPECT_TRUE(o.skipIntro);
         }},
        {"menu and flow tests",
         {"--menutest", "--flowtest"},
         [](const LaunchOptions& o) {
             EXPECT_TRUE(o.menuTest && o.flowTest);
             expectPlain(o);
         }},
        {"videotest clears directStart",
         {"c01m01", "--videotest", "a.kdv"},
         [](const LaunchOptions& o) {
             EXPECT_TRUE(o.videoTest);
             EXPECT_EQ(o.videoTestFile, "a.kdv");
             // The order matters: c01m01 has already set directStart when --videotest comes and
             // clears it again.
             EXPECT_FALSE(o.directStart);
         }},
        {"ai tests",
         {"--aiflight", "--aivmtest"},
         [](const LaunchOptions& o) {
             EXPECT_TRUE(o.aiFlight && o.aiVmTest && o.testRun && o.directStart);
         }},
        {"soundtest",
         {"--soundtest"},
         [](const LaunchOptions& o) { EXPECT_TRUE(o.soundTest && o.testRun && o.directStart); }},
        {"mission word upper-cased",
         {"c01m01"},
         [](const LaunchOptions& o) {
             EXPECT_EQ(o.missionId, "C01M01");
             EXPECT_TRUE(o.directStart);
         }},
        {"last mission word wins",
         {"M1", "m2"},
         [](const LaunchOptions& o) { EXPECT_EQ(o.missionId, "M2"); }},
        {"later res overrides",
         {"--res", "a", "--res", "b"},
         [](const LaunchOptions& o) { EXPECT_EQ(o.resourcePath, "b"); }},
        {"set pairs kept in order, a word without = set aside",
         {"--set", "display.vsync=off", "--set", " hud.wide = on ", "--set", "novalue", "--set",
          "display.vsync=on"},
         [](const LaunchOptions& o) {
             // Neither the pairs nor the word without "=" may fall through as a mission.
             expectPlain(o);
             using P = std::pair<std::string, std::string>;
             // Spaces around name and value are trimmed: " hud.wide = on " becomes hud.wide and
             // on. The two display.vsync entries both stay, off before on, rather than being
             // merged into one.
             EXPECT_EQ(o.settingOverrides,
                       (std::vector<P>{
                           {"display.vsync", "off"}, {"hud.wide", "on"}, {"display.vsync", "on"}}));
             EXPECT_EQ(o.badSettings, std::vector<std::string>{"novalue"});
         }},
        {"options compared case-sensitively",
         {"--NOINTRO"},
         [](const LaunchOptions& o) {
             EXPECT_FALSE(o.skipIntro);
             // Not matched as an option, the word is treated as a mission; upper-casing leaves it
             // unchanged.
             EXPECT_EQ(o.missionId, "--NOINTRO");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(parseCommandLine(c.args));
    }
}

// One word sets the scenario number, testRun and directStart together, while missionId stays empty
// because no mission was named.
TEST(CommandLine, ScriptedFlightTestsCarryTheirScenario) {
    const std::pair<const char*, int> tests[] = {
        {"--geartest", 200}, {"--ilstest", 600}, {"--ejecttest", 800}, {"--shadowtest", 500},
        {"--wingtest", 400}, {"--fxtest", 300},  {"--viewtest", 100}};
    for (const auto& [word, scenario] : tests) {
        SCOPED_TRACE(word);
        LaunchOptions o = parseCommandLine({word});
        EXPECT_EQ(o.scenario, scenario);
        EXPECT_TRUE(o.testRun && o.directStart);
        EXPECT_TRUE(o.missionId.empty());
    }
}

// These options need a following word. With none left they are not applied and the word itself
// becomes the mission: a final "--res" gives missionId "--RES" and an empty resourcePath.
TEST(CommandLine, ValueOptionAtTheEndActsAsMissionWord) {
    for (const char* word : {"--res", "--tod", "--topdown", "--videotest", "--set"}) {
        SCOPED_TRACE(word);
        LaunchOptions o = parseCommandLine({"--nointro", word});
        EXPECT_EQ(o.missionId, vtr::upperAscii(word));
        EXPECT_TRUE(o.directStart);
        EXPECT_TRUE(o.resourcePath.empty());
        EXPECT_FALSE(o.topDown || o.videoTest);
    }
}

// --version and --help are answered before anything else, wherever they stand.
TEST(CommandLine, VersionAndHelpAreFlagsAnywhere) {
    EXPECT_TRUE(parseCommandLine({"--version"}).showVersion);
    EXPECT_TRUE(parseCommandLine({"DM01", "--help"}).showHelp);
    // --res still takes x as its value between the two flags; otherwise x would become the mission
    // and missionId would not be empty.
    const LaunchOptions both = parseCommandLine({"--help", "--res", "x", "--version"});
    EXPECT_TRUE(both.showHelp);
    EXPECT_TRUE(both.showVersion);
    EXPECT_TRUE(both.missionId.empty());
    EXPECT_FALSE(parseCommandLine({"DM01"}).showVersion);
}

TEST(CommandLine, HelpTextFromTheOptionsTable) {
    const char* table =
        "| Option | Effect |\n"
        "|---|---|\n"
        "| `--res PATH` | the `RESOURCE.RES` to try first |\n"
        "| `--long` | one two three four five six seven eight nine ten eleven twelve |\n"
        "| `MISSION` | start that mission |\n";
    // Heading and separator rows are dropped and backticks removed. The width of 40 includes the
    // indent of six: the line ending in "seven" is 39 characters long, and " eight" would make it
    // 45, so the text breaks there.
    EXPECT_EQ(vtr::optionHelpText(table, 40),
              "  --res PATH\n"
              "      the RESOURCE.RES to try first\n"
              "  --long\n"
              "      one two three four five six seven\n"
              "      eight nine ten eleven twelve\n"
              "  MISSION\n"
              "      start that mission\n");
    // Lines that do not form a table row, a lone bar among them, add nothing to the text.
    EXPECT_EQ(vtr::optionHelpText("not a table\n|\n"), "");
}

// Every option the README's table (the --help text) names is one the program understands: an
// unknown word would be taken for a mission.
TEST(CommandLine, EveryOptionOfTheReadmeTableIsKnown) {
    std::istringstream help(vtr::optionHelpText(kVtrOptionTable));
    int options = 0;
    for (std::string line; std::getline(help, line);) {
        // Matches at the start of the line only. Option lines have two spaces before the dashes;
        // effect lines are indented by six and the MISSION line has no dashes, so both are passed
        // over.
        if (line.rfind("  --", 0) != 0)
            continue;
        // Cuts the option out of its line: in "  --res PATH" the next space is at 7, and 7 - 2
        // gives the five characters of "--res". With no space after the option, find returns npos
        // and substr stops at the end of the line.
        const std::string word = line.substr(2, line.find(' ', 2) - 2);
        SCOPED_TRACE(word);
        const LaunchOptions o = parseCommandLine({word, "X1"});
        EXPECT_NE(o.missionId, vtr::upperAscii(word));
        ++options;
    }
    // Without this count, an empty help text would pass, as the loop would have nothing to check.
    EXPECT_GT(options, 20);
}

}  // namespace


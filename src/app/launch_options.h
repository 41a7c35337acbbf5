// The command line of the program, read once into LaunchOptions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "selftest/self_test_options.h"

namespace vtr {

// The self-test runs' options are the base part, which the runs read without the shell.
struct LaunchOptions : SelfTestOptions {
    std::string resourcePath;  // a "RESOURCE.RES" to try before all others
    bool directStart = false;  // mission from the command line; leaving it ends the program
    std::string missionId;     // always upper case
    bool skipIntro = false;
    bool useAiBridge = false;
    bool forceHdModels = false;
    int timeOfDayOverride = 0;   // 0: the mission's own time of day
    bool showFrameRate = false;  // --fps: the frame rate on screen and on standard error
    bool testRun = false;        // any scripted self-test was asked for
    // A flight recording to play back (its mission, time of day and AI bridge come from it).
    std::string replayFile;
    // Print the version or the options and end, before any data is looked for.
    bool showVersion = false;
    bool showHelp = false;
    // --set key=value: settings of vtrnative.cfg for this run only, in command-line order.
    std::vector<std::pair<std::string, std::string>> settingOverrides;
    // Words that --set could not split into a key and a value.
    std::vector<std::string> badSettings;
};

// Reads the arguments after the program name, left to right; options are compared exactly.
LaunchOptions parseCommandLine(const std::vector<std::string>& args);

// The options table of the README (its "| `--option` | effect |" rows) as plain text for --help:
// each option on a line of its own, its effect below it indented and wrapped at `width`.
std::string optionHelpText(std::string_view table, size_t width = 79);

// ASCII upper case, byte by byte.
std::string upperAscii(std::string text);
// The decimal prefix of a word as the legacy runtime's atol reads it with a 32-bit long:
// 0 without digits, out-of-range values saturated.
int parseDecimal(const std::string& text);

}  // namespace vtr

// The command line of the program, read once into LaunchOptions.
#pragma once

#include <string>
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
    int timeOfDayOverride = 0;  // 0: the mission's own time of day
    bool testRun = false;       // any scripted self-test was asked for
    // A flight recording to play back (its mission, time of day and AI bridge come from it).
    std::string replayFile;
};

// Reads the arguments after the program name, left to right; options are compared exactly.
LaunchOptions parseCommandLine(const std::vector<std::string>& args);

// ASCII upper case, byte by byte.
std::string upperAscii(std::string text);
// The decimal prefix of a word as the legacy runtime's atol reads it with a 32-bit long:
// 0 without digits, out-of-range values saturated.
int parseDecimal(const std::string& text);

}  // namespace vtr

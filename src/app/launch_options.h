// The command line of the program, read once into LaunchOptions.
#pragma once

#include <string>
#include <vector>

namespace vtr {

struct LaunchOptions {
    std::string resourcePath;  // a "RESOURCE.RES" to try before all others
    bool directStart = false;  // mission from the command line; leaving it ends the program
    std::string missionId;     // always upper case
    bool skipIntro = false;
    bool useAiBridge = false;
    bool forceHdModels = false;
    bool dumpTextures = false;
    int timeOfDayOverride = 0;   // 0: the mission's own time of day
    bool showFrameRate = false;  // --fps: the frame rate on screen and on standard error
    bool testRun = false;        // any scripted self-test was asked for
    // A flight recording to play back (its mission, time of day and AI bridge come from it).
    std::string replayFile;

    // Self-test runs: read only by the test runs themselves.
    bool joyTest = false;
    bool autoTest = false;
    bool topDown = false;
    double topDownHeight = 1500.0;
    bool createTest = false;
    bool menuTest = false;
    bool flowTest = false;
    bool videoTest = false;
    std::string videoTestFile;
    bool aiFlight = false;
    bool aiVmTest = false;
    int scenario = 0;  // scripted flight test scenario number, 0 for none
    bool gearTest = false;
    bool ilsTest = false;
    bool ejectTest = false;
    bool shadowTest = false;
    bool wingTest = false;
    bool fxTest = false;
    bool viewTest = false;
    bool soundTest = false;
};

// Reads the arguments after the program name, left to right; options are compared exactly.
LaunchOptions parseCommandLine(const std::vector<std::string>& args);

// ASCII upper case, byte by byte.
std::string upperAscii(std::string text);
// The decimal prefix of a word as the legacy runtime's atol reads it with a 32-bit long:
// 0 without digits, out-of-range values saturated.
int parseDecimal(const std::string& text);

}  // namespace vtr

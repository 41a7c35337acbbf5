#include "app/launch_options.h"

#include <cstdint>
#include <cstdlib>

namespace vtr {

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

int parseDecimal(const std::string& text) {
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

namespace {

void takeMission(LaunchOptions& o, const std::string& word) {
    o.missionId = upperAscii(word);
    o.directStart = true;
}

struct ScriptedTest {
    const char* word;
    int scenario;
    bool LaunchOptions::*flag;
};

constexpr ScriptedTest kScriptedTests[] = {
    {"--geartest", 200, &LaunchOptions::gearTest},
    {"--ilstest", 600, &LaunchOptions::ilsTest},
    {"--ejecttest", 800, &LaunchOptions::ejectTest},
    {"--shadowtest", 500, &LaunchOptions::shadowTest},
    {"--wingtest", 400, &LaunchOptions::wingTest},
    {"--fxtest", 300, &LaunchOptions::fxTest},
    {"--viewtest", 100, &LaunchOptions::viewTest},
};

}  // namespace

LaunchOptions parseCommandLine(const std::vector<std::string>& args) {
    LaunchOptions o;
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& a = args[i];
        const bool hasNext = i + 1 < count;
        if (a == "--res") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            o.resourcePath = args[++i];
        } else if (a == "--nointro") {
            o.skipIntro = true;
        } else if (a == "--fps") {
            o.showFrameRate = true;
        } else if (a == "--aivm") {
            o.useAiBridge = true;
        } else if (a == "--hd") {
            o.forceHdModels = true;
        } else if (a == "--tod") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            o.timeOfDayOverride = parseDecimal(args[++i]);
        } else if (a == "--replay") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            o.replayFile = args[++i];
            o.directStart = true;
            o.skipIntro = true;
        } else if (a == "--dumptex") {
            o.dumpTextures = true;
            o.skipIntro = true;
            o.directStart = true;
        } else if (a == "--joytest") {
            o.joyTest = true;
        } else if (a == "--autotest") {
            o.autoTest = true;
            o.testRun = true;
            o.directStart = true;
        } else if (a == "--topdown") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            o.topDown = true;
            o.missionId = upperAscii(args[++i]);
            o.directStart = true;
            // The height is optional: a following option word is not taken for it.
            if (i + 1 < count && args[i + 1].rfind("--", 0) != 0) {
                o.topDownHeight = std::atof(args[++i].c_str());
            }
        } else if (a == "--createtest") {
            o.createTest = true;
            o.testRun = true;
            o.directStart = true;
            o.missionId = "QMC01";
            if (hasNext && !args[i + 1].empty() && args[i + 1][0] != '-') {
                o.missionId = upperAscii(args[++i]);
            }
        } else if (a == "--menutest") {
            o.menuTest = true;
        } else if (a == "--flowtest") {
            o.flowTest = true;
        } else if (a == "--videotest") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            o.videoTest = true;
            o.videoTestFile = args[++i];
            o.directStart = false;
        } else if (a == "--aiflight" || a == "--aivmtest") {
            (a == "--aiflight" ? o.aiFlight : o.aiVmTest) = true;
            o.testRun = true;
            o.directStart = true;
        } else if (a == "--soundtest") {
            o.soundTest = true;
            o.testRun = true;
            o.directStart = true;
        } else {
            bool scripted = false;
            for (const ScriptedTest& t : kScriptedTests) {
                if (a == t.word) {
                    o.*(t.flag) = true;
                    o.scenario = t.scenario;
                    o.testRun = true;
                    o.directStart = true;
                    scripted = true;
                    break;
                }
            }
            if (!scripted) {
                takeMission(o, a);
            }
        }
    }
    return o;
}

}  // namespace vtr

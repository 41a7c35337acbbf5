// What the command line asks of the self-test runs: read only by the runs themselves (and by
// the table that finds the run an option asks for).
#pragma once

#include <string>

namespace vtr {

struct SelfTestOptions {
    bool dumpTextures = false;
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

}  // namespace vtr

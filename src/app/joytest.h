// The controller report of the --joytest run ("joytest.txt" in the program folder).
#pragma once

#include <string>

#include "app/controllers.h"
#include "platform/platform.h"

namespace vtr {

inline constexpr int kJoytestLines = 50;

// Writes the report (with a joystick: 50 polled lines, 100 ms apart) and returns the exit code
// of the run, 0.
int runJoytest(platform::Platform& platform, Controllers& controllers,
               const std::string& programFolder);

}  // namespace vtr

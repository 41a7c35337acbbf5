// The AI self-test runs: --aivmtest flies a mission with the legacy AI bridge and reports what
// the programs did per unit; --aiflight flies every computer aircraft of a mission along its
// route with the native behaviour and reports the route points reached and the crashes.
#pragma once

#include <string>

namespace vtr {

class SelfTestFlight;

inline constexpr int kAiVmTestSteps = 2000;
inline constexpr int kAiFlightSteps = 4000;
inline constexpr const char* kAiVmTestReportName = "aivmtest.txt";
inline constexpr const char* kAiFlightReportName = "aiflight.txt";

// On a started mission: attaches the bridge when the session has none, flies kAiVmTestSteps
// steps with neutral controls and reports, per unit the bridge flies, the instructions run, the
// runs that used the whole budget, the states visited and the final position.
std::string runAiVmTest(SelfTestFlight& session);

// On a started mission: detaches any bridge, wakes every parked computer aircraft that can move
// (as a goal's activation would), flies kAiFlightSteps steps with neutral controls and reports,
// per computer aircraft, each route point reached with its step, and its crash or loss.
std::string runAiFlight(SelfTestFlight& session);

}  // namespace vtr

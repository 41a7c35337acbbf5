// The scripted flight self-test runs: gear and flaps limits with every touchdown verdict, an
// approach flown on the ILS to a landing, the ejection and the parachute to the ground, each
// radio command with its answer, and the quick-mission editor's options creating their units.
// Each flies the game's own World on the data folder in use and writes one line per check.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vtr {

class SelfTestFlight;

enum class FlightSelfTest { Gear, Ils, Eject, Wing, Create };

inline constexpr FlightSelfTest kAllFlightSelfTests[] = {
    FlightSelfTest::Gear, FlightSelfTest::Ils, FlightSelfTest::Eject, FlightSelfTest::Wing,
    FlightSelfTest::Create};
inline constexpr const char* kAutoTestReportName = "autotest.txt";

struct SelfTestCheck {
    bool pass = false;
    std::string name;
    std::string detail;
};

struct SelfTestResult {
    std::vector<SelfTestCheck> checks;
    std::string error;  // the mission could not be started

    bool passed() const;
    // "PASS name: detail" or "FAIL name: detail", one line per check.
    std::string report() const;
};

// "geartest", "ilstest", "ejecttest", "wingtest", "createtest".
const char* selfTestName(FlightSelfTest test);
// The report file: the name with ".txt".
std::string selfTestReportName(FlightSelfTest test);
// The mission a test flies when none is named: the editor's first mission for the create test
// ("QMC01"), else the first quick mission of the list (firstQuick).
std::string selfTestMission(FlightSelfTest test, const std::string& named,
                            const std::string& firstQuick);

// Runs the test on the session (which needs no picture), on the first of the missions; the
// wingmen test takes the first of them whose player has a wingman. The mission is started
// anew for each part of the test.
SelfTestResult runFlightSelfTest(FlightSelfTest test, SelfTestFlight& session,
                                 const std::vector<std::string>& missions);

// One line per test: "PASS geartest" or "FAIL geartest (n of m checks failed)".
std::string autoTestReport(const std::vector<std::pair<FlightSelfTest, SelfTestResult>>& runs);

}  // namespace vtr

// The scripted flight self-tests on a mission of our own: each check passes on the real World,
// and a mission that cannot start fails the run instead of passing it empty.
#include "selftest/flight_selftests.h"

#include <gtest/gtest.h>

#include "app/session_rig.h"

namespace {

using vtr::FlightSelfTest;

TEST(FlightSelfTests, GearAndEjectionPassOnTheWorld) {
    for (const FlightSelfTest t : {FlightSelfTest::Gear, FlightSelfTest::Eject}) {
        SCOPED_TRACE(vtr::selfTestName(t));
        keystest::SessionRig rig;
        const vtr::SelfTestResult r = vtr::runFlightSelfTest(t, *rig.session, {"M01"});
        EXPECT_TRUE(r.passed()) << r.report();
        EXPECT_GE(r.checks.size(), 4u);
        EXPECT_EQ(r.report().find("FAIL"), std::string::npos);
    }
}

TEST(FlightSelfTests, FailuresAreReported) {
    keystest::SessionRig rig;
    // No such mission, and a mission without a wingman for the radio commands.
    const vtr::SelfTestResult gear = vtr::runFlightSelfTest(FlightSelfTest::Gear, *rig.session,
                                                            {"NOPE"});
    EXPECT_FALSE(gear.passed());
    EXPECT_EQ(gear.report().rfind("FAIL start NOPE: No such mission: NOPE", 0), 0u)
        << gear.report();
    const vtr::SelfTestResult wing = vtr::runFlightSelfTest(FlightSelfTest::Wing, *rig.session,
                                                            {"M01"});
    EXPECT_FALSE(wing.passed());
    EXPECT_EQ(vtr::autoTestReport({{FlightSelfTest::Gear, gear}, {FlightSelfTest::Wing, wing}}),
              "FAIL geartest (1 of 1 checks failed)\nFAIL wingtest (1 of 1 checks failed)\n");
}

}  // namespace

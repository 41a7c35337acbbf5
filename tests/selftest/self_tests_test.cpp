#include "selftest/self_tests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch_options.h"

namespace {

using vtr::askedSelfTestRun;
using vtr::parseCommandLine;
using vtr::SelfTestRun;

// Every run of the table is reached by its own option as the command line reads it (with a
// word after it, which the runs that take one need).
TEST(SelfTestTable, EachOptionFindsItsOwnRun) {
    ASSERT_FALSE(vtr::selfTestRuns().empty());
    for (const SelfTestRun& t : vtr::selfTestRuns()) {
        const vtr::LaunchOptions o = parseCommandLine({t.option, "M01"});
        EXPECT_TRUE(o.*t.asked) << t.option;
        EXPECT_EQ(askedSelfTestRun(o), &t) << t.option;
        EXPECT_NE(t.run, nullptr) << t.option;
    }
}

TEST(SelfTestTable, TheFirstAskedInTheTablesOrderRunsAndNoneMeansTheGame) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;  // null: no run, the game starts
    };
    const Case cases[] = {
        {{}, nullptr},
        {{"M01"}, nullptr},
        // The controllers' report ends the program at start-up, before the table is looked at.
        {{"--joytest"}, nullptr},
        {{"--viewtest", "--dumptex"}, "--dumptex"},
        {{"--flowtest", "--menutest"}, "--menutest"},
        {{"--aiflight", "--aivmtest"}, "--aivmtest"},
        {{"--ilstest", "--geartest"}, "--geartest"},
        {{"--createtest", "--autotest"}, "--autotest"},
        {{"--soundtest", "--topdown", "M01"}, "--topdown"},
    };
    for (const Case& c : cases) {
        const SelfTestRun* run = askedSelfTestRun(parseCommandLine(c.args));
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        if (!c.expected) {
            EXPECT_EQ(run, nullptr) << label;
        } else {
            ASSERT_NE(run, nullptr) << label;
            EXPECT_STREQ(run->option, c.expected) << label;
        }
    }
}

// The scripted flight tests asked together share one run, which flies each of them.
TEST(SelfTestTable, TheFlightTestsShareOneRun) {
    const SelfTestRun* gear = askedSelfTestRun(parseCommandLine({"--geartest"}));
    const SelfTestRun* wing = askedSelfTestRun(parseCommandLine({"--wingtest"}));
    const SelfTestRun* all = askedSelfTestRun(parseCommandLine({"--autotest"}));
    ASSERT_TRUE(gear && wing && all);
    EXPECT_EQ(gear->run, wing->run);
    EXPECT_EQ(gear->run, all->run);
}

}  // namespace

// The VTR_TAXIDUMP report: its lines, the variable that asks for it, and when the game writes it.
#include "selftest/taxi_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/fake_platform.h"
#include "app/session_rig.h"
#include "sim/world.h"

namespace {

// Builds a small airfield world and checks the text report made from it, the file it goes to, and
// the moments when a session asks for it. The expected text lists the player first, then the other
// units of its group; MIG29, in group 4, is left out. The file tests compare what lands on disk
// with the same text function, so the format is pinned in one place only.
sim::World airfield() {
    sim::World w;
    auto add = [&w](const char* name, int group, int wing, int taxi) {
        sim::Unit u;
        u.name = name;
        u.group = group;
        u.wingSlot = wing;
        u.taxiNetwork = taxi;
        u.x = 100.5;
        u.z = 200.25;
        // Radians here, degrees in the report: 1.0 is printed as 57.3.
        u.heading = 1.0;
        w.units.push_back(u);
    };
    add("VTR", 3, 0, 0);
    add("F16", 3, 1, 1);
    add("MIG29", 4, 0, 1);  // another group
    add("F14", 3, 2, -1);   // no taxi route
    w.units[0].isPlayer = 1;
    w.playerIndex = 0;
    // A unit's taxiNetwork is the index into this list, so F16 with 1 gets the two points of the
    // second entry. The third value of a point is printed after the slash and the fourth is not
    // printed.
    w.mission.taxiNetworks = {{{1, 2, 0, 0}}, {{10, 20, 0, 0}, {30.5, 40, 1, 256}}};
    return w;
}

TEST(TaxiDump, PlayerThenItsGroupWithTheirRoutes) {
    EXPECT_EQ(vtr::taxiDumpText(airfield(), "M07"),
              "M07 player x 100.50 y 0.00 z 200.25 heading 57.3 taxi 0 group 3\n"
              "F16 wing 1 state 0 x 100.50 y 0.00 z 200.25 heading 57.3 taxi 1: 10.00,20.00/0 "
              "30.50,40.00/1\n"
              "F14 wing 2 state 0 x 100.50 y 0.00 z 200.25 heading 57.3 taxi -1:\n");
    EXPECT_EQ(vtr::taxiDumpText(sim::World{}, "M07"), "M07 no player\n");
}

TEST(TaxiDump, WrittenOnlyWhenTheVariableIsSet) {
    vtrtest::FakePlatform platform;
    vtrtest::TempFolder folder;
    const std::string path = (folder.path() / vtr::kTaxiDumpFileName).string();
    EXPECT_FALSE(vtr::writeTaxiDumpIfAsked(platform, airfield(), "M07", path));
    EXPECT_FALSE(std::filesystem::exists(path));
    platform.env[vtr::kTaxiDumpVariable] = "1";
    ASSERT_TRUE(vtr::writeTaxiDumpIfAsked(platform, airfield(), "M07", path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), vtr::taxiDumpText(airfield(), "M07"));
    // The finished report must not leave a temporary file beside it.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(TaxiDump, EveryMissionLoadButNotARestart) {
    keystest::SessionRig rig;
    std::vector<std::string> dumps;
    rig.session->setTaxiDump([&dumps](const sim::World& w, const std::string& id) {
        dumps.push_back(vtr::taxiDumpText(w, id));
    });
    ASSERT_TRUE(rig.start());
    // The restart must add no report, so two starts give exactly two.
    rig.session->restart();
    ASSERT_TRUE(rig.start());
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0].rfind("M01 player x 32768.00", 0), 0u) << dumps[0];
}

}  // namespace

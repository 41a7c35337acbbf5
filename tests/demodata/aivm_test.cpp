// The legacy AI bridge flying the demo image's programs through vtrsim --aivm: every demo
// mission, a flight taxiing out, taking off and flying its route, a dogfight in which the
// bridge's fighters fire, and a wingman answering the player's radio command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "demodata/demo_folder.h"
#include "demodata/demo_image.h"
#include "demodata/demo_missions.h"
#include "vtrsim/vtrsim_fixture.h"

namespace {

using namespace vtrsimtest;
using datakit::MissionWriter;

namespace fs = std::filesystem;

// A mission record counts height in sixteenths of a world unit, while the simulator reports y in
// world units: 1500 goes into the record as 24000.
constexpr int32_t yField(int32_t wu) {
    return wu * 16;
}

TEST(AivmDemo, EveryDemoMissionFlies2000Steps) {
    // A folder of this run's own: runs side by side must not delete each other's.
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() /
                         ("vtr_aivm_demo_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::string error;
    ASSERT_TRUE(demodata::writeDemoFolder(dir.string(), error)) << error;
    const std::string res = (dir / "RESOURCE.RES").string();
    for (const std::string& id : demodata::demoMissions().all()) {
        std::ostringstream out, err;
        const int code = vtr::runVtrsim(
            {"--res", res, "--aivm", "--steps", "2000", "--every", "1000", id}, out, err);
        // These checks are EXPECTs so that one failing mission neither hides the results of the
        // others nor skips the removal of the folder below.
        EXPECT_EQ(code, 0) << id << ": " << err.str();
        // A message on the error stream fails the mission even when the exit code is 0.
        EXPECT_TRUE(err.str().empty()) << id << ": " << err.str();
        EXPECT_NE(out.str().find("\"type\":\"outcome\""), std::string::npos) << id;
    }
    fs::remove_all(dir);
}

class Aivm : public DataFolder {
protected:
    void write(const std::vector<std::pair<std::string, MissionWriter>>& missions) {
        // writeData puts an image of its own at the same path, so the demo image must be written
        // after it; the other way round the tests would run on the default tables.
        writeData(missions);
        datakit::ImageWriter image;
        demodata::putDemoImage(image);
        image.putText(kGoalsDoneText, "ALL GOALS DONE");
        image.putText(kFailedText, "MISSION FAILED");
        ASSERT_TRUE(image.writeFile((dir_ / "extracted" / "VTR_decrypted.bin").string()));
    }
};

TEST_F(Aivm, FlightTaxisTakesOffAndFliesItsRoute) {
    MissionWriter m;
    m.add("VTR", 32768, -16, 30000, 0, 2).id = 1;
    m.add("RUNWAY", 32768, -16, 30500, 3, 16).id = 2;
    // The leader takes wing slot 0 and the wingman slot 1, 20 units to the side, both in group 7.
    // As the third and fourth objects added they are units 2 and 3 in the reported states.
    for (const auto& [x, slot] : {std::pair<int32_t, uint8_t>{20000, 0}, {19980, 1}}) {
        auto& o = m.add("F16", x, -1, 20000, 0, 2);
        o.group = 7;
        o.wingSlot = slot;
        o.mobile = 1;
        o.taxiNetwork = 0;
        o.route = 0;
    }
    using datakit::toFixed;
    // Release the wingman, then the runway start heading along +z.
    m.taxiNetworks = {
        {{toFixed(20000), toFixed(20010), 2, 0}, {toFixed(20000), toFixed(20030), 1, 0}}};
    // From the start at z 20000 the route leads 6000 units along +z, then 6000 along +x, at height
    // 400 throughout.
    m.routes = {{{toFixed(20000), toFixed(400), toFixed(26000), 6, 0},
                 {toFixed(26000), toFixed(400), toFixed(26000), 0, 0}}};
    write({{"T01", m}});

    const Run r = run("", {"--aivm", "--steps", "4000", "--every", "20"}, "T01");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto s = states(r.lines);
    ASSERT_FALSE(s.empty());
    constexpr size_t kLeader = 2, kWingman = 3;
    std::vector<int> order;
    // Repeats are dropped, so the list holds just the changes, however long a phase lasts: sampled
    // states 1, 1, 2, 2, 3 become 1, 2, 3.
    for (const StateView& v : s) {
        const int state = static_cast<int>(v.unit(kLeader, "aiState"));
        if (order.empty() || order.back() != state)
            order.push_back(state);
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], 1) << "taxi";
    EXPECT_EQ(order[1], 2) << "takeoff";
    EXPECT_EQ(order[2], 3) << "route";
    EXPECT_EQ(s.back().unit(kLeader, "onGround"), 0);
    EXPECT_GT(s.back().unit(kLeader, "y"), 200);
    EXPECT_GT(s.back().unit(kLeader, "z"), 21000) << "along the route";
    EXPECT_EQ(s.front().unit(kWingman, "aiState"), 0) << "waits for the release node";
    EXPECT_EQ(s.back().unit(kWingman, "onGround"), 0);
    EXPECT_EQ(s.back().unit(kWingman, "aiState"), 4) << "in formation on its leader";
}

TEST_F(Aivm, DogfightTheBridgesFightersFire) {
    MissionWriter m;
    m.add("VTR", 32768, yField(1500), 20000, 0, 2).id = 1;
    // The second fighter is also set off sideways, by (22200 - 21800) / 4 = 100 units. The ids
    // come out as 218 and 222.
    for (int32_t z : {21800, 22200}) {
        auto& o = m.add("MIG29", 32768 + (z - 21800) / 4, yField(1500), z, 0, 4);
        o.heading = 128;
        o.mobile = 1;
        o.skill = 3;
        o.group = 3;
        o.id = static_cast<uint16_t>(z / 100);
    }
    write({{"D01", m}});
    const Run r = run("", {"--aivm", "--steps", "1500", "--every", "5"}, "D01");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto s = states(r.lines);
    bool attacking = false, fired = false;
    for (const StateView& v : s) {
        attacking = attacking || v.unit(1, "aiState") == 6 || v.unit(2, "aiState") == 6;
        fired = fired || v.field("missiles") > 0 || v.field("bullets") > 0;
    }
    EXPECT_TRUE(attacking) << "a fighter goes for the player";
    EXPECT_TRUE(fired) << "and shoots";
    // Target 0 is the player, the first object added, and not a mark for having no target.
    EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](const StateView& v) {
        return v.unit(1, "target") == 0 || v.unit(2, "target") == 0;
    }));
}

TEST_F(Aivm, WingmanAnswersTheEngageCommand) {
    MissionWriter m;
    m.add("VTR", 32768, yField(1500), 20000, 0, 2).id = 1;
    auto& w = m.add("F16", 32748, yField(1500), 19980, 0, 2);
    w.id = 2;
    w.wingSlot = 1;
    w.mobile = 1;
    w.startAirborne = 1;
    auto& e = m.add("MIG29", 32768, yField(1500), 24500, 0, 4);
    e.id = 3;
    e.group = 5;
    e.heading = 128;
    e.mobile = 1;
    write({{"W01", m}});
    // Ctrl has to be down when E arrives, so its line comes first within step 100.
    const Run r = run("100 hold Ctrl\n100 press E\n101 release Ctrl\n",
                      {"--aivm", "--steps", "400", "--every", "10"}, "W01");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(noticeStep(r.lines, "TWO - ENGAGING"), 100);
    const auto s = states(r.lines);
    ASSERT_GE(s.size(), 30u);
    // States come every 10 steps from step 10 on, so index 8 is step 90, the last one before the
    // command.
    EXPECT_EQ(s[8].unit(1, "aiState"), 4) << "in formation before the call";
    // A target is a unit's index in the order of adding, not its record id: the MIG29 has id 3 but
    // index 2.
    EXPECT_EQ(s.back().unit(1, "target"), 2) << "the wingman goes for the enemy";
    EXPECT_EQ(s.back().unit(1, "aiState"), 6);
}

}  // namespace

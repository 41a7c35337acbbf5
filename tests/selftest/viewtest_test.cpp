// The self-test picture runs without a window: which views are pictured and in what order, the
// report, the mission chosen, and the top-down camera.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/session_rig.h"
#include "datakit/terrain_writer.h"
#include "frontend/front_end.h"
#include "render/terrain_map.h"
#include "selftest/topdown.h"
#include "selftest/viewtest.h"

namespace {

using namespace vtr;

// Drives the self-test pictures, the choice of mission, the top-down camera and the loading of
// terrain without opening a window. The picture run flies the session first, then switches through
// the views and calls back once for each file, and the callback's answer decides whether the
// picture enters the report. The last test builds its own archive in memory, so that it can leave
// the terrain entries out and watch the mission start fail.
TEST(ViewTest, PicturesEveryViewWithATargetAfterTheFlight) {
    keystest::SessionRig rig;
    ASSERT_TRUE(rig.start());
    std::vector<std::string> captured;
    std::vector<int> viewsAtCapture;
    const auto shots = takeViewTestShots(*rig.session, [&](const std::string& file) {
        captured.push_back(file);
        // Read inside the callback, because the view must already be switched when the picture is
        // taken.
        viewsAtCapture.push_back(rig.session->scene().currentView());
        return file != "viewtest_03.bmp";  // a picture that cannot be saved is not listed
    });
    // 200 steps of 0.025 s were flown before the first picture.
    EXPECT_NEAR(rig.world().missionTime, 5.0, 1e-3);
    // No wingman, no missile in flight and no target: only the player's five views and the six
    // displays.
    EXPECT_EQ(captured,
              (std::vector<std::string>{
                  "viewtest_00.bmp", "viewtest_01.bmp", "viewtest_02.bmp", "viewtest_03.bmp",
                  "viewtest_04.bmp", "viewtest_08.bmp", "viewtest_09.bmp", "viewtest_10.bmp",
                  "viewtest_11.bmp", "viewtest_12.bmp", "viewtest_13.bmp", "viewtest_panel.bmp"}));
    // Views 5 to 7 are skipped for want of a subject. The final 0 is the panel picture, which goes
    // back to the first view.
    EXPECT_EQ(viewsAtCapture, (std::vector<int>{0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 0}));
    EXPECT_EQ(rig.session->scene().camera().lookPitch, 0);  // put back after the panel picture
    EXPECT_EQ(viewTestReport(shots),
              "0, PLAYER VIRTUAL, viewtest_00.bmp\n"
              "1, PLAYER COCKPIT, viewtest_01.bmp\n"
              "2, PLAYER EXTERNAL, viewtest_02.bmp\n"
              "4, PADLOCK VIEW, viewtest_04.bmp\n"
              "8, HUD REPEATER, viewtest_08.bmp\n"
              "9, ARTIFICIAL HORIZON, viewtest_09.bmp\n"
              "10, DEFENSE DISPLAY, viewtest_10.bmp\n"
              "11, NAVIGATION DISPLAY, viewtest_11.bmp\n"
              "12, ATTACK DISPLAY, viewtest_12.bmp\n"
              "13, STORES DISPLAY, viewtest_13.bmp\n"
              "0, PLAYER VIRTUAL PANEL, viewtest_panel.bmp\n");
}

TEST(ViewTest, MissionIsTheGivenOneElseTheFirstQuickMission) {
    FrontEnd withList;
    withList.quickMissions.resize(2);
    withList.quickMissions[0].missionId = "QM01";
    withList.quickMissions[1].missionId = "QM02";
    const FrontEnd empty;
    struct Case {
        const char* given;
        const FrontEnd* frontEnd;
        const char* expected;
    };
    // A given mission wins even when a list exists, and an empty name takes the first entry of the
    // list. With neither, the result is empty text.
    const Case cases[] = {
        {"C01M02", &withList, "C01M02"}, {"", &withList, "QM01"}, {"", &empty, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(viewTestMission(c.given, *c.frontEnd), c.expected) << c.given;
    }
}

TEST(TopDown, CameraLooksStraightDownFromTheHeightAboveTheStart) {
    keystest::SessionRig rig;
    ASSERT_TRUE(rig.start());
    const sim::Unit& p = *rig.world().player();
    constexpr double kGround = 123.0;
    // Level ground at 123 m makes the expected height simple: 800 asked for gives a camera at 923
    // m, and 0 gives 123 + 1500 = 1623 m.
    const GroundQuery ground = [](double, double) { return kGround; };
    struct Case {
        double asked, used;
    };
    // Zero, negative and NaN heights all fall back to 1500. NaN needs its own row because every
    // ordered comparison with it is false, so a test written as "height <= 0" would let it
    // through.
    const Case cases[] = {{800, 800},
                          {1500, 1500},
                          {0, 1500},
                          {-20, 1500},
                          {std::numeric_limits<double>::quiet_NaN(), 1500}};
    for (const Case& c : cases) {
        CameraState cam;
        placeTopDownCamera(cam, rig.world(), ground, c.asked);
        EXPECT_NEAR(cam.position.x, p.x * kMetresPerWu, 1e-9) << c.asked;
        EXPECT_NEAR(cam.position.z, p.z * kMetresPerWu, 1e-9) << c.asked;
        EXPECT_NEAR(cam.position.y, kGround + c.used, 1e-9) << c.asked;
        // Looking straight down leaves the up direction free, so it is fixed to +z.
        EXPECT_EQ(cam.forward.y, -1.0);
        EXPECT_EQ(cam.up.z, 1.0);
    }
}

// The flight's terrain is loaded at mission start; a mission without its terrain does not start.
TEST(FlightGraphics, MissionStartLoadsTheTerrainOrFailsWithItsText) {
    struct Case {
        bool withTerrain;
        bool starts;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.withTerrain);
        datakit::MissionWriter mission;
        mission.add("VTR", 32768, -16, 30000, 0, 2).id = 1;
        datakit::ArchiveWriter w;
        // The mission and its height picture are present in both cases, so the two runs differ
        // only in the tile set, the cell map and the shading picture added below.
        w.add("M01.ORF", mission.build()).add("DEPTH01.PCX", datakit::flatHeightPcx(10));
        if (c.withTerrain) {
            w.add("BIN01.BIN", datakit::tileSetBin(datakit::defaultTileSet()));
            w.add("M01.REF",
                  datakit::cellMapRef([](int, int) { return 1; }, [](int, int) { return 0; }));
            w.add("SHADOW01.PCX", datakit::shadingPcx([](int, int) { return 100; }, 8, 8));
        }
        ResourceArchive archive;
        ASSERT_TRUE(archive.openBytes(w.build()));
        datakit::ImageWriter iw;
        datakit::putLegacyTables(iw, datakit::defaultTables());
        LegacyImage image;
        image.assign(iw.build());
        LaunchOptions options;
        ShellValues values;
        WorldSession session(archive, image, options, values);
        TerrainMap terrain;
        SceneGraphics graphics;
        // The session gets a pointer to this map, so the test can read from the same object
        // whether the start filled it.
        graphics.terrain = &terrain;
        session.setGraphics(graphics);
        std::string error;
        EXPECT_EQ(session.startMission("M01", nullptr, error), c.starts) << error;
        // A failed start must also leave the map unloaded.
        EXPECT_EQ(terrain.loaded(), c.starts);
        if (!c.starts) {
            // Finding the text at position 0 makes this a test of the beginning only; what follows
            // the colon is free to vary.
            EXPECT_EQ(error.rfind("Missing terrain data:", 0), 0u) << error;
        }
    }
}

}  // namespace

// The session's own scene targets: view keys reach the scene and show the sub-view's name.
#include <gtest/gtest.h>

#include "session_rig.h"

namespace {

TEST(SceneTargets, ViewKeysReachTheSceneAndShowTheName) {
    keystest::SessionRig rig;
    rig.session->setTargets(nullptr);  // back to the session's own
    ASSERT_TRUE(rig.start());
    vtr::FlightTargets& t = rig.session->targets();
    EXPECT_EQ(t.currentView(), 1);
    EXPECT_EQ(rig.session->scene().viewNotice(), "PLAYER COCKPIT");
    t.selectView(2, true);
    EXPECT_EQ(t.currentView(), 2);
    EXPECT_EQ(t.cameraMode(), vtr::kModeChase);
    EXPECT_EQ(rig.session->scene().viewNotice(), "PLAYER EXTERNAL");
    t.selectView(6, true);  // no missile of the player in flight
    EXPECT_EQ(t.currentView(), 2);
    t.selectView(9, false);
    EXPECT_TRUE(rig.session->cameraModeIsFullscreenDisplay());
    // A new mission starts in the cockpit again, whatever view 1 showed last.
    t.selectView(1, false);
    t.selectView(1, false);
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(t.currentView(), 1);
    EXPECT_EQ(rig.session->scene().viewNotice(), "PLAYER COCKPIT");
    // The camera follows with the frame's alpha even without a renderer.
    rig.session->drawScene(640, 480, 1.0, 0.025);
    EXPECT_TRUE(rig.session->scene().camera().initialised);
}

// The view's name is the HUD's own notice on the camera clock, not a message line: it takes no
// message line, never reaches the World's notices and times out on frame time, pause or not.
TEST(SceneTargets, ViewNameIsTheHudNoticeOnTheCameraClock) {
    keystest::SessionRig rig;
    rig.session->setTargets(nullptr);
    ASSERT_TRUE(rig.start());
    vtr::FlightTargets& t = rig.session->targets();
    t.selectView(2, true);
    for (const std::string& text : rig.noticeTexts())
        EXPECT_EQ(text.find("PLAYER"), std::string::npos) << text;
    vtr::HudInputs in = rig.session->hudInputs(640, 480);
    EXPECT_EQ(in.viewNotice, "PLAYER EXTERNAL");
    EXPECT_DOUBLE_EQ(in.viewNoticeExpiry, in.cameraClock + 10.0);

    rig.values.paused = true;
    const float missionTime = rig.world().missionTime;
    for (int frame = 0; frame < 399; ++frame)
        rig.session->drawScene(640, 480, 1.0, 0.025);
    in = rig.session->hudInputs(640, 480);
    EXPECT_GT(in.viewNoticeExpiry, in.cameraClock) << "still up after 9.975 s";
    rig.session->drawScene(640, 480, 1.0, 0.05);
    in = rig.session->hudInputs(640, 480);
    EXPECT_LE(in.viewNoticeExpiry, in.cameraClock) << "gone after 10 s of frames";
    EXPECT_EQ(rig.world().missionTime, missionTime);
}

}  // namespace

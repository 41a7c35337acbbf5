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
    EXPECT_EQ(rig.noticeTexts().back(), "PLAYER COCKPIT");
    t.selectView(2, true);
    EXPECT_EQ(t.currentView(), 2);
    EXPECT_EQ(t.cameraMode(), vtr::kModeChase);
    EXPECT_EQ(rig.noticeTexts().back(), "PLAYER EXTERNAL");
    t.selectView(6, true);  // no missile of the player in flight
    EXPECT_EQ(t.currentView(), 2);
    t.selectView(9, false);
    EXPECT_TRUE(rig.session->cameraModeIsFullscreenDisplay());
    // A new mission starts in the cockpit again, whatever view 1 showed last.
    t.selectView(1, false);
    t.selectView(1, false);
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(t.currentView(), 1);
    EXPECT_EQ(rig.noticeTexts().back(), "PLAYER COCKPIT");
    // The camera follows with the frame's alpha even without a renderer.
    rig.session->drawScene(640, 480, 1.0, 0.025);
    EXPECT_TRUE(rig.session->scene().camera().initialised);
}

}  // namespace

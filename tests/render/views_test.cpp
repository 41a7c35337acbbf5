// View selection: toggles, sub-views, the display views' way back and missing targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/views.h"

namespace {

using namespace vtr;

// Joins a selector to two callbacks: one reports every target as present except the missile, which
// depends on the flag, and the other records the names shown, in order.
struct Rig {
    bool missile = false;
    std::vector<std::string> shown;
    ViewSelector views;
    bool select(int v) {
        return views.select(
            v, true, [this](ViewTarget t) { return t != ViewTarget::Missile || missile; },
            [this](const std::string& n) { shown.push_back(n); });
    }
};

TEST(Views, PressesAndTheNamesTheyShow) {
    struct Case {
        std::vector<int> presses;
        int view;
        std::vector<std::string> shown;
    } cases[] = {
        {{1}, 1, {"PLAYER FULL VIEW"}},
        {{1, 1}, 1, {"PLAYER FULL VIEW", "PLAYER COCKPIT"}},
        {{5, 5, 5}, 5, {"WINGMAN EXTERNAL", "WINGMAN FLYBY", "WINGMAN EXTERNAL"}},
        {{2, 2}, 2, {"PLAYER EXTERNAL", "PLAYER EXTERNAL"}},
        {{3, 8, 8}, 3, {"PLAYER FLYBY", "HUD REPEATER", "PLAYER FLYBY"}},
        {{8, 9, 9}, 1, {"HUD REPEATER", "ARTIFICIAL HORIZON", "PLAYER COCKPIT"}},
        {{6}, 1, {}},
        {{14, -1}, 1, {}},
    };
    // A fresh selector starts on view 1, so a first press of 1 already counts as a repeat and
    // gives the full view. Pressing a display view again returns to the view before it; going from
    // display 8 to 9 keeps the older way back, so {8, 9, 9} ends on 1. A refused press shows no
    // name and leaves the view as it was.
    for (const Case& c : cases) {
        Rig rig;
        for (int v : c.presses)
            rig.select(v);
        EXPECT_EQ(rig.views.current(), c.view) << c.presses.size();
        EXPECT_EQ(rig.shown, c.shown) << c.presses.size();
    }
}

TEST(Views, MissileViewNeedsAMissileAndStartsOnItsFlyby) {
    Rig rig;
    EXPECT_FALSE(rig.select(6));
    rig.missile = true;
    EXPECT_TRUE(rig.select(6));
    // The first accepted press gives the flyby, with the camera outside.
    EXPECT_EQ(rig.views.mode(), kModeFlyby);
    EXPECT_FALSE(rig.views.camera().inside);
}

TEST(Views, SelectionResetsTheLookAndPlacesTheCameraAnew) {
    struct Case {
        int view;
        int32_t yaw, pitch;
        bool inside;
    } cases[] = {{0, 0, 0, true},
                 {4, 0, 0, true},
                 {2, -0x280000, 0x140000, false},
                 {3, -0x280000, 0x140000, false},
                 {8, -0x280000, 0x140000, true}};
    // View 8 takes the same turned look angles as the outside views 2 and 3, yet its camera counts
    // as inside.
    for (const Case& c : cases) {
        Rig rig;
        CameraState& cam = rig.views.camera();
        // The fields start with values a reset must change, so one that selection leaves alone is
        // noticed.
        cam.yawRate = cam.pitchRate = 77;
        cam.initialised = cam.flybyValid = true;
        cam.chaseDistance = 40;
        ASSERT_TRUE(rig.select(c.view));
        EXPECT_EQ(cam.lookYaw, c.yaw);
        EXPECT_EQ(cam.lookPitch, c.pitch);
        EXPECT_EQ(cam.yawRate, 0);
        EXPECT_EQ(cam.pitchRate, 0);
        EXPECT_FALSE(cam.initialised);
        EXPECT_FALSE(cam.flybyValid);
        EXPECT_EQ(cam.inside, c.inside);
        EXPECT_EQ(cam.chaseDistance, 40);  // kept for the whole run
    }
}

TEST(Views, DetachedSelectionDoesNotTurnTheSubViewOver) {
    Rig rig;
    rig.select(5);
    rig.select(1);  // view 1 was not current: first sub-view
    rig.select(1);  // now the full view
    rig.views.detach(true);
    EXPECT_TRUE(rig.select(1));
    EXPECT_EQ(rig.views.name(), std::string("PLAYER COCKPIT"));
    // The way back is view 1 itself, not the 5 selected earlier.
    EXPECT_EQ(rig.views.previous(), 1);
}

}  // namespace

/*
 * Flies a session hands-off, then steps its scene through the views and passes one file name at a
 * time to the capture callback, which does the drawing and saving. Only shots whose capture
 * succeeded are kept, and the report is made from that list alone.
 */
#include "selftest/viewtest.h"

#include <cstdio>

#include "frontend/front_end.h"
#include "render/views.h"
#include "selftest/self_test_flight.h"

namespace vtr {

std::string viewTestFileName(int view) {
    char name[32];
    std::snprintf(name, sizeof(name), "viewtest_%02d.bmp", view);
    return name;
}

std::string viewTestMission(const std::string& missionId, const FrontEnd& frontEnd) {
    if (!missionId.empty()) {
        return missionId;
    }
    return frontEnd.quickMissions.empty() ? std::string()
                                          : frontEnd.quickMissions.front().missionId;
}

std::vector<ViewTestShot> takeViewTestShots(
    SelfTestFlight& session, const std::function<bool(const std::string&)>& capture) {
    for (int i = 0; i < kViewTestSteps; ++i) {
        // Saved before the step, while the poses are still those of the step before.
        session.savePreviousPoses();
        session.step(sim::ControlSample{});
    }
    std::vector<ViewTestShot> shots;
    Scene& scene = session.scene();
    const sim::World& world = session.world();
    for (int view = 0; view < kViewTestViews; ++view) {
        if (!scene.hasTarget(world, viewTable()[static_cast<size_t>(view)].target)) {
            continue;
        }
        // The views are visited in turn, so none is selected twice and no sub-view turns over.
        scene.selectView(world, view, false, {});
        // The scene may end up in another view than the one asked for; a picture taken then would
        // carry the wrong number.
        if (scene.currentView() != view) {
            continue;
        }
        // The name is read after the selection, because it belongs to the view now showing.
        ViewTestShot shot{view, scene.views().name(), viewTestFileName(view)};
        if (capture(shot.file)) {
            shots.push_back(std::move(shot));
        }
    }
    // The screens of the 3D cockpit lie below the forward view: one more picture looks down.
    if (scene.hasTarget(world, viewTable()[0].target)) {
        scene.selectView(world, 0, false, {});
        if (scene.currentView() == 0) {
            scene.camera().lookPitch = kViewTestPanelPitch;
            ViewTestShot shot{0, std::string(scene.views().name()) + " PANEL", kViewTestPanelName};
            if (capture(shot.file)) {
                shots.push_back(std::move(shot));
            }
            // Undone even when the capture failed, so that the lowered look does not stay in the
            // session's camera.
            scene.resetLook();
        }
    }
    return shots;
}

std::string viewTestReport(const std::vector<ViewTestShot>& shots) {
    std::string out;
    for (const ViewTestShot& s : shots) {
        out += std::to_string(s.view) + ", " + s.subViewName + ", " + s.file + "\n";
    }
    return out;
}

}  // namespace vtr

// The views behind the flight keys and controller buttons, over the scene's view selector; the
// rest of the targets (weapons, radar, wingmen) come from WorldTargets.
#pragma once

#include "app/world_targets.h"
#include "render/scene.h"

namespace vtr {

class SceneTargets : public WorldTargets {
public:
    SceneTargets(Scene& scene, sim::World& world) : scene_(scene), world_(world) {}

    // The name of the new sub-view is the scene's view-name notice when shown.
    void selectView(int view, bool showName) override;
    int currentView() const override { return scene_.currentView(); }
    int cameraMode() const override { return scene_.mode(); }
    void resetLook() override { scene_.resetLook(); }
    void clearCameraInitialised() override { scene_.clearCameraInitialised(); }

private:
    Scene& scene_;
    sim::World& world_;
};

}  // namespace vtr

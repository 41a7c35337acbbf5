// What a self-test run flies: a started mission's World with its scene and effects, stepped
// with given control samples. The game's World session is one; the runs know no more of it.
#pragma once

#include <string>

#include "render/effects.h"
#include "render/scene.h"
#include "sim/control_sample.h"
#include "sim/world.h"

namespace sim {
struct MissionOptions;
}

namespace vtr {

class SelfTestFlight {
public:
    virtual ~SelfTestFlight() = default;

    // A new start of the mission; false with the loader's text.
    virtual bool startMission(const std::string& missionId, const sim::MissionOptions* options,
                              std::string& error) = 0;
    // One step: the poses are saved first, as the game's loop does.
    virtual void savePreviousPoses() = 0;
    virtual void step(const sim::ControlSample& sample) = 0;

    virtual sim::World& world() = 0;
    virtual const sim::World& world() const = 0;
    virtual Scene& scene() = 0;
    virtual const Effects& effects() const = 0;
    // The frame's input for the scene.
    virtual SceneInput sceneInput(double alpha) const = 0;
    // The 3D picture from the camera as it stands (no camera update, no HUD).
    virtual void renderScene(int width, int height, double alpha) = 0;
};

}  // namespace vtr

// The head-up display: notices, flight symbology and the mission's goals and messages, drawn
// from the World's state onto the HUD canvas once per rendered frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cockpit/canvas2d.h"
#include "sim/vec.h"

namespace sim {
class World;
struct Goal;
}  // namespace sim

namespace vtr {

struct BitmapFont;

struct HudRunway {
    double x = 0, z = 0;  // threshold, wu
    double heading = 0;   // radians
};

// What the HUD needs besides the World, from the shell and the scene of this frame.
struct HudInputs {
    int width = 0;  // window size in pixels
    int height = 0;
    const BitmapFont* small640 = nullptr;  // "SMALL640.BMP"
    const BitmapFont* small320 = nullptr;  // "SMALL320.BMP"
    float brightness = 1.0f;
    // The player's choice of a wide HUD: on a window wider than 4:3 the tapes, readouts and text
    // blocks of the left and right keep to the window's edges; the centre ones, and everything
    // that lines up with the 3D picture, stay where they are.
    bool wide = false;
    bool goalsPanel = false;
    bool paused = false;
    int cameraMode = 1;  // 1 cockpit, 2 full view: the modes with flight symbology
    // The view-name notice, shown while its expiry is later than the camera clock.
    std::string_view viewNotice;
    double viewNoticeExpiry = 0;
    double cameraClock = 0;
    // The camera's axes this frame; zero vectors take the player aircraft's axes.
    sim::V3 cameraForward{};
    sim::V3 cameraUp{};
    // The runways for the landing aid; null takes them from the mission's runway starts.
    const std::vector<HudRunway>* runways = nullptr;
    // When set, the canvas is presented at the end of the frame.
    const GlFunctions* gl = nullptr;
};

void drawHud(Canvas2D& canvas, const sim::World& world, const HudInputs& inputs);

struct IlsSolution {
    double distanceNm = 0;
    double localiserDeg = 0;
    double glideSlopeDeg = 0;
    double runwayHeadingDeg = 0;
};
std::optional<IlsSolution> ilsSolution(const sim::World& world,
                                       const std::vector<HudRunway>& runways);
// Taxi nodes of type 1 (runway starts, heading in 1/512 turn) of every taxi network.
std::vector<HudRunway> missionRunways(const sim::World& world);

// The aim vector from the player to where a gun burst meets the locked target.
std::optional<sim::V3> gunLead(const sim::World& world);

std::string goalSubjectText(const sim::World& world, const sim::Goal& goal);
// The goal's full line for the goals panel, without the completion mark.
std::string goalLineText(const sim::World& world, const sim::Goal& goal, int section);

}  // namespace vtr

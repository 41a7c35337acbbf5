// The top-down picture run (--topdown MISSION [HEIGHT]): one picture looking straight down on
// the player's starting point.
#pragma once

#include "render/camera.h"

namespace sim {
class World;
}

namespace vtr {

inline constexpr const char* kTopDownPictureName = "topdown.bmp";
// Outside the player's aircraft, so that it is drawn and no cockpit covers the picture.
inline constexpr int kTopDownView = 2;

// The camera height metres above the ground under the player (the World's player unit; the
// origin when there is none), looking down with world +z at the top of the picture. A height
// that is not a positive finite number is replaced by the default 1500.
void placeTopDownCamera(CameraState& camera, const sim::World& world, const GroundQuery& ground,
                        double height);

}  // namespace vtr

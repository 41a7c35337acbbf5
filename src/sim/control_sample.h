// The control record handed to the World once per simulation step.
#pragma once

#include <cstdint>

namespace sim {

struct ControlSample {
    int32_t stickX = 0;    // -127..127, roll, positive = right
    int32_t stickY = 0;    // -127..127, pitch, positive = stick pulled back (nose up)
    int32_t rudder = 0;    // -127..127, yaw, positive = right
    uint8_t fire = 0;      // fire the selected weapon
    uint8_t airbrake = 0;  // speed brake held
    bool operator==(const ControlSample&) const = default;
};

}  // namespace sim

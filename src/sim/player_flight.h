// The player's aircraft state that the flight model, the undercarriage and the ejection keep
// between steps. The World holds one of these; the HUD, cockpit, renderer and sound cues read it.
#pragma once

#include <cstdint>
#include <string>

#include "sim/vec.h"

namespace sim {

struct PlayerFlight {
    // Body and motion. Rates are legacy angle units per step (2^25 per turn).
    V3 velocity{0, 0, 0};  // wu per step
    V3 forward{0, 0, 1};   // unit vector of the nose direction
    V3 up{0, 1, 0};        // unit vector of the aircraft's top
    double yawRate = 0;
    double pitchRate = 0;
    double rollRate = 0;

    // Engine and fuel.
    int32_t throttleCommand = 0;  // 0, 40 (air start), 60, 70, 80, 90, 100, 110
    int32_t throttleActual = 0;   // spooled, command × 256 fixed point
    double fuel = 0;

    // Configuration counters and the pilot's selections.
    int32_t gearPosition = 0;      // 0 down .. 64 up
    int32_t flapsPosition = 0;     // 0 up .. 64 down
    int32_t airBrakePosition = 0;  // 0 in .. 32 out
    uint8_t gearUpCommand = 0;
    uint8_t flapsDownCommand = 0;

    // Aerodynamic results of the last step.
    int32_t lift = 81;  // 81 balances gravity
    double gLoad = 1.0;
    double angleOfAttack = 0;  // legacy angle units, integer-valued
    double pitchCommand = 0;   // shaped stick pitch for thrust vectoring
    int32_t stallWarning = 0;  // 0 none, 1 warning, 2 stall

    // Autopilot and route.
    int32_t autopilotMode = 0;  // 0 off, 1 level flight, 2 route following
    int32_t routePoint = 0;     // current point of the player's route

    // Stick values of the current step after the autopilot (read by the cockpit).
    int32_t stickX = 0;
    int32_t stickY = 0;

    // Landing, crash and ejection.
    uint8_t controlLock = 0;  // set by ejection: controls ignored, flight model stopped
    uint8_t landed = 0;       // set by a good landing
    int32_t crashed = 0;
    std::string crashText;
    uint8_t parachuteActive = 0;
    V3 pilotPosition{0, 0, 0};  // wu
    V3 pilotVelocity{0, 0, 0};  // wu per step
    double pilotHeading = 0;    // radians
    float ejectionTime = 0;     // mission time of the ejection, seconds
};

}  // namespace sim

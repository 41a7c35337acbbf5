// The aircraft a person flies: its flight, the controls of this step, and its weapons, radar and
// seeker. The World holds one; every further human aircraft (a flight of several machines, each
// flying its own) is one more value of this type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/control_sample.h"
#include "sim/player_flight.h"

namespace sim {

struct HumanAircraft {
    // ---- Who flies which unit ----
    // The unit flown. The first human's is the World's playerIndex; a further human's is -1 once
    // that person has left and the unit is the AI's.
    int32_t unit = -1;
    std::string pilotName;
    // A further human's controls for the World's next step (the first human's come as the step's
    // argument).
    ControlSample nextControl;

    // ---- Flight ----
    PlayerFlight flight;
    ControlSample control;  // this step's sample after the control lock

    // ---- Weapons ----
    int32_t selectedWeapon = 0;  // 0 gun, 1..3
    std::array<int32_t, 4> ammo{};
    int32_t flares = 0;
    int32_t chaff = 0;
    int32_t bayDoor = 0;          // 0..32
    int32_t launchSequence = -1;  // −1 idle, 0 pending
    int32_t stepsSinceShot = 0;
    uint8_t lockAtLaunch = 0;

    // ---- Target, seeker and radar ----
    int32_t lockedTarget = -1;
    int32_t lockState = 0;  // 0 none, 1 tracking, 2 locked
    double seekerAzimuth = 0;
    double seekerElevation = 0;
    double seekerLateral = 0;   // wu
    double seekerVertical = 0;  // wu
    uint8_t radarOn = 0;
    std::vector<int32_t> radarContacts;  // up to 4 unit indices
};

// One seat of a flight with several humans, as the session's lobby settled it. Seat 0 is the
// mission's player; the others take the places of the player's wingmen (the player's side) or of
// aircraft of the other side (head-to-head).
struct HumanSeat {
    bool otherSide = false;
    std::string pilotName;
};

}  // namespace sim

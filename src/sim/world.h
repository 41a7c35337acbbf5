// The simulation of one flight: the one place that orders a step of the World's state through
// its systems (the player's flight and weapons, the AI, missiles and bullets, goals), and that
// starts and restarts a mission. The state and its queries are WorldState's.
#pragma once

#include <cstdint>
#include <string>

#include "sim/control_sample.h"
#include "sim/mission_types.h"
#include "sim/world_state.h"

namespace vtr {
class LegacyImage;
class ResourceArchive;
}  // namespace vtr

namespace sim {

class World : public WorldState {
public:
    // ---- Operations ----
    // Loads the mission, its terrain's height field, then restarts. On failure error holds the
    // message for the caller's error box.
    bool startMission(const vtr::ResourceArchive& archive, const vtr::LegacyImage& legacyImage,
                      const std::string& name, const MissionOptions* options, bool optional,
                      std::string& error);
    void restart();
    // One step: sample is the first human's controls; further humans fly their nextControl.
    void step(const ControlSample& sample);
    // Seat 1.. leaves the flight: from now on the AI flies its aircraft, with a notice saying so.
    void humanLeaves(size_t seat);

    // At most this many humans fly one mission.
    static constexpr size_t kMaxHumans = 8;

    // ---- Step parts, in the order step calls them ----
    void playerWeapons();
    void seekerUpdate();
    void automaticDecoys();
    void aiBridgeStep();
    void nativeUnitUpdate(int32_t index);
    void groundAirDefence();
    void buildContactGrid();
    void missileStep();
    void bulletStep();
    void evaluateGoals();

private:
    void routeArrival();
    void expireNotices();
    // The parts of a step for the human in `human`: its controls (lock, autopilot, parachute,
    // stick, route arrival), then its flight, weapons, seeker and decoys.
    void humanControls();
    void humanFlight();
    void choosePlayer();
    void chooseOtherHumans();
    int32_t addHumanAircraft(size_t seat, bool otherSide);
    void resetPlayer();
    void initialBehaviour();
};

}  // namespace sim

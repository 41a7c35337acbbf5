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
    void step(const ControlSample& sample);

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
    void choosePlayer();
    void resetPlayer();
    void initialBehaviour();
};

}  // namespace sim

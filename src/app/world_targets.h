// What the flight keys reach in the World beyond the flight itself: weapon choice, targeting,
// countermeasures, the radar and the wingmen. The views stay with the base class; the scene
// derives from this to add them. The radar switch keeps the base class's flip: the session posts
// its notice.
#pragma once

#include "app/flight_keys.h"

namespace vtr {

class WorldTargets : public FlightTargets {
public:
    void selectWeapon(sim::World& world, int station) override;
    void nextWeapon(sim::World& world) override;
    void cycleTarget(sim::World& world, int direction) override;
    void cycleContact(sim::World& world, int direction) override;
    void buildTargetList(sim::World& world) override;
    void targetNearestNose(sim::World& world) override;
    void releaseCountermeasures(sim::World& world) override;
    void wingmanCommand(sim::World& world, int command) override;
};

}  // namespace vtr

/*
 * Finds the nearest opposed unit a searcher can see and scores how visible units are. The search
 * hands three callbacks to nearestInSightAround: a cheap side and category filter, an exact check
 * that also sets the distance, and a line-of-sight test. Visibility only scales the accepted
 * range; candidates are still ranked by true distance.
 */
#include "sim/ai/target_search.h"

#include <algorithm>
#include <vector>

#include "sim/torus.h"
#include "sim/unit.h"
#include "sim/world_state.h"

namespace sim {

double visibility(const WorldState& world, int32_t unit) {
    // With bayDoor at 64 and the radar on this gives 0.5 + 0.75 = 1.25.
    if (unit == world.playerIndex)
        return world.human.bayDoor / 128.0 + (world.human.radarOn ? 0.75 : 0.4);
    if (const size_t k = world.otherHumanOf(unit))
        return world.humanAt(k).bayDoor / 128.0 + (world.humanAt(k).radarOn ? 0.75 : 0.4);
    if (world.validUnit(unit) && world.units[static_cast<size_t>(unit)].side == kSidePlayer)
        return 0.4;
    return 1.0;
}

bool isAirborneAircraft(const Unit& u) {
    return u.category == kCategoryAircraft && !u.onGround;
}

bool matchesTargetMask(const Unit& c, int32_t targetMask) {
    if ((targetMask & 1) && isAirborneAircraft(c))
        return true;
    // An aircraft on the ground matches neither bit.
    return (targetMask & 2) && (c.category == kCategoryGround || c.category == kCategoryStructure);
}

double largestVisibility(const WorldState& world) {
    return std::max(1.0, visibility(world, world.playerIndex));
}

int32_t search(const WorldState& world, int32_t searcher, double range, bool weighted) {
    if (!world.validUnit(searcher))
        return -1;
    const Unit& u = world.units[static_cast<size_t>(searcher)];
    const V3 from = WorldState::position(u);
    // The walk must reach as far as the most visible candidate could be accepted; the exact check
    // then applies each unit's own factor.
    const double farthest = weighted ? range * largestVisibility(world) : range;
    auto wanted = [&](int32_t side, int32_t category) {
        return sidesOpposed(u.side, side) &&
               (((u.targetMask & 1) && category == kCategoryAircraft) ||
                ((u.targetMask & 2) &&
                 (category == kCategoryGround || category == kCategoryStructure)));
    };
    return nearestInSightAround(
        world, from, farthest, wanted,
        [&](int32_t index, double& d) {
            const Unit& c = world.units[static_cast<size_t>(index)];
            // Destroyed and landed units must be dropped here, since the filter above sees only
            // side and category.
            if (index == searcher || c.destroyed || !sidesOpposed(u.side, c.side) ||
                !matchesTargetMask(c, u.targetMask))
                return false;
            d = length(wrappedDifference(from, WorldState::position(c)));
            // Weighted with range 1000, a unit of visibility 0.4 counts only up to 400.
            return d <= (weighted ? range * visibility(world, index) : range);
        },
        [&](int32_t index) {
            return world.lineOfSight(from,
                                     WorldState::position(world.units[static_cast<size_t>(index)]));
        });
}

}  // namespace sim

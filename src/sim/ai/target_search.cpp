#include "sim/ai/target_search.h"

#include "sim/torus.h"
#include "sim/unit.h"
#include "sim/world.h"

namespace sim {

double visibility(const World& world, int32_t unit) {
    if (unit == world.playerIndex)
        return world.bayDoor / 128.0 + (world.radarOn ? 0.75 : 0.4);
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
    return (targetMask & 2) && (c.category == kCategoryGround || c.category == kCategoryStructure);
}

int32_t search(const World& world, int32_t searcher, double range, bool weighted) {
    if (!world.validUnit(searcher))
        return -1;
    const Unit& u = world.units[static_cast<size_t>(searcher)];
    const V3 from = World::position(u);
    int32_t best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < world.units.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        const Unit& c = world.units[i];
        if (index == searcher || c.destroyed || !sidesOpposed(u.side, c.side) ||
            !matchesTargetMask(c, u.targetMask))
            continue;
        const double d = length(wrappedDifference(from, World::position(c)));
        const double reach = weighted ? range * visibility(world, index) : range;
        if (!(d <= reach) || (best >= 0 && !(d < bestDistance)))
            continue;
        if (!world.lineOfSight(from, World::position(c)))
            continue;
        best = index;
        bestDistance = d;
    }
    return best;
}

}  // namespace sim

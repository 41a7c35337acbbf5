/*
 * On steps that are a ground unit's turn, makes it look for the nearest opposed airborne aircraft
 * and fire at it. airDefence goes through the World's units and sends those that are armed, intact
 * and not run by the AI bridge to missileSite or antiAircraftGun, by subtype. Both pick their
 * target with nearestAircraft and do nothing when it returns a negative index. What carries over
 * between calls is kept in the units: the gun's heading and each launcher's lastLaunchStep.
 */
#include "sim/ai/air_defence.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/ai/target_search.h"
#include "sim/det_math.h"
#include "sim/torus.h"
#include "sim/weapons.h"
#include "sim/world_state.h"

namespace sim {
namespace {

constexpr int32_t kSubtypeGun = 0;
constexpr int32_t kSubtypeSite = 2;

// The nearest airborne aircraft opposed to the shooter within range (scaled by visibility when
// weighted), optionally in sight from the given point.
int32_t nearestAircraft(const WorldState& world, const Unit& shooter, double range, bool weighted,
                        const V3* sightFrom) {
    const V3 from = WorldState::position(shooter);
    // With weighting each aircraft has its own limit, so the search radius must use the largest
    // factor. At range 100 and factors 0.5 and 2, the search reaches 200 but accepts the first
    // aircraft only up to 50.
    const double farthest = weighted ? range * largestVisibility(world) : range;
    auto opposedAircraft = [&](int32_t side, int32_t category) {
        return category == kCategoryAircraft && sidesOpposed(shooter.side, side);
    };
    return nearestInSightAround(
        world, from, farthest, opposedAircraft,
        [&](int32_t index, double& d) {
            const Unit& c = world.units[static_cast<size_t>(index)];
            if (c.destroyed || !isAirborneAircraft(c) || !sidesOpposed(shooter.side, c.side))
                return false;
            d = length(wrappedDifference(from, WorldState::position(c)));
            return d <= (weighted ? range * visibility(world, index) : range);
        },
        [&](int32_t index) {
            return !sightFrom ||
                   world.lineOfSight(*sightFrom,
                                     WorldState::position(world.units[static_cast<size_t>(index)]));
        });
}

// Radians, 0 along +z and growing toward +x: a difference of (1, 0) in x and z gives pi/2.
double bearingTo(const V3& from, const V3& to) {
    const V3 d = wrappedDifference(from, to);
    return detAtan2(d.x, d.z);
}

// The reload time belongs to the launcher, not the site, so a site with several launchers can fire
// again while one reloads.
void missileSite(WorldState& world, Unit& site) {
    const V3 eye{site.x, site.y + 1.0, site.z};
    const int32_t target = nearestAircraft(world, site, kSiteRange, true, &eye);
    if (target < 0)
        return;
    const double bearing = bearingTo(
        WorldState::position(site), WorldState::position(world.units[static_cast<size_t>(target)]));
    int32_t chosen = -1;
    double bestOff = 0;
    for (const int32_t l : site.launchers) {
        if (!world.validUnit(l))
            continue;
        const Unit& launcher = world.units[static_cast<size_t>(l)];
        if (launcher.destroyed ||
            static_cast<int64_t>(world.stepCount) - launcher.lastLaunchStep < kLauncherReload)
            continue;
        // Wrapped so that headings either side of pi count as close: -3.0 against a bearing of 3.0
        // is about 0.28 off, not 6. On a tie the launcher listed first is kept.
        const double off = std::abs(wrapAngle(launcher.heading - bearing));
        if (chosen < 0 || off < bestOff) {
            chosen = l;
            bestOff = off;
        }
    }
    if (chosen < 0)
        return;
    world.units[static_cast<size_t>(chosen)].lastLaunchStep = world.stepCount;
    launch(world, chosen, kWeaponSiteMissile, target, bearing, kSiteElevation, 0, false);
}

void antiAircraftGun(WorldState& world, int32_t index) {
    Unit& gun = world.units[static_cast<size_t>(index)];
    const int32_t target = nearestAircraft(world, gun, kGunRange, false, nullptr);
    if (target < 0)
        return;
    const V3 at = WorldState::position(gun);
    const V3 t = WorldState::position(world.units[static_cast<size_t>(target)]);
    const double distance = length(wrappedDifference(at, t));
    // Aims ahead by distance / 3 times the target's velocity, so at distance 300 by 100 times. The
    // distance is to the present position and is not refined for the lead point.
    const V3 lead = t + unitVelocity(world, target) * (distance / 3.0);
    const V3 d = wrappedDifference(at, lead);
    constexpr double kMaxSlew = std::numbers::pi / 4;
    // Turns at most an eighth of a turn per call, the short way round. The shot follows the
    // heading reached, so with the lead point 90 degrees off it goes out at 45; elevation has no
    // such limit.
    gun.heading = wrapAngle(
        gun.heading + std::clamp(wrapAngle(detAtan2(d.x, d.z) - gun.heading), -kMaxSlew, kMaxSlew));
    const double elevation = detAtan2(d.y, detHypot(d.x, d.z));
    fireGun(world, index, directionOf(gun.heading, elevation), V3{},
            static_cast<int64_t>(kGunMuzzleSpeed * 65536.0), true);
}

}  // namespace

void airDefence(WorldState& world) {
    for (size_t i = 0; i < world.units.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        const Unit& u = world.units[i];
        if (u.destroyed || !u.armed || u.category != kCategoryGround ||
            world.aiBridgeRunsUnit(index))
            continue;
        // The id spreads the work over the steps: with a period of 10, unit 3 would act on steps
        // 7, 17 and 27.
        if ((static_cast<int64_t>(world.stepCount) + u.id) % kAirDefencePeriod != 0)
            continue;
        if (u.subtype == kSubtypeSite)
            missileSite(world, world.units[i]);
        else if (u.subtype == kSubtypeGun)
            antiAircraftGun(world, index);
    }
}

}  // namespace sim

// The native behaviour of the computer units and the ground air defence.
#include "sim/ai/native_behaviour.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "sim/ai/air_defence.h"
#include "sim/ai/evasion.h"
#include "sim/ai/formation_table.h"
#include "sim/ai/steering.h"
#include "sim/ai/target_search.h"
#include "sim/det_math.h"
#include "sim/torus.h"
#include "sim/weapons.h"
#include "sim/world_state.h"

namespace sim {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kLookAhead = 380.0;
constexpr double kLookAheadClearance = 10.0;
constexpr double kRearThreatCosine = -0.70710678118654752;  // more than 135° off the nose
constexpr double kRearThreatHeading = 33.75 * kDegree;
constexpr double kTakeoffClearance = 50.0;
constexpr double kExtendHeight = 200.0;
constexpr double kExtendClimb = 33.75 * kDegree;
constexpr double kExtendDistance = 500.0;
constexpr double kPullUpStep = 0.05;
constexpr double kPullUpDone = 80.0;
constexpr double kStraightAhead = 1000.0;
constexpr double kFormationHold = 10.0;
constexpr double kFormationAngle = kPi / 64;
constexpr double kAimCone = kPi / 8;
constexpr double kCrashMargin = 1.0;
constexpr double kAirborneClearance = 20.0;
constexpr int32_t kBombPause = 200;
constexpr int32_t kGunPause = 10;

// The unit id shifts the turn, so searches spread over the steps: with period 64, id 5 has its
// turn at steps 59, 123 and so on. The sum is made in 64 bits so that it cannot overflow.
bool periodic(const WorldState& w, const Unit& u, int32_t period) {
    return (static_cast<int64_t>(w.stepCount) + u.id) % period == 0;
}

// The index is checked too, so −1, the mark for no leader or no target, counts as not living.
bool living(const WorldState& w, int32_t index) {
    return w.validUnit(index) && !w.units[static_cast<size_t>(index)].destroyed;
}

V3 wrappedPoint(const V3& p) {
    return {wrapCoord(p.x), p.y, wrapCoord(p.z)};
}

// A speed in 16.16 for the launch record, saturated so that nonsense speeds stay defined.
int64_t speed16(double speed) {
    const double v = speed * 65536.0;
    // Written as a negation so that NaN lands here as well and becomes 0. A speed of 0.5 gives
    // 32768.
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    return v >= 2147483647.0 ? INT32_MAX : static_cast<int64_t>(v);
}

// The common way into pursuit. The timer must be set along with the state, because keepTarget
// counts it down and drops the target when it runs out.
void attack(Unit& u, int32_t target) {
    u.target = target;
    u.aiState = kAiPursue;
    u.stateTimer = kPursuitSteps;
}

// ---- Checks that run before the state actions ----

void terrainAndRearChecks(WorldState& w, int32_t index) {
    Unit& u = w.units[static_cast<size_t>(index)];
    // A unit already pulling up is left out, or the pull-up would be saved below as the state to
    // go back to.
    if (w.stepCount % 4 == 0 && u.aiState != kAiPullUp) {
        const V3 dir = directionOf(u.heading, u.pitch);
        const double ahead = w.groundHeight(wrapCoord(u.x + dir.x * kLookAhead),
                                            wrapCoord(u.z + dir.z * kLookAhead));
        // Compares the height the unit will have 380 wu along its nose with the ground there. In
        // level flight at 100 with ground of 95 ahead, 100 < 105 starts a pull-up.
        if (u.y + detSin(u.pitch) * kLookAhead < ahead + kLookAheadClearance) {
            // The timer field holds the interrupted state during a pull-up, and pullUp reads it
            // back from there.
            u.stateTimer = u.aiState;
            u.aiState = kAiPullUp;
        }
    }
    if (!periodic(w, u, kSearchPeriod))
        return;
    const V3 forward = directionOf(u.heading, u.pitch);
    // The first threat in list order, as a scan of the list would meet it.
    int32_t threat = -1;
    auto opposedAircraft = [&](int32_t side, int32_t category) {
        return category == kCategoryAircraft && sidesOpposed(u.side, side);
    };
    w.forEachUnitInRange(u.x, u.z, kRearThreatRange, opposedAircraft, [&](int32_t i) {
        // Keeping the lowest index makes the result independent of the order in which the units
        // are visited.
        if ((threat >= 0 && i > threat) || i == index)
            return;
        const Unit& c = w.units[static_cast<size_t>(i)];
        if (c.destroyed || !isAirborneAircraft(c) || !sidesOpposed(u.side, c.side))
            return;
        const V3 d = wrappedDifference(WorldState::position(u), WorldState::position(c));
        const double l = length(d);
        // Also keeps the division below from a zero distance, which two units at the same point
        // would give.
        if (!(l > 0) || l > kRearThreatRange)
            return;
        // Being behind is not enough, the other must also fly nearly the same way. An opponent 500
        // wu astern on the same heading is a threat, one flying directly away is not.
        if (dot(forward, d) / l < kRearThreatCosine &&
            std::abs(wrapAngle(c.heading - u.heading)) <= kRearThreatHeading)
            threat = i;
    });
    if (threat >= 0)
        startEvasion(w, index);
}

void missileWarnings(WorldState& w, int32_t index) {
    Unit& u = w.units[static_cast<size_t>(index)];
    // A warning that comes before the interval has passed brings neither a decoy nor a manoeuvre,
    // and is still cleared below.
    if ((u.irMissileWarning || u.radarMissileWarning) && u.skill > 1 &&
        static_cast<int64_t>(w.stepCount) - u.lastDecoyStep >= kDecoyInterval) {
        // With both warnings set, the infrared one decides the kind of decoy.
        releaseDecoy(w, index, u.irMissileWarning != 0);
        u.lastDecoyStep = w.stepCount;
        // A unit still on the ground has nowhere to manoeuvre.
        if (!u.onGround)
            startEvasion(w, index);
    }
    // Cleared on each call, so a warning counts for one step unless it is raised again. This must
    // come after the decoy, which reads the flag.
    u.irMissileWarning = u.radarMissileWarning = 0;
}

// ---- Ground states ----

const std::vector<TaxiNode>* taxiNetworkOf(const WorldState& w, const Unit& u) {
    if (u.taxiNetwork < 0 || static_cast<size_t>(u.taxiNetwork) >= w.mission.taxiNetworks.size())
        return nullptr;
    return &w.mission.taxiNetworks[static_cast<size_t>(u.taxiNetwork)];
}

// The next parked, mobile aircraft of the group in list order after the releasing unit.
void releaseNextParked(WorldState& w, int32_t index) {
    const Unit& u = w.units[static_cast<size_t>(index)];
    const size_t n = w.units.size();
    // Goes once round the list without coming back to the releasing unit: from index 3 of 5 the
    // order is 4, 0, 1, 2.
    for (size_t k = 1; k < n; ++k) {
        Unit& c = w.units[(static_cast<size_t>(index) + k) % n];
        if (c.category == kCategoryAircraft && !c.destroyed && !c.isPlayer &&
            c.aiState == kAiParked && c.mobile && c.onGround && c.side == u.side &&
            c.group == u.group) {
            // One aircraft per call. The next leaves when another unit of the group reaches a type
            // 2 node, which spaces them out.
            c.aiState = kAiTaxi;
            return;
        }
    }
}

void taxi(WorldState& w, int32_t index) {
    Unit& u = w.units[static_cast<size_t>(index)];
    const std::vector<TaxiNode>* net = taxiNetworkOf(w, u);
    // Without a usable network or node there is nothing to follow, so the unit starts its take-off
    // run from where it stands.
    if (!net || u.taxiIndex < 0 || static_cast<size_t>(u.taxiIndex) >= net->size()) {
        u.aiState = kAiTakeoff;
        return;
    }
    const TaxiNode node = (*net)[static_cast<size_t>(u.taxiIndex)];
    const double dx = wrapDelta(node.x, u.x);
    const double dz = wrapDelta(node.z, u.z);
    // The turn is limited per step, so a quarter turn takes about 134 steps while the unit keeps
    // rolling.
    u.heading = wrapAngle(
        u.heading + std::clamp(wrapAngle(detAtan2(dx, dz) - u.heading), -kTaxiTurn, kTaxiTurn));
    u.speed = kTaxiSpeed;
    if (detHypot(dx, dz) > kTaxiNodeReach)
        return;
    ++u.taxiIndex;
    if (node.type == 1) {
        u.aiState = kAiTakeoff;
        // The node's parameter gives the heading of the take-off run. It is set at once, without
        // the turn limit, since the takeoff state does not steer.
        u.heading = wrapAngle(static_cast<double>(node.parameter) * 65536.0 * kAngleUnit);
        return;
    }
    if (node.type == 2)
        releaseNextParked(w, index);
    // A network that ends without a type 1 node still leads to a take-off, on the heading the unit
    // has by then.
    if (static_cast<size_t>(u.taxiIndex) >= net->size())
        u.aiState = kAiTakeoff;
}

void takeoff(Unit& u, const AircraftType& t, double height) {
    u.speed += t.acceleration / 65536.0 * 0.5;
    // The type's speeds are in 16.16 and the unit's in wu per step, hence the factor: a take-off
    // speed of 98304 is reached at 1.5.
    if (u.speed * 65536.0 >= t.takeoffSpeed) {
        u.onGround = 0;
        u.pitch = kTakeoffPitch;
    }
    // The height was measured before this step's movement, so the state changes only in a step
    // that begins more than 50 wu up. Until then the pitch is set again each step and the speed
    // keeps rising.
    if (!u.onGround && height > kTakeoffClearance) {
        u.airborneMark = 1;
        u.aiState = u.leader >= 0 ? kAiForm : kAiRoute;
    }
}

void parked(WorldState& w, Unit& u) {
    const Unit* p = w.player();
    // Only wingmen of the player leave by themselves, once the player has been airborne. Other
    // parked units wait for releaseNextParked.
    if (!p || u.leader != w.playerIndex || !u.armed || !u.mobile || !p->airborneMark)
        return;
    u.aiState = kAiTaxi;
    if (taxiNetworkOf(w, u))
        u.taxiIndex = w.nearestTaxiNode(u);
}

// ---- Route ----

void arriveAtPoint(WorldState& w, int32_t index, const std::vector<Waypoint>& route) {
    Unit& u = w.units[static_cast<size_t>(index)];
    const Waypoint wp = route[static_cast<size_t>(u.routeIndex)];
    switch (wp.type) {
        // A jump to another point. It returns at once because the advance at the end would skip
        // the point jumped to. A parameter outside the route leads to point 0.
        case 1:
            u.routeIndex = (wp.parameter >= 0 && static_cast<size_t>(wp.parameter) < route.size())
                               ? wp.parameter
                               : 0;
            return;
        case 2:
        case 4: {
            const int32_t found =
                search(w, index, wp.type == 2 ? kRouteSearchRange : kWideSearchRange, false);
            if (found >= 0)
                attack(u, found);
            break;
        }
        case 3:
            for (size_t i = 0; i < w.units.size(); ++i) {
                const Unit& c = w.units[i];
                // The parameter is a unit id, not a list index, so the list is searched. The first
                // living match ends the search, even when it is on the same side and is not
                // attacked.
                if (c.id == wp.parameter && !c.destroyed) {
                    if (sidesOpposed(u.side, c.side))
                        attack(u, static_cast<int32_t>(i));
                    break;
                }
            }
            break;
        case 5:
            if (wp.parameter >= 0 && static_cast<size_t>(wp.parameter) < w.mission.texts.size())
                w.postNotice(w.mission.texts[static_cast<size_t>(wp.parameter)].text, 5.0);
            break;
        case 6:
            u.reachedMark = 1;
            break;
        default:
            break;
    }
    // The index moves on even when an attack has just begun, so the unit later resumes at the next
    // point. After the last point it starts again: with 4 points, 3 is followed by 0.
    u.routeIndex = static_cast<int32_t>((static_cast<size_t>(u.routeIndex) + 1) % route.size());
}

void route(WorldState& w, int32_t index, const AircraftType& t) {
    Unit& u = w.units[static_cast<size_t>(index)];
    if (living(w, u.leader)) {
        const Unit& l = w.units[static_cast<size_t>(u.leader)];
        // A leader on the ground has no formation to call the wingman back into.
        if (u.wingmanOrder != 1 && l.aiState != kAiPursue && l.aiState != kAiTrack && !l.onGround) {
            u.wingmanOrder = 0;
            u.aiState = kAiForm;
            return;
        }
    } else if (u.leader >= 0) {
        // The order to keep to the route lasts only while the leader lives.
        u.leader = -1;
        u.wingmanOrder = 0;
    }
    if (periodic(w, u, kSearchPeriod)) {
        const int32_t found =
            search(w, index, u.wideSearch ? kWideSearchRange : kSearchRange, true);
        if (found >= 0) {
            attack(u, found);
            return;
        }
    }
    const bool hasRoute = u.route >= 0 && static_cast<size_t>(u.route) < w.mission.routes.size() &&
                          !w.mission.routes[static_cast<size_t>(u.route)].empty();
    if (!hasRoute) {
        // Without a route the unit aims at a point 1000 wu ahead at its own height, which moves
        // along with it and so keeps it straight and level.
        const V3 ahead = WorldState::position(u) + directionOf(u.heading, 0) * kStraightAhead;
        steerTo(w, u, wrappedPoint(ahead), t.cruiseSpeed, true);
        return;
    }
    const std::vector<Waypoint>& points = w.mission.routes[static_cast<size_t>(u.route)];
    if (u.routeIndex < 0 || static_cast<size_t>(u.routeIndex) >= points.size())
        u.routeIndex = 0;
    const Waypoint& wp = points[static_cast<size_t>(u.routeIndex)];
    const V3 point{wp.x, wp.y, wp.z};
    steerTo(w, u, point, t.cruiseSpeed, true);
    // The test is a box, not a sphere: 200 wu on each axis, so a point can count as reached from
    // up to about 346 wu away.
    const V3 d = wrappedDifference(WorldState::position(u), point);
    if (std::abs(d.x) <= kRoutePointReach && std::abs(d.y) <= kRoutePointReach &&
        std::abs(d.z) <= kRoutePointReach)
        arriveAtPoint(w, index, points);
}

// ---- Formation ----

struct Axes {
    V3 right, up, forward;
};

Axes axesOf(const Unit& l) {
    const double sh = detSin(l.heading), ch = detCos(l.heading);
    const double sp = detSin(l.pitch), cp = detCos(l.pitch);
    const V3 forward{sh * cp, sp, ch * cp};
    const V3 right0{ch, 0, -sh};
    const V3 up0{-sp * sh, cp, -sp * ch};
    // Positive roll lowers the right wing.
    const double sr = detSin(l.roll), cr = detCos(l.roll);
    // Turns the right and up axes about the nose. Heading and pitch 0 with a roll of 90° give
    // right (0, −1, 0) and up (1, 0, 0).
    return {right0 * cr - up0 * sr, up0 * cr + right0 * sr, forward};
}

// axesOf the unit, kept while its heading, pitch and roll hold: every wingman of a flight asks
// for its leader's.
Axes leaderAxes(WorldState& w, int32_t leader) {
    // A changed unit count drops the stored axes and keeps the index below within the list.
    if (w.axesMemo.size() != w.units.size())
        w.axesMemo.assign(w.units.size(), {});
    const Unit& l = w.units[static_cast<size_t>(leader)];
    WorldState::AxesMemo& memo = w.axesMemo[static_cast<size_t>(leader)];
    // Compared bit for bit: −0 and 0 give axes whose zeros differ in sign.
    auto same = [](double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    // The axes depend on these three angles alone, so an entry stays right as long as they match,
    // wherever the unit has moved.
    if (!memo.valid || !same(memo.heading, l.heading) || !same(memo.pitch, l.pitch) ||
        !same(memo.roll, l.roll)) {
        const Axes a = axesOf(l);
        memo = {l.heading, l.pitch, l.roll, a.right, a.up, a.forward, true};
    }
    return {memo.right, memo.up, memo.forward};
}

void form(WorldState& w, int32_t index, const AircraftType& t) {
    Unit& u = w.units[static_cast<size_t>(index)];
    if (!living(w, u.leader)) {
        u.leader = -1;
        u.aiState = kAiRoute;
        return;
    }
    const Unit& l = w.units[static_cast<size_t>(u.leader)];
    // Holding a slot beside a parked leader would slow the wingman to a hover over the field:
    // it flies its route until the leader is in the air again, and stays the leader's wingman.
    if (l.onGround) {
        u.aiState = kAiRoute;
        return;
    }
    // The player as leader counts as fighting at all times, so its wingmen look for targets
    // themselves unless they have order 2.
    const bool leaderFights =
        l.aiState == kAiPursue || l.aiState == kAiTrack || u.leader == w.playerIndex;
    if (leaderFights && u.wingmanOrder != 2 && periodic(w, u, kSearchPeriod)) {
        const int32_t found = search(w, index, kFormationSearchRange, true);
        if (found >= 0) {
            attack(u, found);
            return;
        }
    }
    const FormationOffset o = formationOffset(w.image, u.formationSet, u.formationSlot);
    const Axes a = leaderAxes(w, u.leader);
    // The offsets follow the leader's own axes, so the slot swings with its bank and pitch. For a
    // level leader at (100, 500, 100) with heading 0, 20 to the right and 16 behind is (120, 500,
    // 84).
    const V3 slot = wrappedPoint(WorldState::position(l) + a.right * o.lateral + a.up * o.vertical +
                                 a.forward * o.longitudinal);
    const V3 d = wrappedDifference(WorldState::position(u), slot);
    u.formationDistance = length(d);
    double j = 0;
    // Inside this box the wingman no longer steers. It eases its wings level by a sixteenth per
    // step and closes a quarter of the speed difference: leader 2.0 and own 1.6 give +0.1.
    if (std::abs(d.x) <= kFormationHold && std::abs(d.y) <= kFormationHold &&
        std::abs(d.z) <= kFormationHold) {
        u.roll -= u.roll / 16.0;
        j = (l.speed - u.speed) * 0.25;
    } else {
        const AimErrors e = steerTo(w, u, slot, 0, false);
        if (std::abs(e.bearing) >= kFormationAngle && std::abs(e.elevation) >= kFormationAngle) {
            j = (l.speed - u.speed) * 0.25;
        } else {
            const double toLeader =
                length(wrappedDifference(WorldState::position(u), WorldState::position(l)));
            // Aims at the leader's speed plus an amount that grows with distance, and closes 1/128
            // of the gap per step. The constant is 20/1024, so at 20 wu from the leader the two
            // speeds match, and farther out the wingman flies faster.
            j = (toLeader / 1024.0 + l.speed - 0.01953125 - u.speed) / 128.0;
        }
    }
    // The absolute value keeps the lower bound of the clamp from exceeding the upper one.
    const double maxSpeed = std::abs(t.maxSpeed / 65536.0);
    u.speed = std::min(u.speed + std::clamp(j, -maxSpeed, maxSpeed), maxSpeed);
}

// ---- Combat ----

// Drops a target that is gone or whose time ran out; true when the unit keeps it.
bool keepTarget(WorldState& w, Unit& u) {
    bool keep = living(w, u.target);
    if (keep) {
        // Stops at 1, so a count of 1200 keeps the target for 1199 steps. Both pursue and track
        // count on this field.
        if (u.stateTimer <= 1)
            keep = false;
        else
            --u.stateTimer;
    }
    if (!keep) {
        u.target = -1;
        u.aiState = kAiRoute;
    }
    return keep;
}

double weaponRange(const WorldState& w, const AircraftType& t) {
    const WeaponType* wt = weaponType(w, t.weapon);
    // A type without a known weapon gets range 0, so it does not start tracking a target at any
    // distance from it.
    return wt ? wt->range : 0.0;
}

void pursue(WorldState& w, int32_t index, const AircraftType& t) {
    Unit& u = w.units[static_cast<size_t>(index)];
    if (!keepTarget(w, u))
        return;
    const Unit& target = w.units[static_cast<size_t>(u.target)];
    const double distance =
        length(wrappedDifference(WorldState::position(u), WorldState::position(target)));
    // Both sides are in 16.16. Close in, the unit matches the target but keeps at least 80% of its
    // cruise speed: cruise 2.0 and a target at 1.2 give 1.6. Farther out it asks for full speed.
    const double desired = distance <= kRearThreatRange
                               ? std::max(0.8 * t.cruiseSpeed, target.speed * 65536.0)
                               : static_cast<double>(t.maxSpeed);
    steerTo(w, u, WorldState::position(target), desired, true);
    if (distance <= weaponRange(w, t)) {
        u.aiState = kAiTrack;
        u.stateTimer = kTrackingSteps;
        // Zero lets track fire in the first step in which the aim is good.
        u.fireCountdown = 0;
    }
}

void fire(WorldState& w, int32_t index, const AircraftType& t, double distance) {
    Unit& u = w.units[static_cast<size_t>(index)];
    // A bomb or a gun burst leaves the unit in track to fire again after its pause. Another weapon
    // beyond gun reach is launched once, and the unit then breaks off into extend.
    if (t.weapon == kWeaponBomb) {
        launch(w, index, kWeaponBomb, u.target, u.heading, u.pitch, speed16(u.speed), true);
        u.fireCountdown = kBombPause;
    } else if (distance <= kGunReach) {
        fireGun(w, index, directionOf(u.heading, u.pitch), unitVelocity(w, index),
                static_cast<int64_t>(w.mission.weaponTypes[kWeaponGun].maxSpeed) * 2, false);
        u.fireCountdown = kGunPause;
    } else {
        launch(w, index, t.weapon, u.target, u.heading, u.pitch, speed16(u.speed), true);
        u.aiState = kAiExtend;
        const double pause = std::trunc(t.fireInterval * kFireIntervalFactor[skillIndex(u)]);
        // A negative pause only means the extend ends at once; the clamp keeps the count defined.
        const double timer = static_cast<double>(w.rng() & 63) + pause;
        // This count is used by extend. It is the scaled fire interval plus 0 to 63 random steps.
        u.manoeuvreTimer = static_cast<int32_t>(std::clamp(timer, 0.0, 2147483647.0));
    }
}

void track(WorldState& w, int32_t index, const AircraftType& t) {
    Unit& u = w.units[static_cast<size_t>(index)];
    if (!keepTarget(w, u))
        return;
    const AimErrors e = steerTo(w, u, WorldState::position(w.units[static_cast<size_t>(u.target)]),
                                t.cruiseSpeed, true);
    const double range = weaponRange(w, t);
    // The wider limit keeps a unit at the edge of its range from switching to and fro. With range
    // 1000 it starts tracking at 1000 and returns to pursuit beyond 1200; in between it steers
    // without firing.
    if (e.distance > 1.2 * range) {
        u.aiState = kAiPursue;
        u.stateTimer = kPursuitSteps;
        return;
    }
    if (std::abs(e.bearing) > kAimCone || std::abs(e.elevation) > kAimCone || e.distance > range)
        return;
    // Counts only the steps that pass the aim and range test above, so a pause of 10 lasts longer
    // when the target slips out of the cone. The lower limit stops an unarmed unit, which keeps
    // counting, from overflowing.
    if (u.fireCountdown > INT32_MIN)
        --u.fireCountdown;
    // A unit told to hold its fire keeps the target in its sights without shooting.
    if (u.fireCountdown <= 0 && u.armed)
        fire(w, index, t, e.distance);
}

void extend(WorldState& w, Unit& u, const AircraftType& t, double height) {
    // Below 200 wu the unit climbs, above that it flies level away from the target area on its
    // present heading.
    const double climb = height < kExtendHeight ? kExtendClimb : 0.0;
    const V3 ahead = WorldState::position(u) + directionOf(u.heading, climb) * kExtendDistance;
    steerTo(w, u, wrappedPoint(ahead), t.cruiseSpeed * kManoeuvreSpeedFactor[skillIndex(u)], true);
    // The timer stands still during the climb, so the count covers only steps flown above this
    // height.
    if (height <= kExtendHeight)
        return;
    if (--u.manoeuvreTimer > 0)
        return;
    // The remainder is 0 to 90, which gives a turn of −45° to +45° in whole degrees.
    const int32_t turn = static_cast<int32_t>(w.rng() % 91) - 45;
    u.heading = wrapAngle(u.heading + turn * kDegree);
    u.aiState = kAiRoute;
}

void pullUp(Unit& u, const AircraftType& t, double height) {
    // From level flight the full pitch is reached in 10 steps.
    u.pitch += std::clamp(kPullUpPitch - u.pitch, -kPullUpStep, kPullUpStep);
    u.speed = std::max(u.speed, 0.7 * t.cruiseSpeed / 65536.0);
    // Goes back to the state that terrainAndRearChecks stored in the timer. A value that is not a
    // state leads to the route.
    if (height >= kPullUpDone)
        u.aiState = (u.stateTimer >= 0 && u.stateTimer < 10) ? u.stateTimer : kAiRoute;
}

// ---- Movement ----

void move(WorldState& w, int32_t index) {
    Unit& u = w.units[static_cast<size_t>(index)];
    // On the ground the pitch is ignored, so the unit covers its full speed along the surface.
    const double p = u.onGround ? 0.0 : u.pitch;
    u.x = wrapCoord(u.x + u.speed * detSin(u.heading) * detCos(p));
    u.y += u.speed * detSin(p);
    u.z = wrapCoord(u.z + u.speed * detCos(u.heading) * detCos(p));
    // The surface height is asked only where it is used: most units are in the air, and marked
    // as having been there.
    if (u.onGround) {
        u.y = w.surfaceHeight(u.x, u.z);
        return;
    }
    if (w.inGround(u.x, u.y, u.z, kCrashMargin)) {
        // Just after leaving the ground a unit may still be within the crash margin, so during
        // take-off it is lifted to 1 wu above the surface instead of being destroyed.
        if (u.aiState == kAiTakeoff) {
            u.y = w.surfaceHeight(u.x, u.z) + 1.0;
        } else {
            destroy(w, index, WorldState::position(u), -1);
            ++w.counters.aiCrashes;
            return;
        }
    }
    if (u.airborneMark != 1 && u.y > w.surfaceHeight(u.x, u.z) + kAirborneClearance)
        u.airborneMark = 1;
}

}  // namespace

const char* aiStateName(int32_t state) {
    // The order must follow the state numbers. A new state also needs the limit of 10 raised, here
    // and in pullUp.
    static constexpr const char* kNames[] = {"parked", "taxi",  "takeoff", "route", "form",
                                             "pursue", "track", "extend",  "evade", "pullup"};
    return state >= 0 && state < 10 ? kNames[state] : "?";
}

void updateUnit(WorldState& w, int32_t index) {
    if (!w.validUnit(index) || w.flownByHuman(index))
        return;
    Unit& u = w.units[static_cast<size_t>(index)];
    if (u.destroyed || u.isPlayer || u.category != kCategoryAircraft)
        return;
    const AircraftType& t = aircraftTypeOf(w, u);
    // Height above the ground where the step found the unit: the checks before the state
    // actions change its state, never its position, so the few states that need it ask late.
    auto height = [&w, &u] { return u.y - w.groundHeight(u.x, u.z); };

    // An evading unit is left to its script: a pull-up here would replace the evade state halfway
    // through.
    if (!u.onGround && u.aiState != kAiEvade)
        terrainAndRearChecks(w, index);
    // Runs in each state because it also clears the warnings. It comes before the switch, so a
    // manoeuvre started here flies its first letter in the same step.
    missileWarnings(w, index);

    switch (u.aiState) {
        case kAiParked:
            parked(w, u);
            break;
        case kAiTaxi:
            taxi(w, index);
            break;
        case kAiTakeoff:
            takeoff(u, t, height());
            break;
        case kAiRoute:
            route(w, index, t);
            break;
        case kAiForm:
            form(w, index, t);
            break;
        case kAiPursue:
            pursue(w, index, t);
            break;
        case kAiTrack:
            track(w, index, t);
            break;
        case kAiExtend:
            extend(w, u, t, height());
            break;
        case kAiEvade:
            runManoeuvreScript(w, index);
            break;
        case kAiPullUp:
            pullUp(u, t, height());
            break;
        default:
            u.aiState = kAiRoute;
            break;
    }
    // Movement comes after the state action and uses the heading, pitch and speed just set. The
    // state is read afresh, so a unit that has just left its parking place is moved in this step
    // too.
    if (u.aiState != kAiParked)
        move(w, index);
}

}  // namespace sim

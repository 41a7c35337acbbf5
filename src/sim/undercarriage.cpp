/*
 * Takes the player's aircraft from gear and flaps selection through landing or loss, working on
 * world.human.flight and the player's Unit together. The toggles change only the selected
 * commands, while touchdown judges the actual gear position. A good touchdown marks the Unit as on
 * the ground; a bad one goes through crashPlayer, whose crashed flag holds until
 * resetPlayerFlight. eject fills in the pilot state that parachuteStep then advances.
 */
#include "sim/undercarriage.h"

#include <algorithm>
#include <cmath>

#include "sim/det_math.h"
#include "sim/flight_model.h"
#include "sim/torus.h"
#include "sim/world_state.h"

namespace sim {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kAirfieldRadius = 512;

// The scale of the limits in the header: 1.0 wu per step gives 65536, too fast for lowering the
// gear (60529) but within the touchdown limit (66560).
int64_t speed16(const WorldState& w) {
    return truncToInt64(length(w.human.flight.velocity) * 65536);
}

V3 playerPosition(const WorldState& w) {
    const Unit* p = w.player();
    return p ? WorldState::position(*p) : V3{};
}

// Tests the distance in space, height included, to each valid unit of the scenery list. It is
// taken across the world's seam: x = 65500 and x = 100 are 136 wu apart.
bool nearAirfield(const WorldState& w, const Unit& p) {
    const V3 at = WorldState::position(p);
    for (const int32_t i : w.scenery) {
        if (!w.validUnit(i))
            continue;
        const V3 d = wrappedDifference(at, WorldState::position(w.units[static_cast<size_t>(i)]));
        if (length(d) <= kAirfieldRadius)
            return true;
    }
    return false;
}

// Sets the stores instead of adding to them, so repeating it on each slow step cannot overfill.
// Slot 0 has a fixed load, so the mission's list starts at slot 1. Fuel class 2 gives (2 + 1) ×
// 5000 = 15000.
void rearm(WorldState& w) {
    for (size_t i = 0; i < w.mission.startingAmmo.size(); ++i)
        w.human.ammo[i + 1] = w.mission.startingAmmo[i];
    w.human.ammo[0] = 480;
    w.human.flares = 100;
    w.human.chaff = 100;
    w.human.flight.fuel = (static_cast<double>(w.mission.fuelClass) + 1) * 5000;
}

}  // namespace

void toggleGear(WorldState& world) {
    const Unit* p = world.player();
    if (!p)
        return;
    PlayerFlight& f = world.human.flight;
    if (p->onGround) {
        world.postNotice("The gear cannot be retracted on the ground", 1.5);
        return;
    }
    if (speed16(world) > kGearLimit16) {
        // With the gear already selected down, the command is ignored without a notice.
        if (f.gearUpCommand) {
            world.postNotice("The gear cannot be lowered above 350 knots", 1.5);
            world.postEvent(8, WorldState::position(*p), 255, 1.0, 0);
        }
        return;
    }
    f.gearUpCommand = !f.gearUpCommand;
    world.postEvent(9, WorldState::position(*p), 70, 1.0, 1);
    world.postNotice(f.gearUpCommand ? "Gear UP" : "Gear DOWN", 1.5);
}

void toggleFlaps(WorldState& world) {
    PlayerFlight& f = world.human.flight;
    // Only lowering depends on speed; raising is accepted at any speed.
    if (!f.flapsDownCommand && speed16(world) > kFlapsLimit16) {
        world.postNotice("The flaps cannot be lowered above 400 knots", 1.5);
        return;
    }
    f.flapsDownCommand = !f.flapsDownCommand;
    world.postEvent(25, playerPosition(world), 70, 1.0, 1);
    world.postNotice(f.flapsDownCommand ? "Flaps DOWN" : "Flaps UP", 1.5);
}

void touchdown(WorldState& world, double /*h*/) {
    Unit* p = world.player();
    if (!p)
        return;
    PlayerFlight& f = world.human.flight;
    const double roll = p->roll / kDegree;
    const double pitch = p->pitch / kDegree;
    const bool airfield = nearAirfield(world, *p);
    // The speed decides first: above 350 knots the gear is always up (it cannot be lowered and
    // retracts by itself), so judged after the gear every fast impact, a dive into the ground
    // among them, would read as a belly landing.
    if (speed16(world) > kTouchdownLimit16) {
        crashPlayer(world, "Touchdown too fast (" +
                               std::to_string(truncToInt64(speedKnots(world))) + " knots)");
    } else if (f.gearPosition != 0) {
        // Only 0 counts as down: gear still travelling, say at 1 of 64, ends here too.
        crashPlayer(world, "Belly landing - the gear was not down");
    } else if (roll < -7 || roll > 22.5) {
        crashPlayer(world, "Too much bank at touchdown");
    } else if (pitch < 0 || pitch > 33.75) {
        crashPlayer(world, "Bad pitch angle at touchdown");
    } else if (!airfield) {
        crashPlayer(world, "Landing outside an airfield");
    } else {
        p->onGround = 1;
        f.landed = 1;
        world.postNotice("You have landed - B: brake", 3);
    }
    // Posted after a crash as well as after a good landing.
    world.postEvent(10, WorldState::position(*p), 255, 1.0, 1);
}

void groundHandling(WorldState& world, double s) {
    Unit* p = world.player();
    if (!p)
        return;
    PlayerFlight& f = world.human.flight;
    p->y = s + WorldState::kWheelMargin;
    p->onGround = 1;
    f.velocity.y = 0;

    const double h = detAtan2(f.forward.x, f.forward.z);
    // A nose below the horizon is levelled at once; a raised one loses 1/32 of its pitch per step,
    // 0.32 rad becoming 0.31. The result goes back into forward, where the next step starts.
    double pitch = std::max(detAsin(std::clamp(f.forward.y, -1.0, 1.0)), 0.0);
    pitch -= pitch / 32;
    const V3 fwd{detCos(pitch) * detSin(h), detSin(pitch), detCos(pitch) * detCos(h)};
    const double fl = length(fwd);
    f.forward = fl <= 1e-12 ? V3{0, 0, 1} : fwd / fl;
    const V3 worldUp{0, 1, 0};
    // Removing the part of world up that lies along the nose leaves a top direction perpendicular
    // to forward, without bank.
    const V3 up = worldUp - f.forward * dot(worldUp, f.forward);
    const double ul = length(up);
    f.up = ul <= 1e-12 ? V3{0, 0, 1} : up / ul;
    f.rollRate = 0;
    p->heading = h;
    p->pitch = pitch;
    p->roll = 0;

    if (speedKnots(world) < 6)
        rearm(world);
}

void crashPlayer(WorldState& world, const std::string& text) {
    PlayerFlight& f = world.human.flight;
    if (f.crashed)
        return;
    f.crashed = 1;
    f.crashText = text;
    // Without a player unit the crash is still recorded and announced, only with no blast.
    if (Unit* p = world.player()) {
        p->destroyed = 1;
        Blast b;
        b.x = p->x;
        b.y = p->y;
        b.z = p->z;
        b.startTime = world.missionTime;
        b.size = 3.5f;
        world.blasts.push_back(b);
    }
    world.postNotice(text + ". Enter: restart", 600);
}

void eject(WorldState& world) {
    Unit* p = world.player();
    PlayerFlight& f = world.human.flight;
    // Testing controlLock keeps a second call from restarting the descent and adding another
    // wreck.
    if (!p || p->onGround || f.controlLock || f.crashed)
        return;
    f.controlLock = 1;
    f.autopilotMode = 0;
    world.postEvent(29, WorldState::position(*p), 200, 1.0, 0);
    f.parachuteActive = 1;
    f.pilotPosition = WorldState::position(*p);
    // The push follows the aircraft's own top, so ejecting inverted throws the pilot downwards.
    f.pilotVelocity = f.velocity + f.up * 0.5;
    f.pilotHeading = p->heading;
    f.ejectionTime = world.missionTime;
    p->speed = length(f.velocity);
    WreckRecord wreck;
    wreck.unit = world.playerIndex;
    wreck.airborne = 1;
    // The low five bits give 0 to 31, so debris is 2 to 33.
    wreck.debris = 2 + static_cast<int32_t>(world.rng() & 31u);
    world.wrecks.push_back(wreck);
    p->destroyed = 1;
    world.postNotice("EJECT", 3);
}

void parachuteStep(WorldState& world) {
    PlayerFlight& f = world.human.flight;
    if (!f.parachuteActive)
        return;
    V3& at = f.pilotPosition;
    V3& v = f.pilotVelocity;
    const double ground = world.groundHeight(at.x, at.z);
    if (!(at.y > ground))
        return;
    v.y -= 0.0012359619140625;
    if (world.missionTime - f.ejectionTime > 2) {
        v.x *= 0.96;
        v.z *= 0.96;
        // Gravity is still subtracted first on each step, so the descent settles near −0.026 − 9 ×
        // 0.001236 = −0.037 wu per step, not at −0.026.
        v.y += (-0.026 - v.y) * 0.1;
    }
    at.x = wrapCoord(at.x + v.x);
    at.y += v.y;
    at.z = wrapCoord(at.z + v.z);
    if (at.y < ground) {
        at.y = ground;
        v = V3{};
    }
}

void resetPlayerFlight(WorldState& world, bool onGround) {
    PlayerFlight& f = world.human.flight;
    const Unit* p = world.player();
    const double h = p ? p->heading : 0;
    // Saved because the assignment of a fresh PlayerFlight below would zero it.
    const double fuel = f.fuel;
    f = PlayerFlight{};
    f.fuel = fuel;  // the loadout sets it
    f.forward = {detSin(h), 0, detCos(h)};
    f.up = {0, 1, 0};
    if (onGround) {
        f.gearPosition = 0;
        f.gearUpCommand = 0;
        f.flapsPosition = 64;
        f.flapsDownCommand = 1;
    } else {
        // This is 98304 on the scale of the limits, above the gear's 60529, which matches starting
        // with the gear up.
        f.velocity = f.forward * 1.5;
        f.gearPosition = 64;
        f.gearUpCommand = 1;
        f.flapsPosition = 0;
        f.flapsDownCommand = 0;
        f.throttleCommand = 40;
        // 40 × 256: the engine starts already spooled to its command.
        f.throttleActual = 10240;
    }
}

}  // namespace sim

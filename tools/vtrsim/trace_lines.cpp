/*
 * Renders the World as it stands into trace lines, one JSON object per call, reading it through
 * const references only. The smaller builders turn a human, a unit or the missiles into finished
 * JSON text, which the line builders insert with raw, while plain values go through field. Every
 * line names its kind in "type", and units are identified by their index in the World's list, so a
 * state line can be matched with the mission line that names them. The builders add no line break
 * of their own; the caller writes it.
 */
#include "trace_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "json_line.h"
#include "sim/flight_model.h"
#include "sim/goals.h"
#include "sim/world.h"

namespace vtr {
namespace {

// Widens the bytes to 32-bit numbers, the element type the array fields here are written from; as
// bytes they could not be viewed as a span of int32_t.
std::array<int32_t, 4> flags4(const std::array<uint8_t, 4>& flags) {
    return {flags[0], flags[1], flags[2], flags[3]};
}

// The fields of a human aircraft: the first human's (seat 0) or a further one's.
std::string playerObject(const sim::World& w, size_t seat = 0) {
    // A further human's unit is an index into units, so validUnit must pass before it is used.
    // Seat 0 takes w.player() instead. Either way p may end up null.
    const sim::HumanAircraft& h = w.humanAt(seat);
    const sim::Unit* p =
        seat == 0 ? w.player()
                  : (w.validUnit(h.unit) ? &w.units[static_cast<size_t>(h.unit)] : nullptr);
    const sim::PlayerFlight& f = h.flight;
    // Stands in when the human has no unit, so the object keeps the same keys with a default
    // unit's values. The fields read from f and h still come from that human.
    const sim::Unit none;
    const sim::Unit& u = p ? *p : none;
    const bool pilot = f.parachuteActive != 0;
    JsonLine j;
    // Seat 0 gets neither key: its object is the state line's "player", and its unit is already
    // given by the mission line.
    if (seat > 0)
        j.field("seat", static_cast<int64_t>(seat)).field("unit", h.unit);
    j.field("x", u.x).field("y", u.y).field("z", u.z);
    j.field("heading", u.heading).field("pitch", u.pitch).field("roll", u.roll);
    j.field("vx", f.velocity.x).field("vy", f.velocity.y).field("vz", f.velocity.z);
    // speedKnots takes the World but no seat, so a further human's speed is worked out from its
    // own velocity: a length of 2 gives 757.9 knots.
    j.field("knots", seat == 0 ? sim::speedKnots(w) : sim::length(f.velocity) * 378.95);
    j.field("throttleCommand", f.throttleCommand).field("throttleActual", f.throttleActual);
    j.field("fuel", f.fuel).field("lift", f.lift).field("gLoad", f.gLoad);
    j.field("angleOfAttack", f.angleOfAttack).field("stallWarning", f.stallWarning);
    j.field("gearPosition", f.gearPosition).field("flapsPosition", f.flapsPosition);
    j.field("airBrakePosition", f.airBrakePosition);
    j.field("gearUpCommand", f.gearUpCommand).field("flapsDownCommand", f.flapsDownCommand);
    j.field("onGround", u.onGround).field("crashed", f.crashed != 0);
    j.field("crashText", f.crashText).field("landed", f.landed);
    j.field("controlLock", f.controlLock).field("parachute", f.parachuteActive);
    j.field("autopilotMode", f.autopilotMode).field("routeIndex", f.routePoint);
    j.field("selectedWeapon", h.selectedWeapon);
    j.field("ammo", std::span<const int32_t>(h.ammo));
    j.field("flares", h.flares).field("chaff", h.chaff).field("bayDoor", h.bayDoor);
    j.field("lockState", h.lockState).field("lockedTarget", h.lockedTarget);
    j.field("radar", h.radarOn);
    j.field("hitPoints", u.hitPoints).field("maxHitPoints", u.maxHitPoints);
    // Zeros are written while no parachute is active, which keeps the keys constant from line to
    // line. A reader must look at "parachute" first to tell these zeros from a real position.
    j.field("pilotX", pilot ? f.pilotPosition.x : 0.0);
    j.field("pilotY", pilot ? f.pilotPosition.y : 0.0);
    j.field("pilotZ", pilot ? f.pilotPosition.z : 0.0);
    j.field("pilotVx", pilot ? f.pilotVelocity.x : 0.0);
    j.field("pilotVy", pilot ? f.pilotVelocity.y : 0.0);
    j.field("pilotVz", pilot ? f.pilotVelocity.z : 0.0);
    return j.end();
}

// Holds only what changes in flight or is needed to follow it; name, side and category stand once
// in the mission line under the same index.
std::string unitObject(const sim::Unit& u, size_t index) {
    JsonLine j;
    j.field("index", static_cast<int64_t>(index));
    j.field("x", u.x).field("y", u.y).field("z", u.z);
    j.field("heading", u.heading).field("pitch", u.pitch).field("roll", u.roll);
    j.field("speed", u.speed).field("aiState", u.aiState).field("hitPoints", u.hitPoints);
    j.field("destroyed", u.destroyed).field("onGround", u.onGround).field("armed", u.armed);
    j.field("target", u.target).field("leader", u.leader);
    j.field("airborneMark", u.airborneMark).field("reachedMark", u.reachedMark);
    j.field("wingmanOrder", u.wingmanOrder);
    return j.end();
}

// Missiles and bombs in flight, in the World's order.
std::string missileList(const sim::World& w) {
    // The comma goes in front of every element but the first, so no missiles give "[]" and two
    // give "[a,b]". The other lists in these lines are joined the same way.
    std::string out = "[";
    for (size_t i = 0; i < w.missiles.size(); ++i) {
        const sim::Missile& m = w.missiles[i];
        JsonLine j;
        j.field("weapon", m.weapon).field("owner", m.owner).field("target", m.target);
        j.field("x", m.x).field("y", m.y).field("z", m.z);
        if (i)
            out += ',';
        out += j.end();
    }
    return out + ']';
}

}  // namespace

// Gives the fixed facts about the flight that state lines do not repeat. Unit indices here follow
// world.units, the same order stateLine walks.
std::string missionLine(const sim::World& world, const std::string& id, int timeOfDay) {
    std::string units = "[";
    for (size_t i = 0; i < world.units.size(); ++i) {
        const sim::Unit& u = world.units[i];
        JsonLine j;
        j.field("index", static_cast<int64_t>(i)).field("id", u.id).field("name", u.name);
        j.field("category", u.category).field("subtype", u.subtype).field("side", u.side);
        j.field("group", u.group).field("wingSlot", u.wingSlot);
        if (i)
            units += ',';
        units += j.end();
    }
    units += ']';
    JsonLine line;
    line.field("type", "mission").field("id", id).field("region", world.mission.region);
    line.field("timeOfDay", static_cast<int32_t>(timeOfDay)).field("player", world.playerIndex);
    // The "humans" key is left out for a single human. With several, it lists unit indices in seat
    // order, seat 0 included, so the position in the array is the seat.
    if (world.humanCount() > 1) {
        std::vector<int32_t> humans;
        for (size_t k = 0; k < world.humanCount(); ++k)
            humans.push_back(k == 0 ? world.playerIndex : world.humanAt(k).unit);
        line.field("humans", std::span<const int32_t>(humans));
    }
    // The text is already a JSON array; raw puts it in as it is, where field would treat it as a
    // string.
    line.raw("units", units);
    return line.end();
}

// "for" is written only when the notice names a unit; a negative unit leaves the key out rather
// than showing the number.
std::string noticeLine(int64_t step, double time, const sim::Notice& notice, double seconds) {
    JsonLine j;
    j.field("type", "notice").field("step", step).field("time", time);
    j.field("text", notice.text).field("seconds", seconds);
    if (notice.unit >= 0)
        j.field("for", notice.unit);
    return j.end();
}

// As with notices, a negative unit means no "for" key. The line carries the step but no mission
// time.
std::string eventLine(int64_t step, const sim::WorldEvent& event) {
    JsonLine j;
    j.field("type", "event").field("step", step).field("kind", event.kind);
    j.field("volume", event.volume).field("pitch", event.pitch);
    j.field("positional", event.positional != 0).field("sound", event.soundName);
    if (event.unit >= 0)
        j.field("for", event.unit);
    return j.end();
}

std::string stateLine(int64_t step, const sim::World& world) {
    std::string units = "[";
    for (size_t i = 0; i < world.units.size(); ++i) {
        if (i)
            units += ',';
        units += unitObject(world.units[i], i);
    }
    units += ']';
    std::string notices = "[";
    for (size_t i = 0; i < world.notices.size(); ++i) {
        if (i)
            notices += ',';
        // Elements of an array have no key, so field does not fit; the text is quoted by hand to
        // become a JSON string.
        notices += JsonLine::quoted(world.notices[i].text);
    }
    notices += ']';
    JsonLine j;
    j.field("type", "state").field("step", step).field("time", world.missionTime);
    j.raw("player", playerObject(world));
    if (world.humanCount() > 1) {
        std::string humans = "[";
        // Starts at 1 because seat 0 is already in "player". With three humans this array has two
        // objects, seats 1 and 2, unlike the mission line's "humans", which has three entries.
        for (size_t k = 1; k < world.humanCount(); ++k) {
            if (k > 1)
                humans += ',';
            humans += playerObject(world, k);
        }
        j.raw("humans", humans + ']');
    }
    j.raw("units", units);
    // Bullets, countermeasures and blasts appear only as counts; missiles are counted and also
    // listed one by one below.
    j.field("missiles", static_cast<int64_t>(world.missiles.size()));
    j.field("bullets", static_cast<int64_t>(world.bullets.size()));
    j.field("countermeasures", static_cast<int64_t>(world.countermeasures.size()));
    j.field("blasts", static_cast<int64_t>(world.blasts.size()));
    j.raw("missileList", missileList(world));
    j.field("goalsRequired", std::span<const int32_t>(world.counters.goalsRequired));
    j.field("goalsDone", std::span<const int32_t>(world.counters.goalsDone));
    // The span only views this array, so the array must stay alive until field has read it.
    const auto flags = flags4(world.mission.eventFlags);
    j.field("eventFlags", std::span<const int32_t>(flags));
    j.raw("notices", notices);
    return j.end();
}

std::string outcomeLine(const sim::World& world) {
    // A direct start is never a campaign mission.
    const sim::MissionOutcome o = sim::missionOutcome(world, false);
    // Every value is taken from o, which is worked out from the World at the moment of the call,
    // so a line made before the flight is over tells the outcome up to then.
    JsonLine j;
    j.field("type", "outcome").field("success", o.success).field("failed", o.failed);
    j.field("crashed", o.crashed).field("aborted", o.aborted);
    j.field("enemyAircraftDestroyed", o.enemyAircraftDestroyed);
    j.field("enemyGroundDestroyed", o.enemyGroundDestroyed);
    j.field("airKills", o.airKills).field("groundKills", o.groundKills);
    j.field("missilesFired", o.missilesFired);
    j.field("goalsRequired", std::span<const int32_t>(o.goalsRequired));
    j.field("goalsDone", std::span<const int32_t>(o.goalsDone));
    j.field("missionTime", o.missionTime);
    j.field("score", o.score);
    j.field("weaponCounters", std::span<const int32_t>(o.weaponCounters));
    j.field("ejected", o.ejected).field("landed", o.landed);
    return j.end();
}

}  // namespace vtr

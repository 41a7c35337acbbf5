/*
 * Checks flight rules by putting the player or the wingmen into a known state, calling a
 * simulation function or stepping the session, and comparing flags, positions and notices with the
 * expected ones. runFlightSelfTest picks the test and hands it the mission; the test gathers its
 * outcomes in a Checks object and returns early when the mission or something it needs is not
 * there. All tests work on the one session passed in, so a test that needs a fresh state starts
 * the mission again. The results are then turned into a full report or a summary line per test.
 */
#include "selftest/flight_selftests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

#include "cockpit/hud.h"
#include "selftest/self_test_flight.h"
#include "sim/flight_model.h"
#include "sim/torus.h"
#include "sim/undercarriage.h"
#include "sim/wingmen.h"

namespace vtr {

namespace {

// Velocity 1 equals this many knots, so 300 knots become about 0.79.
constexpr double kKnotsPerWu = 378.95;
// Multiplying by it turns degrees into radians, dividing turns radians into degrees.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Gathers the checks in the order they are made; that is also their order in the report.
struct Checks {
    SelfTestResult result;
    void add(bool pass, const std::string& name, const std::string& detail) {
        result.checks.push_back({pass, name, detail});
    }
};

// Both values arrive as doubles, so the pattern must use floating-point conversions such as %.0f,
// even for whole numbers. A pattern with one conversion ignores b.
std::string format(const char* pattern, double a, double b = 0) {
    char text[160];
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}

// A failed start is recorded twice, as the error and as a failed check, so that the caller can
// simply return its result. Success adds no check.
bool start(SelfTestFlight& session, const std::string& mission, Checks& c,
           const sim::MissionOptions* options = nullptr) {
    std::string error;
    if (!session.startMission(mission, options, error)) {
        c.result.error = error.empty() ? "cannot start " + mission : error;
        c.add(false, "start " + mission, c.result.error);
        return false;
    }
    return true;
}

// The whole text must match, but the notice may stand anywhere in the list, not only at its end.
bool noticePosted(const sim::World& w, const std::string& text) {
    return std::any_of(w.notices.begin(), w.notices.end(),
                       [&](const sim::Notice& n) { return n.text == text; });
}

// The player in level flight `height` wu above the ground at `knots`, nose along its heading.
void fly(sim::World& w, double knots, double height) {
    // The caller must have made sure that the mission has a player.
    sim::Unit& p = *w.player();
    p.onGround = 0;
    p.pitch = 0;
    p.roll = 0;
    // The ground is measured under the current x and z, so a new position must be set before this
    // call.
    p.y = w.groundHeight(p.x, p.z) + height;
    // Heading 0 points along +z and a quarter turn along +x. The heading must be final here,
    // because the velocity follows from this vector.
    w.human.flight.forward = {std::sin(p.heading), 0, std::cos(p.heading)};
    w.human.flight.up = {0, 1, 0};
    w.human.flight.velocity = w.human.flight.forward * (knots / kKnotsPerWu);
    // Old notices go, so that a check after this call sees only what its own action posted.
    w.notices.clear();
    w.events.clear();
}

// The gear and flaps cases share one started mission, since each sets up all it depends on; the
// touchdowns start the mission again each time.
SelfTestResult gearTest(SelfTestFlight& session, const std::string& mission) {
    Checks c;
    if (!start(session, mission, c))
        return c.result;
    sim::World& w = session.world();
    if (!w.player()) {
        c.add(false, "player", "the mission has no player aircraft");
        return c.result;
    }
    // One toggle of the gear: the state before it, the state expected after it and the notice it
    // must post. A refused toggle has the same state before and after.
    struct GearCase {
        const char* name;
        bool onGround;
        double knots;
        bool upBefore;
        bool upAfter;
        const char* notice;
    } gearCases[] = {
        {"gear on the ground", true, 0, false, false,
         "The gear cannot be retracted on the ground"},
        {"gear down above 350 knots", false, 360, true, true,
         "The gear cannot be lowered above 350 knots"},
        {"gear down at 300 knots", false, 300, true, false, "Gear DOWN"},
        {"gear up at 300 knots", false, 300, false, true, "Gear UP"},
    };
    for (const GearCase& g : gearCases) {
        fly(w, g.knots, 400);
        // Set after fly, which puts the aircraft in the air.
        w.player()->onGround = g.onGround ? 1 : 0;
        w.human.flight.gearUpCommand = g.upBefore ? 1 : 0;
        sim::toggleGear(w);
        // The command is what the toggle changes; no step runs here, so the gear itself has not
        // moved.
        const bool up = w.human.flight.gearUpCommand != 0;
        c.add(up == g.upAfter && noticePosted(w, g.notice), g.name,
              std::string(up ? "gear up" : "gear down") + ", \"" +
                  (w.notices.empty() ? std::string() : w.notices.back().text) + "\"");
    }
    // The limit of 400 knots is tried from just above, at 401, and applies to lowering only:
    // raising the flaps at 450 must work.
    struct FlapsCase {
        const char* name;
        double knots;
        bool downBefore, downAfter;
        const char* notice;
    } flapsCases[] = {
        {"flaps down above 400 knots", 401, false, false,
         "The flaps cannot be lowered above 400 knots"},
        {"flaps down at 300 knots", 300, false, true, "Flaps DOWN"},
        {"flaps up at 450 knots", 450, true, false, "Flaps UP"},
    };
    for (const FlapsCase& f : flapsCases) {
        fly(w, f.knots, 400);
        w.human.flight.flapsDownCommand = f.downBefore ? 1 : 0;
        sim::toggleFlaps(w);
        const bool down = w.human.flight.flapsDownCommand != 0;
        c.add(down == f.downAfter && noticePosted(w, f.notice), f.name,
              std::string(down ? "flaps down" : "flaps up") + ", \"" +
                  (w.notices.empty() ? std::string() : w.notices.back().text) + "\"");
    }

    // Touchdowns: on the mission's first airfield, and far from every airfield.
    const sim::Unit* field = nullptr;
    // The scenery list holds indices into the units; the first valid one serves as the airfield.
    for (const int32_t i : w.scenery)
        if (w.validUnit(i)) {
            field = &w.units[static_cast<size_t>(i)];
            break;
        }
    if (!field) {
        c.add(false, "airfield", "the mission has no airfield for the touchdowns");
        return c.result;
    }
    // The coordinates are copied because the restarts below can leave the pointer without its
    // unit.
    const double fieldX = field->x, fieldZ = field->z;
    // The first row is a good landing and the others each spoil one condition, so a crash text
    // points to a single cause. A gear value of 0 is down and 64 is up.
    struct Touchdown {
        const char* name;
        int32_t gear;
        double rollDeg, pitchDeg, knots;
        bool away;
        const char* crash;  // nullptr: a landing
    } touchdowns[] = {
        {"good landing", 0, 0, 4, 150, false, nullptr},
        {"gear up", 64, 0, 4, 150, false, "Belly landing - the gear was not down"},
        {"bank", 0, -12, 4, 150, false, "Too much bank at touchdown"},
        {"nose down", 0, 0, -2, 150, false, "Bad pitch angle at touchdown"},
        {"too fast", 0, 0, 4, 395, false, "Touchdown too fast (395 knots)"},
        {"outside an airfield", 0, 0, 4, 150, true, "Landing outside an airfield"},
    };
    for (const Touchdown& t : touchdowns) {
        // A landing or crash leaves its mark on the world, so each case begins with a fresh one.
        if (!start(session, mission, c))
            return c.result;
        sim::World& tw = session.world();
        sim::Unit& p = *tw.player();
        p.x = fieldX;
        p.z = fieldZ;
        if (t.away) {
            // Far from every airfield: step out until the nearest is well out of reach.
            for (int k = 1; k < 64; ++k) {
                // Tries 2,500 wu along x, then 5,000 and so on, wrapping at the map's edge, until
                // no valid scenery unit lies within 2,000 wu.
                p.x = sim::wrapCoord(fieldX + 2500.0 * k);
                bool near = false;
                for (const int32_t i : tw.scenery) {
                    if (!tw.validUnit(i))
                        continue;
                    const sim::Unit& s = tw.units[static_cast<size_t>(i)];
                    near = near || std::hypot(sim::wrapDelta(p.x, s.x),
                                              sim::wrapDelta(p.z, s.z)) < 2000;
                }
                if (!near)
                    break;
            }
        }
        // Comes after the position, whose ground height it needs, and before the roll and pitch,
        // which it sets to zero.
        fly(tw, t.knots, 1);
        tw.human.flight.gearPosition = t.gear;
        p.roll = t.rollDeg * kDeg;
        p.pitch = t.pitchDeg * kDeg;
        // Cleared so that a crash found below can come only from this touchdown.
        tw.human.flight.crashed = 0;
        tw.human.flight.crashText.clear();
        // Called directly, without a step, so the speed and angles are judged exactly as set
        // above.
        sim::touchdown(tw, tw.groundHeight(p.x, p.z));
        const bool landed = tw.human.flight.landed != 0 && tw.human.flight.crashed == 0;
        // A crash must give the expected reason word for word; a landing needs both the flag and
        // the notice.
        const bool pass = t.crash ? tw.human.flight.crashed && tw.human.flight.crashText == t.crash
                                  : landed && noticePosted(tw, "You have landed - B: brake");
        c.add(pass, std::string("touchdown: ") + t.name,
              landed ? "landed" : "crashed: " + tw.human.flight.crashText);
    }
    return c.result;
}

// Checks the state right after the ejection first, then steps the session until the pilot is down.
SelfTestResult ejectTest(SelfTestFlight& session, const std::string& mission) {
    Checks c;
    if (!start(session, mission, c))
        return c.result;
    sim::World& w = session.world();
    if (!w.player()) {
        c.add(false, "player", "the mission has no player aircraft");
        return c.result;
    }
    fly(w, 300, 150);
    // Kept from before the ejection, as the start of the fall measured at the end.
    const double startY = w.player()->y;
    sim::eject(w);
    c.add(noticePosted(w, "EJECT") && w.human.flight.controlLock && w.human.flight.parachuteActive,
          "ejection",
          format("pilot out at %.0f wu, parachute %.0f", startY, w.human.flight.parachuteActive));
    c.add(w.player()->destroyed && !w.human.flight.crashed, "aircraft lost",
          w.player()->destroyed ? "the aircraft is destroyed" : "the aircraft still flies");
    const sim::ControlSample neutral;
    int steps = 0;
    // Measured over the ground below the pilot at the moment of the call, so drifting over a slope
    // is taken into account.
    auto aboveGround = [&w] {
        const sim::V3& at = w.human.flight.pilotPosition;
        return at.y - w.groundHeight(at.x, at.z);
    };
    // Under the canopy the pilot sinks at about 5 m/s: 150 wu take a few minutes.
    while (w.human.flight.parachuteActive && aboveGround() > 0 && steps < 40 * 600) {
        session.savePreviousPoses();
        session.step(neutral);
        ++steps;
    }
    // A step is 0.025 s, so 2,400 steps make 60 s.
    const double seconds = steps * 0.025;
    const double fall =
        startY - w.groundHeight(w.human.flight.pilotPosition.x, w.human.flight.pilotPosition.z);
    c.add(aboveGround() <= 0.01, "parachute to the ground",
          format("down after %.1f s, %.2f wu above the ground", seconds, aboveGround()));
    // The limit is far below the expected few minutes: it only tells a slow descent from a plain
    // fall.
    c.add(seconds > 30, "descent under the canopy",
          format("%.0f wu in %.1f s", fall, seconds));
    return c.result;
}

// An approach flown on the landing aid's needles alone: the aircraft is put 1,500 wu out on the
// extended centre line of the mission's first runway, a little off it, and steered by the
// localiser and glide-slope deviations until it touches down.
SelfTestResult ilsTest(SelfTestFlight& session, const std::string& mission) {
    Checks c;
    if (!start(session, mission, c))
        return c.result;
    sim::World& w = session.world();
    const std::vector<HudRunway> runways = missionRunways(w);
    if (!w.player() || runways.empty()) {
        c.add(false, "runway", "the mission has no runway start for the landing aid");
        return c.result;
    }
    const HudRunway& r = runways.front();
    sim::Unit& p = *w.player();
    // (dx, dz) is the unit vector along the runway and (-dz, dx) points to its left. For heading 0
    // the aircraft starts at x - 40 and z - 1500 from the runway point.
    const double dx = std::sin(r.heading), dz = std::cos(r.heading);
    const double out = 1500, offset = 40;  // wu back along the runway, and to its left
    p.x = sim::wrapCoord(r.x - dx * out - dz * offset);
    p.z = sim::wrapCoord(r.z - dz * out + dx * offset);
    p.heading = r.heading;
    const double field = w.groundHeight(r.x, r.z);
    // Needs the heading set above. The height of 0 is only a filler, as the next line replaces y.
    fly(w, 165, 0);
    // A 3 degree slope is about 79 wu high at 1,500 wu; the extra 10 give the glide slope an error
    // to correct.
    p.y = field + std::tan(3 * kDeg) * out + 10;
    // Commands and actual positions are set as pairs, so the gear, flaps and throttle start where
    // they are commanded instead of moving there during the approach.
    w.human.flight.gearUpCommand = 0;
    w.human.flight.gearPosition = 0;
    w.human.flight.flapsDownCommand = 1;
    w.human.flight.flapsPosition = 64;
    w.human.flight.throttleCommand = 70;
    w.human.flight.throttleActual = 70 * 256;

    double worstLocaliser = 0, worstSlope = 0;
    bool captured = false;
    int steps = 0;
    // Gives up after 9,600 steps, which is 240 seconds, if the aircraft neither lands nor crashes.
    for (; steps < 40 * 240 && !w.human.flight.landed && !w.human.flight.crashed; ++steps) {
        sim::ControlSample s;
        const std::optional<IlsSolution> ils = ilsSolution(w, runways);
        double pitchWanted = 0, rollWanted = 0;
        if (ils) {
            captured = true;
            // The localiser needle shows where the centre line is; bank toward it, less as it
            // centres, and fly the glide slope's error out as a pitch change.
            const double headingError = sim::wrapAngle(r.heading - p.heading) / kDeg;
            // Nearer the runway the same angle is a smaller distance: the intercept softens.
            const double near = std::clamp(ils->distanceNm / 3.0, 0.25, 1.0);
            // At 1.5 nm the factor is 0.5, so a needle 2 degrees off asks for a heading 8 degrees
            // from the runway's.
            const double intercept = std::clamp(8.0 * near * ils->localiserDeg, -30.0, 30.0);
            // While still on the runway heading, that 8 degree intercept asks for 12 degrees of
            // bank; once the nose has turned by 8 degrees the two terms cancel and the wings
            // level.
            rollWanted = std::clamp(1.5 * (headingError + intercept), -20.0, 20.0);
            // On the slope this gives 1 degree nose up, with a deviation of 1 it gives 3 degrees
            // nose down; the result stays between -4 and 10.
            pitchWanted = std::clamp(-3.0 - 4.0 * ils->glideSlopeDeg, -8.0, 6.0) + 4.0;
            // Close in, a small distance makes a large angle, so the last 0.8 nm do not count
            // toward the worst deviations.
            if (ils->distanceNm > 0.8) {
                worstLocaliser = std::max(worstLocaliser, std::fabs(ils->localiserDeg));
                worstSlope = std::max(worstSlope, std::fabs(ils->glideSlopeDeg));
            }
        } else {
            // Past the threshold: hold the wings level and raise the nose for the flare.
            const double headingError = sim::wrapAngle(r.heading - p.heading) / kDeg;
            rollWanted = std::clamp(2.0 * headingError, -5.0, 5.0);
            pitchWanted = 4.0;
        }
        const double speed = sim::speedKnots(w);
        // Holds roughly 150 to 170 knots with three fixed settings: less power above the band,
        // more below it.
        w.human.flight.throttleCommand = speed > 170 ? 60 : speed < 150 ? 90 : 70;
        // An error of about 5.5 degrees already gives the full deflection of 63; 2 degrees give
        // 22.
        s.stickY = static_cast<int32_t>(std::clamp((pitchWanted - p.pitch / kDeg) * 11.38, -63.0, 63.0));
        s.stickX = static_cast<int32_t>(std::clamp((rollWanted - p.roll / kDeg) * 11.38, -63.0, 63.0));
        session.savePreviousPoses();
        session.step(s);
    }
    c.add(captured, "localiser and glide slope", captured ? "shown on the approach" : "never shown");
    // Both maxima stay 0 if the needles were never shown, so this result has to be read with the
    // one before it.
    c.add(worstLocaliser < 3 && worstSlope < 1, "on the beams",
          format("at most %.2f degrees off the centre line, %.2f off the slope", worstLocaliser,
                 worstSlope));
    c.add(w.human.flight.landed && !w.human.flight.crashed, "landing",
          w.human.flight.landed
              ? format("landed after %.1f s", steps * 0.025)
              : "not landed: " + (w.human.flight.crashText.empty() ? std::string("no touchdown")
                                                                   : w.human.flight.crashText));
    return c.result;
}

// Returns indices into the units as they stand now. Callers ask again after stepping, because who
// counts as a wingman can change.
std::vector<int32_t> wingmen(const sim::World& w) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < w.units.size(); ++i)
        if (sim::isWingman(w, static_cast<int32_t>(i)))
            out.push_back(static_cast<int32_t>(i));
    return out;
}

SelfTestResult wingTest(SelfTestFlight& session, const std::vector<std::string>& missions) {
    Checks c;
    // The first mission whose player has wingmen once they are airborne.
    std::string chosen;
    const sim::ControlSample neutral;
    for (const std::string& m : missions) {
        // A mission that does not start is passed over, not counted as a failure.
        std::string error;
        if (!session.startMission(m, nullptr, error))
            continue;
        // Allows up to 40 steps, one second, for the first wingman to appear.
        for (int s = 0; s < 40 && wingmen(session.world()).empty(); ++s)
            session.step(neutral);
        if (!wingmen(session.world()).empty()) {
            // Leaving the loop at once keeps this mission as the one loaded in the session.
            chosen = m;
            break;
        }
    }
    if (chosen.empty()) {
        c.add(false, "wingmen", "no mission gives the player a wingman");
        return c.result;
    }
    sim::World& w = session.world();
    // This list is kept for the last check, so that a unit which stops being a wingman on the way
    // is still looked at.
    const std::vector<int32_t> wing = wingmen(w);
    c.add(true, "wingmen", chosen + ": " + std::to_string(wing.size()) + " wingmen");
    struct Command {
        const char* name;
        int32_t number;
    } commands[] = {{"patrol", sim::kWingPatrol},
                    {"formation", sim::kWingFormation},
                    {"engage", sim::kWingEngage},
                    {"cover", sim::kWingCover}};
    for (const Command& cmd : commands) {
        w.notices.clear();
        const bool answered = sim::wingmanCommand(w, cmd.number);
        // Engage and cover need an enemy to go for; without one the wingmen fall back into
        // formation and say nothing.
        bool took = false, consistent = true;
        // The command number is also the order a wingman then carries. Each must hold that order
        // or none; any other order fails the check.
        for (const int32_t i : wingmen(w)) {
            const int32_t order = w.units[static_cast<size_t>(i)].wingmanOrder;
            took = took || order == cmd.number;
            consistent = consistent && (order == cmd.number || order == sim::kOrderNone);
        }
        const std::string reply = w.notices.empty() ? std::string() : w.notices.back().text;
        // A reply must be there exactly when at least one wingman took the order: a silent
        // acceptance fails, and so does an answer nobody acts on.
        c.add(answered && consistent && took == !reply.empty(), std::string("command ") + cmd.name,
              took ? "\"" + reply + "\"" : "no enemy to go for: back in formation");
        // Two seconds of flight let the order take effect before the next one.
        for (int s = 0; s < 80; ++s)
            session.step(neutral);
    }
    // "Your target" with a locked enemy: every wingman goes for it.
    int32_t enemy = -1;
    // Takes the first living unit on an opposed side. If there is none, the check below is left
    // out and adds neither a pass nor a failure.
    for (size_t i = 0; i < w.units.size() && enemy < 0; ++i) {
        const sim::Unit& u = w.units[i];
        if (!u.destroyed && w.player() && sim::sidesOpposed(u.side, w.player()->side))
            enemy = static_cast<int32_t>(i);
    }
    if (enemy >= 0) {
        // The lock is written straight into the player's state, so the test does not have to
        // acquire the target first.
        w.human.lockedTarget = enemy;
        w.human.lockState = 2;
        w.notices.clear();
        const bool answered = sim::wingmanCommand(w, sim::kWingYourTarget);
        bool ordered = true;
        for (const int32_t i : wingmen(w)) {
            const sim::Unit& u = w.units[static_cast<size_t>(i)];
            // The order alone is not enough: each wingman must also have this enemy as its target.
            ordered = ordered && u.wingmanOrder == sim::kOrderYourTarget && u.target == enemy;
        }
        c.add(answered && ordered && !w.notices.empty(), "command your target",
              w.notices.empty() ? "no answer" : "\"" + w.notices.back().text + "\"");
    }
    // "Your target" needs a locked target: without one the wingmen are not told anything.
    w.human.lockState = 0;
    w.human.lockedTarget = -1;
    w.notices.clear();
    const bool refused = !sim::wingmanCommand(w, sim::kWingYourTarget);
    c.add(refused, "command your target without a lock",
          refused ? "refused" : "answered without a target");
    // Still flying after the commands: in the air and moving.
    bool flying = true;
    // A wingman lost in the fight does not fail the check, but one still alive must be off the
    // ground and moving.
    for (const int32_t i : wing) {
        const sim::Unit& u = w.units[static_cast<size_t>(i)];
        flying = flying && (u.destroyed || (!u.onGround && u.speed > 0.2));
    }
    c.add(flying, "wingmen fly on", flying ? "airborne and moving" : "a wingman stopped");
    return c.result;
}

// Units with an id of 20 or more count as created by the options. A negative side counts every
// side, and aircraft = false counts everything else.
size_t spawned(const sim::World& w, int32_t side, bool aircraft) {
    size_t n = 0;
    for (const sim::Unit& u : w.units)
        if (u.id >= 20 && (side < 0 || u.side == side) &&
            (u.category == sim::kCategoryAircraft) == aircraft)
            ++n;
    return n;
}

// Starts the mission without created units first, then once per case with its own options, and
// counts the units found.
SelfTestResult createTest(SelfTestFlight& session, const std::string& mission) {
    Checks c;
    sim::MissionOptions none;
    none.timeOfDay = 1;
    if (!start(session, mission, c, &none))
        return c.result;
    // Both must be 0, so that the units counted in the cases below come from the options alone.
    const size_t baseAir = spawned(session.world(), -1, true);
    const size_t baseGround = spawned(session.world(), -1, false);
    c.add(baseAir == 0 && baseGround == 0, "no options",
          std::to_string(session.world().units.size()) + " units, none created");

    // The options to start with and the aircraft they must yield on each side. For ground units it
    // only matters whether there are any.
    struct Case {
        const char* name;
        sim::MissionOptions options;
        size_t enemyAircraft, friendlyAircraft;
        size_t unusedGround;
        bool groundWanted;
    };
    std::vector<Case> cases;
    {
        Case k{"two enemy fighters", {}, 2, 0, 0, false};
        k.options.foreign[0] = {3, 1, 2};
        cases.push_back(k);
    }
    {
        Case k{"three enemy fighters of two types", {}, 3, 0, 0, false};
        // The last number of each group adds to the expected count: 1 and 2 make the three
        // fighters here.
        k.options.foreign[0] = {1, 0, 1};
        k.options.foreign[1] = {4, 2, 2};
        cases.push_back(k);
    }
    {
        Case k{"two escorts", {}, 0, 2, 0, false};
        k.options.friendly[0] = {3, 1, 2};
        cases.push_back(k);
    }
    {
        Case k{"missile sites and guns", {}, 0, 0, 0, true};
        k.options.missileSiteCount = 2;
        k.options.missileSiteSkill = 1;
        k.options.aaGunCount = 2;
        k.options.aaGunSkill = 1;
        cases.push_back(k);
    }
    for (Case& k : cases) {
        // Every case gets the same time and ammunition, which differ from the first start's time
        // of 1, to see that the options reach the mission.
        k.options.timeOfDay = 3;
        k.options.startingAmmo = {4, 2, 1};
        if (!start(session, mission, c, &k.options))
            return c.result;
        const sim::World& w = session.world();
        const sim::Unit* p = w.player();
        const int32_t own = p ? p->side : 2;
        size_t enemy = 0, friendly = 0, ground = 0;
        // An aircraft whose side is not opposed to the player's counts as friendly, so a neutral
        // one would too.
        for (const sim::Unit& u : w.units) {
            if (u.id < 20)
                continue;
            if (u.category == sim::kCategoryAircraft)
                (sim::sidesOpposed(u.side, own) ? enemy : friendly) += 1;
            else
                ++ground;
        }
        // One ground unit is enough where some are wanted; elsewhere a single one fails the case.
        const bool groundOk = k.groundWanted ? ground >= 1 : ground == 0;
        const bool pass = enemy == k.enemyAircraft && friendly == k.friendlyAircraft && groundOk &&
                          w.mission.timeOfDay == 3 &&
                          w.mission.startingAmmo == std::array<int32_t, 3>{4, 2, 1};
        char detail[160];
        std::snprintf(detail, sizeof(detail),
                      "%zu enemy and %zu friendly aircraft, %zu ground units, time of day %d",
                      enemy, friendly, ground, w.mission.timeOfDay);
        c.add(pass, k.name, detail);
    }
    return c.result;
}

}  // namespace

bool SelfTestResult::passed() const {
    // all_of is true for an empty list, so the emptiness test keeps a run that checked nothing
    // from passing.
    return error.empty() && !checks.empty() &&
           std::all_of(checks.begin(), checks.end(), [](const SelfTestCheck& c) { return c.pass; });
}

// The error has no line of its own here; a failed start shows up through the check that start
// added.
std::string SelfTestResult::report() const {
    std::string out;
    for (const SelfTestCheck& c : checks)
        out += std::string(c.pass ? "PASS " : "FAIL ") + c.name + ": " + c.detail + "\n";
    return out;
}

const char* selfTestName(FlightSelfTest test) {
    switch (test) {
        case FlightSelfTest::Gear:
            return "geartest";
        case FlightSelfTest::Ils:
            return "ilstest";
        case FlightSelfTest::Eject:
            return "ejecttest";
        case FlightSelfTest::Wing:
            return "wingtest";
        case FlightSelfTest::Create:
            return "createtest";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::string selfTestReportName(FlightSelfTest test) {
    return std::string(selfTestName(test)) + ".txt";
}

std::string selfTestMission(FlightSelfTest test, const std::string& named,
                            const std::string& firstQuick) {
    // A mission named by the caller wins for every test; the defaults below apply only without
    // one.
    if (!named.empty())
        return named;
    return test == FlightSelfTest::Create ? "QMC01" : firstQuick;
}

SelfTestResult runFlightSelfTest(FlightSelfTest test, SelfTestFlight& session,
                                 const std::vector<std::string>& missions) {
    // Only the wingman test searches the whole list; the others fly the first mission. An empty
    // list gives them an empty name.
    const std::string first = missions.empty() ? std::string() : missions.front();
    switch (test) {
        case FlightSelfTest::Gear:
            return gearTest(session, first);
        case FlightSelfTest::Eject:
            return ejectTest(session, first);
        case FlightSelfTest::Wing:
            return wingTest(session, missions);
        case FlightSelfTest::Create:
            return createTest(session, first);
        case FlightSelfTest::Ils:
            return ilsTest(session, first);
    }
    // A value without a case gives a failed check, so it cannot pass unnoticed.
    SelfTestResult r;
    r.checks.push_back({false, selfTestName(test), "not built"});
    return r;
}

// Failed checks are counted for the text only; passed() decides the verdict. A result without
// checks therefore reads FAIL with "0 of 0 checks failed".
std::string autoTestReport(const std::vector<std::pair<FlightSelfTest, SelfTestResult>>& runs) {
    std::string out;
    for (const auto& [test, r] : runs) {
        size_t failed = 0;
        for (const SelfTestCheck& c : r.checks)
            failed += c.pass ? 0 : 1;
        if (r.passed()) {
            out += std::string("PASS ") + selfTestName(test) + "\n";
        } else {
            out += std::string("FAIL ") + selfTestName(test) + " (" + std::to_string(failed) +
                   " of " + std::to_string(r.checks.size()) + " checks failed)\n";
        }
    }
    return out;
}

}  // namespace vtr

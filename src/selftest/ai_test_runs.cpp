/*
 * Flies a started mission for a fixed number of steps with neutral controls and writes what the
 * computer-controlled units did as text. One run keeps the AI bridge attached and reads its
 * per-unit statistics after the last step; the other removes the bridge, sets parked aircraft
 * moving and compares each unit before and after every step. Both advance the world through
 * stepNeutral and build their text with line. They leave the session's world changed, so a later
 * run carries on from there unless the mission is started again.
 */
#include "selftest/ai_test_runs.h"

#include <cstdio>
#include <vector>

#include "selftest/self_test_flight.h"
#include "sim/ai/ai_bridge.h"
#include "sim/ai/native_behaviour.h"

namespace vtr {
namespace {

// The state number is the index into the table, so the order of the names matters: 3 gives
// "takeoff", 8 or -1 gives "other".
const char* recordStateName(int s) {
    static constexpr const char* kNames[] = {"parked",    "taxi",   "airborne", "takeoff",
                                             "formation", "attack", "evasion",  "pullup"};
    return s >= 0 && s < 8 ? kNames[s] : "other";
}

// Text beyond 511 characters is cut. The arguments go through C varargs, so strings need c_str()
// and 64-bit counts a cast that matches %lld.
void line(std::string& out, const char* format, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof(buf), format, args...);
    out += buf;
}

// Events and wrecks are emptied after each step because nothing in these runs reads them.
void stepNeutral(SelfTestFlight& session) {
    session.savePreviousPoses();
    session.step(sim::ControlSample{});
    sim::World& w = session.world();
    w.events.clear();
    w.wrecks.clear();
}

}  // namespace

std::string runAiVmTest(SelfTestFlight& session) {
    sim::World& w = session.world();
    if (!w.aiBridge)
        sim::attachAiBridge(w);
    std::string out;
    // Attaching can leave the bridge null; the run then ends here, before any step is flown.
    if (!w.aiBridge) {
        out = "no legacy image: nothing to run\n";
        return out;
    }
    for (int i = 0; i < kAiVmTestSteps; ++i)
        stepNeutral(session);
    const auto& stats = w.aiBridge->stats();
    line(out, "mission %s, %d steps with the legacy AI\n", w.mission.missionName.c_str(),
         kAiVmTestSteps);
    int64_t total = 0;
    int32_t overruns = 0;
    // Units and statistics share one index; a unit beyond the end of the shorter list is left out.
    for (size_t i = 0; i < w.units.size() && i < stats.size(); ++i) {
        if (!sim::AiBridge::isRun(w, static_cast<int32_t>(i)))
            continue;
        const sim::Unit& u = w.units[i];
        const sim::AiUnitStats& s = stats[i];
        total += s.instructions;
        overruns += s.overruns;
        std::string states;
        // Bit k stands for state k: a mask of 5 has bits 0 and 2 and reads "parked airborne".
        for (int k = 0; k < 32; ++k)
            if (s.statesVisited & (1u << k))
                states += std::string(states.empty() ? "" : " ") + recordStateName(k);
        line(out,
             "unit %zu %s: instructions %lld in %d runs, budget overruns %d, states %s, "
             "final %.1f %.1f %.1f%s\n",
             i, u.name.c_str(), static_cast<long long>(s.instructions), s.runs, s.overruns,
             states.empty() ? "-" : states.c_str(), u.x, u.y, u.z,
             u.destroyed ? ", destroyed" : "");
    }
    line(out, "total instructions %lld, budget overruns %d\n", static_cast<long long>(total),
         overruns);
    return out;
}

std::string runAiFlight(SelfTestFlight& session) {
    sim::World& w = session.world();
    w.aiBridge.reset();
    w.unitAttacked = nullptr;
    const auto taxiCount = static_cast<int64_t>(w.mission.taxiNetworks.size());
    // The count is taken once and sizes the arrays below, so units added during the flight are not
    // tracked.
    const size_t n = w.units.size();
    for (size_t i = 0; i < n; ++i) {
        sim::Unit& u = w.units[i];
        if (u.category != sim::kCategoryAircraft || static_cast<int32_t>(i) == w.playerIndex ||
            u.aiState != sim::kAiParked || !u.mobile)
            continue;
        u.holdFire = 0;
        u.armed = 1;
        // With 3 taxi networks, 0 to 2 lead to taxiing; -1 or 3 makes the aircraft take off from
        // where it stands.
        if (!u.onGround)
            u.aiState = sim::kAiRoute;
        else if (u.taxiNetwork >= 0 && u.taxiNetwork < taxiCount)
            u.aiState = sim::kAiTaxi;
        else
            u.aiState = sim::kAiTakeoff;
        u.taxiIndex = w.nearestTaxiNode(u);
    }
    struct Track {
        std::string reached;
        int32_t lost = -1;
        bool crashed = false;
    };
    std::vector<Track> tracks(n);
    std::vector<int32_t> routeIndex(n);
    for (size_t i = 0; i < n; ++i)
        routeIndex[i] = w.units[i].routeIndex;
    for (int s = 1; s <= kAiFlightSteps; ++s) {
        const int32_t crashesBefore = w.counters.aiCrashes;
        // Taken before the step, so that a loss is dated to the step in which it happens.
        std::vector<uint8_t> alive(n);
        for (size_t i = 0; i < n; ++i)
            alive[i] = !w.units[i].destroyed;
        stepNeutral(session);
        // The crash counter is shared by all units: a unit lost in a step is called crashed when
        // the counter moved in that step.
        const bool crashStep = w.counters.aiCrashes != crashesBefore;
        for (size_t i = 0; i < n; ++i) {
            const sim::Unit& u = w.units[i];
            if (u.routeIndex != routeIndex[i]) {
                // The old index is the point just reached: going from 2 to 3 at step 500 adds "
                // 2@500".
                line(tracks[i].reached, " %d@%d", routeIndex[i], w.stepCount);
                routeIndex[i] = u.routeIndex;
            }
            if (alive[i] && u.destroyed) {
                tracks[i].lost = w.stepCount;
                tracks[i].crashed = crashStep;
            }
        }
    }
    std::string out;
    line(out, "mission %s, %d steps with the native behaviour; the player's fuel %.0f\n",
         w.mission.missionName.c_str(), kAiFlightSteps, w.human.flight.fuel);
    for (size_t i = 0; i < n; ++i) {
        const sim::Unit& u = w.units[i];
        if (u.category != sim::kCategoryAircraft || static_cast<int32_t>(i) == w.playerIndex)
            continue;
        const Track& t = tracks[i];
        line(out, "unit %zu %s route %d: points reached (point@step)%s; final state %s", i,
             u.name.c_str(), u.route, t.reached.empty() ? " none" : t.reached.c_str(),
             sim::aiStateName(u.aiState));
        if (t.lost >= 0)
            line(out, ", %s at step %d", t.crashed ? "crashed" : "destroyed", t.lost);
        out += '\n';
    }
    line(out, "computer aircraft crashes %d\n", w.counters.aiCrashes);
    return out;
}

}  // namespace vtr

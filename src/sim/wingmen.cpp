/*
 * Turns a radio command into orders, AI states and targets for the player's wingmen, then
 * acknowledges it once. wingmanCommand walks the unit list, lets isWingman pick the aircraft
 * concerned, and writes the result straight into each Unit, where the behaviour code finds it.
 * With an AI bridge attached the loop does not run and the bridge's answer is returned. Distances
 * are taken across the wrapping edge of the world.
 */
#include "sim/wingmen.h"

#include <cmath>
#include <limits>

#include "sim/ai/ai_bridge.h"
#include "sim/ai/target_search.h"
#include "sim/torus.h"
#include "sim/world_state.h"

namespace sim {
namespace {

constexpr double kAcknowledgeSeconds = 4.0;
constexpr int32_t kRadioVolume = 200;
constexpr int32_t kAttackSteps = 1200;  // 30 s

enum : int32_t {
    // Values written to Unit::aiState. World gives aircraft that start in the air the same 3 or 4
    // as plain numbers, so the two files must stay in step.
    kStateRoute = 3,
    kStateFormation = 4,
    kStatePursue = 5,
};

// The radio call is the sound cue of the event's kind.
struct Acknowledgement {
    const char* notice;
    int32_t event;
};

// Indexed by command − 1.
constexpr Acknowledgement kAcknowledgements[] = {
    {"WING - FOLLOWING PATROL ROUTE", 17}, {"WING - RETURNING TO FORMATION", 19},
    {"WING - ENGAGING ENEMY", 18},         {"WING - USING YOUR TARGET FOR ATTACK", 20},
    {"WING - GOT YOUR BACK", 21},
};

double distance3(const Unit& a, const Unit& b) {
    return length(wrappedDifference(WorldState::position(a), WorldState::position(b)));
}

// The living computer unit nearest the player whose target is the player.
int32_t nearestAttackerOfPlayer(const WorldState& world) {
    const Unit* p = world.player();
    if (!p)
        return -1;
    int32_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < world.units.size(); ++i) {
        const Unit& u = world.units[i];
        if (u.destroyed || static_cast<int32_t>(i) == world.playerIndex ||
            u.target != world.playerIndex)
            continue;
        const double d = distance3(u, *p);
        // Equal distances keep the earlier unit, because the comparison is strict. With no
        // attacker the result stays −1 and the cover command falls back to formation.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// The timer restarts at 1200 on each command, so repeating a command gives the wingman the full
// attack time again.
void attack(Unit& w, int32_t order, int32_t target) {
    w.wingmanOrder = order;
    w.target = target;
    w.aiState = kStatePursue;
    w.stateTimer = kAttackSteps;
}

// The order becomes none rather than kOrderFormation, which keeps this fallback apart from an
// explicit command 2. The old target is left in place.
void backToFormation(Unit& w) {
    w.wingmanOrder = kOrderNone;
    w.aiState = kStateFormation;
}

}  // namespace

bool isWingman(const WorldState& world, int32_t unit) {
    // Without the playerIndex test, a missing player (−1) would equal the leader −1 of unattached
    // aircraft and turn them into wingmen.
    if (!world.validUnit(unit) || unit == world.playerIndex || world.playerIndex < 0)
        return false;
    const Unit& u = world.units[static_cast<size_t>(unit)];
    return !u.destroyed && u.category == kCategoryAircraft && !u.onGround &&
           u.leader == world.playerIndex;
}

bool wingmanCommand(WorldState& world, int32_t n) {
    // The bytecode AI's bridge, when it is attached, takes the command itself.
    if (world.aiBridge)
        return world.aiBridge->wingmanCommand(world, n);
    bool anyWingman = false;
    int32_t chosen = 0;  // the acknowledgement the last wingman chose
    const auto count = static_cast<int32_t>(world.units.size());
    for (int32_t i = 0; i < count; ++i) {
        if (!isWingman(world, i))
            continue;
        anyWingman = true;
        Unit& w = world.units[static_cast<size_t>(i)];
        switch (n) {
            case kWingPatrol:
                w.wingmanOrder = kOrderPatrol;
                w.aiState = kStateRoute;
                w.target = -1;
                chosen = n;
                break;
            case kWingFormation:
                w.wingmanOrder = kOrderFormation;
                w.aiState = kStateFormation;
                w.target = -1;
                chosen = n;
                break;
            case kWingEngage:
                if (const int32_t t = search(world, i, kEngageRange, false); t >= 0) {
                    attack(w, kOrderEngage, t);
                    chosen = n;
                } else {
                    backToFormation(w);
                }
                break;
            case kWingYourTarget: {
                const int32_t t = world.human.lockedTarget;
                if (!world.validUnit(t) || world.units[static_cast<size_t>(t)].destroyed || t == i)
                    return false;
                attack(w, kOrderYourTarget, t);
                chosen = n;
                break;
            }
            case kWingCover:
                if (const int32_t t = nearestAttackerOfPlayer(world); t >= 0) {
                    attack(w, kOrderCover, t);
                    chosen = n;
                } else {
                    backToFormation(w);
                }
                break;
            default:
                break;
        }
    }
    if (!anyWingman)
        return false;
    // chosen stays 0 when every wingman fell back or n is outside 1..5; then nothing is announced,
    // yet the result is still true. If one of two wingmen finds an enemy on command 3, chosen is
    // 3, so entry 2 supplies the engaging notice and event 18.
    if (chosen >= kWingPatrol && chosen <= kWingCover) {
        const Acknowledgement& a = kAcknowledgements[chosen - 1];
        world.postNotice(a.notice, kAcknowledgeSeconds);
        const Unit* p = world.player();
        world.postEvent(a.event, p ? WorldState::position(*p) : V3{0, 0, 0}, kRadioVolume, 1.0, 0);
    }
    return true;
}

}  // namespace sim

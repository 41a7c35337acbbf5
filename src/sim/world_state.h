// The state of one flight and the queries on it: units, the player's aircraft, weapons in
// flight, the mission's routes, taxi networks, goals and texts, the counters the debriefing
// reads, and the output lists the renderer, HUD and sound cues empty. The systems that advance
// it (flight model, undercarriage, weapons, goals, wingmen, the unit behaviour and the AI
// bridge) take it; the World above them orders the step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sim/flight_tables.h"
#include "sim/height_field.h"
#include "sim/human_aircraft.h"
#include "sim/mission_counters.h"
#include "sim/mission_data.h"
#include "sim/mission_types.h"
#include "sim/unit.h"
#include "sim/unit_grid.h"
#include "sim/vec.h"
#include "sim/weapons_types.h"

namespace vtr {
class LegacyImage;
}  // namespace vtr

namespace sim {

class AiBridge;

class WorldState {
public:
    static constexpr double kStepSeconds = 0.025;
    static constexpr double kWheelMargin = 0.734375;
    static constexpr const char* kTakeoffNotice =
        "Takeoff: - (minus) = afterburner, pull at about 190 knots (down arrow), then G = gear up";

    // ---- Units ----
    std::vector<Unit> units;
    int32_t playerIndex = -1;
    std::vector<Unit> savedUnits;    // the list as loaded; restart restores it
    std::vector<Unit> reserveUnits;  // held back for the editor's options
    std::vector<int32_t> scenery;    // indices of category-3 units (the airfields)

    // ---- The player's aircraft ----
    HumanAircraft human;
    FlightTables flightTables;

    // ---- Further human aircraft (a flight of several machines) ----
    // Seats 1.. of humanSeats in order; empty in a flight of one. Every system flies the human in
    // `human` at playerIndex: withHuman brings a further one into that place for its own part of
    // the step and for its own commands, so each flies with the same code as the first.
    std::vector<HumanAircraft> otherHumans;
    // The seats of the next restart (the lobby's list); none or one: a flight of one.
    std::vector<HumanSeat> humanSeats;
    // The unit whose HUD the notices posted now are for, and whose cockpit the sounds posted now
    // that are not positional play in (-1: everyone's).
    int32_t noticeUnit = -1;

    size_t humanCount() const { return 1 + otherHumans.size(); }
    // Seat k's aircraft: 0 the first human, k the further ones.
    HumanAircraft& humanAt(size_t k) { return k == 0 ? human : otherHumans[k - 1]; }
    const HumanAircraft& humanAt(size_t k) const { return k == 0 ? human : otherHumans[k - 1]; }
    // The seat (1..) of the further human who flies the unit, or 0 when none does.
    size_t otherHumanOf(int32_t unit) const {
        for (size_t k = 0; k < otherHumans.size(); ++k)
            if (otherHumans[k].unit == unit && unit >= 0)
                return k + 1;
        return 0;
    }
    // True when a person (any seat) flies the unit: the unit behaviour and the AI leave it be.
    bool flownByHuman(int32_t unit) const {
        return unit == playerIndex || (!otherHumans.empty() && otherHumanOf(unit) != 0);
    }
    // Runs f with seat k's aircraft in `human` and its unit as playerIndex (seat 0: as it stands),
    // its notices for that unit's HUD when several humans fly. Nothing for a seat whose human left.
    template <class F>
    void withHuman(size_t k, F&& f) {
        if (k == 0) {
            const int32_t notices = noticeUnit;
            if (!otherHumans.empty())
                noticeUnit = playerIndex;
            f();
            noticeUnit = notices;
            return;
        }
        HumanAircraft& other = otherHumans[k - 1];
        if (other.unit < 0 || !validUnit(other.unit))
            return;
        const int32_t first = playerIndex;
        const int32_t notices = noticeUnit;
        std::swap(human, other);
        playerIndex = human.unit;
        noticeUnit = human.unit;
        f();
        std::swap(human, other);
        playerIndex = first;
        noticeUnit = notices;
    }

    // ---- Weapons in flight ----
    std::vector<Missile> missiles;
    std::vector<Bullet> bullets;
    std::vector<Countermeasure> countermeasures;
    std::vector<Blast> blasts;

    // ---- Output for other subsystems (their readers empty them) ----
    std::vector<WorldEvent> events;
    std::vector<Notice> notices;
    std::vector<WreckRecord> wrecks;

    // ---- Mission data ----
    MissionData mission;

    // ---- Clock, counters and results ----
    int32_t stepCount = 0;
    float missionTime = 0;
    MissionCounters counters;

    // ---- Computer units ----
    // Evasive manoeuvres flown by the computer aircraft, by manoeuvre number.
    std::array<int32_t, 8> evasionManoeuvres{};

    // ---- References ----
    const vtr::LegacyImage* image = nullptr;
    // The height field the queries use; when null the World's own terrain (loaded by
    // startMission) is used, and when that is empty too every query gives 0.
    const HeightField* heights = nullptr;
    HeightField terrain;
    // The legacy AI, attached at mission start with the option that asks for it.
    std::shared_ptr<AiBridge> aiBridge;
    bool aiBridgeRebuild = false;

    static constexpr uint32_t kRandomSeed = 1996;
    std::mt19937 rng{kRandomSeed};

    // Spatial indices of the units, rebuilt by the step parts that query them.
    UnitGrid contactGrid;   // units a weapon can hit
    UnitGrid aircraftGrid;  // airborne aircraft, for the heat seekers' search
    UnitGrid searchGrid;    // every unit, for the searches of the unit behaviour and air defence
    UnitGrid decoyGrid;     // flares and chaff, for the missiles' seekers
    // Scratch of the missile step: the velocity of a targeted unit for the heading, pitch and
    // speed it was worked out from, reused by every missile aiming at the unit while they hold.
    struct VelocityMemo {
        double heading = 0, pitch = 0, speed = 0;
        V3 velocity;
        bool valid = false;
    };
    std::vector<VelocityMemo> velocityMemo;
    // Scratch of the formation flying: a leader's axes for the heading, pitch and roll they were
    // worked out from, reused by each of its wingmen while they hold.
    struct AxesMemo {
        double heading = 0, pitch = 0, roll = 0;
        V3 right, up, forward;
        bool valid = false;
    };
    std::vector<AxesMemo> axesMemo;
    // Scratch of the bullet step: the bullets whose step may meet a unit, ascending.
    std::vector<uint32_t> bulletNear;
    // Set by the step while the contact index it built serves both the missiles and the bullets;
    // called on their own, each builds its own.
    bool contactGridKept = false;

    // Calls visit(index), in no set order, for at least every unit that may lie within reach of
    // (x, z) in x and z: through the search index while the step keeps it, else every unit.
    template <class Visit>
    void forEachUnitNear(double x, double z, double reach, Visit&& visit) const {
        if (searchGrid.live()) {
            searchGrid.forEachCandidate(x, z, reach, visit);
            return;
        }
        for (size_t i = 0; i < units.size(); ++i)
            visit(static_cast<int32_t>(i));
    }

    // The search index's label of a unit: its side and category, which no step changes.
    static int32_t searchTag(const Unit& u) {
        if (u.side < 0 || u.side > 255 || u.category < 0 || u.category > 255)
            return UnitGrid::kNoTag;
        return (u.category << 8) | u.side;
    }

    // As forEachUnitNear for searches by distance (at most reach, horizontal or in space), also
    // passing over units of a side and category that want(side, category) refuses; visit still
    // makes the whole test.
    template <class Want, class Visit>
    void forEachUnitInRange(double x, double z, double reach, Want&& want, Visit&& visit) const {
        if (searchGrid.live()) {
            searchGrid.forEachInRange(
                x, z, reach, [&](int32_t tag) { return want(tag & 255, tag >> 8); }, visit);
            return;
        }
        for (size_t i = 0; i < units.size(); ++i)
            visit(static_cast<int32_t>(i));
    }

    // As forEachUnitInRange for a search of the nearest: through the index, nearest cells first,
    // with ringDone(bound) asked after each ring of cells while every unit not visited yet lies
    // farther than bound from (x, z); the walk ends when it returns true. Once every unit has
    // been visited, ringDone is asked with an infinite bound.
    template <class Want, class Visit, class RingDone>
    void forEachUnitOutward(double x, double z, double reach, Want&& want, Visit&& visit,
                            RingDone&& ringDone) const {
        if (searchGrid.live()) {
            if (searchGrid.forEachInRangeOutward(
                    x, z, reach, [&](int32_t tag) { return want(tag & 255, tag >> 8); }, visit,
                    ringDone))
                return;
        } else {
            for (size_t i = 0; i < units.size(); ++i)
                visit(static_cast<int32_t>(i));
        }
        ringDone(std::numeric_limits<double>::infinity());
    }

    // Told when a unit run by the bytecode AI survives a hit (unit, attacker); set by the AI
    // bridge, empty otherwise.
    std::function<void(int32_t unit, int32_t attacker)> unitAttacked;

    // Text of the last failed startMission.
    std::string errorText;

    // ---- Queries ----
    void postNotice(const std::string& text, double seconds);
    void postEvent(int32_t kind, const V3& position, int32_t volume, double pitch,
                   int32_t positional, const std::string& soundName = {});

    double groundHeight(double x, double z) const;
    double surfaceHeight(double x, double z) const;
    // True when y lies at or below both height queries plus the margin.
    bool inGround(double x, double y, double z, double margin) const {
        // Both heights are at most four times the field's largest sample: most of what flies is
        // far above it.
        if (const HeightField* h = activeHeights(); h && y > 4.0 * h->top() + margin)
            return false;
        return inGroundNear(x, y, z, margin);
    }
    bool lineOfSight(const V3& a, const V3& b) const;
    bool playerLineOfSight(int32_t unit) const;
    // Cosine of the angle between the player's forward axis and the line to the unit.
    double offNose(int32_t unit) const;
    // The node of the unit's taxi network nearest to it (the first on a tie); 0 without one.
    int32_t nearestTaxiNode(const Unit& u) const;

    Unit* player() { return validUnit(playerIndex) ? &units[playerIndex] : nullptr; }
    const Unit* player() const { return validUnit(playerIndex) ? &units[playerIndex] : nullptr; }
    bool validUnit(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < units.size();
    }
    static V3 position(const Unit& u) { return {u.x, u.y, u.z}; }
    // True when the attached AI bridge flies the unit this step.
    bool aiBridgeRunsUnit(int32_t index) const;

    // The height field the queries read, or null when there is none.
    const HeightField* activeHeights() const {
        if (heights)
            return heights->empty() ? nullptr : heights;
        return terrain.empty() ? nullptr : &terrain;
    }

private:
    bool inGroundNear(double x, double y, double z, double margin) const;
};

}  // namespace sim

/*
 * Builds a mission's starting state and advances it in fixed steps. startMission loads the mission
 * and the terrain; restart then resets the running state from savedUnits, so it can run again
 * without loading. After that step drives everything: humans fly first, then computer units and
 * air defence act, then missiles and bullets move, and goals and notices are settled last. Units
 * refer to each other by index into the units list. playerIndex and human stand for the person
 * being handled, and withHuman puts a further seat in their place.
 */
#include "sim/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "sim/ai/ai_bridge.h"
#include "sim/ai/air_defence.h"
#include "sim/ai/native_behaviour.h"
#include "sim/flight_model.h"
#include "sim/goals.h"
#include "sim/mission_loader.h"
#include "sim/torus.h"
#include "sim/undercarriage.h"
#include "sim/weapons.h"

namespace sim {
namespace {

constexpr float kNoticeSeconds = 8.0f;
constexpr double kRouteArrival = 152.0;
constexpr double kSiteLauncherRange = 1900.0;
constexpr double kAutoDecoyRange = 760.0;
// 2^30 puts scenery far beyond the strongest structure's 16384 and still fits int32_t.
constexpr int32_t kSceneryStrength = 1073741824;
constexpr int32_t kPlayerStrength = 512;
// Cells of the search index: the searches reach a few thousand wu.
constexpr double kSearchCell = 512.0;

int32_t structureStrength(int32_t cls) {
    // Class 3 gives 1024; class 7 or −1 lies outside the table and gives 100.
    static constexpr int32_t kByClass[] = {128, 256, 512, 1024, 16384};
    return cls >= 0 && cls < 5 ? kByClass[cls] : 100;
}

double distance3(const Unit& a, const Unit& b) {
    return length(wrappedDifference(World::position(a), World::position(b)));
}

}  // namespace

bool World::startMission(const vtr::ResourceArchive& archive, const vtr::LegacyImage& legacyImage,
                         const std::string& name, const MissionOptions* options, bool optional,
                         std::string& error) {
    mission.optionalUnits = optional;
    // The order matters: the terrain's region comes from the loaded mission, and restart asks the
    // terrain for ground heights. A failed load returns before restart, with the same text in
    // error and errorText.
    if (!loadMission(*this, archive, legacyImage, name, error, options)) {
        errorText = error;
        return false;
    }
    if (!terrain.load(archive, mission.region, error)) {
        errorText = error;
        return false;
    }
    restart();
    return true;
}

void World::expireNotices() {
    std::erase_if(notices, [this](const Notice& n) { return n.expiry < missionTime; });
}

// ---- Restart ----

void World::restart() {
    aiBridgeRebuild = true;
    // Starting from savedUnits drops the units that choosePlayer or addHumanAircraft appended in
    // an earlier run. Indices from that run may no longer fit, so the lists that hold them are
    // emptied too.
    units = savedUnits;
    missiles.clear();
    bullets.clear();
    countermeasures.clear();
    blasts.clear();
    notices.clear();
    scenery.clear();

    human.selectedWeapon = 0;
    human.ammo = {};
    human.flares = human.chaff = 0;
    human.bayDoor = 0;
    human.launchSequence = -1;
    human.stepsSinceShot = 0;
    human.lockAtLaunch = 0;
    human.lockedTarget = -1;
    human.lockState = 0;
    human.seekerAzimuth = human.seekerElevation = human.seekerLateral = human.seekerVertical = 0;
    human.radarOn = 0;
    human.radarContacts.clear();

    stepCount = 0;
    missionTime = 0;
    counters.kills = counters.airKills = counters.groundKills = 0;
    counters.gunShots = counters.gunHits = counters.missilesFired = counters.bombsDropped =
        counters.missileHits = counters.bombKills = 0;
    counters.aiCrashes = 0;
    counters.missilesBySide = {};
    counters.shotsAtPlayer = counters.shotsByFriends = 0;
    counters.goalsDone = {};
    counters.goalEventCount = counters.eventCompletionCount = 0;
    mission.eventFlags = {};
    mission.eventFlags[0] = 1;  // stands for a running mission
    for (Goal& g : mission.goals)
        g.done = 0;

    for (size_t i = 0; i < units.size(); ++i) {
        Unit& u = units[i];
        u.destroyed = 0;
        u.target = -1;
        u.leader = -1;
        u.wingmanOrder = 0;
        u.launchers.clear();
        u.irMissileWarning = u.radarMissileWarning = 0;
        u.reachedMark = u.airborneMark = 0;
        u.taxiIndex = 0;
        u.routeIndex = 0;
        u.lastLaunchStep = -100000;
        u.isPlayer = 0;
        u.pitch = u.roll = 0;
        // A negative height marks a unit placed on the ground. This is a first estimate; once the
        // humans are chosen, a second pass puts in the terrain height and tests again.
        u.onGround = (u.y < 0 || u.category != kCategoryAircraft) ? 1 : 0;
        int32_t strength = 100;
        switch (u.category) {
            case kCategoryAircraft:
                // Subtypes outside 0..9 use the nearest entry, so 12 reads entry 9. Aircraft given
                // to humans have this strength replaced by 512 further on.
                strength = mission.aircraftTypes[static_cast<size_t>(std::clamp(u.subtype, 0, 9))]
                               .strength;
                break;
            case kCategoryGround:
                strength = 100;
                break;
            case kCategoryStructure:
                strength = structureStrength(u.subtype);
                break;
            case kCategoryScenery:
                strength = kSceneryStrength;
                scenery.push_back(static_cast<int32_t>(i));
                break;
            default:
                break;
        }
        u.hitPoints = u.maxHitPoints = strength;
    }

    // The player comes first, since the other seats are chosen by its side and group. Both calls
    // may append units, so the height pass, the launcher assignment and the behaviour setup have
    // to follow them.
    choosePlayer();
    chooseOtherHumans();

    for (Unit& u : units) {
        if (u.y < 0)
            u.y = groundHeight(u.x, u.z);
        // An aircraft within 1 wu of the terrain stands on it: 0.5 above is on the ground, 2 above
        // is airborne. Other categories count as on the ground at any height.
        u.onGround = (u.category != kCategoryAircraft || u.y <= groundHeight(u.x, u.z) + 1) ? 1 : 0;
    }

    resetPlayer();
    for (size_t k = 1; k < humanCount(); ++k)
        withHuman(k, [this] { resetPlayer(); });

    // Each missile site takes the launchers of its side in range, in list order; the index keeps
    // a mission of many sites from pairing every site with every unit.
    auto isLauncher = [](const Unit& u) { return u.category == kCategoryGround && u.subtype == 1; };
    UnitGrid launcherGrid;
    launcherGrid.build(
        units, [&](const Unit& u, int32_t) { return isLauncher(u); },
        [](const Unit&) { return 0.0; }, kSiteLauncherRange);
    for (Unit& site : units) {
        if (site.category != kCategoryGround || site.subtype != 2)
            continue;
        launcherGrid.forEachNear(site.x, site.z, kSiteLauncherRange, [&](int32_t i) {
            const Unit& l = units[static_cast<size_t>(i)];
            // The lookup takes only x and z, so the height difference enters here: a launcher
            // exactly 1900 wu away in three dimensions still counts. Returning false lets the walk
            // go on to further launchers.
            if (isLauncher(l) && l.side == site.side && distance3(site, l) <= kSiteLauncherRange)
                site.launchers.push_back(i);
            return false;
        });
    }

    initialBehaviour();

    for (size_t k = 0; k < humanCount(); ++k) {
        withHuman(k, [this] {
            const Unit* p = player();
            if (p && p->onGround)
                postNotice(kTakeoffNotice, kNoticeSeconds);
        });
    }
}

// Tries ever looser choices, each taking the first match in list order: a lead aircraft named VTR
// on the player's side, then an aircraft of that side, then a unit named VTR of whatever side or
// category. If all fail it appends one with a negative height, which restart turns into a start on
// the ground. playerIndex is therefore valid afterwards.
void World::choosePlayer() {
    auto find = [this](auto&& pred) -> int32_t {
        for (size_t i = 0; i < units.size(); ++i)
            if (pred(units[i]))
                return static_cast<int32_t>(i);
        return -1;
    };
    auto aircraftOfPlayerSide = [](const Unit& u) {
        return u.category == kCategoryAircraft && u.side == kSidePlayer;
    };
    playerIndex = find([&](const Unit& u) {
        return aircraftOfPlayerSide(u) && u.name == "VTR" && u.wingSlot == 0;
    });
    if (playerIndex < 0)
        playerIndex = find(aircraftOfPlayerSide);
    if (playerIndex < 0)
        playerIndex = find([](const Unit& u) { return u.name == "VTR"; });
    if (playerIndex < 0) {
        Unit u;
        u.name = "VTR";
        u.category = kCategoryAircraft;
        u.side = kSidePlayer;
        u.x = 32768;
        u.y = -1;
        u.z = 32768;
        units.push_back(u);
        playerIndex = static_cast<int32_t>(units.size() - 1);
    }
    Unit& p = units[static_cast<size_t>(playerIndex)];
    p.isPlayer = 1;
    p.hitPoints = p.maxHitPoints = kPlayerStrength;
}

// Gives each further seat an aircraft, the first free one that fits or else a new one.
// otherHumans[k − 1] belongs to seat k, so entries must be added in seat order. taken keeps two
// seats from sharing an aircraft.
void World::chooseOtherHumans() {
    otherHumans.clear();
    if (humanSeats.size() <= 1)
        return;
    std::vector<uint8_t> taken(units.size(), 0);
    taken[static_cast<size_t>(playerIndex)] = 1;
    for (size_t k = 1; k < humanSeats.size() && k < kMaxHumans; ++k) {
        const HumanSeat& seat = humanSeats[k];
        // Fetched anew for each seat, because addHumanAircraft can grow units and leave an older
        // reference dangling.
        const Unit& p = units[static_cast<size_t>(playerIndex)];
        // Co-op: the player's wingmen, slot by slot; head-to-head: the other side's aircraft.
        int32_t unit = -1;
        for (size_t i = 0; i < units.size() && unit < 0; ++i) {
            const Unit& u = units[i];
            if (taken[i] || u.category != kCategoryAircraft || u.destroyed)
                continue;
            const bool fits = seat.otherSide
                                  ? sidesOpposed(p.side, u.side)
                                  : u.side == p.side && u.group == p.group && u.wingSlot != 0;
            if (fits)
                unit = static_cast<int32_t>(i);
        }
        if (unit < 0)
            unit = addHumanAircraft(k, seat.otherSide);
        taken.resize(units.size(), 0);
        taken[static_cast<size_t>(unit)] = 1;
        Unit& u = units[static_cast<size_t>(unit)];
        u.hitPoints = u.maxHitPoints = kPlayerStrength;
        HumanAircraft h;
        h.unit = unit;
        h.pilotName = seat.pilotName;
        otherHumans.push_back(std::move(h));
    }
}

int32_t World::addHumanAircraft(size_t seat, bool otherSide) {
    // A mission with fewer aircraft than humans gets more, as the player's aircraft: beside it in
    // the player's flight, or for the other side facing it from 8000 wu north.
    Unit u = units[static_cast<size_t>(playerIndex)];
    // u is a copy of the player's record, so the player mark and the id must not carry over.
    u.isPlayer = 0;
    u.id = -1;
    auto wrap = [](double v) {
        return v >= kWorldSize ? v - kWorldSize : (v < 0 ? v + kWorldSize : v);
    };
    // Seat 2 as a wingman gets x + 160 and z − 160; on the other side it gets x + 160 and z +
    // 8000.
    const double along = static_cast<double>(seat) * 80.0;
    if (otherSide) {
        u.side = kSideEnemy;
        u.group = -1;
        u.wingSlot = 0;
        u.route = -1;
        u.z = wrap(u.z + 8000.0);
        u.x = wrap(u.x + along);
        // Turns by half a circle and keeps a heading between −π and π in that range: 1 becomes
        // about −2.14, and 0 becomes π.
        u.heading = u.heading > 0 ? u.heading - std::numbers::pi : u.heading + std::numbers::pi;
    } else {
        u.wingSlot = static_cast<int32_t>(seat);
        u.x = wrap(u.x + along);
        u.z = wrap(u.z - along);
    }
    units.push_back(u);
    return static_cast<int32_t>(units.size() - 1);
}

// Hands a person's aircraft to the computer during play; seat 0 is refused. The entry in
// otherHumans stays, with unit −1, so the other seats keep their numbers and a second call does
// nothing. The notice goes out even for a destroyed aircraft, whose record is then left alone.
void World::humanLeaves(size_t seat) {
    if (seat == 0 || seat >= humanCount())
        return;
    HumanAircraft& h = otherHumans[seat - 1];
    const int32_t index = h.unit;
    if (index < 0 || !validUnit(index))
        return;
    h.unit = -1;
    std::string name = h.pilotName.empty() ? "PLAYER " + std::to_string(seat + 1) : h.pilotName;
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    postNotice(name + " LEFT - THE AI FLIES ON", kNoticeSeconds);
    Unit& u = units[static_cast<size_t>(index)];
    if (u.destroyed)
        return;
    // As the mission's start sets a computer aircraft going, from where the person left it.
    u.armed = u.holdFire == 0 ? 1 : 0;
    u.target = -1;
    u.leader = -1;
    if (u.wingSlot != 0) {
        // A living leader of the same group and side is preferred; failing that, an aircraft not
        // opposed to the player follows the player. One in the lead slot keeps leader −1.
        for (size_t i = 0; i < units.size() && u.leader < 0; ++i) {
            const Unit& l = units[i];
            if (static_cast<int32_t>(i) != index && l.category == kCategoryAircraft &&
                l.wingSlot == 0 && l.group == u.group && l.side == u.side && !l.destroyed)
                u.leader = static_cast<int32_t>(i);
        }
        if (u.leader < 0 && !sidesOpposed(units[static_cast<size_t>(playerIndex)].side, u.side))
            u.leader = playerIndex;
    }
    if (!u.onGround) {
        u.aiState = u.leader >= 0 ? 4 : 3;
        u.airborneMark = 1;
    } else {
        const auto taxiCount = static_cast<int32_t>(mission.taxiNetworks.size());
        u.aiState = u.mobile != 0 && u.armed && u.leader < 0 && u.taxiNetwork < taxiCount ? 1 : 0;
        u.taxiIndex = nearestTaxiNode(u);
        u.speed = 0;
    }
}

// Works on whichever human playerIndex and human stand for at the moment. resetPlayerFlight goes
// first, because the speed of an airborne start is read from the flight velocity below.
void World::resetPlayer() {
    Unit& p = units[static_cast<size_t>(playerIndex)];
    resetPlayerFlight(*this, p.onGround != 0);
    human.flight.routePoint = 0;
    human.ammo = {480, mission.startingAmmo[0], mission.startingAmmo[1], mission.startingAmmo[2]};
    human.flares = 100;
    human.chaff = 100;
    // Fuel class 0 gives 5000, class 2 gives 15000.
    human.flight.fuel = (mission.fuelClass + 1) * 5000.0;
    // Station 2 is preferred, then 1, then the gun; a mission that stocks only station 3 starts
    // with the gun selected.
    human.selectedWeapon = human.ammo[2] > 0 ? 2 : (human.ammo[1] > 0 ? 1 : 0);
    if (p.onGround) {
        p.y = surfaceHeight(p.x, p.z) + kWheelMargin;
        p.speed = 0;
    } else {
        p.speed = length(human.flight.velocity);
    }
}

void World::initialBehaviour() {
    const Unit& p = units[static_cast<size_t>(playerIndex)];
    const int32_t playerSide = p.side;
    const auto taxiCount = static_cast<int32_t>(mission.taxiNetworks.size());
    // The leader of a group and side is its first aircraft in the lead slot in list order.
    std::unordered_map<int64_t, int32_t> leaders;
    auto leaderKey = [](const Unit& u) {
        // Packs the group into the upper half and the side into the lower. Going through uint32_t
        // keeps a negative side from sign-extending over the group bits.
        return (static_cast<int64_t>(u.group) << 32) | static_cast<uint32_t>(u.side);
    };
    for (size_t k = 0; k < units.size(); ++k) {
        const Unit& l = units[k];
        if (l.category == kCategoryAircraft && l.wingSlot == 0)
            leaders.emplace(leaderKey(l), static_cast<int32_t>(k));
    }
    for (size_t i = 0; i < units.size(); ++i) {
        if (flownByHuman(static_cast<int32_t>(i)))
            continue;
        Unit& u = units[i];
        u.armed = u.holdFire == 0 ? 1 : 0;
        u.aiState = 0;
        if (u.category != kCategoryAircraft)
            continue;

        if (u.wingSlot != 0) {
            if (const auto found = leaders.find(leaderKey(u)); found != leaders.end())
                u.leader = found->second;
            // A wingman whose group has no lead aircraft joins the player's wing unless the sides
            // are opposed. Once airborne it then passes isWingman and obeys the radio commands.
            if (u.leader < 0 && !sidesOpposed(playerSide, u.side))
                u.leader = playerIndex;
        }

        // Editor groups are immobile yet start in the air, so the parked rule is for aircraft
        // standing on the ground.
        if (!u.onGround || u.startAirborne) {
            const double g = groundHeight(u.x, u.z);
            // Lifts a start that is too low: 20 wu above the terrain becomes 300, while 60 stays.
            // Aircraft on the ground with startAirborne set get their height here.
            if (u.y < g + 50)
                u.y = g + 300;
            u.onGround = 0;
            // Converts 16.16 fixed point to wu per step: a table value of 131072 gives speed 2.
            u.speed = mission.aircraftTypes[static_cast<size_t>(std::clamp(u.subtype, 0, 9))]
                          .cruiseSpeed /
                      65536.0;
            u.aiState = u.leader >= 0 ? 4 : 3;
            u.airborneMark = 1;
        } else {
            if (u.mobile != 0 && u.armed && u.leader < 0 && u.taxiNetwork < taxiCount)
                u.aiState = 1;
            u.taxiIndex = nearestTaxiNode(u);
            u.speed = 0;
        }
    }
}

// ---- Step parts ----

void World::playerWeapons() {
    // The sim:: prefix picks the free function; the bare name would find this member again.
    sim::playerWeapons(*this);
}

void World::seekerUpdate() {
    sim::seekerUpdate(*this);
}

void World::aiBridgeStep() {
    if (!aiBridge)
        return;
    aiBridge->run(*this);
}

void World::nativeUnitUpdate(int32_t index) {
    updateUnit(*this, index);
}

void World::groundAirDefence() {
    airDefence(*this);
}

void World::buildContactGrid() {
    sim::buildContactGrid(*this);
}

void World::missileStep() {
    sim::missileStep(*this);
}

void World::bulletStep() {
    sim::bulletStep(*this);
}

void World::evaluateGoals() {
    sim::evaluateGoals(*this);
}

// ---- Step ----

void World::routeArrival() {
    Unit* p = player();
    if (!p || p->onGround || p->route < 0 || static_cast<size_t>(p->route) >= mission.routes.size())
        return;
    const auto& route = mission.routes[static_cast<size_t>(p->route)];
    if (human.flight.routePoint < 0 || static_cast<size_t>(human.flight.routePoint) >= route.size())
        return;
    const Waypoint& w = route[static_cast<size_t>(human.flight.routePoint)];
    // Only the horizontal distance counts, so a waypoint is reached at whatever height the
    // aircraft passes it.
    if (horizontalDistance(p->x, p->z, w.x, w.z) > kRouteArrival)
        return;
    if (w.type == 6)
        p->reachedMark = 1;
    if (w.type == 9 && w.parameter == 1)
        mission.eventFlags[1] = 1;
    // The route is a loop: on five waypoints, point 4 leads to (4 + 1) % 5 = 0.
    human.flight.routePoint =
        static_cast<int32_t>((static_cast<size_t>(human.flight.routePoint) + 1) % route.size());
}

// Answers the nearest missile aimed at this human, if closer than 760 wu, with at most one decoy
// per call. Guidance 1 draws a flare, other nonzero values draw chaff, and 0 draws nothing. An
// empty stock also gives nothing; the other kind is not used instead.
void World::automaticDecoys() {
    Unit* p = player();
    if (!p)
        return;
    const Missile* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const Missile& m : missiles) {
        if (m.target != playerIndex)
            continue;
        const double d = length(wrappedDifference(position(*p), {m.x, m.y, m.z}));
        if (d < best) {
            best = d;
            nearest = &m;
        }
    }
    if (!nearest || !(best < kAutoDecoyRange))
        return;
    if (nearest->weapon < 0 || static_cast<size_t>(nearest->weapon) >= mission.weaponTypes.size())
        return;
    const uint8_t guidance = mission.weaponTypes[static_cast<size_t>(nearest->weapon)].guidance;
    Countermeasure c;
    c.x = p->x;
    c.y = p->y;
    c.z = p->z;
    c.life = 200;
    c.releaseTime = missionTime;
    if (guidance == 1 && human.flares > 0) {
        --human.flares;
        c.type = 0;
        countermeasures.push_back(c);
    } else if (guidance != 0 && guidance != 1 && human.chaff > 0) {
        --human.chaff;
        c.type = 1;
        countermeasures.push_back(c);
    }
}

void World::humanControls() {
    if (human.flight.controlLock) {
        human.control.stickX = human.control.stickY = human.control.rudder = 0;
        human.control.fire = human.control.airbrake = 0;
        // The pilot has left the aircraft: no load on him, and the last pull before the
        // ejection must not hold the picture in a blackout for the rest of the flight.
        human.flight.gLoad = 1.0;
    }
    if (!human.flight.controlLock && !human.flight.crashed)
        autopilot(*this, human.control);
    if (human.flight.parachuteActive)
        parachuteStep(*this);
    // Copied after the autopilot has had its turn, so a correction it makes to the controls
    // reaches the flight state too.
    human.flight.stickX = human.control.stickX;
    human.flight.stickY = human.control.stickY;
    routeArrival();
}

void World::humanFlight() {
    if (!human.flight.crashed && !human.flight.controlLock && player()) {
        fly(*this, human.control);
        playerWeapons();
        // The seeker runs on even steps and the decoy check on every 64th, about 1.6 s apart at 40
        // steps per second.
        if (stepCount % 2 == 0)
            seekerUpdate();
        if (stepCount % 64 == 0)
            automaticDecoys();
    }
}

// Advances the world by one step, in an order other parts rely on. Humans move first, so computer
// units act on their new positions, and projectiles fly last, against units that have finished
// moving.
void World::step(const ControlSample& sample) {
    ++stepCount;
    human.control = sample;
    if (otherHumans.empty()) {
        humanControls();
        // Computed from the count rather than summed, so rounding errors do not build up. The
        // first human's controls still see the old time, its flight and weapons the new one.
        missionTime = static_cast<float>(stepCount * kStepSeconds);
        humanFlight();
    } else {
        withHuman(0, [this] { humanControls(); });
        missionTime = static_cast<float>(stepCount * kStepSeconds);
        withHuman(0, [this] { humanFlight(); });
        // The further humans in seat order, each its whole part once the first has flown.
        for (size_t k = 1; k < humanCount(); ++k) {
            withHuman(k, [this] {
                // sample belongs to seat 0; further humans bring their input in nextControl.
                human.control = human.nextControl;
                humanControls();
                humanFlight();
            });
        }
    }

    if (Unit* p = player())
        p->irMissileWarning = p->radarMissileWarning = 0;
    for (const HumanAircraft& h : otherHumans)
        if (validUnit(h.unit))
            units[static_cast<size_t>(h.unit)].irMissileWarning =
                units[static_cast<size_t>(h.unit)].radarMissileWarning = 0;
    if (aiBridge)
        aiBridgeStep();
    // The searches of the behaviour and the air defence go through an index of the units. An
    // update moves only its own unit, and the index is told of every move.
    searchGrid.build(
        units, [](const Unit&, int32_t) { return true; }, [](const Unit&) { return 0.0; },
        kSearchCell, searchTag);
    for (size_t i = 0; i < units.size(); ++i) {
        // Units run by the bridge are skipped, so the native behaviour does not drive them a
        // second time.
        if (!aiBridgeRunsUnit(static_cast<int32_t>(i))) {
            nativeUnitUpdate(static_cast<int32_t>(i));
            searchGrid.moved(units[i], static_cast<int32_t>(i));
        }
    }
    groundAirDefence();
    // Released only now, because the air defence still searches this index.
    searchGrid.release();
    // Nothing moves the units while missiles and bullets fly; those destroyed on the way stay
    // in the index, and the hit tests pass them by.
    buildContactGrid();
    // Lets missileStep and bulletStep share the index just built. The flag must be cleared
    // afterwards, or a later call would rely on this step's positions.
    contactGridKept = true;
    missileStep();
    bulletStep();
    contactGridKept = false;
    // stepCount was raised at the top, so goals are first evaluated in step 8.
    if (stepCount % 8 == 0)
        evaluateGoals();
    expireNotices();
}

}  // namespace sim

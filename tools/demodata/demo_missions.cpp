/*
 * Turns short mission plans into mission files and stores them in an archive together with the
 * mission list and a cell map for each mission. A plan goes through buildMission, which uses
 * Builder to collect objects, routes, taxi networks, texts and goals and then serialises them; the
 * editor's missions have a builder function of their own. Records refer to each other by object id
 * or by index into the route, taxi and text lists, so whatever is referred to is created first and
 * its number kept. The mission list and the files both come from plans(), which must therefore
 * give the same plans on every call.
 */
#include "demodata/demo_missions.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "datakit/mission_writer.h"
#include "demodata/demo_terrain.h"
#include "demodata/flight_tables.h"

namespace demodata {

namespace {

using datakit::GoalRecord;
using datakit::MissionWriter;
using datakit::ObjectRecord;
using datakit::RoutePointRecord;
using datakit::TaxiNodeRecord;
using datakit::toFixed;

// Object heights in this code are altitude times 16, as in cruise * 16, whereas route points take
// the plain altitude through toFixed.
constexpr int32_t kOnGround = -16;
constexpr uint8_t kPlayerSide = 2, kEnemySide = 4, kInert = 16, kPlaceholderSide = 8;
constexpr uint8_t kAircraft = 0, kGroundUnit = 1, kStructure = 2, kScenery = 3;
constexpr uint8_t kGun = 0, kLauncher = 1, kSite = 2;

// Route point and goal codes, by what they do.
enum Point : uint16_t {
    // The type decides what a point's parameter means: kShowText carries a text index and
    // kAttackId an object id.
    kFly = 0,
    kJump = 1,
    kSearchWide = 2,
    kAttackId = 3,
    kSearch = 4,
    kShowText = 5,
    kReached = 6,
    kEventFlag = 9
};
// The kind decides how a goal's subject is read: a group number for the two group kinds, an object
// id for kUnitId. The kEventFlags goals below put a plain 1 in the condition slot instead of one
// of the Condition names.
enum Subject : uint8_t { kFlightGroup = 0, kUnitId = 1, kGroundGroup = 2, kEventFlags = 3 };
enum Condition : uint8_t { kDestroyed = 0, kAirborne = 1, kReachedMark = 2, kDamaged = 3 };
enum Action : uint8_t {
    kCommand = 0,
    kCommandToo = 1,
    kText = 2,
    kGoalEntry = 3,
    kCommandAlso = 4
};
// A Command goes into a goal's actionParam with the group or unit it applies to in actionArg. For
// kGoalEntry the same slot holds a Section.
enum Command : uint8_t { kActivateGroup = 0, kActivateUnit = 1, kDisarm = 2 };
enum Section : uint8_t { kPrimary = 0, kSecondary = 1, kBonus = 2, kFailure = 3 };

// Groups: 7 is the player's flight ("STORM"), 12..15 the editor's enemy flights, 5 and 6 the
// editor's missile sites and guns; the rest name ground targets and further flights.
constexpr uint8_t kPlayerGroup = 7;
constexpr uint8_t kSiteGroup = 5, kGunGroup = 6;
constexpr uint8_t kInterceptGroup = 12, kPatrolGroup = 13, kStrikeGroup = 14;
constexpr uint8_t kTargetGroup = 2, kBaseGroup = 9;

enum class Target { None, Site, ChemicalPlant, PowerPlant, Ships, Column };

// An untouched plan is region 1 with a missile site and no aircraft but the player's. An empty
// type name leaves that flight out. Raiders and wingmen need a count as well as a name, since
// theirs start at 0, while patrols and interceptors start at two.
struct Plan {
    std::string id;
    std::string title;
    std::string briefing;
    // Region number from 1 to 4; Builder subtracts one to index the region table.
    int set = 1;
    int timeOfDay = 1;
    std::array<uint8_t, 3> ammo{4, 4, 2};
    uint8_t fuelClass = 2;
    Target target = Target::Site;
    std::string interceptors;  // type taking off from the enemy field ("" none)
    int interceptorCount = 2;
    std::string patrol;  // type flying a patrol over the target ("" none)
    int patrolCount = 2;
    std::string raiders;  // type flying at the player's base ("" none)
    int raiderCount = 0;
    std::string wingman;  // the player's wingmen ("" none)
    int wingmen = 0;
    bool airborneWingmen = false;
    bool airborneStart = false;
    int skill = 1;
    // An anti-aircraft gun of the player's side beside the home runway.
    bool fieldGun = false;
};

// Brings a coordinate into the 65536-unit square on which the map repeats; floor makes this work
// below zero too: -100 becomes 65436, and 65736 becomes 200.
double wrap(double v) {
    return v - std::floor(v / 65536) * 65536;
}

int heightAt(const std::vector<uint8_t>& h, double x, double z) {
    // A cell is 128 units wide and 512 of them make up the 65536 of a side, so x = -100 falls in
    // column 511. The mask also catches a tiny negative input that wrap rounds up to exactly
    // 65536, which would otherwise index column 512.
    const int c = static_cast<int>(wrap(x) / 128) & 511, r = static_cast<int>(wrap(z) / 128) & 511;
    return h[static_cast<size_t>(r) * 512 + static_cast<size_t>(c)];
}

// The first spot on a widening square spiral round (x, z) that suits: water for ships, else
// dry and fairly flat ground.
std::pair<double, double> findSpot(const std::vector<uint8_t>& h, double x, double z, bool water) {
    // Rings are 256 units apart, so the search reaches 59 * 256 = 15104 units out along each axis.
    // Ring 0 is the requested point itself, which is kept if it suits.
    for (int ring = 0; ring < 60; ++ring) {
        for (int k = -ring; k <= ring; ++k) {
            const std::pair<double, double> tries[4] = {{x + k * 256.0, z - ring * 256.0},
                                                        {x + k * 256.0, z + ring * 256.0},
                                                        {x - ring * 256.0, z + k * 256.0},
                                                        {x + ring * 256.0, z + k * 256.0}};
            for (const auto& [px, pz] : tries) {
                const int v = heightAt(h, px, pz);
                const int spread = std::abs(heightAt(h, px + 256, pz) - v) +
                                   std::abs(heightAt(h, px, pz + 256) - v);
                // Water must also be at height 0 for 300 units both ways along x, which leaves
                // room for the row of ships. On land the two height steps are added: 10 with
                // neighbours 13 and 8 gives 3 + 2 = 5 and passes, while steps of 4 and 3 fail.
                if (water ? (v == 0 && heightAt(h, px + 300, pz) == 0 &&
                             heightAt(h, px - 300, pz) == 0)
                          : (v >= 3 && spread <= 6))
                    return {wrap(px), wrap(pz)};
            }
        }
    }
    // If no ring suits, the requested point comes back wrapped, so the caller has a position in
    // either case.
    return {wrap(x), wrap(z)};
}

class Builder {
public:
    // The plan is held by reference and read again in add, so it must outlive the builder. The
    // region's heights are kept as a copy for spot().
    explicit Builder(const Plan& plan)
        : plan_(plan),
          region_(demoRegions()[static_cast<size_t>(plan.set - 1)]),
          heights_(regionHeights(plan.set)) {
        w_.setRegion(plan.set);
        w_.setTimeOfDay(plan.timeOfDay);
        w_.title = plan.title;
        w_.briefing = plan.briefing;
        w_.ammo = plan.ammo;
        w_.fuelClass = plan.fuelClass;
    }

    MissionWriter& writer() { return w_; }
    const RegionLayout& region() const { return region_; }

    // Adds an object with the defaults the callers share, including the plan's one skill level for
    // the whole mission. The position is wrapped and cut to whole units, while the height goes in
    // as given. Callers finish editing the returned record, and copy its id if they need it,
    // before adding the next object.
    ObjectRecord& add(const std::string& model, double x, int32_t y, double z, uint8_t category,
                      uint8_t side, uint8_t subtype = 0, uint8_t group = 0) {
        ObjectRecord& o = w_.add(model, static_cast<int32_t>(wrap(x)), y,
                                 static_cast<int32_t>(wrap(z)), category, side);
        o.subtype = subtype;
        o.group = group;
        o.targetMask = 3;
        o.skill = static_cast<uint8_t>(plan_.skill);
        return o;
    }

    // The returned index is what an object's route field holds. It is cut to 8 bits, so a mission
    // can address at most 256 routes; taxi networks and texts work the same way.
    uint8_t route(std::vector<RoutePointRecord> points) {
        w_.routes.push_back(std::move(points));
        return static_cast<uint8_t>(w_.routes.size() - 1);
    }
    uint8_t taxi(std::vector<TaxiNodeRecord> nodes) {
        w_.taxiNetworks.push_back(std::move(nodes));
        return static_cast<uint8_t>(w_.taxiNetworks.size() - 1);
    }
    uint8_t text(const std::string& t, const std::string& sound = "") {
        w_.texts.push_back({t, sound});
        return static_cast<uint8_t>(w_.texts.size() - 1);
    }
    // Reads as "when subject meets condition, do action". For example kUnitId, kAirborne,
    // playerId, kCommand, kActivateGroup, kInterceptGroup activates the interceptors once the
    // player has taken off.
    void goal(uint8_t kind, uint8_t condition, uint16_t subject, uint8_t action, uint8_t param,
              uint8_t arg) {
        GoalRecord g;
        g.subjectKind = kind;
        g.condition = condition;
        g.subject = subject;
        g.action = action;
        g.actionParam = param;
        g.actionArg = arg;
        w_.goals.push_back(g);
    }

    static RoutePointRecord point(double x, double altitude, double z, uint16_t type = kFly,
                                  uint16_t parameter = 0) {
        return {toFixed(wrap(x)), toFixed(altitude), toFixed(wrap(z)), type, parameter};
    }
    static TaxiNodeRecord node(double x, double z, uint16_t type = 0, uint16_t parameter = 0) {
        return {toFixed(wrap(x)), toFixed(wrap(z)), type, parameter};
    }

    // Runway, taxiway and the buildings of an airfield; returns the tower's id.
    uint8_t airfield(const Airfield& f, uint8_t side, uint8_t group) {
        add("RUNWAY", f.x, kOnGround, f.z, kScenery, kInert);
        add("TAXIWAY", f.x + 40, kOnGround, f.z, kScenery, kInert);
        add("HANGAR", f.x + 95, kOnGround, f.z - 330, kStructure, side, 2, group).heading = 192;
        add("HANGAR", f.x + 95, kOnGround, f.z - 250, kStructure, side, 2, group).heading = 192;
        add("FUELTANK", f.x + 110, kOnGround, f.z + 150, kStructure, side, 1, group);
        add("BARRACKS", f.x + 130, kOnGround, f.z - 60, kStructure, side, 1, group);
        // The tower's id is returned because the raiders' route attacks it and the failure goal
        // watches it. The other buildings are reachable only through their group.
        return add("TOWER", f.x + 75, kOnGround, f.z, kStructure, side, 1, group).id;
    }

    // Parking on the apron, then the taxiway down to the runway's south end.
    uint8_t taxiFrom(const Airfield& f) {
        // Parked aircraft start near the first node, and the last one lies on the runway's centre
        // line, 8 units ahead of where the player's jet is placed.
        return taxi({node(f.x + 60, f.z - 455), node(f.x + 40, f.z - 465, 2),
                     node(f.x + 20, f.z - kRunwayHalfLength + 30),
                     node(f.x, f.z - kRunwayHalfLength + 28, 1, 0)});
    }

    std::pair<double, double> spot(double x, double z, bool water) const {
        return findSpot(heights_, x, z, water);
    }

    std::vector<uint8_t> build() const { return w_.build(); }

private:
    const Plan& plan_;
    const RegionLayout& region_;
    std::vector<uint8_t> heights_;
    MissionWriter w_;
};

// A flight of `count` aircraft of one type; the first leads. Returns the leader's id.
uint8_t flight(Builder& b, const std::string& type, int count, uint8_t side, uint8_t group,
               double x, int32_t y, double z, uint8_t route, bool airborne, uint8_t network,
               bool holdFire, uint8_t subtype) {
    uint8_t leader = 0;
    // Aircraft are staggered by 18 units in x and 24 in z, so the third one stands 36 and 48 away
    // from the leader. A count of 0 adds nothing and returns 0.
    for (int k = 0; k < count; ++k) {
        ObjectRecord& o =
            b.add(type, x + 18.0 * k, y, z + 24.0 * k, kAircraft, side, subtype, group);
        o.wingSlot = static_cast<uint8_t>(k);
        o.formationSlot = static_cast<uint8_t>(k);
        o.formationSet = static_cast<uint8_t>(k % 2 == 0 ? 4 : 4);
        o.mobile = 1;
        o.route = route;
        o.taxiNetwork = network;
        o.startAirborne = airborne ? 1 : 0;
        o.holdFire = holdFire ? 1 : 0;
        // The leader alone gets the wide search.
        o.wideSearch = static_cast<uint8_t>(k == 0 ? 1 : 0);
        // Narrows the mask of 3 that add() has just set.
        o.targetMask = 1;
        if (k == 0)
            leader = o.id;
    }
    return leader;
}

// The aircraft table row of a type; the player's jet flies its own model and takes row 0.
uint8_t aircraftTypeIndex(const std::string& type) {
    // A name answered with a negative index ends up in row 0, so a misspelt type passes without
    // any report.
    const int index = demoAircraftType(type);
    return static_cast<uint8_t>(index < 0 ? 0 : index);
}

// The ground target and its defences at (x, z); returns the id of one unit that matters (the
// site's radar or the first target).
uint8_t groundTarget(Builder& b, Target t, double x, double z, uint8_t side) {
    // Stays 0 for Target::None; buildMission uses the key only when there is a target.
    uint8_t key = 0;
    switch (t) {
        case Target::Site: {
            b.add("SAMSITE", x, kOnGround, z, kScenery, kInert);
            // The launchers have to follow the radar directly, as buildMission addresses the first
            // of them as key + 1.
            key = b.add("RDAR_03", x, kOnGround, z, kGroundUnit, side, kSite, kSiteGroup).id;
            for (int k = 0; k < 3; ++k) {
                // A third of a circle per launcher, 22 units from the radar: number 1 stands at
                // about x + 19, z - 11. Headings step by 85, about a third of the 256 values a
                // byte holds.
                const double a = k * 2.0943951023931953;
                b.add("SA2", x + 22 * std::sin(a), kOnGround, z + 22 * std::cos(a), kGroundUnit,
                      side, kLauncher, kSiteGroup)
                    .heading = static_cast<uint8_t>(k * 85);
            }
            break;
        }
        case Target::ChemicalPlant:
            // For targets other than the site the goal watches the whole target group, so the tank
            // and the second building here count as much as the one whose id is returned.
            key = b.add("GSP_11H", x, kOnGround, z, kStructure, side, 3, kTargetGroup).id;
            b.add("GSP_11H", x + 30, kOnGround, z + 18, kStructure, side, 2, kTargetGroup);
            b.add("FUELTANK", x - 25, kOnGround, z + 20, kStructure, side, 1, kTargetGroup);
            break;
        case Target::PowerPlant:
            key = b.add("GSP_08", x, kOnGround, z, kStructure, side, 4, kTargetGroup).id;
            b.add("BUNKER", x + 25, kOnGround, z - 20, kStructure, side, 1, kTargetGroup);
            break;
        case Target::Ships:
            for (int k = 0; k < 3; ++k) {
                ObjectRecord& o = b.add("SHIP", x + 40.0 * k, -16, z + 25.0 * k, kStructure, side,
                                        2, kTargetGroup);
                o.heading = 64;
                if (k == 0)
                    key = o.id;
            }
            break;
        case Target::Column:
            for (int k = 0; k < 6; ++k) {
                // Tanks at even places and trucks at odd ones, six vehicles 14 units apart and so
                // 70 units from first to last.
                ObjectRecord& o = b.add(k % 2 ? "TRUCK" : "TANK", x, kOnGround, z + 14.0 * k,
                                        kStructure, side, 0, kTargetGroup);
                if (k == 0)
                    key = o.id;
            }
            break;
        case Target::None:
            break;
    }
    // Land targets get two guns, 60 units to either side. They belong to the gun group and not to
    // the target group, so the primary goal can be met with the guns still standing. Ships are
    // left out because their surroundings are water.
    if (t != Target::None && t != Target::Ships) {
        for (int k = 0; k < 2; ++k)
            b.add("ARTEMIS", x + (k ? 60 : -60), kOnGround, z + 40, kGroundUnit, side, kGun,
                  kGunGroup);
        b.add("TREE", x + 70, kOnGround, z - 50, kScenery, kInert);
        b.add("TREE", x - 80, kOnGround, z - 35, kScenery, kInert);
    }
    return key;
}

std::vector<uint8_t> buildMission(const Plan& p) {
    Builder b(p);
    const RegionLayout& r = b.region();
    const Airfield& home = r.fields[0];
    const Airfield& enemy = r.fields[1];
    // The field's level counts in steps of 4 altitude units, so a level of 10 gives a cruise
    // altitude of 940.
    const double cruise = r.fieldLevel * 4.0 + 900;

    const uint8_t tower = b.airfield(home, kPlayerSide, kBaseGroup);
    b.airfield(enemy, kEnemySide, kBaseGroup + 1);
    const uint8_t homeTaxi = b.taxiFrom(home);
    const uint8_t enemyTaxi = b.taxiFrom(enemy);

    // The target lies two thirds of the way to the enemy field.
    const double dx = enemy.x - home.x - std::floor((enemy.x - home.x + 32768) / 65536) * 65536;
    const double dz = enemy.z - home.z - std::floor((enemy.z - home.z + 32768) / 65536) * 65536;
    const auto [tx, tz] = b.spot(home.x + dx * 0.66, home.z + dz * 0.66, p.target == Target::Ships);

    // Texts shown by route points and goals.
    const uint8_t textTarget = b.text("TARGET AREA AHEAD - ARM WEAPONS");
    const uint8_t textScramble = b.text("ENEMY FIGHTERS ARE SCRAMBLING");
    const uint8_t textDone = b.text("TARGET DESTROYED - RETURN TO BASE");
    const uint8_t textHome = b.text("WELCOME HOME, STORM LEAD");

    // Route 0: the player's route out, over the target and home again.
    const uint8_t playerRoute = b.route({
        Builder::point(home.x, cruise, home.z + 900),
        Builder::point(home.x + dx * 0.4, cruise + 300, home.z + dz * 0.4, kShowText, textTarget),
        Builder::point(tx, cruise, tz, kReached),
        Builder::point(home.x + dx * 0.2, cruise, home.z + dz * 0.2, kEventFlag, 1),
        Builder::point(home.x, r.fieldLevel * 4.0 + 150, home.z - 1600),
    });
    // Route 1: a patrol loop over the target that searches as it goes.
    const uint8_t patrolRoute = b.route({
        Builder::point(tx + 800, cruise + 400, tz, kSearch),
        Builder::point(tx, cruise + 400, tz + 800, kFly),
        Builder::point(tx - 800, cruise + 400, tz, kSearchWide),
        Builder::point(tx, cruise + 400, tz - 800, kJump, 0),
    });
    // Route 2: the interceptors go for the player's field and the player.
    const uint8_t interceptRoute = b.route({
        Builder::point(enemy.x, cruise, enemy.z + 1200),
        Builder::point(tx, cruise, tz, kAttackId, 1),
        Builder::point(home.x, cruise, home.z, kSearchWide),
    });

    // The player, first in the list, on the home runway's south end.
    ObjectRecord& player =
        b.add("VTR", home.x, p.airborneStart ? static_cast<int32_t>(cruise * 16) : kOnGround,
              home.z - kRunwayHalfLength + 20, kAircraft, kPlayerSide, 0, kPlayerGroup);
    player.route = playerRoute;
    player.mobile = 1;
    player.startAirborne = p.airborneStart ? 1 : 0;
    const uint8_t playerId = player.id;
    // Route 2's attack point names the player.
    b.writer().routes[interceptRoute][1].parameter = playerId;

    if (!p.wingman.empty() && p.wingmen > 0) {
        for (int k = 0; k < p.wingmen; ++k) {
            // Wingmen also start in the air whenever the player does, so that they are not left
            // parked. In the air they trail off in steps of 30 units to the side and back; on the
            // ground they are staggered on the apron by the taxi network's first node.
            const bool up = p.airborneWingmen || p.airborneStart;
            ObjectRecord& o =
                b.add(p.wingman, up ? home.x + 30.0 * (k + 1) : home.x + 60 + 18.0 * k,
                      up ? static_cast<int32_t>(cruise * 16) : kOnGround,
                      up ? home.z - 400 - 30.0 * (k + 1) : home.z - 430 + 24.0 * k, kAircraft,
                      kPlayerSide, aircraftTypeIndex(p.wingman), kPlayerGroup);
            // Slots count from 1 here because the player leads the same group.
            o.wingSlot = static_cast<uint8_t>(k + 1);
            o.formationSet = static_cast<uint8_t>(k % 2 ? 1 : 0);
            o.formationSlot = static_cast<uint8_t>(k + 1);
            o.mobile = 1;
            o.route = playerRoute;
            o.taxiNetwork = homeTaxi;
            o.startAirborne = up ? 1 : 0;
            o.targetMask = 3;
            o.heading = 192;
        }
    }

    const uint8_t key = groundTarget(b, p.target, tx, tz, kEnemySide);
    // The patrol starts exactly on its route's first point and at that point's altitude, so it is
    // on its loop from the beginning. Being airborne it is given 255 where parked flights pass a
    // taxi network.
    if (!p.patrol.empty())
        flight(b, p.patrol, p.patrolCount, kEnemySide, kPatrolGroup, tx + 800,
               static_cast<int32_t>((cruise + 400) * 16), tz, patrolRoute, true, 255, false,
               aircraftTypeIndex(p.patrol));
    // These wait parked on the enemy apron holding their fire, until the take-off goal below
    // activates their group.
    if (!p.interceptors.empty())
        flight(b, p.interceptors, p.interceptorCount, kEnemySide, kInterceptGroup, enemy.x + 75,
               kOnGround, enemy.z - 450, interceptRoute, false, enemyTaxi, true,
               aircraftTypeIndex(p.interceptors));
    if (!p.raiders.empty()) {
        // The first point sends the raiders against the tower, and the jump at the enemy field
        // sends them round again.
        const uint8_t raidRoute = b.route({
            Builder::point(home.x + 400, cruise, home.z, kAttackId, tower),
            Builder::point(enemy.x, cruise, enemy.z, kJump, 0),
        });
        flight(b, p.raiders, p.raiderCount, kEnemySide, kStrikeGroup, enemy.x,
               static_cast<int32_t>(cruise * 16), enemy.z + 1500, raidRoute, true, 255, false,
               aircraftTypeIndex(p.raiders));
    }

    // Last in the list, so that the units before it keep their indices.
    if (p.fieldGun)
        b.add("ARTEMIS", home.x - 45, kOnGround, home.z - 440, kGroundUnit, kPlayerSide, kGun,
              kBaseGroup);

    // Goals: the target is the primary goal; its loss disarms what is left and sends the player
    // home; the player's take-off scrambles the interceptors; reaching home is a bonus; losing
    // the home tower fails the mission.
    if (p.target == Target::Site) {
        // Destroying the radar alone fulfils the primary goal; the launchers need not be hit, as
        // the next goal disarms the site's group. Mere damage to the radar activates the first
        // launcher, whose id follows the radar's.
        b.goal(kUnitId, kDestroyed, key, kGoalEntry, kPrimary, 0);
        b.goal(kUnitId, kDestroyed, key, kCommand, kDisarm, kSiteGroup);
        b.goal(kUnitId, kDamaged, key, kCommandAlso, kActivateUnit, static_cast<uint8_t>(key + 1));
        b.goal(kUnitId, kDestroyed, key, kText, 0, textDone);
    } else if (p.target != Target::None) {
        b.goal(kGroundGroup, kDestroyed, kTargetGroup, kGoalEntry, kPrimary, 0);
        b.goal(kGroundGroup, kDestroyed, kTargetGroup, kText, key, textDone);
    }
    // Goals about a flight are added only if the flight was asked for, so that none of them
    // watches an empty group.
    if (!p.interceptors.empty()) {
        b.goal(kUnitId, kAirborne, playerId, kCommand, kActivateGroup, kInterceptGroup);
        b.goal(kUnitId, kAirborne, playerId, kText, 0, textScramble);
        b.goal(kFlightGroup, kDestroyed, kInterceptGroup, kGoalEntry, kSecondary, 0);
    }
    // With no ground target the patrol itself becomes the main task; otherwise shooting it down is
    // a secondary goal.
    if (!p.patrol.empty())
        b.goal(kFlightGroup, kDestroyed, kPatrolGroup, kGoalEntry,
               p.target == Target::None ? kPrimary : kSecondary, 0);
    if (!p.raiders.empty())
        b.goal(kFlightGroup, kDestroyed, kStrikeGroup, kGoalEntry, kPrimary, 0);
    b.goal(kUnitId, kReachedMark, playerId, kCommandToo, kActivateUnit, playerId);
    b.goal(kEventFlags, 1, 0, kGoalEntry, kBonus, 0);
    b.goal(kEventFlags, 1, 0, kText, 0, textHome);
    b.goal(kUnitId, kDestroyed, tower, kGoalEntry, kFailure, 0);
    return b.build();
}

// An editor mission: the player's field, placeholders and the reserve units the editor's
// options copy, and the routes those copies fly (5 and 15 for enemy flights, 7 for friends).
std::vector<uint8_t> buildEditorMission(int set) {
    // The plan serves mainly to set up Builder. Its target and flight fields are not read in this
    // function, so the default target adds no site here.
    Plan p;
    p.id = "QMC0" + std::to_string(set);
    p.set = set;
    p.title = "CUSTOM MISSION";
    p.briefing = "A MISSION OF YOUR OWN MAKING. DESTROY WHAT THE EDITOR SENT AGAINST YOU.";
    Builder b(p);
    const RegionLayout& r = b.region();
    const Airfield& home = r.fields[0];
    const Airfield& enemy = r.fields[1];
    const double cruise = r.fieldLevel * 4.0 + 1000;
    b.airfield(home, kPlayerSide, kBaseGroup);
    b.airfield(enemy, kEnemySide, kBaseGroup + 1);
    b.taxiFrom(home);
    const double dx = enemy.x - home.x - std::floor((enemy.x - home.x + 32768) / 65536) * 65536;
    const double dz = enemy.z - home.z - std::floor((enemy.z - home.z + 32768) / 65536) * 65536;
    const auto [tx, tz] = b.spot(home.x + dx * 0.5, home.z + dz * 0.5, false);

    std::vector<uint8_t> routes(16);
    // Sixteen routes at steps of 22.5 degrees, each crossing the middle from 1500 units out to the
    // same distance opposite, then passing home and starting over. Each lies 50 higher than the
    // one before: number 4 runs from tx + 1500 to tx - 1500 at cruise + 200.
    for (int k = 0; k < 16; ++k) {
        const double a = k * 0.39269908169872414;
        routes[static_cast<size_t>(k)] = b.route({
            Builder::point(tx + 1500 * std::sin(a), cruise + 50 * k, tz + 1500 * std::cos(a),
                           kSearch),
            Builder::point(tx - 1500 * std::sin(a), cruise + 50 * k, tz - 1500 * std::cos(a),
                           kSearchWide),
            Builder::point(home.x, cruise, home.z, kJump, 0),
        });
    }
    // Route 0 is the player's.
    b.writer().routes[0] = {
        Builder::point(home.x, cruise, home.z + 1200), Builder::point(tx, cruise, tz, kReached),
        Builder::point(home.x, r.fieldLevel * 4.0 + 150, home.z - 1600, kEventFlag, 1)};
    ObjectRecord& player = b.add("VTR", home.x, kOnGround, home.z - kRunwayHalfLength + 20,
                                 kAircraft, kPlayerSide, 0, kPlayerGroup);
    player.route = 0;
    player.mobile = 1;
    // A placeholder of the friendly side that the options remove.
    ObjectRecord& ph = b.add("F16", home.x + 75, kOnGround, home.z - 380, kAircraft,
                             kPlaceholderSide, aircraftTypeIndex("F16"), kPlayerGroup);
    ph.wingSlot = 1;

    // Marks a unit as one of the reserve. The caller passes the record straight from add(), and
    // its returned reference goes unused below.
    auto reserve = [&](ObjectRecord& o) {
        o.appearance = 2;
        o.appearanceArg = 2;
        return std::ref(o);
    };
    // One aircraft of each type, all at the same point and height and in group 0.
    for (const char* type : {"EF2000", "MIG27", "MIG29", "SU27", "F14", "F15", "F16"}) {
        ObjectRecord& o = b.add(type, tx, static_cast<int32_t>(cruise * 16), tz, kAircraft,
                                kEnemySide, aircraftTypeIndex(type), 0);
        o.mobile = 1;
        o.startAirborne = 1;
        reserve(o);
    }
    // The two kinds of building stand 300 units either side of the middle and in separate groups,
    // so each kind can be addressed by itself.
    for (int k = 0; k < 4; ++k) {
        reserve(b.add("GSP_11H", tx + 40.0 * k, kOnGround, tz + 300, kStructure, kEnemySide, 3,
                      kTargetGroup));
        reserve(b.add("GSP_08", tx + 60.0 * k, kOnGround, tz - 300, kStructure, kEnemySide, 4,
                      kTargetGroup + 1));
    }
    for (int k = 0; k < 3; ++k)
        reserve(b.add("RDAR_03", tx + 600 + 300.0 * k, kOnGround, tz, kGroundUnit, kEnemySide,
                      kSite, kSiteGroup));
    // Launchers form a ring of radius 30 round tx + 900, where the second of the three radars
    // stands; the guns form one of radius 40 on the opposite side of the middle. Both are spaced
    // 45 degrees apart.
    for (int k = 0; k < 8; ++k) {
        const double a = k * 0.7853981633974483;
        reserve(b.add("SA2", tx + 900 + 30 * std::sin(a), kOnGround, tz + 30 * std::cos(a),
                      kGroundUnit, kEnemySide, kLauncher, kSiteGroup));
        reserve(b.add("ARTEMIS", tx - 500 + 40 * std::sin(a), kOnGround, tz + 40 * std::cos(a),
                      kGroundUnit, kEnemySide, kGun, kGunGroup));
    }
    b.text("ENEMY FORCES REPORTED IN THE AREA");
    // The only goal set here: the flag raised at the last point of the player's route earns the
    // bonus.
    b.goal(kEventFlags, 1, 0, kGoalEntry, kBonus, 0);
    return b.build();
}

// Builds the list afresh on each call. Order matters, since missions are listed in the order they
// appear here, and an id starting with C puts a mission into a campaign.
std::vector<Plan> plans() {
    std::vector<Plan> v;
    auto add = [&v](Plan p) { v.push_back(std::move(p)); };
    {
        Plan p;
        p.id = "DM01";
        p.title = "HARBOUR WATCH";
        p.briefing =
            "STORM LEAD, THREE SUPPLY SHIPS ARE UNLOADING NEAR THE ENEMY FIELD ON THE "
            "NORTH-WEST ISLAND. TAKE OFF, FOLLOW YOUR WAYPOINTS AND SINK ALL THREE. "
            "TWO FIGHTERS PATROL THE ANCHORAGE. COME HOME WHEN THE JOB IS DONE.";
        p.set = 1;
        p.target = Target::Ships;
        p.patrol = "MIG29";
        p.ammo = {4, 2, 4};
        p.fieldGun = true;
        add(p);
    }
    {
        Plan p;
        p.id = "DM02";
        p.title = "COLD STEEL";
        p.briefing =
            "A MISSILE SITE IN THE MOUNTAINS GUARDS THE PASS. KILL ITS RADAR AND THE "
            "LAUNCHERS FALL SILENT. THE ENEMY WILL SCRAMBLE FIGHTERS AS SOON AS YOU ARE "
            "AIRBORNE. FLY LOW IN THE VALLEYS.";
        p.set = 2;
        p.timeOfDay = 2;
        p.target = Target::Site;
        p.interceptors = "SU27";
        p.ammo = {4, 4, 2};
        add(p);
    }
    {
        Plan p;
        p.id = "DM03";
        p.title = "SAND VIPER";
        p.briefing =
            "AN ARMOURED COLUMN IS ON THE MOVE ACROSS THE DUNES. DESTROY IT BEFORE IT "
            "REACHES THE SALT LAKE. TWO WINGMEN JOIN YOU AFTER TAKE-OFF.";
        p.set = 3;
        p.timeOfDay = 3;
        p.target = Target::Column;
        p.wingman = "F16";
        p.wingmen = 2;
        p.ammo = {2, 2, 6};
        add(p);
    }
    {
        Plan p;
        p.id = "DM04";
        p.title = "RIVER RUN";
        p.briefing =
            "THE CHEMICAL WORKS ON THE RIVER BEND MUST GO. A STORM IS COMING IN. YOUR "
            "ESCORT IS ALREADY IN THE AIR AND WILL FORM UP ON YOU.";
        p.set = 4;
        p.timeOfDay = 4;
        p.target = Target::ChemicalPlant;
        p.wingman = "F15";
        p.wingmen = 1;
        p.airborneWingmen = true;
        p.patrol = "MIG27";
        add(p);
    }
    {
        Plan p;
        p.id = "DM05";
        p.title = "DAWN INTERCEPT";
        p.briefing =
            "RAIDERS ARE HEADING FOR OUR FIELD. GET UP AND STOP THEM BEFORE THEY REACH "
            "THE TOWER. IF THE TOWER FALLS THE MISSION FAILS.";
        p.set = 1;
        p.timeOfDay = 3;
        // Without a ground target, stopping the raiders is the primary goal and the tower's loss
        // the failure.
        p.target = Target::None;
        p.raiders = "SU27";
        p.raiderCount = 3;
        p.ammo = {6, 4, 0};
        add(p);
    }
    {
        Plan p;
        p.id = "DM06";
        p.title = "SUNSET PATROL";
        p.briefing =
            "FLY THE PATROL ROUTE OVER THE DESERT POWER STATION, DEAL WITH ANYTHING YOU "
            "MEET AND BRING THE JET HOME BEFORE DARK.";
        p.set = 3;
        p.timeOfDay = 5;
        p.target = Target::PowerPlant;
        p.patrol = "EF2000";
        p.interceptors = "MIG29";
        p.skill = 2;
        add(p);
    }
    {
        Plan p;
        p.id = "DM07";
        p.title = "NIGHT FERRY";
        p.briefing =
            "YOU START IN THE AIR OVER THE JUNGLE. HUNT THE FIGHTERS THAT GUARD THE "
            "POWER STATION, THEN TAKE IT OUT.";
        p.set = 4;
        p.timeOfDay = 2;
        p.target = Target::PowerPlant;
        p.patrol = "MIG29";
        p.airborneStart = true;
        p.wingman = "F14";
        p.wingmen = 1;
        add(p);
    }
    // Campaigns: two missions each, one campaign per region and a last one across them.
    struct Step {
        int set, tod;
        Target target;
        const char* interceptors;
        const char* patrol;
        const char* wingman;
        const char* title;
        const char* briefing;
    };
    // Rows are campaigns and columns their two missions. An empty string means no such flight, as
    // it does in Plan.
    const Step steps[5][2] = {
        {{1, 1, Target::Site, "MIG27", "", "F16", "FIRST LIGHT",
          "YOUR FIRST SORTIE WITH THE SQUADRON. SILENCE THE MISSILE SITE THAT WATCHES THE STRAIT."},
         {1, 5, Target::Ships, "", "MIG29", "", "OPEN WATER",
          "WITH THE SITE GONE THE SHIPS ARE EXPOSED. SINK THEM BEFORE NIGHTFALL."}},
        {{2, 1, Target::Column, "", "MIG27", "F15", "WHITE OUT",
          "A SUPPLY COLUMN IS CLIMBING TO THE PASS. STOP IT IN THE SNOW."},
         {2, 2, Target::Site, "SU27", "", "F15", "PASS KEEPER",
          "THE PASS IS GUARDED BY A MISSILE SITE. YOUR WINGMAN TAKES THE GUNS."}},
        {{3, 1, Target::ChemicalPlant, "", "EF2000", "", "DRY RUN",
          "A CHEMICAL WORKS HIDES AMONG THE MESAS. FIND IT AND DESTROY IT."},
         {3, 3, Target::Site, "MIG29", "", "F16", "MIRAGE",
          "THE SALT LAKE SITE PROTECTS THE ENEMY FIELD. BRING IT DOWN."}},
        {{4, 4, Target::Column, "MIG27", "", "", "GREEN HELL",
          "TRUCKS ARE MOVING ALONG THE RIVER UNDER THE STORM CLOUDS. CATCH THEM."},
         {4, 1, Target::PowerPlant, "", "SU27", "F14", "DARK CANOPY",
          "THE POWER STATION FEEDS THE ENEMY RADARS. DESTROY THE REACTOR HALL."}},
        {{1, 2, Target::PowerPlant, "SU27", "MIG29", "F14", "LONG NIGHT",
          "THE LAST CAMPAIGN. STRIKE THE ISLAND POWER STATION UNDER COVER OF NIGHT."},
         {3, 5, Target::Site, "EF2000", "SU27", "F15", "FINAL DAWN",
          "ONE SITE REMAINS BETWEEN US AND THE END OF THE WAR. FINISH IT."}},
    };
    for (int c = 0; c < 5; ++c) {
        for (int m = 0; m < 2; ++m) {
            const Step& s = steps[c][m];
            Plan p;
            // Ids run from C1M1 to C5M2. demoMissions reads the campaign from the second
            // character, so the number has to remain a single digit.
            p.id = "C" + std::to_string(c + 1) + "M" + std::to_string(m + 1);
            p.set = s.set;
            p.timeOfDay = s.tod;
            p.target = s.target;
            p.interceptors = s.interceptors;
            p.patrol = s.patrol;
            p.wingman = s.wingman;
            // One wingman in a campaign's first mission and two in its second, if a type is named
            // at all.
            p.wingmen = p.wingman.empty() ? 0 : 1 + m;
            p.title = s.title;
            p.briefing = s.briefing;
            // The integer division raises the level every second campaign, and the second mission
            // adds one: C1 has 0 and 1, C3 has 1 and 2, C5 has 2 and 3.
            p.skill = std::min(3, c / 2 + m);
            add(p);
        }
    }
    return v;
}

}  // namespace

std::vector<std::string> DemoMissionList::all() const {
    std::vector<std::string> v = quick;
    for (const auto& c : campaigns)
        v.insert(v.end(), c.begin(), c.end());
    v.insert(v.end(), editor.begin(), editor.end());
    return v;
}

const DemoMissionList& demoMissions() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const DemoMissionList list = [] {
        DemoMissionList l;
        for (const Plan& p : plans()) {
            if (p.id[0] == 'C') {
                // The digit after the C counts from 1: C3M1 goes into campaigns[2]. The list grows
                // as needed, so campaigns may turn up in any order.
                const auto c = static_cast<size_t>(p.id[1] - '1');
                if (l.campaigns.size() <= c)
                    l.campaigns.resize(c + 1);
                l.campaigns[c].push_back(p.id);
            } else {
                l.quick.push_back(p.id);
            }
        }
        for (int set = 1; set <= 4; ++set)
            l.editor.push_back("QMC0" + std::to_string(set));
        return l;
    }();
    return list;
}

void putDemoMissions(datakit::ArchiveWriter& archive) {
    const DemoMissionList& list = demoMissions();
    datakit::MissionListWriter msn;
    // Names in the list must match the archive entries written below, suffix included.
    for (const std::string& id : list.quick)
        msn.quick.push_back(id + ".ORF");
    for (const auto& c : list.campaigns) {
        auto& names = msn.campaigns.emplace_back();
        for (const std::string& id : c)
            names.push_back(id + ".ORF");
    }
    archive.add("VTR.MSN", msn.build());
    // Cell maps depend on the region alone, so the four are made once and stored again under the
    // name of each mission that uses them.
    std::array<std::vector<uint8_t>, 4> cellMaps;
    for (int set = 1; set <= 4; ++set)
        cellMaps[static_cast<size_t>(set - 1)] = regionCellMap(set);
    for (const Plan& p : plans()) {
        archive.add(p.id + ".ORF", buildMission(p));
        archive.add(p.id + ".REF", cellMaps[static_cast<size_t>(p.set - 1)]);
    }
    // These ids are put together in the same way in demoMissions and buildEditorMission; a change
    // to the pattern has to be made in all three places.
    for (int set = 1; set <= 4; ++set) {
        const std::string id = "QMC0" + std::to_string(set);
        archive.add(id + ".ORF", buildEditorMission(set));
        archive.add(id + ".REF", cellMaps[static_cast<size_t>(set - 1)]);
    }
}

}  // namespace demodata

/*
 * Turns the bytes of a mission file and the tables of the legacy image into a WorldState ready to
 * fly. A load finds the file, fills the type tables, parses the sections in file order, applies
 * the editor's options and last saves the unit list. The start of a section is known only once the
 * one before it has been measured, so the parse stops at the first incomplete section and keeps
 * what it has read. The options need that parsed result: reserve units serve as templates, routes
 * as starting places, and the file's goals give way to entries for spawned units.
 */
#include "sim/mission_loader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numbers>

#include "data/byte_reader.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "sim/torus.h"
#include "sim/world_state.h"

namespace sim {
namespace {

// Byte positions in the legacy image. Record i of a table begins at offset + size × i, so weapon
// type 1 is at 0x39034 + 64 = 0x39074.
constexpr uint32_t kWeaponTypeOffset = 0x39034;
constexpr uint32_t kWeaponTypeSize = 64;
constexpr uint32_t kAircraftTypeOffset = 0x24618;
constexpr uint32_t kAircraftTypeSize = 80;

// The model name count sits at this byte of the mission file and the later sections follow without
// gaps, so a wrong size below would shift everything read after it.
constexpr size_t kNamesOffset = 644;
constexpr size_t kModelNameSize = 16;
constexpr size_t kObjectSize = 40;
constexpr size_t kTaxiNodeSize = 12;
constexpr size_t kRoutePointSize = 16;
constexpr size_t kGoalSize = 12;
constexpr size_t kTextSize = 144;
constexpr size_t kDirectoryEntrySize = 8;

// Copies take the ids 20 to 254, which allows 235 of them in one options pass.
constexpr int32_t kFirstSpawnId = 20;
constexpr int32_t kIdLimit = 255;  // spawned ids never reach it

// A field filled to its last byte has no terminating zero and is taken whole.
std::string fixedText(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t c : bytes) {
        if (c == 0)
            break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// Only the ending is compared without regard to case, the rest stays as stored: "Sa2.pak" becomes
// "Sa2". The spawner later compares these names exactly.
std::string modelName(std::span<const uint8_t> field) {
    std::string name = fixedText(field);
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tail == ".PAK")
            name.resize(name.size() - 4);
    }
    return name;
}

// 16.16 fixed point: 0x18000 (98304) gives 1.5.
double fixedToWu(int32_t v) {
    return static_cast<double>(v) / 65536.0;
}

// One object record into a Unit; the record's appearance bytes are returned for the caller.
Unit unitFromRecord(std::span<const uint8_t> rec, const std::string& name) {
    // The read results go unchecked because the caller passes a full 40-byte record.
    int32_t x = 0, y = 0, z = 0;
    vtr::readI32LE(rec, 0, x);
    vtr::readI32LE(rec, 4, y);
    vtr::readI32LE(rec, 8, z);
    Unit u;
    u.name = name;
    // Horizontal coordinates are whole numbers here, not 16.16 as in waypoints and taxi nodes.
    // Height is stored in sixteenths, so 40 gives 2.5, and any negative height becomes exactly -1.
    u.x = wrapCoord(static_cast<double>(x));
    u.y = y < 0 ? -1.0 : static_cast<double>(y) / 16.0;
    u.z = wrapCoord(static_cast<double>(z));
    u.side = rec[13];
    u.mobile = rec[14];
    // A full turn is 256 stored units, so 64 is a quarter turn, π/2.
    u.heading = rec[15] * 2.0 * std::numbers::pi / 256.0;
    u.category = rec[18];
    u.subtype = rec[19];
    u.group = rec[20];
    u.wingSlot = rec[21];
    u.taxiNetwork = rec[22];  // resolved against the network count after the networks are read
    u.route = rec[23];
    u.skill = std::min<int32_t>(rec[24], 3);
    u.holdFire = rec[25];
    u.startAirborne = rec[27];
    u.extra1 = rec[28];
    // A stored mask of 0 is read as 1, so no loaded unit ends up with an empty mask.
    u.targetMask = rec[29] == 0 ? 1 : rec[29];
    u.wideSearch = rec[30];
    u.formationSet = rec[31];
    u.formationSlot = rec[38];
    u.id = rec[39];
    return u;
}

// Reads a directory of {count, offset} lists whose elements begin at base + offset. Returns the
// end of the section (base + 8n + size × all elements) or false when the directory itself or
// that end lies past the bytes. A list whose elements lie outside the bytes stays empty.
//
// Entries may all point at the same run of elements, so the directory is measured against the
// bytes its section can hold before anything is copied: a directory claiming more elements than
// fit after it is cut where its lists stop fitting (the lists before that point are kept, the
// rest stay empty) and the parse ends there. What is copied never exceeds what the file's bytes
// after the directory could encode.
template <typename T, typename ReadOne>
bool readDirectory(std::span<const uint8_t> bytes, size_t sectionStart, size_t elementSize,
                   std::vector<std::vector<T>>& out, size_t& sectionEnd, ReadOne readOne) {
    uint32_t count = 0;
    if (!vtr::readU32LE(bytes, sectionStart, count))
        return false;
    const size_t base = sectionStart + 4;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow, and it
    // guarantees that the entry reads below stay inside the bytes.
    if (base > bytes.size() || count > (bytes.size() - base) / kDirectoryEntrySize)
        return false;
    const size_t elementsStart = base + kDirectoryEntrySize * count;
    const uint64_t budget = (bytes.size() - elementsStart) / elementSize;
    uint64_t total = 0;
    uint32_t fitting = count;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        vtr::readU32LE(bytes, base + kDirectoryEntrySize * i, n);
        total += n;
        // Only the first list that breaks the budget is recorded. With room for 5 elements and
        // lists of 2, 2 and 2, the running total is 2, 4, 6, so fitting becomes 2 and the third
        // list stays empty.
        if (total > budget && fitting == count)
            fitting = i;
    }
    // Sized to the full count even when cut short, so that list numbers held by units still index
    // the same lists.
    out.resize(count);
    for (uint32_t i = 0; i < fitting; ++i) {
        uint32_t n = 0, offset = 0;
        vtr::readU32LE(bytes, base + kDirectoryEntrySize * i, n);
        vtr::readU32LE(bytes, base + kDirectoryEntrySize * i + 4, offset);
        // Offsets count from base, the byte after the directory's count, not from the start of the
        // file.
        const uint64_t start = static_cast<uint64_t>(base) + offset;
        const uint64_t length = static_cast<uint64_t>(n) * elementSize;
        // The start is tested first so that the subtraction cannot wrap. A list skipped here still
        // counts in total.
        if (start > bytes.size() || length > bytes.size() - start)
            continue;
        out[i].reserve(n);
        for (uint32_t k = 0; k < n; ++k)
            out[i].push_back(
                readOne(bytes.subspan(static_cast<size_t>(start + k * elementSize), elementSize)));
    }
    if (fitting != count)
        return false;
    // The end follows from the counts and not from the offsets: two lists of three waypoints end
    // at base + 16 + 96, even if both point at the same elements.
    sectionEnd = static_cast<size_t>(elementsStart + total * elementSize);
    return true;
}

TaxiNode readTaxiNode(std::span<const uint8_t> b) {
    int32_t x = 0, z = 0;
    uint16_t type = 0, parameter = 0;
    vtr::readI32LE(b, 0, x);
    vtr::readI32LE(b, 4, z);
    vtr::readU16LE(b, 8, type);
    vtr::readU16LE(b, 10, parameter);
    return {wrapCoord(fixedToWu(x)), wrapCoord(fixedToWu(z)), type, parameter};
}

Waypoint readWaypoint(std::span<const uint8_t> b) {
    int32_t x = 0, y = 0, z = 0;
    uint16_t type = 0, parameter = 0;
    vtr::readI32LE(b, 0, x);
    vtr::readI32LE(b, 4, y);
    vtr::readI32LE(b, 8, z);
    vtr::readU16LE(b, 12, type);
    vtr::readU16LE(b, 14, parameter);
    return {wrapCoord(fixedToWu(x)), fixedToWu(y), wrapCoord(fixedToWu(z)), type, parameter};
}

// Only goal entries (action 3) are tallied. Parameters above 3 share the last slot, so 7 counts in
// goalsRequired[3].
void countGoal(WorldState& world, const Goal& g) {
    if (g.action == 3)
        ++world.counters.goalsRequired[static_cast<size_t>(std::min(g.actionParam, 3))];
}

// The file's sections in order; false at the first one that runs past the end.
bool parseSections(WorldState& world, std::span<const uint8_t> bytes) {
    uint32_t nameCount = 0;
    if (!vtr::readU32LE(bytes, kNamesOffset, nameCount))
        return false;
    size_t pos = kNamesOffset + 4;
    if (nameCount > (bytes.size() - pos) / kModelNameSize)
        return false;
    std::vector<std::string> names;
    names.reserve(nameCount);
    for (uint32_t i = 0; i < nameCount; ++i, pos += kModelNameSize)
        names.push_back(modelName(bytes.subspan(pos, kModelNameSize)));

    uint32_t objectCount = 0;
    if (!vtr::readU32LE(bytes, pos, objectCount))
        return false;
    pos += 4;
    const uint32_t whole =
        static_cast<uint32_t>(std::min<size_t>(objectCount, (bytes.size() - pos) / kObjectSize));
    // The position advances in the loop header, so a record skipped by a continue is still stepped
    // over.
    for (uint32_t i = 0; i < whole; ++i, pos += kObjectSize) {
        const auto rec = bytes.subspan(pos, kObjectSize);
        uint16_t model = 0;
        vtr::readU16LE(rec, 16, model);
        if (model >= names.size())
            continue;
        const uint8_t appearance = rec[32];
        if (appearance == 1 && !world.mission.optionalUnits)
            continue;
        Unit u = unitFromRecord(rec, names[model]);
        // Units of appearance 2 are held in reserve only when byte 33 is at least 2; with 0 or 1
        // there they join the active units.
        if (appearance == 2 && rec[33] >= 2)
            world.reserveUnits.push_back(std::move(u));
        else
            world.units.push_back(std::move(u));
    }
    bool complete = whole == objectCount;

    // Network and route numbers that name nothing mean none; so do those of a missing section.
    auto resolve = [&world]() {
        // Both counts are 0 while their sections are unread, which turns every number into -1. A
        // directory cut short keeps its full count, so a number naming one of its empty lists
        // stays.
        const auto taxiCount = static_cast<int32_t>(world.mission.taxiNetworks.size());
        const auto routeCount = static_cast<int32_t>(world.mission.routes.size());
        for (auto* list : {&world.units, &world.reserveUnits})
            for (Unit& u : *list) {
                if (u.taxiNetwork >= taxiCount)
                    u.taxiNetwork = -1;
                if (u.route >= routeCount)
                    u.route = -1;
            }
    };
    if (!complete) {
        resolve();
        return false;
    }

    size_t routesStart = 0, goalsStart = 0;
    // The routes are tried only after whole taxi networks, because routesStart is set by that
    // success alone.
    complete = readDirectory(bytes, pos, kTaxiNodeSize, world.mission.taxiNetworks, routesStart,
                             readTaxiNode) &&
               readDirectory(bytes, routesStart, kRoutePointSize, world.mission.routes, goalsStart,
                             readWaypoint);
    // Runs before the failure test so that the units of a cut file also lose numbers that name
    // nothing.
    resolve();
    if (!complete)
        return false;

    uint32_t goalCount = 0;
    if (!vtr::readU32LE(bytes, goalsStart, goalCount))
        return false;
    pos = goalsStart + 4;
    const uint32_t wholeGoals =
        static_cast<uint32_t>(std::min<size_t>(goalCount, (bytes.size() - pos) / kGoalSize));
    world.mission.goals.reserve(wholeGoals);
    for (uint32_t i = 0; i < wholeGoals; ++i, pos += kGoalSize) {
        Goal g;
        g.subjectKind = bytes[pos];
        g.condition = bytes[pos + 1];
        // Low byte first: 0x2C, 0x01 gives 300.
        g.subject = bytes[pos + 2] | (bytes[pos + 3] << 8);
        g.action = bytes[pos + 4];
        g.actionParam = bytes[pos + 5];
        g.actionArg = bytes[pos + 6];
        world.mission.goals.push_back(g);
        countGoal(world, g);
    }
    if (wholeGoals != goalCount)
        return false;

    uint16_t textCount = 0;
    if (!vtr::readU16LE(bytes, pos, textCount))
        return false;
    pos += 2;
    for (uint32_t i = 0; i < textCount; ++i, pos += kTextSize) {
        // pos never passes the end here, so the subtraction cannot wrap. Texts read before the cut
        // are kept.
        if (bytes.size() - pos < kTextSize)
            return false;
        world.mission.texts.push_back(
            {fixedText(bytes.subspan(pos, 128)), fixedText(bytes.subspan(pos + 128, 16))});
    }
    return true;
}

// ---- Options ----

struct GroupPlan {
    // Indexed by the option's type minus 1.
    const std::array<const char*, 4>* names;
    int32_t side, group, route;
    // Selects the limit of four types instead of three, and gives each copy a goal entry.
    bool foreign;
};

constexpr std::array<const char*, 4> kForeignTypes{"EF2000", "MIG27", "MIG29", "SU27"};
// The last slot only fills the array. The limit of 3 in group() keeps it from being made into a
// std::string.
constexpr std::array<const char*, 4> kFriendlyTypes{"F14", "F15", "F16", nullptr};

// Option values are signed 32-bit numbers, so unlike the record's byte they need a lower bound
// too.
int32_t clampSkill(int32_t s) {
    return std::clamp(s, 0, 3);
}

// Adds copies of reserve units to the active list. One instance has to serve a whole options pass,
// since its counter is what keeps the copies' ids distinct from each other.
class Spawner {
public:
    explicit Spawner(WorldState& w) : world_(w) {}

    bool idsLeft() const { return nextId_ < kIdLimit; }

    // A copy of a reserve unit with the next id; a foreign copy gets a primary goal entry.
    Unit* copy(const Unit& source, bool primaryGoal) {
        if (!idsLeft())
            return nullptr;
        // Growing the list may move its units, so the returned pointer holds only until the next
        // copy.
        world_.units.push_back(source);
        Unit& u = world_.units.back();
        u.id = nextId_++;
        if (primaryGoal) {
            Goal g;
            // Kind 1 makes the subject a unit id. actionParam stays 0, so each such copy adds one
            // to goalsRequired[0].
            g.subjectKind = 1;
            g.condition = 0;
            g.subject = u.id;
            g.action = 3;
            world_.mission.goals.push_back(g);
            countGoal(world_, g);
        }
        return &u;
    }

    void group(const MissionOptions::Group& opt, const GroupPlan& plan) {
        const size_t maxType = plan.foreign ? 4 : 3;
        if (opt.type < 1 || static_cast<size_t>(opt.type) > maxType)
            return;
        const std::string name = (*plan.names)[static_cast<size_t>(opt.type - 1)];
        const Unit* source = nullptr;
        // The first reserve aircraft of that name is the template for the whole group, so one
        // record can yield any number of aircraft while ids last.
        for (const Unit& r : world_.reserveUnits)
            if (r.category == kCategoryAircraft && r.name == name) {
                source = &r;
                break;
            }
        if (!source)
            return;
        const Unit templ = *source;  // the unit list grows below; keep a stable copy
        V3 origin{templ.x, templ.y, templ.z};
        // The group starts at its route's first point, or at the template's own place when the
        // route is absent or empty.
        if (plan.route >= 0 && static_cast<size_t>(plan.route) < world_.mission.routes.size() &&
            !world_.mission.routes[static_cast<size_t>(plan.route)].empty()) {
            const Waypoint& p = world_.mission.routes[static_cast<size_t>(plan.route)].front();
            origin = {p.x, p.y, p.z};
        }
        const bool escort = plan.group == 7;
        for (int32_t i = 0; i < opt.count; ++i) {
            Unit* u = copy(templ, plan.foreign);
            if (!u)
                return;
            u->side = plan.side;
            u->group = plan.group;
            u->route =
                static_cast<size_t>(plan.route) < world_.mission.routes.size() ? plan.route : -1;
            // Outside group 7 the first aircraft has wing slot 0 and formation slot 0, and the
            // rest follow it: three aircraft get formation slots 0, 1, 2. In group 7 all have wing
            // slot 1 and formation slots from 1 up.
            u->wingSlot = (escort || i > 0) ? 1 : 0;
            u->formationSlot = escort ? i + 1 : i;
            u->startAirborne = 1;
            u->formationSet = 3;
            u->skill = clampSkill(opt.skill);
            u->holdFire = 0;
            u->mobile = 0;
            // Each aircraft is offset from the one before by 80 in x and 60 in z, so the third is
            // at +160, +120, wrapped at the map's edge.
            u->x = wrapCoord(origin.x + 80.0 * i);
            u->y = origin.y;
            u->z = wrapCoord(origin.z + 60.0 * i);
        }
    }

    // Copies of up to count reserve units of that name.
    template <typename Adjust>
    void activate(const char* name, int32_t count, bool primaryGoal, Adjust adjust) {
        // Each reserve unit is copied at most once per call, so fewer than count appear when the
        // reserve holds fewer. The copies go to the other list, which leaves this loop's
        // references valid.
        int32_t done = 0;
        for (const Unit& r : world_.reserveUnits) {
            if (done >= count)
                return;
            if (r.name != name)
                continue;
            Unit* u = copy(r, primaryGoal);
            if (!u)
                return;
            adjust(*u);
            ++done;
        }
    }

private:
    WorldState& world_;
    int32_t nextId_ = kFirstSpawnId;
};

}  // namespace

std::string missionFileName(const std::string& name) {
    return name + ".ORF";
}

void readLegacyTables(WorldState& world, const vtr::LegacyImage& image) {
    for (uint32_t i = 0; i < world.mission.weaponTypes.size(); ++i) {
        const uint32_t b = kWeaponTypeOffset + kWeaponTypeSize * i;
        WeaponType& w = world.mission.weaponTypes[i];
        const uint32_t nameOffset = image.u32At(b);
        // The record holds the offset of its name, not the text. An offset past the image gives
        // "?", and longer names are cut to 32 characters.
        w.name = nameOffset < image.size() ? image.textAt(nameOffset).substr(0, 32) : "?";
        w.damage = image.i32At(b + 8);
        w.life = image.i32At(b + 12);
        w.range = image.i32At(b + 16);
        w.maxTurnRate = image.i32At(b + 20);
        w.turnRateGrowth = image.i32At(b + 24);
        w.seekerHalfAngle = image.i32At(b + 28);
        w.acceleration = image.i32At(b + 32);
        w.maxSpeed = image.i32At(b + 36);
        w.targetFlags = image.u8At(b + 56);
        w.guidance = image.u8At(b + 57);
    }
    for (uint32_t i = 0; i < world.mission.aircraftTypes.size(); ++i) {
        const uint32_t b = kAircraftTypeOffset + kAircraftTypeSize * i;
        AircraftType& a = world.mission.aircraftTypes[i];
        a.maxSpeed = image.i32At(b + 0);
        a.takeoffSpeed = image.i32At(b + 4);
        a.cruiseSpeed = image.i32At(b + 8);
        a.headingRate = image.i32At(b + 16);
        a.pitchRate = image.i32At(b + 20);
        a.rollRate = image.i32At(b + 24);
        a.acceleration = image.i32At(b + 32);
        a.strength = image.u16At(b + 36);
        a.weapon = image.u16At(b + 38);
        a.fireInterval = image.i32At(b + 48);
        a.cornerSpeed = image.i32At(b + 52);
        for (uint32_t m = 0; m < a.evasionMasks.size(); ++m)
            a.evasionMasks[m] = image.u16At(b + 56 + 2 * m);
    }
    // Reset first so that nothing from an earlier load remains.
    world.flightTables = FlightTables{};
    readFlightTables(image, world.flightTables);
}

bool parseMission(WorldState& world, std::span<const uint8_t> bytes) {
    // The parse appends to these lists and counts goals upward, so leftovers would mix with the
    // new mission. optionalUnits is left alone because the caller sets it before the load.
    world.units.clear();
    world.reserveUnits.clear();
    world.mission.routes.clear();
    world.mission.taxiNetworks.clear();
    world.mission.goals.clear();
    world.mission.texts.clear();
    world.counters.goalsRequired = {};
    world.counters.goalsDone = {};
    world.mission.eventFlags = {};

    const uint8_t b0 = bytes.empty() ? 0 : bytes[0];
    world.mission.region = (b0 & 0x0F) + 1;
    // The high nibble, held to 1..5: 0x35 gives region 6 and time 3, 0x05 gives time 1, and 0x60
    // or more gives time 5.
    world.mission.timeOfDay = b0 < 16 ? 1 : (b0 >= 96 ? 5 : b0 >> 4);
    // Bytes 1 to 3 hold the ammunition and byte 125 the fuel class; each reads as 0 when the file
    // is too short.
    for (size_t i = 0; i < 3; ++i)
        world.mission.startingAmmo[i] = 1 + i < bytes.size() ? bytes[1 + i] : 0;
    world.mission.fuelClass = 125 < bytes.size() ? bytes[125] : 0;

    return parseSections(world, bytes);
}

void applyMissionOptions(WorldState& world, const MissionOptions& o) {
    world.mission.timeOfDay = std::clamp(o.timeOfDay, 1, 5);
    world.mission.startingAmmo = o.startingAmmo;
    // The required count is zeroed with the goals, because each spawned goal adds to it again.
    world.mission.goals.clear();
    world.counters.goalsRequired = {};

    // Has to precede the spawning: the friendly copies are also aircraft of side 8 and would be
    // removed with the placeholders.
    std::erase_if(world.units,
                  [](const Unit& u) { return u.category == kCategoryAircraft && u.side == 8; });

    Spawner spawn(world);
    // Columns are names, side, group, route and foreign. The first four rows pair with o.foreign,
    // the last two with o.friendly.
    const std::array<GroupPlan, 6> plans{{
        {&kForeignTypes, 4, 12, 5, true},
        {&kForeignTypes, 4, 13, 15, true},
        {&kForeignTypes, 4, 14, 5, true},
        {&kForeignTypes, 4, 15, 15, true},
        {&kFriendlyTypes, 8, 7, 7, false},
        {&kFriendlyTypes, 8, 11, 7, false},
    }};
    for (size_t i = 0; i < 4; ++i)
        spawn.group(o.foreign[i], plans[i]);
    for (size_t i = 0; i < 2; ++i)
        spawn.group(o.friendly[i], plans[4 + i]);

    auto keep = [](Unit&) {};
    if (o.groundObjective == 1)
        spawn.activate("GSP_11H", 4, true, keep);
    if (o.groundObjective == 2)
        spawn.activate("GSP_08", 4, true, keep);
    if (o.missileSiteCount > 0) {
        // Up to three of these come along with any missile sites, without goal entries of their
        // own.
        spawn.activate("RDAR_03", 3, false, keep);
        const int32_t skill = clampSkill(o.missileSiteSkill);
        spawn.activate("SA2", o.missileSiteCount, true, [skill](Unit& u) {
            u.group = 5;
            u.skill = skill;
            u.holdFire = 0;
        });
    }
    if (o.aaGunCount > 0) {
        const int32_t skill = clampSkill(o.aaGunSkill);
        spawn.activate("ARTEMIS", o.aaGunCount, true, [skill](Unit& u) {
            u.group = 6;
            u.skill = skill;
        });
    }
}

bool loadMission(WorldState& world, const vtr::ResourceArchive& archive,
                 const vtr::LegacyImage& image, const std::string& name, std::string& errorText,
                 const MissionOptions* options) {
    const vtr::MemberView file = archive.find(missionFileName(name));
    // Tested before anything is written, so a missing file leaves the world unchanged.
    if (!file) {
        errorText = "No such mission: " + name;
        return false;
    }
    // Only the address is kept, so the image has to outlive the world's use of it.
    world.image = &image;
    readLegacyTables(world, image);
    world.mission.missionName = name;
    // The result is not used: a file that ends early still loads with its complete records, and
    // the load returns true.
    parseMission(world, file.span());
    if (options)
        applyMissionOptions(world, *options);
    // Taken after the options so that the saved list includes spawned units and lacks the removed
    // placeholders.
    world.savedUnits = world.units;
    return true;
}

}  // namespace sim

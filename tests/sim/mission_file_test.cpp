/*
 * Builds mission files in memory, runs them through sim::parseMission and compares the resulting
 * sim::World with what was written. A MissionWriter collects records, build() turns them into
 * bytes, and its section offsets let a test cut or overwrite those bytes at a chosen place.
 * Objects, taxi networks, routes, goals and texts are read in that order, so a cut keeps the
 * sections before it and leaves the later ones empty. The parser's bool result is separate from
 * the content: false can still come with a partly filled world. The last two tests go beyond the
 * parser, to loading a listed mission from an archive and reading legacy tables from an image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/mission_list.h"
#include "sim/mission_loader.h"
#include "world_fixture.h"

namespace {

using datakit::MissionWriter;
using datakit::toFixed;

// Sets optionalUnits before parsing because the parser consults it while it places objects; set
// afterwards, it would change nothing. The parser's bool is dropped here, so tests that care about
// success or failure call parseMission themselves.
sim::World parsed(const MissionWriter& m, bool optional = false) {
    sim::World w;
    w.mission.optionalUnits = optional;
    sim::parseMission(w, m.build());
    return w;
}

// Writes two records that share most fields. The first carries in-range references and the second
// pushes the same fields out of range, so each conversion is seen with a usable value and with its
// fallback.
TEST(MissionFile, ObjectRecordsBecomeUnits) {
    MissionWriter m;
    m.models = {"VTR.PAK", "MIG29", "SAM.pak"};
    datakit::ObjectRecord o;
    o.x = 70000;
    o.y = 800;
    o.z = -10;
    o.side = 4;
    o.mobile = 1;
    o.heading = 64;
    o.model = 1;
    o.category = 0;
    o.subtype = 5;
    o.group = 12;
    o.wingSlot = 1;
    o.taxiNetwork = 0;
    o.route = 1;
    o.skill = 9;
    o.holdFire = 1;
    o.startAirborne = 1;
    o.extra1 = 77;
    o.targetMask = 2;
    o.wideSearch = 1;
    o.formationSet = 6;
    o.formationSlot = 3;
    o.id = 42;
    m.objects.push_back(o);
    // push_back stored a copy, so these edits shape only the second record. Fields not touched
    // here, such as skill and id, repeat the first record's values.
    o.model = 2;
    o.targetMask = 0;
    o.taxiNetwork = 1;  // not below the network count: none
    o.route = 2;
    o.y = -5;
    m.objects.push_back(o);
    // Coordinates are fixed point in the file. The negative ones are chosen to show wrapping: x =
    // -1.5 has to come back as 65536 - 1.5 = 65534.5.
    m.taxiNetworks = {{{toFixed(-1.5), toFixed(30000.25), 1, 128}}};
    // Route 0 is empty and route 1 has one point, so a count of 2 makes index 1 the last usable
    // one. The second record's route 2 therefore becomes -1.
    m.routes = {{}, {{toFixed(3.5), toFixed(-20), toFixed(-0.5), 9, 1}}};
    const sim::World w = parsed(m);
    ASSERT_EQ(w.units.size(), 2u);
    const sim::Unit& a = w.units[0];
    // The extension is cut from the model name whatever its case: "SAM.pak" gives "SAM" below,
    // while a name without one stays as it is.
    EXPECT_EQ(a.name, "MIG29");
    EXPECT_EQ(a.x, 70000 - 65536);
    // Heights are stored in sixteenths, so 800 becomes 50. The ground coordinates x and z are not
    // scaled but wrapped into 0..65535.
    EXPECT_EQ(a.y, 50);
    EXPECT_EQ(a.z, 65526);
    EXPECT_EQ(a.side, 4);
    EXPECT_EQ(a.mobile, 1);
    // A full turn is 256 heading units, so 64 is a quarter turn.
    EXPECT_DOUBLE_EQ(a.heading, std::numbers::pi / 2);
    EXPECT_EQ(a.subtype, 5);
    EXPECT_EQ(a.group, 12);
    EXPECT_EQ(a.wingSlot, 1);
    EXPECT_EQ(a.taxiNetwork, 0);
    EXPECT_EQ(a.route, 1);
    // Skill is clamped to a top value of 3, so the 9 in the record does not survive.
    EXPECT_EQ(a.skill, 3);
    EXPECT_EQ(a.holdFire, 1);
    EXPECT_EQ(a.startAirborne, 1);
    EXPECT_EQ(a.extra1, 77);
    EXPECT_EQ(a.targetMask, 2);
    EXPECT_EQ(a.wideSearch, 1);
    EXPECT_EQ(a.formationSet, 6);
    EXPECT_EQ(a.formationSlot, 3);
    EXPECT_EQ(a.id, 42);
    // The test sets none of the following on the record; they are starting values given by the
    // parser. onGround is 1 even though startAirborne is also 1, so an airborne start has not been
    // applied at this stage.
    EXPECT_EQ(a.hitPoints, 100);
    EXPECT_EQ(a.onGround, 1);
    EXPECT_EQ(a.radius, 2.0);
    EXPECT_EQ(a.lastLaunchStep, -100000);
    EXPECT_EQ(a.evadeReturnState, 3);
    // NaN marks the evade angles as unset. It never compares equal, not even to itself, so
    // EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(a.evadeHeading) && std::isnan(a.evadePitch) && std::isnan(a.evadeRoll));
    const sim::Unit& b = w.units[1];
    EXPECT_EQ(b.name, "SAM");
    // A target mask of 0 is replaced by 1, whereas the 2 of the first record is kept.
    EXPECT_EQ(b.targetMask, 1);
    EXPECT_EQ(b.taxiNetwork, -1);
    EXPECT_EQ(b.route, -1);
    // The division by 16 rounds down: -5 / 16 must give -1. Rounding towards zero would give 0 and
    // lose the sign of a small negative height.
    EXPECT_EQ(b.y, -1);

    ASSERT_EQ(w.mission.taxiNetworks.size(), 1u);
    const sim::TaxiNode& n = w.mission.taxiNetworks[0].at(0);
    EXPECT_EQ(n.x, 65534.5);
    EXPECT_EQ(n.z, 30000.25);
    EXPECT_EQ(n.type, 1);
    EXPECT_EQ(n.parameter, 128);
    ASSERT_EQ(w.mission.routes.size(), 2u);
    const sim::Waypoint& p = w.mission.routes[1].at(0);
    EXPECT_EQ(p.x, 3.5);
    EXPECT_EQ(p.y, -20) << "altitude is not wrapped";
    EXPECT_EQ(p.z, 65535.5);
    EXPECT_EQ(p.type, 9);
    EXPECT_EQ(p.parameter, 1);
}

// The low nibble plus one is the region, and the high nibble is the time of day clamped to 1..5.
// For 0x75 that is 5 + 1 = 6 and 7 cut to 5; for 0x0F it is 15 + 1 = 16 and 0 raised to 1.
TEST(MissionFile, HeaderByteZero) {
    const struct {
        uint8_t b0;
        int region, tod;
    } cases[] = {{0x35, 6, 3}, {0x05, 6, 1},  {0x75, 6, 5}, {0x0F, 16, 1},
                 {0x10, 1, 1}, {0x5F, 16, 5}, {0x60, 1, 5}, {0xF0, 1, 5}};
    for (const auto& c : cases) {
        MissionWriter m;
        m.regionTime = c.b0;
        m.ammo = {7, 8, 9};
        m.fuelClass = 3;
        const sim::World w = parsed(m);
        EXPECT_EQ(w.mission.region, c.region) << int(c.b0);
        EXPECT_EQ(w.mission.timeOfDay, c.tod) << int(c.b0);
        EXPECT_EQ(w.mission.startingAmmo, (std::array<int32_t, 3>{7, 8, 9}));
        EXPECT_EQ(w.mission.fuelClass, 3);
    }
}

// Appearance 1 keeps an object only when optional units are on. Appearance 2 sends it to the
// reserve for arguments 2 and 9 but to the normal units for 1. The other values tried, 3 and 255
// included, behave like 0, so an unknown appearance does not lose the object.
TEST(MissionFile, AppearanceDecidesWhereAnObjectGoes) {
    enum Where { kDropped, kUnits, kReserve };
    const struct {
        uint8_t appearance, arg;
        bool optional;
        Where where;
    } cases[] = {
        {0, 0, false, kUnits},   {1, 0, false, kDropped}, {1, 0, true, kUnits},
        {2, 2, false, kReserve}, {2, 9, true, kReserve},  {2, 1, false, kUnits},
        {3, 5, false, kUnits},   {255, 0, false, kUnits},
    };
    for (const auto& c : cases) {
        MissionWriter m;
        auto& o = m.add("F16", 1, 2, 3);
        o.appearance = c.appearance;
        o.appearanceArg = c.arg;
        const sim::World w = parsed(m, c.optional);
        EXPECT_EQ(w.units.size(), c.where == kUnits ? 1u : 0u) << int(c.appearance);
        EXPECT_EQ(w.reserveUnits.size(), c.where == kReserve ? 1u : 0u) << int(c.appearance);
    }
}

// A bad model index drops that one object and reading goes on with the next, so unit positions
// need not match record positions. The unit at index 1 is the third record, with id 3.
TEST(MissionFile, ModelIndexBeyondTheListSkipsTheObject) {
    MissionWriter m;
    m.add("A", 0, 0, 0).id = 1;
    m.add("B", 0, 0, 0).model = 2;  // only two names
    m.add("B", 0, 0, 0).id = 3;
    const sim::World w = parsed(m);
    ASSERT_EQ(w.units.size(), 2u);
    EXPECT_EQ(w.units[1].id, 3);
}

TEST(MissionFile, DirectoryOffsetsOutsideTheDataGiveEmptyLists) {
    MissionWriter m;
    m.taxiNetworks = {{{0, 0, 1, 0}}, {{toFixed(5), toFixed(6), 2, 0}}};
    m.routes = {{{0, 0, 0, 1, 0}, {0, 0, 0, 2, 0}}, {{toFixed(7), 0, 0, 3, 0}}};
    // Added to a base in 32 bits, this offset would wrap round to 16 bytes before it and look
    // usable; the other override simply points far past the end.
    m.taxiOffsetOverrides[0] = 0xFFFFFFF0;
    m.routeOffsetOverrides[1] = 1u << 30;
    m.goals = {{3, 0, 0, 3, 0, 0, {}}};
    const sim::World w = parsed(m);
    ASSERT_EQ(w.mission.taxiNetworks.size(), 2u);
    // The bad list stays in place as an empty one. Removing it would shift the lists behind it,
    // and units refer to networks and routes by index.
    EXPECT_TRUE(w.mission.taxiNetworks[0].empty());
    EXPECT_EQ(w.mission.taxiNetworks[1].at(0).x, 5);
    ASSERT_EQ(w.mission.routes.size(), 2u);
    EXPECT_EQ(w.mission.routes[0].size(), 2u);
    EXPECT_TRUE(w.mission.routes[1].empty());
    EXPECT_EQ(w.mission.goals.size(), 1u) << "the sections after them are still found";
}

// Goal rows give subject kind, condition, subject, action, actionParam and actionArg in that
// order. Subject 300 shows that this field is wider than a byte.
TEST(MissionFile, GoalsAndTexts) {
    MissionWriter m;
    m.goals = {{0, 0, 300, 3, 0, 50, {}},
               {1, 2, 7, 3, 1, 0, {}},
               {2, 0, 5, 3, 9, 0, {}},
               {3, 1, 0, 2, 4, 1, {}},
               {1, 0, 9, 3, 0, 0, {}}};
    m.texts = {{"Bandits north", "RADIO1.WAV"}, {std::string(200, 'x'), "S"}, {"", ""}};
    const sim::World w = parsed(m);
    ASSERT_EQ(w.mission.goals.size(), 5u);
    const sim::Goal& g = w.mission.goals[0];
    EXPECT_EQ(g.subjectKind, 0);
    EXPECT_EQ(g.subject, 300);
    EXPECT_EQ(g.action, 3);
    EXPECT_EQ(g.actionArg, 50);
    EXPECT_EQ(w.mission.goals[3].actionParam, 4);
    // Four of the five goals are counted, by actionParam. The two with 0 and the one with 1 fill
    // the first slots. Of the other two, whose 9 and 4 lie beyond the four slots, exactly one is
    // counted, and it lands in the last slot.
    EXPECT_EQ(w.counters.goalsRequired, (std::array<int32_t, 4>{2, 1, 0, 1}));
    ASSERT_EQ(w.mission.texts.size(), 3u);
    EXPECT_EQ(w.mission.texts[0].text, "Bandits north");
    EXPECT_EQ(w.mission.texts[0].sound, "RADIO1.WAV");
    // The 200 characters written are cut to 127.
    EXPECT_EQ(w.mission.texts[1].text.size(), 127u);
    // A text record cut short ends the list silently.
    const auto bytes = m.build();
    sim::World cut;
    // The last record holds two empty strings, yet losing its final byte still drops it: a record
    // counts only when all its bytes are there. The two texts before it and the goals stay.
    EXPECT_FALSE(sim::parseMission(cut, std::span(bytes).first(bytes.size() - 1)));
    EXPECT_EQ(cut.mission.texts.size(), 2u);
    EXPECT_EQ(cut.mission.goals.size(), 5u);
}

TEST(MissionFile, TruncatedFilesKeepWhatWasWhole) {
    MissionWriter m;
    for (int i = 0; i < 3; ++i)
        m.add(i ? "MIG29" : "VTR", 100 * i, -1, 0, 0, i ? 4 : 2);
    m.taxiNetworks = {{{0, 0, 1, 0}, {0, 0, 2, 0}}};
    m.routes = {{{0, 0, 0, 1, 0}}};
    m.goals = {{3, 0, 0, 3, 0, 0, {}}, {3, 1, 0, 3, 1, 0, {}}};
    m.texts = {{"A", ""}, {"B", ""}};
    const auto bytes = m.build();
    // Each cut is a section start plus its count field plus whole or partial records. The first
    // takes 4 bytes of count, one 40-byte object and 39 bytes of the next, so one unit survives.
    // The second ends after one of two 12-byte taxi nodes, and the network still counts because
    // its directory entry was whole. In the goals row a second 12-byte goal lacks one byte and is
    // dropped.
    const struct {
        size_t cut;
        size_t units, networks, routes, goals, texts;
    } cases[] = {
        {m.objectsOffset() + 4 + 40 + 39, 1, 0, 0, 0, 0},
        {m.taxiOffset() + 4 + 8 + 12, 3, 1, 0, 0, 0},
        {m.routesOffset() + 4, 3, 1, 0, 0, 0},
        {m.goalsOffset() + 4 + 12 + 11, 3, 1, 1, 1, 0},
        {m.textsOffset() + 2 + 144, 3, 1, 1, 2, 1},
        {bytes.size(), 3, 1, 1, 2, 2},
    };
    for (const auto& c : cases) {
        sim::World w;
        EXPECT_EQ(sim::parseMission(w, std::span(bytes).first(c.cut)), c.cut == bytes.size());
        EXPECT_EQ(w.units.size(), c.units) << c.cut;
        EXPECT_EQ(w.mission.taxiNetworks.size(), c.networks) << c.cut;
        EXPECT_EQ(w.mission.routes.size(), c.routes) << c.cut;
        EXPECT_EQ(w.mission.goals.size(), c.goals) << c.cut;
        EXPECT_EQ(w.mission.texts.size(), c.texts) << c.cut;
    }
    // Every length, and counts that claim far more than the data holds.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        sim::World w;
        // No expectation follows because the kept content differs with each length; the parser
        // only has to return without reading past the span.
        sim::parseMission(w, std::span(bytes).first(n));
    }
    // Overwrites each section's 32-bit count with 0xFFFFFFFF. The text count is left out, as it
    // takes only 2 bytes.
    for (size_t at : {MissionWriter::kNamesOffset, m.objectsOffset(), m.taxiOffset(),
                      m.routesOffset(), m.goalsOffset()}) {
        auto claims = bytes;
        for (size_t k = 0; k < 4; ++k)
            claims[at + k] = 0xFF;
        sim::World w;
        EXPECT_FALSE(sim::parseMission(w, claims)) << at;
    }
}

// Directories whose entries all point at one long run of elements, or claim more than the file
// holds: the parse copies no more elements than the bytes after the directory could encode.
TEST(MissionFile, HostileDirectoriesStayWithinTheFile) {
    constexpr size_t kTaxiStart = 652;  // no model names, no objects
    // Writes v with its low byte first and grows the buffer when needed, so writing at
    // bytes.size() appends.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        if (b.size() < at + 4)
            b.resize(at + 4);
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    // A directory of `entries` lists of `claimed` elements each, all at offset `offset` from the
    // directory's base, followed by `present` elements of `size` bytes.
    auto directory = [&](std::vector<uint8_t>& b, size_t at, uint32_t entries, uint32_t claimed,
                         uint32_t offset, size_t present, size_t size) {
        put32(b, at, entries);
        for (uint32_t i = 0; i < entries; ++i) {
            put32(b, at + 4 + 8 * i, claimed);
            put32(b, at + 8 + 8 * i, offset);
        }
        b.resize(at + 4 + 8 * size_t{entries} + present * size, 0);
    };
    struct Case {
        const char* what;
        bool routes;  // the hostile directory is the routes' (after an empty taxi section)
        uint32_t entries, claimed, offset;
        size_t present;
        bool whole;
    };
    // Each offset is 8 * entries, the length of the directory itself, so the lists begin right
    // behind it. In the first row, copying every list in full would make 12000 * 12000 = 144
    // million nodes out of 12000 present. The last row claims 4 * 25 = 100 elements, exactly the
    // number present, so sharing a run is accepted while the total fits.
    const Case cases[] = {
        {"12000 taxi lists over one run of 12000 nodes", false, 12000, 12000, 96000, 12000, false},
        {"12000 routes over one run of 12000 points", true, 12000, 12000, 96000, 12000, false},
        {"every list claims 2^32 - 1", false, 5000, 0xFFFFFFFF, 40000, 100, false},
        {"a few lists sharing a run that fits", true, 4, 25, 32, 100, true},
    };
    for (const Case& c : cases) {
        // The zeros in front read as no names and no objects, which puts the first directory at a
        // fixed place.
        std::vector<uint8_t> bytes(kTaxiStart, 0);
        size_t at = kTaxiStart;
        if (c.routes) {
            put32(bytes, at, 0);
            at += 4;
        }
        const size_t size = c.routes ? 16 : 12;
        directory(bytes, at, c.entries, c.claimed, c.offset, c.present, size);
        // Only the case that should parse gets the closing goal and text counts, both zero.
        // Without them even a good directory would end in a false result.
        if (c.whole) {
            put32(bytes, bytes.size(), 0);      // goals
            bytes.resize(bytes.size() + 2, 0);  // texts
        }
        sim::World w;
        EXPECT_EQ(sim::parseMission(w, bytes), c.whole) << c.what;
        size_t held = 0;
        for (const auto& list : w.mission.taxiNetworks)
            held += list.size();
        for (const auto& list : w.mission.routes)
            held += list.size();
        // Counts elements over both kinds of list. The limit is the whole file divided by the
        // element size, a little looser than the bytes behind the directory.
        EXPECT_LE(held, bytes.size() / size) << c.what;
        // The number of lists still matches the directory, even where lists had to be left short
        // or empty, so indices into them keep their meaning.
        EXPECT_EQ(c.routes ? w.mission.routes.size() : w.mission.taxiNetworks.size(), c.entries)
            << c.what;
    }
}

// One list entry carries the extension and the other does not, while both archive members have it.
// The missionId from either entry must find its member and become the mission's name.
TEST(MissionFile, ListEntryNamesTheMissionFile) {
    datakit::MissionListWriter list;
    list.quick = {"ABCDE.ORF", "ABCD"};
    sim::MissionList parsedList;
    ASSERT_TRUE(sim::parseMissionList(list.build(), parsedList));
    MissionWriter m;
    m.add("VTR", 0, -1, 0);
    const auto archive = simtest::archiveOf({{"ABCDE.ORF", m.build()}, {"ABCD.ORF", m.build()}});
    const auto image = simtest::defaultImage();
    for (const auto& e : parsedList.quick) {
        sim::World w;
        std::string error;
        EXPECT_TRUE(sim::loadMission(w, archive, image, e.missionId, error)) << e.fileName;
        EXPECT_EQ(w.mission.missionName, e.missionId);
        EXPECT_EQ(w.savedUnits.size(), 1u);
    }
}

TEST(MissionFile, LegacyTablesComeFromTheImage) {
    const auto tables = datakit::defaultTables();
    datakit::ImageWriter iw;
    datakit::putLegacyTables(iw, tables);
    // Has to come after putLegacyTables, since it rewrites entry 5 with a name pointer that cannot
    // be followed. The name then reads as "?" instead of making the whole table fail.
    datakit::putWeaponType(iw, 5, tables.weapons[5], 0xFFFFFF00);  // name outside the image
    vtr::LegacyImage image;
    image.assign(iw.build());
    sim::World w;
    sim::readLegacyTables(w, image);
    for (size_t i = 0; i < 10; ++i) {
        const auto& a = w.mission.aircraftTypes[i];
        const auto& e = tables.aircraft[i];
        EXPECT_EQ(a.maxSpeed, e.maxSpeed);
        EXPECT_EQ(a.cruiseSpeed, e.cruiseSpeed);
        EXPECT_EQ(a.rollRate, e.rollRate);
        EXPECT_EQ(a.strength, e.strength);
        EXPECT_EQ(a.weapon, e.weapon);
        EXPECT_EQ(a.cornerSpeed, e.cornerSpeed);
        EXPECT_EQ(a.evasionMasks, e.evasionMasks);
    }
    // Stops before entry 5, whose name was replaced above and is checked on its own.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(w.mission.weaponTypes[i].name, tables.weapons[i].name);
        EXPECT_EQ(w.mission.weaponTypes[i].damage, tables.weapons[i].damage);
        EXPECT_EQ(w.mission.weaponTypes[i].range, tables.weapons[i].range);
        EXPECT_EQ(w.mission.weaponTypes[i].maxSpeed, tables.weapons[i].maxSpeed);
        EXPECT_EQ(w.mission.weaponTypes[i].guidance, tables.weapons[i].guidance);
        EXPECT_EQ(w.mission.weaponTypes[i].targetFlags, tables.weapons[i].targetFlags);
    }
    EXPECT_EQ(w.mission.weaponTypes[5].name, "?");
    EXPECT_EQ(w.flightTables.thrust, tables.flight.thrust);
    EXPECT_EQ(w.flightTables.lift, tables.flight.lift);
    EXPECT_EQ(w.flightTables.drag, tables.flight.drag);
    EXPECT_EQ(w.flightTables.control, tables.flight.control);
}

}  // namespace

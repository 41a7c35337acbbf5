/*
 * Checks how mission options reshape a parsed mission. editorMission() supplies the raw material:
 * a placeholder aircraft to remove, reserve units to copy or activate, and routes that give new
 * groups their positions. Options are applied after parsing because they draw on the reserve and
 * routes the parser has filled. The first test follows one full set of options into units, ids,
 * goals and counters; the second drives the id range to its limit.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/mission_loader.h"
#include "world_fixture.h"

namespace {

using datakit::MissionWriter;
using datakit::toFixed;

// A mission with the editor's placeholders and a reserve of every unit the options copy.
MissionWriter editorMission() {
    MissionWriter m;
    m.add("VTR", 100, -1, 100);
    m.add("F16", 200, -1, 200, 0, 8);  // placeholder, removed
    m.add("SAM", 300, -1, 300, 1, 8);  // side 8 but not an aircraft: kept
    // Appearance 2 with argument 2 sends the unit to the reserve. holdFire is set here so that the
    // 0 expected on the added units shows it was cleared rather than never set.
    auto reserve = [&m](const char* name, uint8_t category) {
        auto& o = m.add(name, 5000, -1, 5000, category, 4);
        o.appearance = 2;
        o.appearanceArg = 2;
        o.holdFire = 1;
    };
    // One of each aircraft is enough, because a group of two is made from a single reserve entry.
    // The ground units below are limited by how many the reserve holds.
    for (const char* n : {"EF2000", "MIG27", "MIG29", "SU27", "F14", "F15", "F16"})
        reserve(n, 0);
    for (int i = 0; i < 5; ++i)
        reserve("GSP_11H", 2);
    for (int i = 0; i < 5; ++i)
        reserve("RDAR_03", 1);
    for (int i = 0; i < 3; ++i)
        reserve("SA2", 1);
    for (int i = 0; i < 2; ++i)
        reserve("ARTEMIS", 1);
    // Routes 5 and 7 are the ones new groups start from. The x of 65500 in route 7 lies close
    // enough to the map edge for a formation offset to cross it.
    m.routes.resize(16);
    m.routes[5] = {{toFixed(1000), toFixed(800), toFixed(2000), 0, 0}};
    m.routes[7] = {{toFixed(65500), toFixed(900), toFixed(3000), 0, 0}};
    m.goals = {{3, 0, 0, 3, 1, 0, {}}};  // the file's goals are replaced
    return m;
}

TEST(MissionOptions, GroupsGoalsAndReserveActivations) {
    sim::MissionOptions o;
    // Values are type, skill and count.
    o.foreign[0] = {3, 5, 2};   // two MIG29, skill clamped to 3
    o.foreign[1] = {9, 1, 4};   // no such type: no group
    o.friendly[0] = {3, 1, 2};  // two F16 in the escort group 7
    o.groundObjective = 1;
    o.missileSiteSkill = -4;
    o.missileSiteCount = 2;
    o.aaGunSkill = 2;
    // Asks for five, but the reserve has only two ARTEMIS, so two appear.
    o.aaGunCount = 5;
    o.timeOfDay = 9;
    o.startingAmmo = {6, 0, 3};
    simtest::Flight f(editorMission(), 0, &o);
    ASSERT_TRUE(f.ok) << f.error;
    const sim::World& w = f.world;
    EXPECT_EQ(w.mission.timeOfDay, 5);
    EXPECT_EQ(w.mission.startingAmmo, (std::array<int32_t, 3>{6, 0, 3}));
    EXPECT_EQ(w.human.ammo[3], 3);

    ASSERT_GE(w.units.size(), 3u);
    EXPECT_EQ(w.units[1].name, "SAM") << "the side-8 aircraft went";
    std::vector<const sim::Unit*> added;
    for (const sim::Unit& u : w.units)
        if (u.id >= 20)
            added.push_back(&u);
    // 2 MIG29 + 2 F16 + 4 GSP_11H + 3 RDAR_03 + 2 SA2 + 2 ARTEMIS, ids in order from 20.
    ASSERT_EQ(added.size(), 15u);
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(added[i]->id, 20 + static_cast<int>(i));

    const sim::Unit& mig = *added[1];
    EXPECT_EQ(mig.name, "MIG29");
    EXPECT_EQ(mig.side, 4);
    EXPECT_EQ(mig.group, 12);
    EXPECT_EQ(mig.route, 5);
    EXPECT_EQ(mig.wingSlot, 1);
    EXPECT_EQ(mig.formationSlot, 1);
    EXPECT_EQ(mig.skill, 3);
    EXPECT_EQ(mig.formationSet, 3);
    EXPECT_EQ(mig.startAirborne, 1);
    EXPECT_EQ(mig.holdFire, 0);
    EXPECT_EQ(mig.mobile, 0);
    // The second aircraft stands 80 and 60 off the route's first point: 1000 + 80 and 2000 + 60.
    EXPECT_EQ(mig.x, 1080);
    EXPECT_EQ(mig.z, 2060);
    EXPECT_EQ(added[0]->wingSlot, 0);
    EXPECT_EQ(mig.aiState, 4) << "airborne wingman of its leader";

    const sim::Unit& escort0 = *added[2];
    EXPECT_EQ(escort0.name, "F16");
    EXPECT_EQ(escort0.side, 8);
    EXPECT_EQ(escort0.group, 7);
    EXPECT_EQ(escort0.wingSlot, 1) << "always 1 in group 7";
    EXPECT_EQ(escort0.formationSlot, 1);
    EXPECT_EQ(added[3]->formationSlot, 2);
    // The same offset of 80 passes the edge here: 65580 wraps to 44.
    EXPECT_EQ(added[3]->x, 65500 + 80 - 65536);

    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(added[i]->name, "GSP_11H");
    for (size_t i = 8; i < 11; ++i)
        EXPECT_EQ(added[i]->name, "RDAR_03");
    for (size_t i = 11; i < 13; ++i) {
        EXPECT_EQ(added[i]->name, "SA2");
        EXPECT_EQ(added[i]->group, 5);
        EXPECT_EQ(added[i]->skill, 0);
        EXPECT_EQ(added[i]->holdFire, 0);
    }
    for (size_t i = 13; i < 15; ++i) {
        EXPECT_EQ(added[i]->name, "ARTEMIS");
        EXPECT_EQ(added[i]->group, 6);
        EXPECT_EQ(added[i]->skill, 2);
    }

    // Goals: one primary entry per foreign aircraft and per activated unit except the radars.
    std::vector<int32_t> subjects;
    for (const sim::Goal& g : w.mission.goals) {
        EXPECT_EQ(g.subjectKind, 1);
        EXPECT_EQ(g.condition, 0);
        EXPECT_EQ(g.action, 3);
        EXPECT_EQ(g.actionParam, 0);
        subjects.push_back(g.subject);
    }
    // Ids 22 and 23 are the friendly F16s and 28 to 30 the radars; neither give a goal. The file's
    // own goal had actionParam 1, so the 0 in the second counter below shows that the counts were
    // rebuilt.
    EXPECT_EQ(subjects, (std::vector<int32_t>{20, 21, 24, 25, 26, 27, 31, 32, 33, 34}));
    EXPECT_EQ(w.counters.goalsRequired, (std::array<int32_t, 4>{10, 0, 0, 0}));
}

// The two groups ask for 1005 aircraft, but ids run from 20 to 254, which leaves room for 254 - 20
// + 1 = 235. Spawning stops there instead of reusing an id, and each aircraft made still gets its
// goal.
TEST(MissionOptions, SpawnedIdsNeverReach255) {
    sim::MissionOptions o;
    o.foreign[0] = {1, 0, 1000};
    o.foreign[1] = {2, 0, 5};
    sim::World w;
    sim::parseMission(w, editorMission().build());
    sim::applyMissionOptions(w, o);
    int32_t top = 0;
    size_t count = 0;
    for (const sim::Unit& u : w.units)
        if (u.id >= 20) {
            top = std::max(top, u.id);
            ++count;
        }
    EXPECT_EQ(top, 254);
    EXPECT_EQ(count, 235u);
    EXPECT_EQ(w.counters.goalsRequired[0], 235);
}

}  // namespace

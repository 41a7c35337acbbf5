/*
 * Checks the quick mission editor in two ways: by calling its value functions on a plain
 * QuickMissionOptions, and by driving its screens through the Menus fixture. On the screens,
 * actions or clicks change fe.quickOptions, the start action is answered by frontEndStep, and
 * startOptions then supplies the record for the mission. A start is granted only when there is
 * something to destroy, so the record test adds an enemy first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/quick_editor.h"
#include "menu_fixture.h"

namespace {

using vtr::QuickMissionOptions;

// Types, time of day and region wrap round at their ends, while counts stop at 1 and 8. One
// options object is carried through the whole test, so later lines build on the earlier steps.
TEST(QuickEditor, ValuesCycleOrStopAtTheirEnds) {
    QuickMissionOptions o;
    EXPECT_EQ(vtr::editorValueText(o, vtr::kEnemyType), "NONE");
    EXPECT_EQ(vtr::editorValueText(o, vtr::kEnemySkill), "INTERMED.");
    // The short form is the default; passing false gives the full word.
    EXPECT_EQ(vtr::editorValueText(o, vtr::kEnemySkill, false), "INTERMEDIATE");
    vtr::stepEditorValue(o, vtr::kEnemyType, -1);
    EXPECT_EQ(vtr::editorValueText(o, vtr::kEnemyType), "SU-27");  // wraps
    vtr::stepEditorValue(o, vtr::kEnemyType, 1);
    EXPECT_EQ(vtr::editorValueText(o, vtr::kEnemyType), "NONE");
    // Ten steps are more than the range holds, so a count that wrapped or ran on would not end at
    // 8.
    for (int k = 0; k < 10; ++k)
        vtr::stepEditorValue(o, vtr::kEnemyCount + 1, 1);
    EXPECT_EQ(o.values[vtr::kEnemyCount + 1], 8);
    for (int k = 0; k < 10; ++k)
        vtr::stepEditorValue(o, vtr::kFriendlyCount, -1);
    EXPECT_EQ(o.values[vtr::kFriendlyCount], 1);
    vtr::stepEditorValue(o, vtr::kTimeOfDay, -1);
    EXPECT_EQ(o.values[vtr::kTimeOfDay], 5);
    EXPECT_EQ(vtr::editorValueText(o, vtr::kTimeOfDay), "SUNSET");
    vtr::stepEditorValue(o, vtr::kRegion, -1);
    EXPECT_EQ(vtr::editorValueText(o, vtr::kRegion), "JUNGLE");
    // The step back from the first region wrapped to the last. The id counts regions from 1, so
    // region 3 gives QMC04.
    EXPECT_EQ(vtr::editorMissionId(o), "QMC04");
    // A step at an index without a value must change nothing, so the values are copied here and
    // compared as a whole afterwards.
    const QuickMissionOptions before = o;
    vtr::stepEditorValue(o, 18, 1);  // no value there
    vtr::stepEditorValue(o, 60, 1);
    EXPECT_EQ(o.values, before.values);
}

TEST(QuickEditor, AmmunitionChoices) {
    QuickMissionOptions o;
    EXPECT_EQ(o.ammo, (std::array<int, 3>{2, 4, 0}));
    // In row 0, choice 3 stands for 3 + 1 = 4 rounds. Choosing the amount that is already set
    // takes one away, which gives a way to reach 3.
    vtr::chooseEditorAmmo(o, 0, 3);
    EXPECT_EQ(o.ammo[0], 4);
    vtr::chooseEditorAmmo(o, 0, 3);  // again: one less
    EXPECT_EQ(o.ammo[0], 3);
    // Row 2 starts one lower because it can be emptied: choice 3 stands for 3 - 1 = 2 rounds, and
    // choice 1 for none.
    vtr::chooseEditorAmmo(o, 2, 3);
    EXPECT_EQ(o.ammo[2], 2);
    vtr::chooseEditorAmmo(o, 2, 3);
    EXPECT_EQ(o.ammo[2], 1);
    vtr::chooseEditorAmmo(o, 2, 1);
    EXPECT_EQ(o.ammo[2], 0);
    vtr::chooseEditorAmmo(o, 2, 1);  // would be -1 rounds
    EXPECT_EQ(o.ammo[2], 0);
}

// The editor's record for a few settings, made through the screens' areas as a player does.
TEST(QuickEditor, OptionsRecordReachesTheMissionStart) {
    struct Case {
        const char* name;
        std::vector<int> actions;  // on the editor screens, in order
        int32_t field;             // record offset / 4
        int32_t value;
    };
    // A group takes three fields in a row: type, skill and count. Group 3 therefore has its count
    // at 2 * 3 + 2 = 8 and group 4 its type at 3 * 3 = 9. The friendly groups follow as the fifth
    // and sixth, so the second one's count is at 5 * 3 + 2 = 17.
    const Case cases[] = {
        {"group 1 MIG-29", {1001, 1001, 1001}, 0, 3},
        {"group 1 skill ace", {1009, 1009}, 1, 3},
        {"group 3 count 1", {1020}, 8, 1},
        {"group 4 type SU-27", {1006}, 9, 4},
        {"ground target nuclear plant", {1025, 1025}, 18, 2},
        {"missile sites 3", {1029, 1029, 1029}, 20, 3},
        {"guns expert", {1031}, 21, 2},
        {"friendly F-16", {1041, 1041, 1041}, 12, 3},
        {"friendly 2 count 4", {1051, 1051, 1051}, 17, 4},
        {"night", {1055}, 24, 2},
        {"short range 5", {1204}, 25, 5},
        {"bombs 3", {1214}, 27, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontend_test::Menus m;
        vtr::enterScreen(m.fe, vtr::kScreenEditorEnemy);
        // An enemy so that the start is allowed.
        vtr::frontEndAction(m.fe, 1003);
        for (int a : c.actions)
            vtr::frontEndAction(m.fe, a);
        // The action only asks for the start; the answer comes from the next frontEndStep.
        vtr::frontEndAction(m.fe, 903);
        ASSERT_EQ(vtr::frontEndStep(m.fe), vtr::kStartMission);
        EXPECT_EQ(m.fe.missionToStart, "QMC01");
        EXPECT_TRUE(m.fe.quickFlag);
        EXPECT_FALSE(m.fe.hasSelection);
        sim::MissionOptions storage;
        const sim::MissionOptions* rec = vtr::startOptions(m.fe, storage);
        ASSERT_NE(rec, nullptr);
        // Ensures that the copy below fills all 28 fields and reads nothing beyond the record.
        // Copying avoids reading the struct through an int32_t pointer.
        static_assert(sizeof(sim::MissionOptions) == 28 * 4);
        int32_t fields[28];
        std::memcpy(fields, rec, sizeof fields);
        EXPECT_EQ(fields[c.field], c.value);
    }
}

// A refused start stays on the same screen and reports kStay. Either a missile site or a ground
// target is enough to allow it, without any enemy group.
TEST(QuickEditor, NothingToDestroyStays) {
    frontend_test::Menus m;
    vtr::enterScreen(m.fe, vtr::kScreenEditorEnemy);
    EXPECT_FALSE(vtr::editorStartAllowed(m.fe.quickOptions));
    m.click(903);
    EXPECT_EQ(m.lastResult, vtr::kStay);
    EXPECT_EQ(m.fe.screen, vtr::kScreenEditorEnemy);
    m.click(1029);  // one missile site is enough
    EXPECT_TRUE(vtr::editorStartAllowed(m.fe.quickOptions));
    m.click(1028);  // and the count can be taken back
    EXPECT_FALSE(vtr::editorStartAllowed(m.fe.quickOptions));
    m.click(1025);  // a ground target
    m.click(903);
    EXPECT_EQ(m.lastResult, vtr::kStartMission);
}

}  // namespace

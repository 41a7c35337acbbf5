#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frontend/front_end.h"
#include "frontend/menu_text.h"
#include "menu_fixture.h"

namespace {

using frontend_test::Menus;
using vtr::FrontEnd;

constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkLeft = 0x25,
              kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;

// A pilot in slot 2, campaign 1 (0-based) at its second mission.
void addPilot(FrontEnd& fe) {
    // The slot must match action 302 in the transition table, since the continue screen's actions
    // are 300 plus the slot number.
    vtr::PilotSlot& s = fe.roster.slots[2];
    s.name = "ACE";
    s.campaign = 1;
    s.mission = 1;
}

TEST(MenuButtons, ReadFromTheRecordsWithTheirHitRectangles) {
    Menus m;
    // Button lists are indexed by screen number, so 0 is the main menu and 1 the quick mission
    // screen.
    const auto& main = m.fe.buttonLists[0];
    ASSERT_EQ(main.size(), 7u);
    // Record 74128: images at (0, 0), (240, 0), (480, 0), 236 × 24, on screen at (202, 150).
    const vtr::Button& quick = main[0];
    EXPECT_EQ(quick.action, 1);
    EXPECT_EQ(quick.normalX, 0);
    EXPECT_EQ(quick.highlightX, 240);
    EXPECT_EQ(quick.pressedX, 480);
    EXPECT_EQ(quick.imageW, 236);
    EXPECT_EQ(quick.screenY, 150);
    // A menu button's hit rectangle is its image grown by 6 pixels left and right and 3 above and
    // below: 202 - 6 = 196, 150 - 3 = 147, 236 + 12 = 248, 24 + 6 = 30.
    EXPECT_EQ(quick.hitX, 196);
    EXPECT_EQ(quick.hitY, 147);
    EXPECT_EQ(quick.hitW, 248);
    EXPECT_EQ(quick.hitH, 30);
    EXPECT_TRUE(main[3].disabled);
    EXPECT_EQ(main[3].action, 4);

    // A list row and a page arrow use their image as the hit rectangle.
    const vtr::Button* row = nullptr;
    const vtr::Button* next = nullptr;
    // Looks the buttons up by action, so the test doesn't depend on their place in the list.
    for (const vtr::Button& b : m.fe.buttonLists[1]) {
        if (b.action == 102)
            row = &b;
        if (b.action == 21)
            next = &b;
    }
    ASSERT_TRUE(row && next);
    EXPECT_EQ(row->kind, vtr::kButtonListRow);
    EXPECT_EQ(row->hitX, row->screenX);
    EXPECT_EQ(row->hitW, row->imageW);
    // Action 102 is row 2: the rows start at y 112 and are 48 pixels apart.
    EXPECT_EQ(row->hitY, 112 + 2 * 48);
    EXPECT_EQ(next->hitW, 24);
    EXPECT_EQ(next->hitH, 16);

    // Hover walks the list in order; the edges of a hit rectangle are half open.
    vtr::frontEndMouse(m.fe, quick.hitX, quick.hitY, false);
    // hovered is an index into the screen's button list, not an action number: this button has
    // index 0 and action 1. With nothing under the mouse it is -1, while lastHovered keeps the
    // button just left.
    EXPECT_EQ(m.fe.hovered, 0);
    vtr::frontEndMouse(m.fe, quick.hitX + quick.hitW, quick.hitY, false);
    EXPECT_EQ(m.fe.hovered, -1);
    EXPECT_EQ(m.fe.lastHovered, 0);
    vtr::frontEndMouse(m.fe, -1, -1, false);
    EXPECT_EQ(m.fe.hovered, -1);
}

// Screen, input (a click on a button, or a key), the next screen, the step's result and
// whether the roster was saved.
TEST(MenuScreens, TransitionTable) {
    struct Case {
        const char* name;
        int screen;
        std::function<void(FrontEnd&)> prepare;  // may be empty
        int action;                              // a click on this button, or 0
        int key;                                 // else this key
        int next;
        int result;
        bool saved;
    };
    // Opens the quick mission screen and takes its choice to the briefing. Cases need this to have
    // a mission selected: with it the record screen goes back to the briefing (4), without it to
    // the main menu (0).
    auto selectQuick = [](FrontEnd& fe) {
        vtr::frontEndAction(fe, 1);
        vtr::frontEndAction(fe, 10);
    };
    // In the result column 0 stays in the menus, 1 starts the mission and 2 quits. Screens are
    // written as numbers, so renumbering them means changing this table too.
    const Case cases[] = {
        {"main: quick missions", 0, {}, 1, 0, 1, 0, false},
        {"main: new pilot", 0, {}, 2, 0, 2, 0, false},
        {"main: continue", 0, {}, 3, 0, 3, 0, false},
        {"main: network play is disabled", 0, {}, 4, 0, 0, 0, false},
        {"main: options", 0, {}, 5, 0, 6, 0, false},
        {"main: credits stay", 0, {}, 6, 0, 0, 0, false},
        {"main: exit", 0, {}, 7, 0, 0, 2, false},
        {"main: escape quits", 0, {}, 0, kVkEscape, 0, 2, false},
        {"quick: briefing", 1, {}, 10, 0, 4, 0, false},
        {"quick: editor", 1, {}, 11, 0, 10, 0, false},
        {"quick: main menu saves", 1, {}, 12, 0, 0, 0, true},
        {"quick: escape saves", 1, {}, 0, kVkEscape, 0, 0, true},
        {"new pilot: no name, no pilot", 2, [](FrontEnd& fe) { fe.nameEdit.clear(); }, 30, 0, 2, 0,
         false},
        {"new pilot: create", 2, [](FrontEnd& fe) { fe.nameEdit = "MAVERICK"; }, 30, 0, 4, 0,
         true},
        {"new pilot: escape saves", 2, {}, 0, kVkEscape, 0, 0, true},
        {"continue: empty slot ignored", 3, {}, 300, 0, 3, 0, false},
        {"continue: pilot", 3, addPilot, 302, 0, 4, 0, false},
        {"continue: main menu saves", 3, {}, 40, 0, 0, 0, true},
        {"briefing: fly", 4, selectQuick, 50, 0, 4, 1, false},
        {"briefing: map", 4, selectQuick, 51, 0, 5, 0, false},
        {"briefing: back", 4, selectQuick, 52, 0, 1, 0, false},
        {"briefing: record", 4, selectQuick, 53, 0, 7, 0, false},
        {"briefing: escape is back", 4, selectQuick, 0, kVkEscape, 1, 0, false},
        {"map: briefing", 5, selectQuick, 60, 0, 4, 0, false},
        {"map: escape", 5, selectQuick, 0, kVkEscape, 4, 0, false},
        {"options: done saves", 6, {}, 70, 0, 0, 0, true},
        {"options: more", 6, {}, 71, 0, 9, 0, false},
        {"more options: done saves", 9, {}, 95, 0, 6, 0, true},
        {"more options: escape saves", 9, {}, 0, kVkEscape, 6, 0, true},
        {"record: back without a mission", 7, {}, 80, 0, 0, 0, false},
        {"record: back to the briefing", 7, selectQuick, 80, 0, 4, 0, false},
        {"record: medals", 7, {}, 81, 0, 12, 0, false},
        {"debriefing: medals", 8, {}, 81, 0, 12, 0, false},
        {"debriefing: continue, no mission", 8, {}, 90, 0, 0, 0, false},
        {"debriefing: escape continues", 8, selectQuick, 0, kVkEscape, 4, 0, false},
        {"editor: back", 10, {}, 900, 0, 1, 0, false},
        {"editor: friendly side", 10, {}, 901, 0, 11, 0, false},
        {"editor: enemy side", 11, {}, 902, 0, 10, 0, false},
        {"editor: nothing to destroy", 10, {}, 903, 0, 10, 0, false},
        {"editor: escape", 11, {}, 0, kVkEscape, 1, 0, false},
        {"medals: back", 12, [](FrontEnd& fe) { fe.previousScreen = 8; }, 82, 0, 8, 0, false},
        {"medals: escape", 12, [](FrontEnd& fe) { fe.previousScreen = 7; }, 0, kVkEscape, 7, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menus m;
        // Preparation normally comes before entering, because selectQuick itself ends on the
        // briefing and enterScreen must have the last word: "map: escape" goes to 4 first, then to
        // 5. The new pilot screen is the exception, as entering it would overwrite the nameEdit
        // that the case sets.
        if (c.prepare && c.screen != 2)
            c.prepare(m.fe);
        vtr::enterScreen(m.fe, c.screen);
        if (c.prepare && c.screen == 2)
            c.prepare(m.fe);  // after the screen copied the slot's name
        // Drops any save made during the setup, so the saved column speaks only of the input under
        // test.
        m.saves.clear();
        int result = 0;
        if (c.action) {
            // A click leaves its result in lastResult, whereas a key call returns it.
            m.click(c.action);
            result = m.lastResult;
        } else {
            result = vtr::frontEndKey(m.fe, c.key);
        }
        EXPECT_EQ(m.fe.screen, c.next);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(!m.saves.empty(), c.saved);
    }
}

TEST(MenuScreens, MainMenuClicksCountAndQueueTheCredits) {
    Menus m;
    m.click(6);
    EXPECT_EQ(m.fe.videoQueue, std::vector<std::string>{"HCREDITS.KDV"});
    EXPECT_EQ(m.fe.clickCounter, 1);
    m.click(4);  // disabled: no action
    EXPECT_EQ(m.fe.clickCounter, 1);
}

TEST(MenuScreens, KeyboardFocusSkipsDisabledButtonsAndAreas) {
    Menus m;
    // -1 means no button has the focus yet, so the first Tab lands on index 0.
    EXPECT_EQ(m.fe.focus, -1);
    vtr::frontEndKey(m.fe, kVkTab);
    EXPECT_EQ(m.fe.focus, 0);
    vtr::frontEndKey(m.fe, kVkTab);
    vtr::frontEndKey(m.fe, kVkTab);
    vtr::frontEndKey(m.fe, kVkTab);
    EXPECT_EQ(m.fe.focus, 4);  // past the disabled fourth button
    vtr::frontEndKey(m.fe, kVkUp);
    EXPECT_EQ(m.fe.focus, 2);
    vtr::frontEndKey(m.fe, kVkUp);
    // From index 2 the three Up keys go to 1, to 0, and then round to 6, the last of the seven
    // buttons.
    vtr::frontEndKey(m.fe, kVkUp);
    vtr::frontEndKey(m.fe, kVkUp);
    EXPECT_EQ(m.fe.focus, 6);  // wrapped
    // Return acts on the focused button, here the exit button, and the key call hands back its
    // result.
    EXPECT_EQ(vtr::frontEndKey(m.fe, kVkReturn), vtr::kQuit);

    // On the options screen only the two buttons are reachable; the areas are not.
    vtr::enterScreen(m.fe, vtr::kScreenOptions);
    // Five Tabs are more than the two buttons, so the focus has to wrap, and it must do so without
    // stepping onto an area.
    for (int k = 0; k < 5; ++k) {
        vtr::frontEndKey(m.fe, kVkTab);
        EXPECT_LT(m.fe.focus, 2);
    }
}

TEST(MenuScreens, PilotNameEntry) {
    Menus m;
    vtr::frontEndAction(m.fe, 2);
    // Letters are raised to capitals, digits and the hyphen are kept, and the question mark is
    // dropped.
    m.type("ab-1?");
    EXPECT_EQ(m.fe.nameEdit, "AB-1");
    // Four characters are already there, so eleven more fit, c to m, and n to q are refused.
    m.type("cdefghijklmnopq");
    EXPECT_EQ(m.fe.nameEdit, "AB-1CDEFGHIJKLM");  // 15 characters, the rest refused
    vtr::frontEndKey(m.fe, kVkBack);
    EXPECT_EQ(m.fe.nameEdit, "AB-1CDEFGHIJKL");

    // Choosing a slot copies its name; no slot chosen refuses typing.
    m.fe.roster.slots[4].name = "OLD NAME";
    // Slot actions are 200 plus the slot number; 207 ends with no slot chosen and an empty name.
    vtr::frontEndAction(m.fe, 204);
    EXPECT_EQ(m.fe.nameEdit, "OLD NAME");
    vtr::frontEndAction(m.fe, 207);
    EXPECT_EQ(m.fe.newPilotSlot, vtr::kNoSlot);
    m.type("X");
    EXPECT_EQ(m.fe.nameEdit, "");
    vtr::frontEndAction(m.fe, 30);  // no slot: nothing is created
    EXPECT_EQ(m.fe.screen, vtr::kScreenNewPilot);
    // Typing elsewhere does nothing.
    vtr::enterScreen(m.fe, vtr::kScreenMain);
    m.type("A");
    EXPECT_EQ(m.fe.nameEdit, "");
}

TEST(MenuScreens, CreatingAPilotStartsTheFirstCampaign) {
    Menus m;
    // A score left in the slot shows that creating a pilot clears the old career.
    m.fe.roster.slots[3].career[vtr::kCareerScore] = 999;
    vtr::frontEndAction(m.fe, 2);
    // The slot is chosen before typing, because choosing copies the slot's name over nameEdit.
    vtr::frontEndAction(m.fe, 203);
    m.type("top gun");
    vtr::frontEndAction(m.fe, 30);
    const vtr::PilotSlot& s = m.fe.roster.slots[3];
    EXPECT_EQ(s.name, "TOP GUN");
    EXPECT_EQ(s.campaign, 0);
    EXPECT_EQ(s.mission, 0);
    EXPECT_EQ(s.career[vtr::kCareerScore], 0);
    EXPECT_EQ(m.fe.roster.currentPilot, 3);
    // Creating saves exactly once; the assertion also guards the saves[0] below.
    ASSERT_EQ(m.saves.size(), 1u);
    // The space in the name is saved as an underscore.
    EXPECT_NE(m.saves[0].find("pilot 3 0 0 0 0 TOP_GUN"), std::string::npos) << m.saves[0];
    EXPECT_EQ(m.fe.screen, vtr::kScreenBriefing);
    // Mission ids count from 1 while the campaign and mission fields count from 0, so campaign 0,
    // mission 0 is C01M01.
    EXPECT_EQ(m.fe.selectedMission.missionId, "C01M01");
    EXPECT_EQ(m.fe.campaignIndex, 0);
    EXPECT_EQ(m.fe.returnScreen, vtr::kScreenNewPilot);
    EXPECT_FALSE(m.fe.briefingLines.empty());

    // Fly: the campaign mission, no editor record.
    vtr::frontEndAction(m.fe, 50);
    EXPECT_EQ(vtr::frontEndStep(m.fe), vtr::kStartMission);
    EXPECT_EQ(m.fe.missionToStart, "C01M01");
    EXPECT_FALSE(m.fe.quickFlag);
    sim::MissionOptions storage;
    EXPECT_EQ(vtr::startOptions(m.fe, storage), nullptr);
}

// NEW PILOT starts on a free slot; a pilot in the chosen slot is replaced only when the player
// answers the question so.
TEST(MenuScreens, NewPilotStartsOnAFreeSlotAndAsksBeforeReplacing) {
    Menus m;
    for (int k : {0, 1, 3}) {
        m.fe.roster.slots[static_cast<size_t>(k)].campaign = 0;
        m.fe.roster.slots[static_cast<size_t>(k)].name = "PILOT" + std::to_string(k);
    }
    m.fe.roster.slots[0].career[vtr::kCareerScore] = 999;
    vtr::enterScreen(m.fe, vtr::kScreenMain);
    m.click(2);
    EXPECT_EQ(m.fe.newPilotSlot, 2);
    EXPECT_EQ(m.fe.nameEdit, "");
    {
        Menus full;  // no slot free: the first one, and a question before it is replaced
        for (vtr::PilotSlot& slot : full.fe.roster.slots)
            slot.finished = true;
        vtr::frontEndAction(full.fe, 2);
        EXPECT_EQ(full.fe.newPilotSlot, 0);
    }

    const vtr::PilotSlot before = m.fe.roster.slots[0];
    m.click(200);
    for (int k = 0; k < 6; ++k)
        vtr::frontEndKey(m.fe, kVkBack);
    m.type("new");
    m.click(30);
    ASSERT_TRUE(m.fe.confirmReplace);
    EXPECT_EQ(m.fe.screen, vtr::kScreenNewPilot);
    EXPECT_EQ(m.fe.roster.slots[0], before);
    EXPECT_TRUE(m.saves.empty());
    // While it asks, only its answers count: no typing, no other button, no screen change.
    m.type("x");
    vtr::frontEndKey(m.fe, kVkBack);
    vtr::frontEndAction(m.fe, 31);
    vtr::frontEndAction(m.fe, 201);
    EXPECT_EQ(m.fe.nameEdit, "NEW");
    EXPECT_EQ(m.fe.newPilotSlot, 0);
    EXPECT_EQ(m.fe.screen, vtr::kScreenNewPilot);
    EXPECT_EQ(m.find(30), nullptr) << "the screen's buttons do not answer";

    // Escape, Enter on the focused (safe) answer and a click on KEEP all keep the pilot.
    vtr::frontEndKey(m.fe, kVkEscape);
    EXPECT_FALSE(m.fe.confirmReplace);
    EXPECT_EQ(m.fe.screen, vtr::kScreenNewPilot);
    m.click(30);
    EXPECT_EQ(vtr::frontEndKey(m.fe, kVkReturn), 0);
    EXPECT_FALSE(m.fe.confirmReplace);
    m.click(30);
    m.click(vtr::kActionKeepPilot);
    EXPECT_FALSE(m.fe.confirmReplace);
    EXPECT_EQ(m.fe.roster.slots[0], before);
    EXPECT_TRUE(m.saves.empty());

    m.click(30);
    m.click(vtr::kActionReplacePilot);
    EXPECT_FALSE(m.fe.confirmReplace);
    EXPECT_EQ(m.fe.roster.slots[0].name, "NEW");
    EXPECT_EQ(m.fe.roster.slots[0].career[vtr::kCareerScore], 0);
    EXPECT_EQ(m.fe.screen, vtr::kScreenBriefing);
    ASSERT_EQ(m.saves.size(), 1u);
    EXPECT_NE(m.saves[0].find("pilot 0 0 0 0 0 NEW"), std::string::npos);
}

TEST(MenuScreens, ContinuingAPilot) {
    Menus m;
    addPilot(m.fe);
    // The other slots are copies of the valid pilot with one or two fields changed, so a refusal
    // can only come from that change.
    m.fe.roster.slots[5] = m.fe.roster.slots[2];
    m.fe.roster.slots[5].mission = 9;  // past the campaign's end: its last mission
    m.fe.roster.slots[6] = m.fe.roster.slots[2];
    m.fe.roster.slots[6].finished = true;
    m.fe.roster.slots[1] = m.fe.roster.slots[2];
    m.fe.roster.slots[1].campaign = 7;  // no such campaign
    vtr::enterScreen(m.fe, vtr::kScreenContinue);
    // Slot 1 names a campaign that doesn't exist and slot 6 is finished; choosing either leaves
    // the player on this screen.
    for (int ignored : {301, 306}) {
        vtr::frontEndAction(m.fe, ignored);
        EXPECT_EQ(m.fe.screen, vtr::kScreenContinue);
    }
    vtr::frontEndAction(m.fe, 305);
    EXPECT_EQ(m.fe.screen, vtr::kScreenBriefing);
    EXPECT_EQ(m.fe.roster.currentPilot, 5);
    EXPECT_EQ(m.fe.selectedMission.missionId, "C02M02");
    EXPECT_EQ(m.fe.returnScreen, vtr::kScreenContinue);
}

TEST(MenuScreens, QuickMissionPages) {
    datakit::FrontEndFixture fixture = datakit::FrontEndFixture::standard();
    // Ten more missions join the fixture's two, making twelve: two full pages of five and a last
    // page of two.
    for (int k = 3; k <= 12; ++k) {
        datakit::FixtureMission q = fixture.quick[0];
        q.id = "QM" + std::to_string(k);
        fixture.quick.push_back(q);
    }
    Menus m(fixture);
    vtr::enterScreen(m.fe, vtr::kScreenQuick);
    vtr::frontEndAction(m.fe, 21);
    vtr::frontEndAction(m.fe, 21);
    EXPECT_EQ(m.fe.quickPage, 2);
    vtr::frontEndAction(m.fe, 21);
    EXPECT_EQ(m.fe.quickPage, 2);  // the last page stays
    // Page 2 starts at mission 10, so row 4 would be 14 and is held to 11, the last index.
    vtr::frontEndAction(m.fe, 104);
    EXPECT_EQ(m.fe.quickChoice, 11);  // page 2 row 4 is past the list: its last mission
    vtr::frontEndAction(m.fe, 101);
    EXPECT_EQ(m.fe.quickChoice, 11);
    vtr::frontEndAction(m.fe, 100);
    EXPECT_EQ(m.fe.quickChoice, 10);
    vtr::frontEndAction(m.fe, 20);
    EXPECT_EQ(m.fe.quickPage, 1);
    // Turning back a page didn't move the choice: index 10 is still selected, which is QM11. A
    // campaignIndex of -1 marks a mission outside any campaign.
    vtr::frontEndAction(m.fe, 10);
    EXPECT_EQ(m.fe.selectedMission.missionId, "QM11");
    EXPECT_EQ(m.fe.campaignIndex, -1);
}

TEST(MenuScreens, OptionSteppingAndSliders) {
    Menus m;
    vtr::enterScreen(m.fe, vtr::kScreenOptions);
    // A reference into the roster, so the checks below see each change at once.
    vtr::Options& o = m.fe.roster.options;
    // The values sit near their limits: 5 drops to 0 and 95 rises to 100, not beyond, while 25
    // shows the full step of ten.
    o.soundVolume = 5;
    vtr::frontEndAction(m.fe, 400);
    EXPECT_EQ(o.soundVolume, 0);
    o.musicVolume = 95;
    vtr::frontEndAction(m.fe, 404);
    EXPECT_EQ(o.musicVolume, 100);
    o.viewDistance = 25;
    vtr::frontEndAction(m.fe, 406);
    EXPECT_EQ(o.viewDistance, 15);

    // Dragging: every frame while the button is held over the slider.
    vtr::frontEndMouse(m.fe, 250 + 161, 360, true);
    vtr::frontEndStep(m.fe);
    EXPECT_EQ(o.soundVolume, 50);
    vtr::frontEndMouse(m.fe, 250 + 322 - 1, 360, true);
    vtr::frontEndStep(m.fe);
    EXPECT_EQ(o.soundVolume, 99);
    // Left of the slider the mouse is over the lowering area; the value from a position left of
    // the bar is 0.
    m.fe.mouseX = 200;
    vtr::frontEndAction(m.fe, 402);
    EXPECT_EQ(o.soundVolume, 0);
    // Releases the button, so the drag doesn't go on into the clicks below.
    vtr::frontEndMouse(m.fe, 0, 0, false);

    m.click(410);
    EXPECT_FALSE(o.highDetail);
    vtr::enterScreen(m.fe, vtr::kScreenMoreOptions);
    m.click(411);
    EXPECT_EQ(o.controller, 0);
    m.clickAt(560, 125);  // right half of the controller bar
    EXPECT_EQ(o.controller, 1);
    m.click(414);
    EXPECT_TRUE(o.fullscreen);
    m.click(416);
    EXPECT_FALSE(o.gEffects);
    m.click(417);
    EXPECT_TRUE(o.hdModels);
}

TEST(MenuScreens, MapScrollsWithKeysAndHeldAreas) {
    Menus m;
    vtr::frontEndAction(m.fe, 1);
    vtr::frontEndAction(m.fe, 10);
    vtr::frontEndAction(m.fe, 51);
    ASSERT_EQ(m.fe.screen, vtr::kScreenMap);
    m.fe.mapScrollX = 4;
    vtr::frontEndKey(m.fe, kVkLeft);
    EXPECT_EQ(m.fe.mapScrollX, 0);  // clamped
    vtr::frontEndKey(m.fe, kVkRight);
    EXPECT_EQ(m.fe.mapScrollX, 8);
    // Up and Down scroll too, and leave the focus where it was.
    m.fe.mapScrollY = 4;
    m.fe.focus = -1;
    vtr::frontEndKey(m.fe, kVkUp);
    EXPECT_EQ(m.fe.mapScrollY, 0);  // clamped
    vtr::frontEndKey(m.fe, kVkDown);
    vtr::frontEndKey(m.fe, kVkDown);
    EXPECT_EQ(m.fe.mapScrollY, 16);
    EXPECT_EQ(m.fe.focus, -1);
    EXPECT_EQ(m.fe.screen, vtr::kScreenMap);
    // Tab still reaches the map's button.
    vtr::frontEndKey(m.fe, kVkTab);
    EXPECT_GE(m.fe.focus, 0);
    m.fe.mapScrollY = 100;
    // The lower edge scrolls down while held; the press frame runs the click and the hold.
    vtr::frontEndMouse(m.fe, 250, 470, true);
    for (int k = 0; k < 3; ++k)
        vtr::frontEndStep(m.fe);
    EXPECT_EQ(m.fe.mapScrollY, 132);
    m.fe.mapScrollY = 540;
    vtr::frontEndStep(m.fe);
    EXPECT_EQ(m.fe.mapScrollY, vtr::kMapScrollMaxY);
}

TEST(MenuText, NumberTemplatesAreFilledWithoutPrintf) {
    // Templates are plain data: %d and %i count as number fields, a width pads with spaces, %%
    // becomes one percent sign, and %s and %n are copied as they stand.
    const struct {
        const char* templ;
        int value;
        const char* out;
    } cases[] = {
        {"MISSION %d", 7, "MISSION 7"},
        {"%2d AIM-9", 4, " 4 AIM-9"},
        {"%s %n %d %d", 3, "%s %n 3 %d"},  // only the first number field, nothing else
        {"100%% %i", 5, "100% 5"},
        {"NO FIELD", 1, "NO FIELD"},
        {"TRAILING %", 1, "TRAILING %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vtr::fillNumber(c.templ, c.value), c.out) << c.templ;
}

}  // namespace

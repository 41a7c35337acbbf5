// The menus' behaviour: mouse, keys, characters and the actions of every screen.
#include <algorithm>

#include "cockpit/frame640.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "frontend/display_rows.h"
#include "frontend/front_end.h"
#include "frontend/front_end_settings.h"

namespace vtr {

namespace {

// Windows virtual key codes, as the window's key messages carry them.
constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20,
              kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;

// Indexed by fe.screen: Escape runs the entry as an action through frontEndAction, so 7 quits and
// 12, 31, 40 and 70 save and go to the main screen. The entries must stay in the order of the
// screen numbers. The controls screen never gets here, because frontEndKey handles it first.
constexpr std::array<int, kScreenCount> kEscapeActions = {7,  12, 31, 40, 52,  60,  70,
                                                          80, 90, 95, 900, 900, 82};

constexpr int kBriefingWrapWidth = 247;

const std::vector<Button>& currentButtons(const FrontEnd& fe) {
    return activeButtons(fe);
}

// The question's two buttons, framed text buttons below its box.
const std::vector<Button>& questionButtons() {
    // Built once, on first use. The order matters: createPilot sets the focus to index 1, which
    // must stay the button that keeps the pilot.
    static const std::vector<Button> buttons = [] {
        std::vector<Button> list;
        list.push_back(areaButton(kActionReplacePilot, 180, 262, 130, 22, kButtonNormal));
        list.push_back(areaButton(kActionKeepPilot, 330, 262, 130, 22, kButtonNormal));
        return list;
    }();
    return buttons;
}

// Where a new pilot goes first: the first free slot, or the first slot when none is free.
int firstFreeSlot(const Roster& roster) {
    for (int k = 0; k < kPilotSlotCount; ++k) {
        if (!holdsPilot(roster.slots[static_cast<size_t>(k)]))
            return k;
    }
    // Slot 0 holds a pilot in this case, so createPilot will ask before it replaces him.
    return 0;
}

// The scroll actions step by 8 without checking the edges; frontEndAction calls this after its
// switch to bring the position back into range.
void clampMapScroll(FrontEnd& fe) {
    fe.mapScrollX = std::clamp(fe.mapScrollX, 0, kMapScrollMaxX);
    fe.mapScrollY = std::clamp(fe.mapScrollY, 0, kMapScrollMaxY);
}

// The result can be dropped: the called saveRoster warns about a failed write and notes it in
// fe.saveFailed itself.
void save(FrontEnd& fe) {
    saveRoster(fe);
}

// Fills the name field from the chosen slot, cut to the length that typing allows. A slot number
// out of range empties the field, and createPilot then refuses to go on.
void copySlotName(FrontEnd& fe) {
    if (fe.newPilotSlot >= 0 && fe.newPilotSlot < kPilotSlotCount) {
        fe.nameEdit = fe.roster.slots[static_cast<size_t>(fe.newPilotSlot)].name;
        if (fe.nameEdit.size() > kPilotNameLength)
            fe.nameEdit.resize(kPilotNameLength);
    } else {
        fe.nameEdit.clear();
    }
}

// The selection must be stored before prepareBriefing, which builds its text from it. A campaign
// of -1 marks a mission from the quick list; returnTo is the screen that action 52 goes back to.
void selectMission(FrontEnd& fe, const MissionEntry& entry, int campaign, int returnTo) {
    fe.selectedMission = entry;
    fe.hasSelection = true;
    fe.campaignIndex = campaign;
    fe.returnScreen = returnTo;
    prepareBriefing(fe);
    enterScreen(fe, kScreenBriefing);
}

int quickPages(const FrontEnd& fe) {
    // The + 4 rounds up for pages of five rows, as many as the row actions 100 to 104: 11 missions
    // give 15 / 5 = 3 pages. An empty list still counts as one page, so the last page number is
    // never below 0.
    return std::max(1, (static_cast<int>(fe.quickMissions.size()) + 4) / kQuickPageRows);
}

int briefingPages(const FrontEnd& fe) {
    // The + 17 rounds up for pages of 18 lines: 19 lines give 36 / 18 = 2 pages. No text at all
    // still counts as one page.
    return std::max(1, (static_cast<int>(fe.briefingLines.size()) + 17) / kBriefingPageLines);
}

// Options of the two options screens.
int sliderValue(int mouseX, int left, int width) {
    // Multiplying before dividing keeps the fraction in whole numbers: with left 250 and width
    // 322, a mouse at 411 gives 161 * 100 / 322 = 50. A mouse beyond either end of the track gives
    // 0 or 100.
    return std::clamp((mouseX - left) * 100 / width, 0, 100);
}
// A result below 11 drops to 0, so 25 becomes 15, but 20 becomes 0 and not 10.
void lowerBy10(int32_t& v) {
    v -= 10;
    if (v < 11)
        v = 0;
}
void raiseBy10(int32_t& v) {
    v = std::min(100, v + 10);
}

// Changes the options in memory only; they reach the save file when actions 70 or 95 leave the
// options screens, or with another save before that. The slider cases read fe.mouseX, which lets
// frontEndStep repeat them while the button is held.
void optionAction(FrontEnd& fe, int id) {
    Options& o = fe.roster.options;
    switch (id) {
        case 400:
            lowerBy10(o.soundVolume);
            break;
        case 401:
            raiseBy10(o.soundVolume);
            break;
        case 402:
            // The track runs from x = 250, which gives 0, to x = 572, which gives 100.
            o.soundVolume = sliderValue(fe.mouseX, 250, 322);
            break;
        case 403:
            lowerBy10(o.musicVolume);
            break;
        case 404:
            raiseBy10(o.musicVolume);
            break;
        case 405:
            o.musicVolume = sliderValue(fe.mouseX, 250, 322);
            break;
        case 406:
            lowerBy10(o.viewDistance);
            break;
        case 407:
            raiseBy10(o.viewDistance);
            break;
        case 408:
            // This track starts further right but also ends at x = 572, as 330 + 242.
            o.viewDistance = sliderValue(fe.mouseX, 330, 242);
            break;
        case 409:
            o.highDetail = true;
            break;
        case 410:
            o.highDetail = false;
            break;
        case 411:
            o.controller = 0;
            break;
        case 412:
            o.controller = 1;
            break;
        case 413:
            o.controller = fe.mouseX >= 500 ? 1 : 0;
            break;
        case 414:
            // A toggle must run once per press, so its action is not among those frontEndStep
            // repeats for a held button; there it would flip at every step.
            o.fullscreen = !o.fullscreen;
            break;
        case 415:
            o.gEffects = true;
            break;
        case 416:
            o.gEffects = false;
            break;
        case 417:
            o.hdModels = true;
            break;
        case 418:
            o.hdModels = false;
            break;
        default:
            break;
    }
}

// replacing: the player has said that the pilot in the slot may go.
void createPilot(FrontEnd& fe, bool replacing) {
    // The first mission of campaign 0 must exist, because a new pilot goes straight to its
    // briefing at the end of this function.
    if (fe.newPilotSlot < 0 || fe.newPilotSlot >= kPilotSlotCount || fe.nameEdit.empty() ||
        fe.campaigns.empty() || fe.campaigns[0].empty())
        return;
    PilotSlot& slot = fe.roster.slots[static_cast<size_t>(fe.newPilotSlot)];
    if (holdsPilot(slot) && !replacing) {
        // A pilot and his career are not replaced without a question; the safe answer has the
        // keyboard focus.
        fe.confirmReplace = true;
        // The hovered index belongs to the screen's own buttons; from here activeButtons returns
        // the question's list, where the same number means another button.
        fe.hovered = -1;
        fe.focus = 1;
        return;
    }
    // Assigning a fresh PilotSlot also drops the old pilot's career, which the field assignments
    // below do not touch.
    slot = PilotSlot{};
    slot.campaign = 0;
    slot.mission = 0;
    slot.name = fe.nameEdit;
    slot.finished = false;
    slot.highestCampaign = 0;
    // Set before the save, so that the file's cur record already names the new pilot.
    fe.roster.currentPilot = fe.newPilotSlot;
    save(fe);
    selectMission(fe, fe.campaigns[0][0], 0, kScreenNewPilot);
}

// Does nothing for a finished career, an empty campaign or a campaign number outside the loaded
// lists. The last can come from a save file, whose reader lets campaign numbers up to 999 through.
void continuePilot(FrontEnd& fe, int k) {
    if (k < 0 || k >= kPilotSlotCount)
        return;
    const PilotSlot& slot = fe.roster.slots[static_cast<size_t>(k)];
    if (slot.finished || slot.campaign < 0 ||
        slot.campaign >= static_cast<int>(fe.campaigns.size()) ||
        fe.campaigns[static_cast<size_t>(slot.campaign)].empty())
        return;
    const auto& campaign = fe.campaigns[static_cast<size_t>(slot.campaign)];
    // A saved mission number past the end falls back to the last mission: 12 in a campaign of 10
    // becomes 9. The check for an empty campaign above is needed here, since std::clamp requires
    // its upper bound not to lie below the lower one.
    const int mission = std::clamp(slot.mission, 0, static_cast<int>(campaign.size()) - 1);
    // Not written to disk at this point; the change goes out with the next save.
    fe.roster.currentPilot = k;
    selectMission(fe, campaign[static_cast<size_t>(mission)], slot.campaign, kScreenContinue);
}

void startEditorMission(FrontEnd& fe) {
    if (!editorStartAllowed(fe.quickOptions))
        return;
    // The region is brought into 0 to 3 before editorMissionId reads the options to form the
    // mission's name.
    fe.quickOptions.values[kRegion] = std::clamp(fe.quickOptions.values[kRegion], 0, 3);
    fe.missionToStart = editorMissionId(fe.quickOptions);
    fe.quickFlag = true;
    fe.passScoreStart = false;
    fe.debrief.passFlag = 0;
    // With no selection, currentSelection reports none, so the outcome of this flight is not
    // booked on a mission chosen earlier.
    fe.hasSelection = false;
    fe.campaignIndex = -1;
    fe.result = kStartMission;
}

// The map's World: the selected mission as the flight would load it, never stepped.
void loadBriefingWorld(FrontEnd& fe) {
    // Cleared first, so that each early return below leaves the map marked as not loaded and
    // scrolled to its corner.
    fe.briefingWorldLoaded = false;
    fe.mapScrollX = fe.mapScrollY = 0;
    if (!fe.hasSelection || !fe.archive || !fe.image)
        return;
    std::string error;
    fe.briefingWorldLoaded = fe.briefingWorld.startMission(
        *fe.archive, *fe.image, fe.selectedMission.missionId, nullptr, false, error);
    if (!fe.briefingWorldLoaded)
        return;
    // Places the first unit of the player's side 250 across and 240 down in the view. World units
    // are divided by 64 and z is flipped, as it grows against the map's y: x = z = 32768 gives 512
    // - 250 = 262 and 512 - 240 = 272 before clamping.
    for (const sim::Unit& u : fe.briefingWorld.units) {
        if (u.side == sim::kSidePlayer) {
            fe.mapScrollX = static_cast<int>(u.x / 64) - 250;
            fe.mapScrollY = static_cast<int>((65536 - u.z) / 64) - 240;
            break;
        }
    }
    // A unit near an edge gives a position outside the map: x = 6400 gives 100 - 250 = -150, which
    // is held at 0.
    clampMapScroll(fe);
}

}  // namespace

// The one place that decides which buttons are live, for mouse and keyboard alike. An open
// question hides the screen's own buttons. The controls screen is tested before the clamp, which
// could otherwise turn its number into another screen's. The result is a reference to the current
// list, so callers must ask again after an action that may change the screen.
const std::vector<Button>& activeButtons(const FrontEnd& fe) {
    if (fe.confirmReplace && fe.screen == kScreenNewPilot)
        return questionButtons();
    if (fe.screen == kScreenControls)
        return fe.controls.buttons;
    return fe.buttonLists[static_cast<size_t>(std::clamp(fe.screen, 0, kScreenCount - 1))];
}

// Campaign -1 stands both for a quick mission and for no selection; only the selected flag tells
// the two apart.
MissionSelection currentSelection(const FrontEnd& fe) {
    MissionSelection s;
    s.selected = fe.hasSelection;
    s.campaign = fe.hasSelection ? fe.campaignIndex : -1;
    s.index = fe.hasSelection ? fe.selectedMission.index : 0;
    return s;
}

// The selection must still be that of the mission just flown. The result is saved before the
// debriefing appears, so it is not lost if the program ends there.
void recordResult(FrontEnd& fe, const sim::MissionOutcome& result) {
    recordResult(fe.roster, currentSelection(fe), result, fe.debrief);
    save(fe);
    enterScreen(fe, kScreenDebriefing);
}

// Lets the overload that works on the roster decide the next step, then applies it: selection
// first, then videos, save and screen. The selection has to come first, because the briefing is
// prepared from it.
void continueCampaign(FrontEnd& fe) {
    const ContinueStep step = continueCampaign(fe.roster, currentSelection(fe), fe.debrief,
                                               fe.campaigns);
    const MissionSelection& s = step.selection;
    // Stays null when nothing is selected or the campaign number lies past the loaded lists; the
    // selection is then cleared instead of keeping the mission just flown.
    const std::vector<MissionEntry>* list = nullptr;
    if (s.selected && s.campaign >= 0 && s.campaign < static_cast<int>(fe.campaigns.size()))
        list = &fe.campaigns[static_cast<size_t>(s.campaign)];
    else if (s.selected && s.campaign < 0)
        list = &fe.quickMissions;
    if (list && s.index >= 0 && s.index < static_cast<int>(list->size())) {
        fe.hasSelection = true;
        fe.selectedMission = (*list)[static_cast<size_t>(s.index)];
        fe.campaignIndex = s.campaign;
    } else {
        fe.hasSelection = false;
        fe.campaignIndex = -1;
    }
    // Appended, so videos already waiting keep their place ahead of these.
    fe.videoQueue.insert(fe.videoQueue.end(), step.videos.begin(), step.videos.end());
    if (step.saveRoster)
        save(fe);
    switch (step.next) {
        case ContinueScreen::MainMenu:
            enterScreen(fe, kScreenMain);
            break;
        case ContinueScreen::MedalScreen:
            // Leaving the medals uses action 82, which goes to previousScreen; without this line
            // it could return to a screen remembered from an earlier visit.
            fe.previousScreen = kScreenMain;
            enterScreen(fe, kScreenMedals);
            break;
        case ContinueScreen::Briefing:
            // A step that asks for a briefing but names no mission in the lists goes to the main
            // screen, as there would be no text to show and action 50 would do nothing.
            if (!fe.hasSelection) {
                enterScreen(fe, kScreenMain);
                break;
            }
            prepareBriefing(fe);
            enterScreen(fe, kScreenBriefing);
            break;
    }
}

// Must be called whenever the selection changes, since enterScreen does not do it. Coming back
// from the map therefore keeps the page the player was on.
void prepareBriefing(FrontEnd& fe) {
    fe.briefingPage = 0;
    fe.briefingLines.clear();
    if (!fe.hasSelection)
        return;
    // The mission's own description serves as the text unless the archive holds a member named
    // after the mission id with .TXT, which replaces it entirely.
    std::string text = fe.selectedMission.description;
    if (fe.archive) {
        if (const MemberView file = fe.archive->find(fe.selectedMission.missionId + ".TXT")) {
            const auto bytes = file.span();
            text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    }
    fe.briefingLines = Frame640::wrapText(fe.font, text, kBriefingWrapWidth);
}

// Hover, focus and a pending click refer to the old screen's button list, so they are dropped
// before they could be applied to the new one. Entering the new pilot screen always picks a slot
// again and discards a typed name; entering the map loads its world afresh.
void enterScreen(FrontEnd& fe, int screen) {
    fe.screen = screen == kScreenControls ? screen : std::clamp(screen, 0, kScreenCount - 1);
    fe.hovered = -1;
    fe.focus = -1;
    fe.clicked = false;
    fe.confirmReplace = false;
    if (fe.screen == kScreenNewPilot) {
        fe.newPilotSlot = firstFreeSlot(fe.roster);
        copySlotName(fe);
    } else if (fe.screen == kScreenMap) {
        loadBriefingWorld(fe);
    }
}

// Mouse clicks, held buttons and keys all end here. Ranges of ids are handled first and return at
// once; single ids go through the switch. An action that ends the menus only sets fe.result, which
// frontEndStep or frontEndKey hands to the caller.
void frontEndAction(FrontEnd& fe, int id) {
    // Counts actions, not presses: the repeats of a held slider and actions started by keys are
    // included.
    ++fe.clickCounter;
    if (id >= 100 && id <= 104) {
        const int n = static_cast<int>(fe.quickMissions.size());
        // A click on a row past the end picks the last mission: with five rows a page and 12
        // missions, id 104 on page 2 gives 14, held at 11. With an empty list the choice is 0, and
        // action 10 checks for that case.
        fe.quickChoice = std::clamp(fe.quickPage * kQuickPageRows + id - 100, 0, std::max(0, n - 1));
        return;
    }
    // Stands before the slot actions, so the slot the question is about cannot change while it is
    // open.
    if (fe.confirmReplace && id != kActionReplacePilot && id != kActionKeepPilot)
        return;  // only the question's answers while it is asked
    if (id >= 200 && id <= 299) {
        // Ids 200 to 206 choose a slot; the rest of the range chooses none. Either way the name
        // field is filled anew and typed text is lost.
        fe.newPilotSlot = id <= 206 ? id - 200 : kNoSlot;
        copySlotName(fe);
        return;
    }
    if (id >= 300 && id <= 306) {
        continuePilot(fe, id - 300);
        return;
    }
    if (id >= 400 && id <= 418) {
        optionAction(fe, id);
        return;
    }
    if (id >= kActionResolutionFirst && id <= kActionDisplayLast) {
        // These settings are stored through saveSettings, apart from the roster, and only when the
        // row action reports true.
        if (displayRowAction(fe.settings, id))
            saveSettings(fe);
        return;
    }
    if (id >= kActionControlsDefaults && id <= kActionOpenControls) {
        controlsAction(fe, id);
        return;
    }
    if (id >= 1000 && id <= 1099) {
        // Two ids per value, the odd one raising it: 1006 lowers value 3 and 1007 raises it.
        stepEditorValue(fe.quickOptions, (id - 1000) / 2, (id % 2) ? 1 : -1);
        return;
    }
    if (id >= 1200 && id <= 1214) {
        // Three groups of five choices: 1208 means choice 3 in group 1.
        chooseEditorAmmo(fe.quickOptions, (id - 1200) / 5, (id - 1200) % 5);
        return;
    }
    switch (id) {
        case 1:
            enterScreen(fe, kScreenQuick);
            break;
        case 2:
            enterScreen(fe, kScreenNewPilot);
            break;
        case 3:
            enterScreen(fe, kScreenContinue);
            break;
        case 5:
            enterScreen(fe, kScreenOptions);
            break;
        case 6:
            fe.videoQueue.push_back("HCREDITS.KDV");
            break;
        case 7:
            fe.result = kQuit;
            break;
        case 10:
            if (!fe.quickMissions.empty()) {
                const size_t k = static_cast<size_t>(
                    std::clamp(fe.quickChoice, 0, static_cast<int>(fe.quickMissions.size()) - 1));
                selectMission(fe, fe.quickMissions[k], -1, kScreenQuick);
            }
            break;
        case 11:
            enterScreen(fe, kScreenEditorEnemy);
            break;
        case 12:
        case 31:
        case 40:
        case 70:
            // Option changes live only in memory until a save such as this one.
            save(fe);
            enterScreen(fe, kScreenMain);
            break;
        case 20:
            fe.quickPage = std::max(0, fe.quickPage - 1);
            break;
        case 21:
            fe.quickPage = std::min(quickPages(fe) - 1, fe.quickPage + 1);
            break;
        case 30:
            createPilot(fe, false);
            break;
        case kActionReplacePilot:
            // Does nothing unless the question is open. The flag is cleared before createPilot
            // runs, as that function can return early and would leave the question standing.
            if (fe.confirmReplace) {
                fe.confirmReplace = false;
                fe.focus = -1;
                createPilot(fe, true);
            }
            break;
        case kActionKeepPilot:
            fe.confirmReplace = false;
            fe.hovered = -1;
            fe.focus = -1;
            break;
        case 50:
            // quickFlag stands for the editor's options, not for the quick list: a mission picked
            // from that list also starts with it false, so startOptions gives it none.
            if (fe.hasSelection) {
                fe.missionToStart = fe.selectedMission.missionId;
                fe.quickFlag = false;
                // The one-shot pass-score flag goes with the next campaign flight.
                fe.passScoreStart = fe.campaignIndex >= 0 && fe.debrief.passFlag != 0;
                if (fe.campaignIndex >= 0)
                    fe.debrief.passFlag = 0;
                fe.result = kStartMission;
            }
            break;
        case 51:
            enterScreen(fe, kScreenMap);
            break;
        case 52:
            enterScreen(fe, fe.returnScreen);
            break;
        case 53:
            enterScreen(fe, kScreenStatistics);
            break;
        case 54:
            fe.briefingPage = std::max(0, fe.briefingPage - 1);
            break;
        case 55:
            fe.briefingPage = std::min(briefingPages(fe) - 1, fe.briefingPage + 1);
            break;
        case 60:
            enterScreen(fe, kScreenBriefing);
            break;
        case 61:
            fe.mapScrollY -= 8;
            break;
        case 62:
            fe.mapScrollY += 8;
            break;
        case 63:
            fe.mapScrollX -= 8;
            break;
        case 64:
            fe.mapScrollX += 8;
            break;
        case 71:
            enterScreen(fe, kScreenMoreOptions);
            break;
        case 80:
            enterScreen(fe, fe.hasSelection ? kScreenBriefing : kScreenMain);
            break;
        case 81:
            fe.previousScreen = fe.screen;
            enterScreen(fe, kScreenMedals);
            break;
        case 82:
            enterScreen(fe, fe.previousScreen);
            break;
        case 90:
            continueCampaign(fe);
            break;
        case 95:
            save(fe);
            enterScreen(fe, kScreenOptions);
            break;
        case 900:
            enterScreen(fe, kScreenQuick);
            break;
        case 901:
            enterScreen(fe, kScreenEditorFriendly);
            break;
        case 902:
            enterScreen(fe, kScreenEditorEnemy);
            break;
        case 903:
            startEditorMission(fe);
            break;
        default:
            break;
    }
    // Runs after any single-id action on the map, which is why cases 61 to 64 need no bounds of
    // their own.
    if (fe.screen == kScreenMap)
        clampMapScroll(fe);
}

// Only records the mouse; the action runs in the next frontEndStep. A click is the change from up
// to down, so holding the button does not repeat it, and a press released before the next step
// still counts.
void frontEndMouse(FrontEnd& fe, int x, int y, bool button) {
    if (button && !fe.buttonDown)
        fe.clicked = true;
    fe.buttonDown = button;
    fe.mouseX = x;
    fe.mouseY = y;
    fe.hovered = -1;
    // Negative coordinates leave nothing hovered, so a click there has no effect.
    if (x < 0 || y < 0)
        return;
    const std::vector<Button>& list = currentButtons(fe);
    for (size_t i = 0; i < list.size(); ++i) {
        // Where buttons overlap, the one earlier in the list wins.
        if (list[i].contains(x, y)) {
            fe.hovered = static_cast<int>(i);
            fe.lastHovered = fe.hovered;
            break;
        }
    }
}

int frontEndStep(FrontEnd& fe) {
    if (fe.clicked) {
        fe.clicked = false;
        const std::vector<Button>& list = currentButtons(fe);
        // The index is checked against the list as it is now, which may be shorter than the one it
        // was found in.
        if (fe.hovered >= 0 && static_cast<size_t>(fe.hovered) < list.size()) {
            const Button& b = list[static_cast<size_t>(fe.hovered)];
            if (!b.disabled)
                frontEndAction(fe, b.action);
        }
    }
    // Held: the map scrolls and the sliders follow the mouse. A screen change above cleared
    // the hover, so nothing of the old screen runs here.
    const std::vector<Button>& list = currentButtons(fe);
    if (fe.buttonDown && fe.hovered >= 0 && static_cast<size_t>(fe.hovered) < list.size()) {
        const Button& b = list[static_cast<size_t>(fe.hovered)];
        const bool scroll = fe.screen == kScreenMap && b.kind == kButtonArea;
        // These are the optionAction cases that read fe.mouseX. A new slider must be listed here
        // too, or it will react to clicks but not to dragging.
        const bool drag = (fe.screen == kScreenOptions || fe.screen == kScreenMoreOptions) &&
                          (b.action == 402 || b.action == 405 || b.action == 408 ||
                           b.action == 413);
        if (scroll || drag)
            frontEndAction(fe, b.action);
    }
    // Handed out once and reset, so a start or quit is not reported again at the next step.
    const int result = fe.result;
    fe.result = kStay;
    return result;
}

namespace {

// Tab and the arrows walk the enabled buttons that Tab can reach.
void moveFocus(FrontEnd& fe, int direction) {
    // Tries each button at most once, so a list with nothing to focus ends the search and leaves
    // the focus as it was. Without a focus the walk starts at the first or last button. Adding n
    // keeps the remainder from going negative: from 0 backwards among 5 gives (0 - 1 + 5) % 5 = 4.
    const std::vector<Button>& list = currentButtons(fe);
    const int n = static_cast<int>(list.size());
    if (n == 0)
        return;
    int i = fe.focus;
    for (int tries = 0; tries < n; ++tries) {
        if (i < 0)
            i = direction > 0 ? 0 : n - 1;
        else
            i = (i + direction + n) % n;
        const Button& b = list[static_cast<size_t>(i)];
        if (!b.disabled && b.kind != kButtonArea) {
            fe.focus = i;
            return;
        }
    }
}

}  // namespace

int frontEndKey(FrontEnd& fe, int virtualKey) {
    // Tested before everything else, so the controls screen receives every key itself, Escape and
    // Tab included.
    if (fe.screen == kScreenControls) {
        controlsKey(fe, virtualKey);
        return kStay;
    }
    if (fe.screen == kScreenOptions && virtualKey == kOpenControlsKey) {
        frontEndAction(fe, kActionOpenControls);
        return kStay;
    }
    switch (virtualKey) {
        case kVkBack:
            // The name cannot be edited while the question is open, so the answer applies to the
            // name that was entered.
            if (fe.screen == kScreenNewPilot && !fe.confirmReplace && !fe.nameEdit.empty())
                fe.nameEdit.pop_back();
            break;
        // On the map the arrows scroll in all four directions, like its edge areas; its only
        // button stays reachable with Tab.
        case kVkTab:
            moveFocus(fe, 1);
            break;
        case kVkDown:
            if (fe.screen == kScreenMap)
                frontEndAction(fe, 62);
            else
                moveFocus(fe, 1);
            break;
        case kVkUp:
            if (fe.screen == kScreenMap)
                frontEndAction(fe, 61);
            else
                moveFocus(fe, -1);
            break;
        case kVkReturn:
        case kVkSpace: {
            const std::vector<Button>& list = currentButtons(fe);
            // Return and Space do nothing until something has the focus. When the replace question
            // opens, that is the button that keeps the pilot.
            if (fe.focus >= 0 && static_cast<size_t>(fe.focus) < list.size()) {
                const Button& b = list[static_cast<size_t>(fe.focus)];
                if (!b.disabled)
                    frontEndAction(fe, b.action);
            }
            break;
        }
        case kVkEscape:
            // Escape on the open question answers it by keeping the pilot and stays on the screen.
            frontEndAction(fe, fe.confirmReplace ? kActionKeepPilot
                                                 : kEscapeActions[static_cast<size_t>(fe.screen)]);
            break;
        case kVkLeft:
            if (fe.screen == kScreenMap)
                frontEndAction(fe, 63);
            break;
        case kVkRight:
            if (fe.screen == kScreenMap)
                frontEndAction(fe, 64);
            break;
        default:
            break;
    }
    const int result = fe.result;
    fe.result = kStay;
    return result;
}

void frontEndChar(FrontEnd& fe, uint32_t code) {
    if (fe.screen != kScreenNewPilot || fe.confirmReplace || fe.newPilotSlot < 0 ||
        fe.newPilotSlot >= kPilotSlotCount)
        return;
    // Letters are raised to capitals before the test. An underscore is not accepted: the save file
    // writes spaces as underscores, so one in a name would be read back as a space.
    if (code >= 'a' && code <= 'z')
        code = code - 'a' + 'A';
    const bool accepted =
        code == ' ' || code == '-' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
    if (accepted && fe.nameEdit.size() < kPilotNameLength)
        fe.nameEdit.push_back(static_cast<char>(code));
}

// Null unless the mission comes from the editor. Otherwise the result points into the caller's
// storage, which must live as long as the pointer is used.
const sim::MissionOptions* startOptions(const FrontEnd& fe, sim::MissionOptions& storage) {
    if (!fe.quickFlag)
        return nullptr;
    storage = toMissionOptions(fe.quickOptions);
    return &storage;
}

}  // namespace vtr

// Front-end state and its set-up: the menu pictures, the menu font, the texts of the image and
// the missions of the mission list.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cockpit/bitmap_font.h"
#include "data/indexed_image.h"
#include "frontend/roster.h"
#include "frontend/save_file.h"
#include "frontend/settings_file.h"

#include "frontend/buttons.h"
#include "frontend/control_bindings.h"
#include "frontend/controls_screen.h"
#include "frontend/debriefing.h"
#include "frontend/quick_editor.h"
#include "frontend/settings_file.h"
#include "sim/world.h"

namespace vtr {

class ResourceArchive;
class LegacyImage;

struct MissionEntry {
    std::string missionId;       // the list's file name without its extension
    std::string name;            // the mission title, upper-cased
    std::string description;     // the briefing text of the mission file
    int region = 0;              // terrain set - 1; 0..3 select a map picture
    int timeOfDay = 0;           // 0..4
    int campaign = -1;           // -1 for quick missions
    int index = 0;               // position within its list
    std::array<int, 3> loads{};  // starting ammunition of the three weapon stations
    int fuel = 5000;             // pounds
};

// Backgrounds of screens 0..12, in screen order.
inline constexpr std::array<const char*, 13> kScreenPictureNames = {
    "MAIN.PCX",    "Q_LOGO.PCX",   "NC_LOGO.PCX",  "CC_LOGO.PCX",  "MLOGO.PCX",
    "MISSMAP.PCX", "OPT_LOGO.PCX", "PLYRSTAT.PCX", "PLYRSTAT.PCX", "MOOPTS.PCX",
    "ENEMY.PCX",   "FRIENDLY.PCX", "MED_TEST.PCX"};
// Region 0..3 maps, and the unit icon sheets.
inline constexpr std::array<const char*, 4> kMapPictureNames = {"BLUEISLD.PCX", "BLUESNOW.PCX",
                                                                "BLUEDSRT.PCX", "BLUEJNGL.PCX"};
inline constexpr std::array<const char*, 3> kIconSheetNames = {"ICONS_G.PCX", "ICONS_R.PCX",
                                                               "ICONS_B.PCX"};

// Screen numbers.
enum Screen : int {
    kScreenMain = 0,
    kScreenQuick = 1,
    kScreenNewPilot = 2,
    kScreenContinue = 3,
    kScreenBriefing = 4,
    kScreenMap = 5,
    kScreenOptions = 6,
    kScreenStatistics = 7,
    kScreenDebriefing = 8,
    kScreenMoreOptions = 9,
    kScreenEditorEnemy = 10,
    kScreenEditorFriendly = 11,
    kScreenMedals = 12,
    // Our own screen, reached from the options screen; it has no picture or button list of its
    // own among the others'.
    kScreenControls = 13,
};

// Answers of frontEndStep and frontEndKey.
enum FrontEndResult : int { kStay = 0, kStartMission = 1, kQuit = 2 };

inline constexpr int kNoSlot = 7;
inline constexpr int kQuickPageRows = 5;
inline constexpr int kBriefingPageLines = 18;
inline constexpr int kMapScrollMaxX = 524;
inline constexpr int kMapScrollMaxY = 544;

struct FrontEnd {
    bool active = true;
    std::string savePath;
    // Writes the save file; the set-up gives the platform's interruption-safe writer.
    SaveWriter writeFile;
    // Read when savePath holds no file: the program folder's save while the pilots are kept in
    // the user's folder (an installed copy, or a program folder that became read-only).
    std::string olderSavePath;
    // A save file that was not read whole: moved aside before anything is written over it.
    std::string saveToKeep;
    SaveFileServices saveServices;
    // The last save did not reach the file; the screens say so until one does.
    bool saveFailed = false;
    Roster roster;  // the pilots, the options and the all-time statistics
    // vtrnative.cfg beside the save file: what the save file's format has no place for.
    Settings settings;
    std::string settingsPath;
    // The key.* settings in force; settingsRevision counts every change of a setting.
    KeyBindings keyBindings;
    int settingsRevision = 0;
    ControlsScreen controls;

    std::array<IndexedImage, 13> screenPictures;
    IndexedImage medalStrip;  // MSTRIP.PCX
    IndexedImage buttons;     // BUTTONS.PCX
    IndexedImage cursor;      // CURSOR.PCX
    IndexedImage loading;     // LOADING.PCX
    // Optional: a missing map or sheet only leaves its drawing out.
    std::array<IndexedImage, 4> maps;
    std::array<bool, 4> mapLoaded{};
    std::array<IndexedImage, 3> iconSheets;
    std::array<bool, 3> iconSheetLoaded{};
    BitmapFont font;  // FATFNT.BMP

    std::array<std::string, 4> regionNames;
    std::array<std::string, 5> timeOfDayNames;

    std::vector<MissionEntry> quickMissions;
    std::vector<std::vector<MissionEntry>> campaigns;

    // ---- Menu state ----
    // Where missions, briefings and the map's World come from; set by frontEndSetUp.
    const ResourceArchive* archive = nullptr;
    const LegacyImage* image = nullptr;

    std::vector<std::string> videoQueue;
    QuickMissionOptions quickOptions;
    bool quickFlag = false;
    int clickCounter = 0;
    std::string missionToStart;
    int screen = kScreenMain;
    std::array<std::vector<Button>, kScreenCount> buttonLists;

    int mouseX = -1, mouseY = -1;
    bool buttonDown = false;
    bool clicked = false;
    int hovered = -1;
    int focus = -1;
    int lastHovered = -1;
    int quickPage = 0;
    int briefingPage = 0;
    int newPilotSlot = 0;
    int result = kStay;
    // Chosen on the quick-mission list (page × 5 + row).
    int quickChoice = 0;
    bool hasSelection = false;
    MissionEntry selectedMission;
    int campaignIndex = -1;
    std::vector<std::string> briefingLines;
    // Loaded with the selected mission for the map only; never stepped.
    sim::World briefingWorld;
    bool briefingWorldLoaded = false;
    int mapScrollX = 0, mapScrollY = 0;
    int returnScreen = kScreenMain;
    int previousScreen = kScreenMain;
    // The last result and the pass flag.
    DebriefState debrief;
    std::string nameEdit;
    // CREATE PILOT on a slot that holds a pilot asks first; while it asks, only its two buttons
    // (replace, keep) answer.
    bool confirmReplace = false;
    // The one-shot pass-score flag handed to the next mission start.
    bool passScoreStart = false;
};

// Loads what the front end needs, in order; on the first failure returns false with the text
// the user is shown. programFolder has no trailing separator. The archive and the image must
// outlive the front end.
// The save file's path for a program in programFolder: beside the program, or on Linux in the
// user's data folder when the program's folder cannot be written.
std::string savePathFor(const std::string& programFolder);

bool frontEndSetUp(FrontEnd& fe, const ResourceArchive& archive, const LegacyImage& image,
                   const std::string& programFolder, std::string& error);

// The actions of the question asked before a pilot is replaced.
inline constexpr int kActionReplacePilot = 32;
inline constexpr int kActionKeepPilot = 33;
// The buttons that answer now: the question's while it is asked, else the current screen's.
const std::vector<Button>& activeButtons(const FrontEnd& fe);

// Mouse in frame pixels (-1 outside) and the left button; a press edge records a click.
void frontEndMouse(FrontEnd& fe, int x, int y, bool button);
// Runs a pending click, the held scroll and slider areas; returns the result and clears it.
int frontEndStep(FrontEnd& fe);
// A virtual key code (Tab, arrows, Enter, Space, Escape, Backspace).
int frontEndKey(FrontEnd& fe, int virtualKey);
// A typed character (the pilot name).
void frontEndChar(FrontEnd& fe, uint32_t code);
void enterScreen(FrontEnd& fe, int screen);
void frontEndAction(FrontEnd& fe, int id);
// The briefing of the selected mission: first page, text wrapped to the briefing's width.
void prepareBriefing(FrontEnd& fe);
// The selected mission as the debriefing sees it.
MissionSelection currentSelection(const FrontEnd& fe);
// A mission has ended: the result is scored, the roster saved and the debriefing shown.
void recordResult(FrontEnd& fe, const sim::MissionOutcome& result);
// The debriefing's continue action.
void continueCampaign(FrontEnd& fe);
// The editor's record for the mission about to start, when it is an editor mission.
const sim::MissionOptions* startOptions(const FrontEnd& fe, sim::MissionOptions& storage);

class Frame640;
// The current screen into the frame.
void frontEndDraw(FrontEnd& fe, Frame640& frame);
// The loading picture with its text, shown while a mission loads.
void drawLoading(const FrontEnd& fe, Frame640& frame);

}  // namespace vtr

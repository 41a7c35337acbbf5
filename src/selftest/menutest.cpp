/*
 * Fills the front end with fixed sample content, brings up one picture by its number, draws it
 * into the 640 × 480 frame and turns a frame into a BMP. For each number prepareMenuTestPicture
 * has to run before drawMenuTestPicture, which shows whatever state the FrontEnd was left in. The
 * shot and report functions describe the same numbers as text and need no front end.
 * flowTestOutcome stands apart: it rewrites a flown mission's record into a passing one.
 */
#include "selftest/menutest.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cockpit/frame640.h"
#include "data/indexed_image.h"
#include "frontend/front_end.h"

namespace vtr {

namespace {

// Indexed by picture number, so the order must follow the screen numbers. Too few names would
// still compile and leave null pointers at the end, from which menuTestShot would build a
// std::string.
constexpr std::array<const char*, kMenuTestPictures> kNames = {
    "main menu",        "quick missions",  "new pilot",         "continue campaign",
    "mission briefing", "mission map",     "options",           "pilot statistics",
    "debriefing",       "more options",    "editor enemy side", "editor friendly side",
    "medals",           "loading",         "controls"};

void samplePilot(FrontEnd& fe) {
    fe.roster = Roster{};
    PilotSlot& p = fe.roster.slots[0];
    p.name = "MENU TEST";
    p.campaign = 1;
    p.mission = 0;
    p.highestCampaign = 5;
    p.career = {61250, 14, 9, 1, 1, 12, 185, 2400, 610, 30, 19, 6, 4};
    PilotSlot& q = fe.roster.slots[3];
    q.name = "WINGMAN";
    q.campaign = 0;
    fe.roster.currentPilot = 0;
}

sim::MissionOutcome sampleResult() {
    sim::MissionOutcome r;
    r.success = 1;
    r.enemyAircraftDestroyed = 4;
    r.enemyGroundDestroyed = 2;
    r.airKills = 3;
    r.groundKills = 1;
    r.missilesFired = 5;
    r.goalsRequired = {2, 1, 1, 0};
    // The third entry has 1 required and 0 done, so the record holds an unfinished goal beside the
    // finished ones.
    r.goalsDone = {2, 1, 0, 0};
    r.missionTime = 754.0f;
    r.score = 6450;
    r.landed = 1;
    return r;
}

}  // namespace

std::string menuTestFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "menutest_%02d.bmp", number);
    return name;
}

MenuTestShot menuTestShot(int number) {
    MenuTestShot s;
    s.number = number;
    s.name = kNames[static_cast<size_t>(std::clamp(number, 0, kMenuTestPictures - 1))];
    // The CONTROLS picture, 14, has no entry of its own in the screens' table and borrows that of
    // the options; 13 falls through to the loading picture.
    s.picture = number < kScreenCount       ? kScreenPictureNames[static_cast<size_t>(number)]
                : number == kMenuTestControls ? kScreenPictureNames[kScreenOptions]
                                              : "LOADING.PCX";
    s.file = menuTestFileName(number);
    return s;
}

void prepareMenuTestPicture(FrontEnd& fe, int number) {
    // Cleared before the roster is replaced, so that nothing below can save the sample pilots
    // through it.
    fe.writeFile = nullptr;
    samplePilot(fe);
    fe.debrief.result = sampleResult();
    if (!fe.quickMissions.empty()) {
        fe.quickChoice = 0;
        fe.hasSelection = true;
        fe.selectedMission = fe.quickMissions[0];
        fe.campaignIndex = -1;
        fe.returnScreen = kScreenQuick;
        prepareBriefing(fe);
    }
    if (number == kMenuTestControls) {
        // Waiting on the gear's row, the pointer over DEFAULTS.
        enterControls(fe);
        // The row is found by its command, not by a fixed position, so reordering the rows does no
        // harm. Enter below acts on the selected row, so this has to come first.
        for (int row = 0; row < controlsRowCount(); ++row)
            if (controlsRowCommand(row) == kCtlGear)
                selectControlsRow(fe, row);
        controlsKey(fe, 0x0D);  // Enter
        // Relies on the list being filled, with DEFAULTS as its first button.
        const Button& b = fe.controls.buttons.front();
        frontEndMouse(fe, b.hitX + b.hitW / 2, b.hitY + b.hitH / 2, false);
        return;
    }
    // The loading picture is no screen: there is nothing to enter, and its number must not reach
    // buttonLists below.
    if (number >= kScreenCount)
        return;
    enterScreen(fe, number);
    // The sample values here and for the editor are set after enterScreen, so that entering the
    // screen cannot overwrite them.
    if (number == kScreenNewPilot) {
        fe.newPilotSlot = 1;
        fe.nameEdit = "NEW PILOT";
    }
    if (number == kScreenEditorEnemy) {
        fe.quickOptions = QuickMissionOptions{};
        fe.quickOptions.values[kEnemyType] = 3;
        fe.quickOptions.values[kSiteCount] = 2;
    }
    // The mouse over the first button (the first medal on the medal screen) shows the
    // highlight; the pointer is drawn there.
    int x = -1, y = -1;
    if (number == kScreenMedals) {
        x = 150;
        y = 180;
    } else {
        // Takes the centre of the first enabled button that is not a plain area: hitX 100 and hitW
        // 60 give x = 130. With no such button the pointer stays at -1, -1, outside the frame.
        for (const Button& b : fe.buttonLists[static_cast<size_t>(number)]) {
            if (!b.disabled && b.kind != kButtonArea) {
                x = b.hitX + b.hitW / 2;
                y = b.hitY + b.hitH / 2;
                break;
            }
        }
    }
    frontEndMouse(fe, x, y, false);
}

void drawMenuTestPicture(FrontEnd& fe, Frame640& frame, int number) {
    if (number == kMenuTestLoading)
        drawLoading(fe, frame);
    else
        frontEndDraw(fe, frame);
}

std::string menuTestReport(const std::vector<MenuTestShot>& shots) {
    std::string out;
    for (const MenuTestShot& s : shots) {
        char line[160];
        std::snprintf(line, sizeof line, "%02d %s %s %s\n", s.number, s.name.c_str(),
                      s.picture.c_str(), s.file.c_str());
        out += line;
    }
    return out;
}

std::vector<uint8_t> frameBmp(const Frame640& frame) {
    constexpr int w = Frame640::kWidth, h = Frame640::kHeight;
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // The rows are copied in reverse order: output row 0 comes from frame row h - 1.
        const uint32_t* row = frame.pixels() + static_cast<size_t>(h - 1 - y) * w;
        uint8_t* out = bgra.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // A frame pixel holds red in its lowest byte, while the output wants blue first.
            // 0x00112233 becomes the bytes 11 22 33 FF; the pixel's own top byte is dropped.
            out[4 * x + 0] = static_cast<uint8_t>(p >> 16);
            out[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            out[4 * x + 2] = static_cast<uint8_t>(p);
            out[4 * x + 3] = 0xFF;
        }
    }
    return encodeScreenBmp(w, h, bgra);
}

sim::MissionOutcome flowTestOutcome(const sim::MissionOutcome& flown) {
    sim::MissionOutcome r = flown;
    r.success = 1;
    r.failed = 0;
    r.crashed = 0;
    r.aborted = 0;
    r.goalsDone = r.goalsRequired;
    // The minimums only raise a count: 1 becomes 2, while 5 stays 5.
    r.enemyAircraftDestroyed = std::max(r.enemyAircraftDestroyed, 2);
    r.airKills = std::max(r.airKills, 2);
    r.missilesFired = std::max(r.missilesFired, 2);
    r.landed = 1;
    // Landing 1000, two air kills 500, a whole aircraft 500, the campaign 1000, and the goals'
    // worth for a pass.
    r.score = std::max(r.score, 3000) + 5000;
    return r;
}

}  // namespace vtr

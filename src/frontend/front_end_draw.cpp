// Drawing of the menu screens into the 640 × 480 frame.
#include <algorithm>
#include <cstdio>
#include <string>

#include "cockpit/frame640.h"
#include "data/legacy_image.h"
#include "frontend/display_rows.h"
#include "frontend/front_end.h"
#include "frontend/menu_text.h"

namespace vtr {

namespace {

constexpr int kWide = 640;  // no width limit
// Shared by drawTextButton and drawReplaceQuestion, so the box of the question matches the buttons
// inside it.
constexpr uint32_t kButtonFace = 0xFF302418u;  // the editor's text buttons: dark slate
// The line that tells the pilots are not being saved, under every screen's own texts.
constexpr int kSaveNoticeY = 468;

// Image offsets of the texts the screens read in place.
constexpr uint32_t kLoadingText = 70309;
constexpr uint32_t kQuickRowTemplate = 71840;
constexpr uint32_t kEmptySlotText = 99164;
constexpr uint32_t kWeaponLoadTitle = 85328;
// Entry k is the template for MissionEntry::loads[k]; drawBriefing walks both with one index, so
// the order here must follow that array.
constexpr std::array<uint32_t, 3> kWeaponLoadTemplates = {85355, 85387, 85417};

// Called with format strings written in this file only; templates read from the image go through
// fillNumber, because a stray field in them would make snprintf read arguments that were not
// passed. Text beyond 127 characters is cut off, still terminated.
std::string format(const char* fmt, int a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}
std::string format(const char* fmt, int a, int b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

void text(FrontEnd& fe, Frame640& f, int x, int y, const std::string& s, int colour = 1,
          int maxWidth = kWide) {
    f.drawText(fe.font, x, y, s, colour, maxWidth);
}
void centred(FrontEnd& fe, Frame640& f, int cx, int y, const std::string& s, int colour = 1) {
    f.drawText(fe.font, cx - Frame640::textWidth(fe.font, s) / 2, y, s, colour, kWide);
}

// Without an image every such text is empty, so a screen still draws, only without those words.
std::string legacyText(const FrontEnd& fe, uint32_t offset) {
    return fe.image ? fe.image->textAt(offset) : std::string();
}

// Both indices are clamped before the lookup, so a mission with region -1 shows the first region's
// name and one with time 7 shows the fifth time of day.
std::string regionAndTime(const FrontEnd& fe, const MissionEntry& m) {
    const size_t r = static_cast<size_t>(std::clamp(m.region, 0, 3));
    const size_t t = static_cast<size_t>(std::clamp(m.timeOfDay, 0, 4));
    return fe.regionNames[r] + " - " + fe.timeOfDayNames[t];
}

// Searches the current screen's own list, not activeButtons, so the screen's contents keep their
// places while the replace question is open. The first match wins; callers treat null as "this
// screen has no such control" and draw nothing for it.
const Button* buttonWithAction(const FrontEnd& fe, int action) {
    for (const Button& b : fe.buttonLists[static_cast<size_t>(fe.screen)]) {
        if (b.action == action)
            return &b;
    }
    return nullptr;
}

// A choice box of an options or editor screen: the chosen one framed in the highlight colour.
void choice(FrontEnd& fe, Frame640& f, int x, int y, int w, int h, const std::string& label,
            bool chosen) {
    if (chosen) {
        const uint32_t c = f.textColour(3, 7);
        // The four one-pixel strips lie inside the rectangle, hence the - 1: a box at x 330 with
        // width 84 has its right edge in column 413.
        f.fillRect(x, y, w, 1, c);
        f.fillRect(x, y + h - 1, w, 1, c);
        f.fillRect(x, y, 1, h, c);
        f.fillRect(x + w - 1, y, 1, h, c);
    }
    const int th = fe.font.height;
    centred(fe, f, x + w / 2, y + (h - th) / 2, label, chosen ? 3 : 1);
}
void choiceAt(FrontEnd& fe, Frame640& f, int action, const std::string& label, bool chosen) {
    if (const Button* b = buttonWithAction(fe, action))
        choice(fe, f, b->hitX, b->hitY, b->hitW, b->hitH, label, chosen);
}

// A bar filled from the area's left end in proportion to value (0..100).
void slider(Frame640& f, const Button* area, int value) {
    if (!area)
        return;
    // Multiplying before dividing keeps the proportion in whole numbers: an area 150 wide at value
    // 80 gives 12000 / 100 = 120 pixels. Dividing first would give 0 for every value below 100.
    const int w = area->hitW * std::clamp(value, 0, 100) / 100;
    // The whole track is painted first and the filled part over it, both 4 pixels in from the top
    // and bottom of the clickable area.
    f.fillRect(area->hitX, area->hitY + 4, area->hitW, area->hitH - 8, f.textColour(1, 0));
    f.fillRect(area->hitX, area->hitY + 4, w, area->hitH - 8, f.textColour(3, 7));
}

void drawQuickList(FrontEnd& fe, Frame640& f) {
    const int n = static_cast<int>(fe.quickMissions.size());
    // The test also protects the clamp below, whose upper bound n - 1 would lie under its lower
    // bound for an empty list.
    if (n > 0) {
        const MissionEntry& chosen =
            fe.quickMissions[static_cast<size_t>(std::clamp(fe.quickChoice, 0, n - 1))];
        // The chosen mission's description is wrapped to 246 pixels and cut after 16 lines, which
        // puts the last one at y 112 + 150 = 262.
        const std::vector<std::string> lines = Frame640::wrapText(fe.font, chosen.description, 246);
        for (size_t i = 0; i < lines.size() && i < 16; ++i)
            text(fe, f, 334, 112 + 10 * static_cast<int>(i), lines[i], 2);
    }
    // Adding 4 rounds up when a page has five rows: 6 missions give 10 / 5 = 2 pages. The max
    // keeps an empty list at "PAGE 1 OF 1" rather than "OF 0".
    const int pages = std::max(1, (n + 4) / kQuickPageRows);
    centred(fe, f, 160, 397, format("~2PAGE %d OF %d", fe.quickPage + 1, pages));
    const std::string rowTemplate = legacyText(fe, kQuickRowTemplate);
    for (int m = 0; m < kQuickPageRows; ++m) {
        // k is the index in the whole list and m the row on this page. A last page that is only
        // partly filled ends the loop at the first k past the list.
        const int k = fe.quickPage * kQuickPageRows + m;
        if (k >= n)
            break;
        const MissionEntry& e = fe.quickMissions[static_cast<size_t>(k)];
        const int colour = k == fe.quickChoice ? 2 : 1;
        text(fe, f, 88, 116 + 48 * m, fillNumber(rowTemplate, k + 1), colour);
        text(fe, f, 88, 126 + 48 * m, e.name, colour, 180);
        text(fe, f, 88, 136 + 48 * m, regionAndTime(fe, e), colour, 180);
    }
}

void drawSlots(FrontEnd& fe, Frame640& f, bool newPilot) {
    const std::string empty = legacyText(fe, kEmptySlotText);
    // Slot k answers to action 200 + k on the new-pilot screen and 300 + k on the continue screen,
    // so slot 3 is 203 or 303.
    const int firstAction = newPilot ? 200 : 300;
    for (int k = 0; k < kPilotSlotCount; ++k) {
        const Button* b = buttonWithAction(fe, firstAction + k);
        if (!b)
            continue;
        const PilotSlot& slot = fe.roster.slots[static_cast<size_t>(k)];
        // The text is placed relative to the slot's button picture, so moving the button in the
        // list moves its name too.
        const int x = b->screenX + 52, y = b->screenY + 11;
        // The empty-slot text is the continue screen's; a free slot on the new-pilot screen
        // shows no name.
        if (newPilot && k == fe.newPilotSlot)
            text(fe, f, x, y, fe.nameEdit + "_", 3);
        else if (holdsPilot(slot))
            text(fe, f, x, y, "~2" + slot.name, 2);
        else if (!newPilot)
            text(fe, f, x, y, empty, 1);
    }
}

void drawBriefing(FrontEnd& fe, Frame640& f) {
    if (!fe.hasSelection)
        return;
    const MissionEntry& m = fe.selectedMission;
    // A negative campaignIndex marks a quick mission. Campaign and mission indices count from 0,
    // so each is shown one higher.
    text(fe, f, 38, 105,
         fe.campaignIndex >= 0
             ? format("~3CAMPAIGN %d MISSION %d", fe.campaignIndex + 1, m.index + 1)
             : format("~3QUICK MISSION %d", m.index + 1));
    text(fe, f, 38, 117, "~3" + m.name, 3, 247);
    // briefingLines is already split into lines; a page is a window of kBriefingPageLines of them,
    // and the loop stops early on a short last page.
    const int first = fe.briefingPage * kBriefingPageLines;
    for (int i = 0; i < kBriefingPageLines; ++i) {
        const size_t k = static_cast<size_t>(first + i);
        if (k >= fe.briefingLines.size())
            break;
        text(fe, f, 38, 135 + 10 * i, fe.briefingLines[k], 2);
    }
    // The 17 rounds up for pages of 18 lines: 19 lines give 36 / 18 = 2 pages, and no lines still
    // count as one page.
    const int pages =
        std::max(1, (static_cast<int>(fe.briefingLines.size()) + 17) / kBriefingPageLines);
    centred(fe, f, 160, 365, format("~2PAGE %d OF %d", fe.briefingPage + 1, pages));
    centred(fe, f, 486, 232, legacyText(fe, kWeaponLoadTitle));
    int y = 242;
    for (size_t k = 0; k < 3; ++k) {
        // A load of zero takes no row, so the lines below close up. With two loads set they stand
        // at 242 and 252, fuel at 262 and the region at 272.
        if (m.loads[k] == 0)
            continue;
        centred(fe, f, 486, y, fillNumber(legacyText(fe, kWeaponLoadTemplates[k]), m.loads[k]));
        y += 10;
    }
    centred(fe, f, 486, y, format("~2FUEL %d LBS", m.fuel));
    centred(fe, f, 486, y + 10, "~2" + regionAndTime(fe, m));
}

// Icon cells are squares as high as the sheet: jet, ground unit, missile site, structure,
// airfield, marker.
int iconFor(const sim::Unit& u) {
    switch (u.category) {
        case sim::kCategoryAircraft:
            return 0;
        case sim::kCategoryGround:
            // rfind with position 0 matches only at the start of the name, so "SA" or "RDAR" must
            // be a prefix to give cell 2; other ground units get cell 1.
            return u.name.rfind("SA", 0) == 0 || u.name.rfind("RDAR", 0) == 0 ? 2 : 1;
        case sim::kCategoryStructure:
            return 3;
        default:
            return 4;
    }
}

void drawMap(FrontEnd& fe, Frame640& f) {
    constexpr int kMapWidth = 500;
    // With no mission selected the map of region 0 is shown.
    const int region = fe.hasSelection ? std::clamp(fe.selectedMission.region, 0, 3) : 0;
    const size_t r = static_cast<size_t>(region);
    if (fe.mapLoaded[r]) {
        const IndexedImage& map = fe.maps[r];
        // The copied part is limited by the 500-pixel map panel and by what remains of the picture
        // after scrolling. A 1024-wide map scrolled by 600 leaves 424 columns; scrolled past its
        // edge, nothing is copied.
        const int w = std::min(kMapWidth, map.width - fe.mapScrollX);
        const int h = std::min(Frame640::kHeight, map.height - fe.mapScrollY);
        if (w > 0 && h > 0)
            f.blitImageKeyed(map, fe.mapScrollX, fe.mapScrollY, w, h, 0, 0, -1);
    }
    if (fe.briefingWorldLoaded) {
        for (const sim::Unit& u : fe.briefingWorld.units) {
            // Scenery gets no icon, except when the player's own unit has that category.
            if (u.category == sim::kCategoryScenery && !u.isPlayer)
                continue;
            // Sheet 0 is the player's side, 1 the enemy's, and 2 takes units of any other side.
            const size_t sheet = u.side == sim::kSidePlayer  ? 0
                                 : u.side == sim::kSideEnemy ? 1
                                                             : 2;
            if (!fe.iconSheetLoaded[sheet])
                continue;
            const IndexedImage& icons = fe.iconSheets[sheet];
            const int cell = icons.height;
            // One map pixel covers 64 world units, and the scroll offset is then taken off: x
            // 32000 is map column 500, or screen column 400 when scrolled by 100.
            const int px = static_cast<int>(u.x / 64) - fe.mapScrollX;
            // World z grows upwards on the map while rows grow downwards, so z is turned over:
            // 65536 falls on row 0 and 0 on row 1024.
            const int py = static_cast<int>((65536 - u.z) / 64) - fe.mapScrollY;
            const int x = px - cell / 2, y = py - cell / 2;
            // An icon must fit the panel's width completely or it is left out, as it would
            // otherwise spill over the area to the right. With 16-pixel cells x may run from 0 to
            // 484.
            if (x < 0 || x + cell > kMapWidth)
                continue;
            f.blitImageKeyed(icons, iconFor(u) * cell, 0, cell, cell, x, y, 0);
        }
    }
    // Drawn after the map and icons so that the black divider in columns 500 to 503 stays on top.
    f.fillRect(kMapWidth, 0, 4, Frame640::kHeight, 0xFF000000u);
}

void drawOptions(FrontEnd& fe, Frame640& f) {
    const Options& o = fe.roster.options;
    // Each slider owns three actions in a row: lower, raise, then the bar itself. Sound has 400 to
    // 402, music 403 to 405 and view distance 406 to 408.
    slider(f, buttonWithAction(fe, 402), o.soundVolume);
    slider(f, buttonWithAction(fe, 405), o.musicVolume);
    slider(f, buttonWithAction(fe, 408), o.viewDistance);
    choiceAt(fe, f, 409, "HIGH", o.highDetail);
    choiceAt(fe, f, 410, "LOW", !o.highDetail);
    // RESOLUTION of the 3D picture (640X480: the window's own), TEXTURES and SHADOWS.
    const char* sizes[3] = {"320X240", "400X300", "640X480"};
    const int resolution = resolutionRow(fe.settings);
    // These boxes have their places written out here instead of taken from a button: columns 330,
    // 420 and 510, with k matching the row number from resolutionRow.
    for (int k = 0; k < 3; ++k)
        choice(fe, f, 330 + 90 * k, 220, 84, 16, sizes[k], k == resolution);
    // Index 0 is the textures row at y 254 and index 1 the shadows row at y 288.
    const bool high[2] = {texturesHigh(fe.settings), shadowsOn(fe.settings)};
    for (int row = 0; row < 2; ++row) {
        choice(fe, f, 409, 254 + 34 * row, 74, 16, "HIGH", high[row]);
        choice(fe, f, 524, 254 + 34 * row, 74, 16, "LOW", !high[row]);
    }
    for (int a : {400, 403, 406})
        choiceAt(fe, f, a, "-", false);
    for (int a : {401, 404, 407})
        choiceAt(fe, f, a, "+", false);
}

void drawMoreOptions(FrontEnd& fe, Frame640& f) {
    const Options& o = fe.roster.options;
    // The controller "bar" is its name; a thin line under it shows the side chosen.
    if (const Button* bar = buttonWithAction(fe, 413)) {
        f.fillRect(bar->hitX, bar->hitY + bar->hitH - 2, bar->hitW, 2, f.textColour(1, 0));
        // The bright line covers one half of the dim one: the left half for controller 0, the
        // right half for any other value. A bar 198 wide at x 400 is lit from 499 on.
        f.fillRect(o.controller != 0 ? bar->hitX + bar->hitW / 2 : bar->hitX,
                   bar->hitY + bar->hitH - 2, bar->hitW / 2, 2, f.textColour(3, 7));
    }
    centred(fe, f, 499, 123, o.controller != 0 ? "JOYSTICK / GAMEPAD" : "NO JOYSTICK", 5);
    choiceAt(fe, f, 411, "-", false);
    choiceAt(fe, f, 412, "+", false);
    // A single box whose label tells the state, so it is always framed, unlike the pairs below
    // where the frame marks the chosen side.
    choiceAt(fe, f, 414, o.fullscreen ? "FULL" : "WINDOW", true);
    // The DISPLAY row: vertical sync and the frame cap, each stepped by a click.
    choice(fe, f, 410, 152, 74, 16, vsyncOn(fe.settings) ? "VSYNC" : "NO SYNC", false);
    choice(fe, f, 525, 152, 74, 16, frameCapLabel(fe.settings), false);
    choiceAt(fe, f, 417, "HD", o.hdModels);
    choiceAt(fe, f, 418, "OLD", !o.hdModels);
    choiceAt(fe, f, 415, "ON", o.gEffects);
    choiceAt(fe, f, 416, "OFF", !o.gEffects);
}

void drawEditor(FrontEnd& fe, Frame640& f) {
    const bool enemy = fe.screen == kScreenEditorEnemy;
    const QuickMissionOptions& q = fe.quickOptions;
    if (enemy) {
        text(fe, f, 138, 100, "~5AIRCRAFT");
        text(fe, f, 298, 100, "~5SKILL");
        text(fe, f, 468, 100, "~5COUNT");
        for (int g = 0; g < 4; ++g)
            text(fe, f, 44, 124 + 30 * g, format("~1GROUP %d", g + 1));
        text(fe, f, 44, 254, "~1GROUND TARGET");
        text(fe, f, 44, 284, "~1MISSILE SITES");
        text(fe, f, 44, 314, "~1AA GUNS");
        text(fe, f, 44, 349, "~1REGION");
        text(fe, f, 300, 349, "~1TIME");
    } else {
        text(fe, f, 138, 100, "~5AIRCRAFT");
        text(fe, f, 298, 100, "~5SKILL");
        text(fe, f, 468, 100, "~5COUNT");
        for (int g = 0; g < 2; ++g)
            text(fe, f, 44, 124 + 30 * g, format("~1WING %d", g + 1));
        text(fe, f, 44, 200, "~5WEAPON LOAD");
        const char* rows[3] = {"~1SHORT RANGE", "~1MEDIUM RANGE", "~1GUIDED BOMBS"};
        for (int row = 0; row < 3; ++row) {
            text(fe, f, 44, 224 + 30 * row, rows[row]);
            // The guided bombs row has no choice 0, so it starts at t = 1 and offers four boxes
            // where the other rows offer five.
            for (int t = row == 2 ? 1 : 0; t < 5; ++t) {
                int x = 0, y = 0;
                editorChoicePosition(row, t, x, y);
                // Missile rows offer 1 to 5 and the bomb row 0 to 3. The initial ammunition {2, 4,
                // 0} therefore frames t = 1, t = 3 and t = 1.
                const int value = row < 2 ? t + 1 : t - 1;
                choice(fe, f, x, y, kEditorChoiceW, kEditorChoiceH, std::to_string(value),
                       q.ammo[static_cast<size_t>(row)] == value);
            }
        }
    }
    // A spinner is laid out from s.x: the "-" box, the value field 2 pixels after it, then "+"
    // another 2 pixels on. Where lowering is false the "-" is left out but its space is kept, so
    // values stay aligned.
    for (const EditorSpinner& s : editorSpinners(fe.screen)) {
        if (s.lowering)
            choice(fe, f, s.x, s.y, kEditorArrowSize, kEditorArrowSize, "-", false);
        const int tx = s.x + kEditorArrowSize + 2;
        centred(fe, f, tx + s.textW / 2, s.y + (kEditorArrowSize - fe.font.height) / 2,
                "~2" + editorValueText(q, s.value));
        choice(fe, f, tx + s.textW + 2, s.y, kEditorArrowSize, kEditorArrowSize, "+", false);
    }
    // Checked on both editor screens, worded for the one the player is on, since the friendly
    // screen has no enemy settings to change.
    if (!editorStartAllowed(q))
        centred(
            fe, f, 320, 396,
            enemy ? "~4NOTHING TO DESTROY - SET AN ENEMY" : "~4SET AN ENEMY FIRST (ENEMY SCREEN)");
}

// The editor's buttons have no images: a framed label, highlighted like the others.
void drawTextButton(FrontEnd& fe, Frame640& f, const Button& b, bool lit) {
    const char* label = "";
    switch (b.action) {
        case 900:
            label = "QUICK MISSIONS";
            break;
        case 901:
            label = "FRIENDLY SIDE";
            break;
        case 902:
            label = "ENEMY SIDE";
            break;
        case 903:
            label = "START MISSION";
            break;
        case kActionReplacePilot:
            label = "REPLACE";
            break;
        case kActionKeepPilot:
            label = "KEEP";
            break;
        // An action without a label returns before anything is painted, so no empty box appears.
        default:
            return;
    }
    const uint32_t edge = f.textColour(lit ? 3 : 5, lit ? 7 : 3);
    f.fillRect(b.hitX, b.hitY, b.hitW, b.hitH, kButtonFace);
    f.fillRect(b.hitX, b.hitY, b.hitW, 1, edge);
    f.fillRect(b.hitX, b.hitY + b.hitH - 1, b.hitW, 1, edge);
    f.fillRect(b.hitX, b.hitY, 1, b.hitH, edge);
    f.fillRect(b.hitX + b.hitW - 1, b.hitY, 1, b.hitH, edge);
    centred(fe, f, b.hitX + b.hitW / 2, b.hitY + (b.hitH - fe.font.height) / 2, label, lit ? 3 : 5);
}

void drawTexts(FrontEnd& fe, Frame640& f, const std::vector<ScreenText>& texts) {
    for (const ScreenText& t : texts)
        text(fe, f, t.x, t.y, t.text);
}

void drawMedals(FrontEnd& fe, Frame640& f) {
    const std::array<MedalEntry, kMedalCount> medals = medalList(fe.roster);
    for (size_t i = 0; i < medals.size(); ++i) {
        if (!medals[i].earned)
            continue;
        // medalList and kMedalPictures share one index, so their orders must agree or a medal
        // would show another's picture.
        const MedalPicture& m = kMedalPictures[i];
        f.blitImageKeyed(fe.medalStrip, m.sourceX, m.sourceY, m.width, m.height, m.screenX,
                         m.screenY, 0);
    }
    // A result outside 0..kMedalCount - 1 leaves the name and citation lines blank.
    const int under = medalUnderMouse(fe.roster, fe.mouseX, fe.mouseY);
    if (under >= 0 && under < kMedalCount) {
        centred(fe, f, kMedalNameX, kMedalNameY, medals[static_cast<size_t>(under)].name, 3);
        centred(fe, f, kMedalNameX, kMedalCitationY, medals[static_cast<size_t>(under)].citation,
                3);
    }
}

// hovered and focus index list; -1 for none.
void drawButtons(FrontEnd& fe, Frame640& f, const std::vector<Button>& list, int hoveredIndex,
                 int focusIndex) {
    for (size_t i = 0; i < list.size(); ++i) {
        const Button& b = list[i];
        const bool hovered = static_cast<int>(i) == hoveredIndex;
        // Mouse hover and keyboard focus light a button alike, and both can be lit at once. A
        // disabled button is never lit.
        const bool lit = !b.disabled && (hovered || static_cast<int>(i) == focusIndex);
        if (b.hasImage()) {
            int sx = b.normalX, sy = b.normalY;
            // The pressed picture needs the mouse over the button as well as held down; a button
            // that only has the focus keeps its highlight.
            if (!b.disabled && hovered && fe.buttonDown) {
                sx = b.pressedX;
                sy = b.pressedY;
            } else if (lit) {
                sx = b.highlightX;
                sy = b.highlightY;
            }
            f.blitImageKeyed(fe.buttons, sx, sy, b.imageW, b.imageH, b.screenX, b.screenY, 0);
        } else if (b.kind != kButtonArea) {
            drawTextButton(fe, f, b, lit);
        }
        // Dimming comes last so that it covers the picture or label just drawn.
        if (b.disabled)
            f.dimRect(b.hitX, b.hitY, b.hitW, b.hitH, 0.45f);
    }
}

// The question before a pilot is replaced: the screen dimmed behind a framed box in the look of
// the editor's buttons, with its two answers.
void drawReplaceQuestion(FrontEnd& fe, Frame640& f) {
    constexpr int x = 150, y = 196, w = 340, h = 100;
    // The dimming must come before the box and its answers, or they would be darkened along with
    // the screen.
    f.dimRect(0, 0, Frame640::kWidth, Frame640::kHeight, 0.45f);
    const uint32_t edge = f.textColour(5, 3);
    f.fillRect(x, y, w, h, kButtonFace);
    f.fillRect(x, y, w, 1, edge);
    f.fillRect(x, y + h - 1, w, 1, edge);
    f.fillRect(x, y, 1, h, edge);
    f.fillRect(x + w - 1, y, 1, h, edge);
    std::string name;
    // The slot number is checked before use; with no valid slot, or an empty name, the question
    // reads "REPLACE PILOT?".
    if (fe.newPilotSlot >= 0 && fe.newPilotSlot < kPilotSlotCount)
        name = fe.roster.slots[static_cast<size_t>(fe.newPilotSlot)].name;
    centred(fe, f, 320, y + 16, "~3REPLACE " + (name.empty() ? std::string("PILOT") : name) + "?");
    centred(fe, f, 320, y + 36, "~2HIS CAREER WILL BE LOST");
    drawButtons(fe, f, activeButtons(fe), fe.hovered, fe.focus);
}

}  // namespace

// Paints in layers: the background picture, the screen's contents, its buttons, the replace
// question, the save notice and finally the cursor. The controls screen leaves at once, so
// drawControls has to paint everything that screen shows.
void frontEndDraw(FrontEnd& fe, Frame640& frame) {
    if (fe.screen == kScreenControls) {
        drawControls(fe, frame);
        return;
    }
    const IndexedImage& background = fe.screenPictures[static_cast<size_t>(fe.screen)];
    // The frame keeps a pointer to the picture inside fe, so fe must outlive the frame's use of
    // it. It is set before any text or bar asks for a colour.
    frame.palette = &background;
    frame.blitImage(background, 0, 0);
    switch (fe.screen) {
        case kScreenQuick:
            drawQuickList(fe, frame);
            break;
        case kScreenNewPilot:
            drawSlots(fe, frame, true);
            break;
        case kScreenContinue:
            drawSlots(fe, frame, false);
            break;
        case kScreenBriefing:
            drawBriefing(fe, frame);
            break;
        case kScreenMap:
            drawMap(fe, frame);
            break;
        case kScreenOptions:
            drawOptions(fe, frame);
            // Comes after drawOptions so that whatever it paints lies over the sliders and
            // choices.
            drawOpenControls(fe, frame);
            break;
        case kScreenMoreOptions:
            drawMoreOptions(fe, frame);
            break;
        case kScreenStatistics:
            drawTexts(fe, frame, pilotStatisticsTexts(fe.roster));
            break;
        case kScreenDebriefing:
            drawTexts(fe, frame, debriefingTexts(fe.debrief.result, fe.debrief.replayOffered));
            break;
        case kScreenEditorEnemy:
        case kScreenEditorFriendly:
            drawEditor(fe, frame);
            break;
        case kScreenMedals:
            drawMedals(fe, frame);
            break;
        default:
            break;
    }
    const std::vector<Button>& screenButtons = fe.buttonLists[static_cast<size_t>(fe.screen)];
    // The addresses are compared, not the contents: the question is drawn only when activeButtons
    // really returns another list than the screen's own.
    if (fe.confirmReplace && &activeButtons(fe) != &screenButtons) {
        // hovered and focus count in the question's list at this point. Passing them here would
        // light unrelated buttons behind the box, so -1 is given for both.
        drawButtons(fe, frame, screenButtons, -1, -1);
        drawReplaceQuestion(fe, frame);
    } else {
        drawButtons(fe, frame, screenButtons, fe.hovered, fe.focus);
    }
    // Stands after the question so that its dimming does not darken the notice.
    if (fe.saveFailed)
        centred(fe, frame, 320, kSaveNoticeY,
                "~4PILOTS NOT SAVED - THE SAVE FILE CANNOT BE WRITTEN");
    // A negative coordinate means there is no pointer to show. The cursor is the last thing drawn,
    // above everything else.
    if (fe.mouseX >= 0 && fe.mouseY >= 0)
        frame.blitImageKeyed(fe.cursor, 0, 0, fe.cursor.width, fe.cursor.height, fe.mouseX,
                             fe.mouseY, 0);
}

void drawLoading(const FrontEnd& fe, Frame640& frame) {
    // Clears the pointer that an earlier frontEndDraw may have left to a menu picture.
    frame.palette = nullptr;
    frame.blitImage(fe.loading, 0, 0);
    const std::string s = "~5" + legacyText(fe, kLoadingText);
    // Centres the text by hand because centred takes a FrontEnd that is not const.
    frame.drawText(fe.font, 320 - Frame640::textWidth(fe.font, s) / 2, 440, s, 5, kWide);
}

}  // namespace vtr

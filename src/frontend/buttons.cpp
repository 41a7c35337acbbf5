/*
 * Builds the list of clickable rectangles for each of the 13 menu screens. Positions and sizes of
 * pictured buttons are decoded from fixed offsets in the legacy image, while controls without a
 * record are placed by coordinates written here. Each entry carries an action number, which is all
 * that tells apart two screens using the same record. The editor screens 10 and 11 take their
 * value areas from a spinner table that can also be read on its own. Entries are appended in a
 * deliberate sequence, because the hit test walks a list from front to back.
 */
#include "frontend/buttons.h"

#include "data/legacy_image.h"
#include "frontend/display_rows.h"

namespace vtr {

namespace {

// Both halves are unsigned, so a coordinate comes out as 0 to 65535 and is never negative. For
// example, 0x00F00140 gives lo = 320 and hi = 240.
void splitWord(uint32_t word, int& lo, int& hi) {
    lo = static_cast<int>(word & 0xFFFFu);
    hi = static_cast<int>(word >> 16);
}

// Record k lies at first + 68 * k and gets action firstAction + k. With first = 70956, count = 5
// and firstAction = 100, the last record read is at 71228 and has action 104.
void addRecords(std::vector<Button>& list, const LegacyImage& image, uint32_t first, int count,
                int firstAction, int kind) {
    for (int k = 0; k < count; ++k) {
        list.push_back(buttonFromRecord(image, first + kButtonRecordSize * static_cast<uint32_t>(k),
                                        firstAction + k, kind));
    }
}

// The record's image is its own hit rectangle (the page arrows).
Button imageHit(Button b) {
    // Only the hit rectangle changes. The kind stays kButtonNormal, so these buttons are not taken
    // for list rows.
    b.hitX = b.screenX;
    b.hitY = b.screenY;
    b.hitW = b.imageW;
    b.hitH = b.imageH;
    return b;
}

// Text buttons of the editor, which has no records of its own.
constexpr int kEditorButtonY = 440;
constexpr int kEditorButtonW = 170;
constexpr int kEditorButtonH = 24;

}  // namespace

// Only the words listed in the header are read; the rest of the 68 bytes is ignored. The offset is
// used as given, so it must be the start of a record.
Button buttonFromRecord(const LegacyImage& image, uint32_t offset, int action, int kind) {
    Button b;
    splitWord(image.u32At(offset + 0), b.normalX, b.normalY);
    splitWord(image.u32At(offset + 4), b.imageW, b.imageH);
    splitWord(image.u32At(offset + 12), b.highlightX, b.highlightY);
    splitWord(image.u32At(offset + 24), b.pressedX, b.pressedY);
    splitWord(image.u32At(offset + 40), b.screenX, b.screenY);
    b.kind = kind;
    b.action = action;
    if (kind == kButtonListRow) {
        b.hitX = b.screenX;
        b.hitY = b.screenY;
        b.hitW = b.imageW;
        b.hitH = b.imageH;
    } else {
        // A button at (100, 50) with an image 20 high answers x from 94 to 341 and y from 47 to
        // 72. The width does not depend on the image. Near the left or top edge the origin may go
        // below zero, which the signed test in contains() handles.
        b.hitX = b.screenX - 6;
        b.hitY = b.screenY - 3;
        b.hitW = 248;
        b.hitH = b.imageH + 6;
    }
    return b;
}

// The image size stays 0 × 0, so hasImage() is false even when the caller passes kButtonNormal, as
// the editor's bottom buttons do.
Button areaButton(int action, int x, int y, int w, int h, int kind) {
    Button b;
    b.kind = kind;
    b.action = action;
    b.screenX = b.hitX = x;
    b.screenY = b.hitY = y;
    b.hitW = w;
    b.hitH = h;
    return b;
}

// The tables are built on the first call and live until the program ends, so the returned
// reference stays valid. A screen other than 10 or 11 gets an empty list.
const std::vector<EditorSpinner>& editorSpinners(int screen) {
    // Enemy side: four groups (type, skill, count), the ground target, the missile sites and
    // the guns, the region and the time of day. The two air-defence counts get a lowering area
    // too, so that a count once raised can be taken back.
    static const std::vector<EditorSpinner> enemy = [] {
        std::vector<EditorSpinner> s;
        for (int g = 0; g < 4; ++g) {
            const int y = 120 + 30 * g;
            s.push_back({g, 120, y, 110, true});
            s.push_back({4 + g, 280, y, 110, true});
            s.push_back({8 + g, 450, y, 40, true});
        }
        s.push_back({12, 180, 250, 240, true});
        s.push_back({13, 280, 280, 110, false});
        s.push_back({14, 450, 280, 40, true});
        s.push_back({15, 280, 310, 110, false});
        s.push_back({16, 450, 310, 40, true});
        s.push_back({26, 120, 345, 110, true});
        s.push_back({27, 370, 345, 110, true});
        return s;
    }();
    // Both sides number their values in one index space: 20 to 25 here, 0 to 16 plus 26 and 27
    // above. This keeps the action numbers derived from them distinct across the two screens.
    static const std::vector<EditorSpinner> friendly = [] {
        std::vector<EditorSpinner> s;
        for (int g = 0; g < 2; ++g) {
            const int y = 120 + 30 * g;
            s.push_back({20 + g, 120, y, 110, true});
            s.push_back({22 + g, 280, y, 110, true});
            s.push_back({24 + g, 450, y, 40, true});
        }
        return s;
    }();
    static const std::vector<EditorSpinner> none;
    return screen == 10 ? enemy : screen == 11 ? friendly : none;
}

// Row 2, choice 4 lands at (410, 280). Choices are 30 wide on a step of 40, which leaves a gap of
// 10 between them.
void editorChoicePosition(int row, int t, int& x, int& y) {
    x = 250 + 40 * t;
    y = 220 + 30 * row;
}

// Actions are plain numbers that must stay unique within a screen, since the action is what
// identifies the entry.
std::array<std::vector<Button>, kScreenCount> buildButtonLists(const LegacyImage& image) {
    std::array<std::vector<Button>, kScreenCount> lists;

    addRecords(lists[0], image, 74128, 7, 1, kButtonNormal);
    // Indexes the fourth record just added, action 4, so it has to follow addRecords.
    lists[0][3].disabled = true;  // network play

    lists[1].push_back(buttonFromRecord(image, 70752, 10));
    lists[1].push_back(buttonFromRecord(image, 70820, 11));
    lists[1].push_back(buttonFromRecord(image, 70888, 12));
    lists[1].push_back(imageHit(buttonFromRecord(image, 71364, 20)));
    lists[1].push_back(imageHit(buttonFromRecord(image, 71296, 21)));
    addRecords(lists[1], image, 70956, 5, 100, kButtonListRow);

    lists[2].push_back(buttonFromRecord(image, 99504, 30));
    lists[2].push_back(buttonFromRecord(image, 99572, 31));
    addRecords(lists[2], image, 99640, 7, 200, kButtonListRow);

    lists[3].push_back(buttonFromRecord(image, 98528, 40));
    addRecords(lists[3], image, 98596, 7, 300, kButtonNormal);

    addRecords(lists[4], image, 84672, 6, 50, kButtonNormal);

    lists[5].push_back(buttonFromRecord(image, 111584, 60));
    // The four edge strips overlap in 20 × 20 corners, so the order of these lines matters there.
    lists[5].push_back(areaButton(61, 0, 0, 500, 20));
    lists[5].push_back(areaButton(62, 0, 460, 500, 20));
    lists[5].push_back(areaButton(63, 0, 0, 20, 480));
    lists[5].push_back(areaButton(64, 480, 0, 20, 480));

    lists[6].push_back(buttonFromRecord(image, 90880, 70));
    lists[6].push_back(buttonFromRecord(image, 90948, 71));
    // Each row is action, x, y, width, height.
    const int optionAreas[][5] = {
        {400, 220, 352, 20, 20}, {401, 581, 352, 20, 20}, {402, 250, 354, 322, 16},
        {403, 220, 386, 20, 20}, {404, 581, 386, 20, 20}, {405, 250, 388, 322, 16},
        {406, 301, 184, 20, 20}, {407, 581, 184, 20, 20}, {408, 330, 186, 242, 16},
        {409, 409, 152, 74, 16}, {410, 524, 152, 74, 16}};
    for (const auto& a : optionAreas)
        lists[6].push_back(areaButton(a[0], a[1], a[2], a[3], a[4]));
    // RESOLUTION, TEXTURES and SHADOWS (settings of the settings file).
    const int displayAreas[][5] = {{kActionResolutionFirst, 330, 220, 84, 16},
                                   {kActionResolutionFirst + 1, 420, 220, 84, 16},
                                   {kActionResolutionFirst + 2, 510, 220, 84, 16},
                                   {kActionTexturesHigh, 409, 254, 74, 16},
                                   {kActionTexturesLow, 524, 254, 74, 16},
                                   {kActionShadowsOn, 409, 288, 74, 16},
                                   {kActionShadowsOff, 524, 288, 74, 16}};
    for (const auto& a : displayAreas)
        lists[6].push_back(areaButton(a[0], a[1], a[2], a[3], a[4]));

    lists[7].push_back(buttonFromRecord(image, 88004, 81));
    lists[7].push_back(buttonFromRecord(image, 87936, 80));
    // Screens 7 and 8 draw the same two records; the second one differs only in its action, 80
    // against 90.
    lists[8].push_back(buttonFromRecord(image, 88004, 81));
    lists[8].push_back(buttonFromRecord(image, 87936, 90));

    lists[9].push_back(buttonFromRecord(image, 90880, 95));
    const int moreAreas[][5] = {{411, 396, 117, 20, 20}, {412, 583, 117, 20, 20},
                                {413, 425, 119, 148, 16}, {414, 302, 152, 74, 16},
                                {415, 410, 253, 74, 16},  {416, 525, 253, 74, 16},
                                {417, 410, 186, 74, 16},  {418, 525, 186, 74, 16}};
    for (const auto& a : moreAreas)
        lists[9].push_back(areaButton(a[0], a[1], a[2], a[3], a[4]));
    // The DISPLAY row's vertical sync and frame cap.
    lists[9].push_back(areaButton(kActionVsync, 410, 152, 74, 16));
    lists[9].push_back(areaButton(kActionFrameCap, 525, 152, 74, 16));

    for (int screen : {10, 11}) {
        std::vector<Button>& list = lists[static_cast<size_t>(screen)];
        for (const EditorSpinner& s : editorSpinners(screen)) {
            // Value 13 has no lowering area, so action 1026 does not occur while 1027 does.
            if (s.lowering)
                list.push_back(areaButton(1000 + 2 * s.value, s.x, s.y, kEditorArrowSize,
                                          kEditorArrowSize));
            // The arrow width is counted even when there is no lowering area, which keeps the
            // raising areas of a column aligned. For x = 280 and textW = 110 the area starts at
            // 410.
            list.push_back(areaButton(1001 + 2 * s.value, s.x + kEditorArrowSize + 4 + s.textW,
                                      s.y, kEditorArrowSize, kEditorArrowSize));
        }
        if (screen == 11) {
            for (int row = 0; row < 3; ++row) {
                // Row 2's first choice would hold -1 rounds; it has no area.
                for (int t = row == 2 ? 1 : 0; t < 5; ++t) {
                    int x = 0, y = 0;
                    editorChoicePosition(row, t, x, y);
                    // Rows of five choices give actions 1200 to 1214, without 1210. The highest
                    // spinner action is 1055, so the ranges stay apart.
                    list.push_back(
                        areaButton(1200 + 5 * row + t, x, y, kEditorChoiceW, kEditorChoiceH));
                }
            }
        }
        const int side = screen == 10 ? 901 : 902;
        list.push_back(
            areaButton(900, 40, kEditorButtonY, kEditorButtonW, kEditorButtonH, kButtonNormal));
        list.push_back(
            areaButton(side, 235, kEditorButtonY, kEditorButtonW, kEditorButtonH, kButtonNormal));
        list.push_back(
            areaButton(903, 430, kEditorButtonY, kEditorButtonW, kEditorButtonH, kButtonNormal));
    }

    // The medal screen's back button uses the pilot record's back image.
    lists[12].push_back(buttonFromRecord(image, 87936, 82));
    return lists;
}

}  // namespace vtr

// The clickable areas of the menu screens: the legacy button records of the image and the areas
// without an image, built once per screen at set-up.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vtr {

class LegacyImage;

enum ButtonKind : int {
    kButtonNormal = 0,
    kButtonListRow = 1,
    kButtonArea = 3,  // no image, not reached by Tab
};

struct Button {
    // Positions of the normal, highlighted and pressed images in "BUTTONS.PCX".
    int normalX = 0, normalY = 0;
    int highlightX = 0, highlightY = 0;
    int pressedX = 0, pressedY = 0;
    int imageW = 0, imageH = 0;  // 0 × 0 for an area
    int screenX = 0, screenY = 0;
    int kind = kButtonNormal;
    int action = 0;
    bool disabled = false;
    int hitX = 0, hitY = 0, hitW = 0, hitH = 0;

    bool contains(int x, int y) const {
        return x >= hitX && x < hitX + hitW && y >= hitY && y < hitY + hitH;
    }
    bool hasImage() const { return imageW > 0 && imageH > 0; }
};

inline constexpr uint32_t kButtonRecordSize = 68;
inline constexpr int kScreenCount = 13;

// One 68-byte record: image positions at 0, 12 and 24, image size at 4, screen position at 40,
// each word x (or width) in its low and y (or height) in its high 16 bits. The hit rectangle is
// the wide default (screen x - 6, screen y - 3, 248, image height + 6), or the image itself for
// list rows.
Button buttonFromRecord(const LegacyImage& image, uint32_t offset, int action,
                        int kind = kButtonNormal);
// An area without an image; its hit rectangle is the area.
Button areaButton(int action, int x, int y, int w, int h, int kind = kButtonArea);

// The editor's value areas: value a is lowered by area 1000 + 2a and raised by 1001 + 2a.
struct EditorSpinner {
    int value;  // index a
    int x, y;   // lowering area; the text box follows it, then the raising area
    int textW;
    bool lowering;  // false: only the raising area
};
const std::vector<EditorSpinner>& editorSpinners(int screen);
// Top-left corner of choice t of ammunition row r (screen 11), each 30 × 16.
void editorChoicePosition(int row, int t, int& x, int& y);
inline constexpr int kEditorArrowSize = 16;
inline constexpr int kEditorChoiceW = 30;
inline constexpr int kEditorChoiceH = 16;

// Every screen's list, in the order the hit test walks it.
std::array<std::vector<Button>, kScreenCount> buildButtonLists(const LegacyImage& image);

}  // namespace vtr

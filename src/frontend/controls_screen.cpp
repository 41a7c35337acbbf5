/*
 * Runs the screen on which the player rebinds flight commands and analogue axes, as a scrolling
 * table with the axis rows first and one row per command after them. Choosing a row starts a wait,
 * and the next key, button press or axis movement ends up in a bind helper that writes one text
 * setting, applies the settings and saves them. All state lives in fe.controls: the selected row,
 * the first shown row, the wait with its base reading, and the notice line. The table texts are
 * rebuilt from the settings and key bindings at each draw, so nothing displayed has to be kept in
 * step.
 */
#include "frontend/controls_screen.h"

#include <algorithm>
#include <cmath>

#include "cockpit/frame640.h"
#include "frontend/front_end.h"
#include "frontend/front_end_settings.h"

namespace vtr {
namespace {

// Win32 virtual-key codes. They serve navigation and cancelling only; what gets bound is the scan
// code in the KeyChord.
constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
              kVkMenu = 0x12, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22,
              kVkEnd = 0x23, kVkHome = 0x24, kVkUp = 0x26, kVkDown = 0x28, kVkDelete = 0x2E;

constexpr uint32_t kPanelFace = 0xFF302418u;  // dark slate, as the editor's buttons
// The panel covers x 36 to 603 and y 70 to 413, so the notice line at y 398 is still inside it,
// while the four buttons at y 436 lie below.
constexpr int kPanelX = 36, kPanelY = 70, kPanelW = 568, kPanelH = 344;
// Left edges of the four text columns. Each column's text is limited to the distance to the next
// one less 8 pixels, so keys get 420 - 250 - 8 = 162.
constexpr int kLabelX = 48, kKeysX = 250, kJoyX = 420, kPadX = 520;
constexpr int kNoticeY = 398;
constexpr int kAxisRows = kAxisRoleCount;
// How far from where it was at the start of the wait an axis must move to be taken.
constexpr float kAxisMove = 0.5f;

// Indexed by AxisRole, so the order must follow that enum.
constexpr const char* kAxisLabels[kAxisRoleCount] = {"ROLL AXIS", "PITCH AXIS", "RUDDER AXIS",
                                                     "THROTTLE AXIS"};
// Indexed by the axis number that the joy.*.axis settings store.
constexpr const char* kJoystickAxisNames[kJoystickAxisCount] = {"X", "Y", "Z", "R", "U", "V"};

// Changes ASCII letters only and leaves every other byte as it is, independent of the locale.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The kind kButtonNormal matters: drawControls paints these buttons but skips those of kind
// kButtonArea.
Button textButton(int action, int x, int y, int w, int h) {
    Button b = areaButton(action, x, y, w, h, kButtonNormal);
    return b;
}

// The row areas belong to places on the screen, not to table rows: area i has the action
// kActionControlsRow + i, and users of the action add c.first. Scrolling therefore needs no
// rebuilding.
void buildButtons(ControlsScreen& c) {
    c.buttons.clear();
    c.buttons.push_back(textButton(kActionControlsDefaults, 40, 436, 160, 24));
    c.buttons.push_back(textButton(kActionControlsUp, 216, 436, 96, 24));
    c.buttons.push_back(textButton(kActionControlsDown, 328, 436, 96, 24));
    c.buttons.push_back(textButton(kActionControlsDone, 440, 436, 160, 24));
    // Each area is exactly one row height tall and starts one pixel above its text, so
    // neighbouring rows meet without a gap or an overlap.
    for (int i = 0; i < kControlsVisibleRows; ++i)
        c.buttons.push_back(areaButton(kActionControlsRow + i, kPanelX + 4,
                                       kControlsFirstRowY + kControlsRowHeight * i - 1, kPanelW - 8,
                                       kControlsRowHeight));
}

const char* buttonLabel(int action) {
    switch (action) {
        case kActionControlsDefaults:
            return "DEFAULTS";
        case kActionControlsUp:
            return "PAGE UP";
        case kActionControlsDown:
            return "PAGE DOWN";
        case kActionControlsDone:
            return "DONE";
        case kActionOpenControls:
            return "CONTROLS";
        default:
            return "";
    }
}

// Brings selected and first back into range after callers have moved them freely, and scrolls just
// far enough to show the selection. If ten rows were visible, selecting row 12 with first at 0
// would give first = 12 - 10 + 1 = 3, showing rows 3 to 12.
void keepSelectionShown(ControlsScreen& c) {
    const int n = controlsRowCount();
    c.selected = std::clamp(c.selected, 0, n - 1);
    if (c.selected < c.first)
        c.first = c.selected;
    if (c.selected >= c.first + kControlsVisibleRows)
        c.first = c.selected - kControlsVisibleRows + 1;
    // The inner max keeps the upper bound from going below 0 when the whole table fits on the
    // screen; std::clamp requires its bounds in order.
    c.first = std::clamp(c.first, 0, std::max(0, n - kControlsVisibleRows));
}

// The row must lie in the table. Outside it both lookups give -1, which is no valid index for the
// axis labels.
std::string rowLabel(int row) {
    const int id = controlsRowCommand(row);
    return id >= 0 ? controlCommands()[static_cast<size_t>(id)].label
                   : kAxisLabels[controlsRowAxis(row)];
}

// The changed settings in force and in the file.
void commit(FrontEnd& fe) {
    // Applying comes before saving, so that a setting changed while being applied reaches the file
    // in its final form. The problem texts are not shown on this screen; bindKey asks for a
    // refusal beforehand and reports that itself.
    std::vector<std::string> problems;
    applyKeySettings(fe, problems);
    saveSettings(fe);
}

// Nothing is applied or written to the file when set returns false.
void setAndCommit(FrontEnd& fe, const std::string& key, const std::string& value) {
    if (fe.settings.set(key, value))
        commit(fe);
}

// Dropping the base makes the next controller reading the new reference, so positions and buttons
// left from an earlier wait cannot count as input for this one.
void startWait(FrontEnd& fe) {
    ControlsScreen& c = fe.controls;
    c.waiting = true;
    c.haveBase = false;
    const bool axis = controlsRowCommand(c.selected) < 0;
    c.notice = "~3" + rowLabel(c.selected) +
               (axis ? ": MOVE AN AXIS - ESC CANCELS" : ": PRESS A KEY OR BUTTON - ESC CANCELS");
}

// A key setting belongs to the command, but a button setting belongs to the button and names its
// command. Freeing a command from its buttons therefore means searching all of them, and several
// may name the same one. On an axis row only the assignment goes; the invert setting stays.
void clearRow(FrontEnd& fe) {
    ControlsScreen& c = fe.controls;
    const int id = controlsRowCommand(c.selected);
    if (id < 0) {
        const int role = controlsRowAxis(c.selected);
        fe.settings.set(joyAxisSetting(role, "axis"), "none");
        fe.settings.set(padAxisSetting(role, "axis"), "none");
    } else {
        const ControlCommand& command = controlCommands()[static_cast<size_t>(id)];
        // Controller commands have no key of their own, so there is no key setting to clear.
        if (command.kind != CommandKind::Controller)
            fe.settings.set(keySettingName(id), "none");
        for (int b = 1; b <= kJoystickButtonCount; ++b)
            if (fe.settings.get(joyButtonSetting(b)) == command.name)
                fe.settings.set(joyButtonSetting(b), "none");
        for (const PadButtonName& p : padButtonNames())
            if (fe.settings.get(padButtonSetting(p)) == command.name)
                fe.settings.set(padButtonSetting(p), "none");
    }
    commit(fe);
    c.notice = "~2" + rowLabel(c.selected) + " CLEARED";
}

// Picks the settings by the start of their names; rfind with position 0 is a plain prefix test.
// This takes in the invert settings too, which clearRow leaves alone, while settings with other
// prefixes keep their values.
void restoreDefaults(FrontEnd& fe) {
    for (const SettingDefinition& def : fe.settings.definitions()) {
        const std::string& k = def.key;
        if (k.rfind("key.", 0) == 0 || k.rfind("joy.", 0) == 0 || k.rfind("pad.", 0) == 0)
            fe.settings.reset(k);
    }
    commit(fe);
    fe.controls.waiting = false;
    fe.controls.notice = "~2DEFAULT CONTROLS RESTORED";
}

// Either sign is enough: a virtual key for Shift, Ctrl or Alt (0xA0 to 0xA5 are the left and right
// variants), or the set 1 scan code of one. The extended flag is not looked at, so right Ctrl and
// right Alt, which share the codes 0x1D and 0x38 with the left ones, are covered as well.
bool modifierOnly(const KeyChord& key, int virtualKey) {
    if (virtualKey == kVkShift || virtualKey == kVkControl || virtualKey == kVkMenu ||
        (virtualKey >= 0xA0 && virtualKey <= 0xA5))
        return true;
    return key.scanCode == 0x1D || key.scanCode == 0x2A || key.scanCode == 0x36 ||
           key.scanCode == 0x38;
}

// A key pressed on a row that takes none only changes the notice, and the wait goes on. A key that
// is refused ends the wait and leaves the setting untouched.
void bindKey(FrontEnd& fe, const KeyChord& key) {
    ControlsScreen& c = fe.controls;
    const int id = controlsRowCommand(c.selected);
    if (id < 0) {
        c.notice = "~4MOVE A JOYSTICK OR PAD AXIS - ESC CANCELS";
        return;
    }
    const ControlCommand& command = controlCommands()[static_cast<size_t>(id)];
    if (command.kind == CommandKind::Controller) {
        c.notice = "~4" + std::string(command.label) + " TAKES A BUTTON - ESC CANCELS";
        return;
    }
    c.waiting = false;
    // The refusal is asked for before the setting is written, against the bindings now in force;
    // an empty text means the key may be used.
    const std::string why = fe.keyBindings.refusal(id, key);
    if (!why.empty()) {
        c.notice = "~4" + upper(why) + " - NOT CHANGED";
        return;
    }
    // The setting is replaced by this single key, so a command that had several keys in its list
    // keeps only the new one.
    setAndCommit(fe, keySettingName(id), keyChordName(key));
    c.notice = "~2" + std::string(command.label) + ": " + upper(keyChordName(key));
}

// The index of the lowest set bit, for example 3 for binary 101000. The argument must not be 0, or
// the loop would never end; the caller tests for that.
int lowestBit(uint32_t bits) {
    int i = 0;
    while ((bits & 1u) == 0) {
        bits >>= 1;
        ++i;
    }
    return i;
}

// The setting is that of the pressed button and its value is the command's name. Binding thus
// takes the button away from whatever command it served before, while other buttons of the
// selected command keep working. There is no refusal as there is for keys.
void bindButton(FrontEnd& fe, const std::string& setting, const std::string& shown) {
    ControlsScreen& c = fe.controls;
    const int id = controlsRowCommand(c.selected);
    if (id < 0) {
        c.notice = "~4MOVE AN AXIS - ESC CANCELS";
        return;
    }
    const ControlCommand& command = controlCommands()[static_cast<size_t>(id)];
    c.waiting = false;
    setAndCommit(fe, setting, command.name);
    c.notice = "~2" + std::string(command.label) + ": " + shown;
}

// The value differs by device: a joystick axis is stored as its number, a pad axis by its name. A
// previous axis of the same device is replaced, and the other device's assignment stays.
void bindAxis(FrontEnd& fe, const std::string& setting, const std::string& value,
              const std::string& shown) {
    ControlsScreen& c = fe.controls;
    c.waiting = false;
    setAndCommit(fe, setting, value);
    c.notice = "~2" + rowLabel(c.selected) + ": " + shown;
}

// The fill comes first, because the four one-pixel edges are drawn over its border. The label is
// centred both ways: in a button 160 wide, a text 64 wide starts 48 pixels in.
void drawPanelButton(FrontEnd& fe, Frame640& f, const Button& b, bool lit) {
    const uint32_t edge = f.textColour(lit ? 3 : 5, lit ? 7 : 3);
    f.fillRect(b.hitX, b.hitY, b.hitW, b.hitH, kPanelFace);
    f.fillRect(b.hitX, b.hitY, b.hitW, 1, edge);
    f.fillRect(b.hitX, b.hitY + b.hitH - 1, b.hitW, 1, edge);
    f.fillRect(b.hitX, b.hitY, 1, b.hitH, edge);
    f.fillRect(b.hitX + b.hitW - 1, b.hitY, 1, b.hitH, edge);
    const std::string label = buttonLabel(b.action);
    f.drawText(fe.font, b.hitX + (b.hitW - Frame640::textWidth(fe.font, label)) / 2,
               b.hitY + (b.hitH - fe.font.height) / 2, label, lit ? 3 : 5, 640);
}

// Two parts "B1" and "B3" give "B1, B3"; no parts give "-", the table's sign for nothing assigned.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out.empty() ? "-" : out;
}

}  // namespace

int controlsRowCount() {
    return kAxisRows + kCtlCount;
}

// Rows 0 to 3 are axes, so row 4 is command 0. Within the table exactly one of this and
// controlsRowAxis is not -1, which is how the other functions tell the two sorts of row apart;
// outside it both are -1.
int controlsRowCommand(int row) {
    return row >= kAxisRows && row < controlsRowCount() ? row - kAxisRows : -1;
}

int controlsRowAxis(int row) {
    return row >= 0 && row < kAxisRows ? row : -1;
}

// Keys are read from the bindings in force, while axes and buttons are read from the settings
// themselves.
ControlsRowText controlsRowText(const FrontEnd& fe, int row) {
    ControlsRowText t;
    t.label = rowLabel(row);
    const int id = controlsRowCommand(row);
    if (id < 0) {
        const int role = controlsRowAxis(row);
        const std::string joy = fe.settings.get(joyAxisSetting(role, "axis"));
        const std::string pad = fe.settings.get(padAxisSetting(role, "axis"));
        t.keys = "-";
        if (joy == "none" || joy.empty()) {
            t.joystick = "-";
        } else {
            // The clamp keeps a number outside the known axes from indexing past the names: 9
            // would be shown as axis 5, "V".
            const long axis = std::clamp(fe.settings.getInteger(joyAxisSetting(role, "axis")), 0L,
                                         static_cast<long>(kJoystickAxisCount - 1));
            t.joystick = std::string("AXIS ") + kJoystickAxisNames[axis];
            if (fe.settings.getBool(joyAxisSetting(role, "invert")))
                t.joystick += " INV";
        }
        t.pad = pad == "none" || pad.empty() ? "-" : upper(pad);
        // The inversion is shown only beside an assigned axis.
        if (t.pad != "-" && fe.settings.getBool(padAxisSetting(role, "invert")))
            t.pad += " INV";
        return t;
    }
    const ControlCommand& command = controlCommands()[static_cast<size_t>(id)];
    t.keys = command.kind == CommandKind::Controller || fe.keyBindings.keys(id).empty()
                 ? "-"
                 : upper(keyListText(fe.keyBindings.keys(id)));
    std::vector<std::string> joy, pad;
    // The settings lead from button to command, so the buttons of one command are found by going
    // through all of them.
    for (int b = 1; b <= kJoystickButtonCount; ++b)
        if (fe.settings.get(joyButtonSetting(b)) == command.name)
            joy.push_back("B" + std::to_string(b));
    for (const PadButtonName& p : padButtonNames())
        if (fe.settings.get(padButtonSetting(p)) == command.name)
            pad.emplace_back(p.label);
    t.joystick = joined(joy);
    t.pad = joined(pad);
    return t;
}

Button openControlsButton() {
    // An area, so that Tab keeps to the screen's own two buttons; the key reaches it instead.
    return areaButton(kActionOpenControls, kOpenControlsX, kOpenControlsY, kOpenControlsW,
                      kOpenControlsH);
}

// The index in the options screen's list is needed as well as the button, since fe.hovered is an
// index into that list. Nothing is drawn when the list lacks the button.
void drawOpenControls(FrontEnd& fe, Frame640& frame) {
    const std::vector<Button>& list = fe.buttonLists[kScreenOptions];
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].action != kActionOpenControls)
            continue;
        Button shown = list[i];
        shown.action = kActionOpenControls;
        drawPanelButton(fe, frame, shown, fe.hovered == static_cast<int>(i));
    }
}

// The buttons are built on the first visit only. The selected row and scroll position carry over
// from the last visit, whereas a wait or notice does not.
void enterControls(FrontEnd& fe) {
    enterScreen(fe, kScreenControls);
    ControlsScreen& c = fe.controls;
    if (c.buttons.empty())
        buildButtons(c);
    c.waiting = false;
    c.notice.clear();
    keepSelectionShown(c);
}

void selectControlsRow(FrontEnd& fe, int row) {
    fe.controls.selected = row;
    keepSelectionShown(fe.controls);
}

// Takes the actions of this screen's buttons and of the options screen's button that opens it. A
// click on a row both selects it and starts the wait, and during a wait it moves the wait to the
// new row.
void controlsAction(FrontEnd& fe, int id) {
    ControlsScreen& c = fe.controls;
    if (id == kActionOpenControls) {
        enterControls(fe);
        return;
    }
    if (id >= kActionControlsRow && id < kActionControlsRow + kControlsVisibleRows) {
        const int row = c.first + id - kActionControlsRow;
        // A place below the last table row has an area too, but no row to select.
        if (row < controlsRowCount()) {
            c.selected = row;
            startWait(fe);
        }
        return;
    }
    switch (id) {
        case kActionControlsDefaults:
            restoreDefaults(fe);
            break;
        // Paging moves the selection and the scroll position together, so the selection keeps its
        // place on the screen until an end of the table is reached. The Page Up and Page Down keys
        // move only the selection and scroll as far as it needs.
        case kActionControlsUp:
            c.selected -= kControlsVisibleRows;
            c.first -= kControlsVisibleRows;
            c.waiting = false;
            keepSelectionShown(c);
            break;
        case kActionControlsDown:
            c.selected += kControlsVisibleRows;
            c.first += kControlsVisibleRows;
            c.waiting = false;
            keepSelectionShown(c);
            break;
        case kActionControlsDone:
            c.waiting = false;
            enterScreen(fe, kScreenOptions);
            break;
        default:
            break;
    }
}

void controlsKey(FrontEnd& fe, int virtualKey) {
    ControlsScreen& c = fe.controls;
    if (c.waiting) {
        // Only a key that did not come through the capture (which binds) ends up here.
        if (virtualKey == kVkEscape) {
            c.waiting = false;
            c.notice.clear();
        }
        return;
    }
    // The steps may leave the table at either end; keepSelectionShown below puts the selection
    // back on the first or last row, so it stops there and does not wrap round.
    switch (virtualKey) {
        case kVkUp:
            --c.selected;
            break;
        case kVkDown:
        case kVkTab:
            ++c.selected;
            break;
        case kVkPrior:
            c.selected -= kControlsVisibleRows;
            break;
        case kVkNext:
            c.selected += kControlsVisibleRows;
            break;
        case kVkHome:
            c.selected = 0;
            break;
        case kVkEnd:
            c.selected = controlsRowCount() - 1;
            break;
        case kVkReturn:
        case kVkSpace:
            ++fe.clickCounter;
            startWait(fe);
            break;
        case kVkDelete:
        case kVkBack:
            ++fe.clickCounter;
            clearRow(fe);
            break;
        case kVkEscape:
            frontEndAction(fe, kActionControlsDone);
            break;
        default:
            break;
    }
    keepSelectionShown(c);
}

// Returns true when the wait has used up the key, even if nothing was bound, and false when the
// key should take its normal course through controlsKey.
bool controlsCaptureKey(FrontEnd& fe, const KeyChord& key, bool repeat, int virtualKey) {
    ControlsScreen& c = fe.controls;
    if (fe.screen != kScreenControls || !c.waiting)
        return false;
    // Without the repeat test, holding the Return or Space that started the wait would bind that
    // very key. A modifier on its own is swallowed so that the wait lasts until the main key
    // arrives, whose chord carries the modifier, as in Ctrl+P.
    if (repeat || modifierOnly(key, virtualKey))
        return true;
    // Escape is tested before binding, so it cancels on every row and cannot be assigned from this
    // screen.
    if (virtualKey == kVkEscape) {
        c.waiting = false;
        c.notice.clear();
        return true;
    }
    ++fe.clickCounter;
    bindKey(fe, key);
    return true;
}

bool controlsWantController(const FrontEnd& fe) {
    return fe.screen == kScreenControls && fe.controls.waiting;
}

// Meant to be called with successive readings during a wait: the first becomes the base, and later
// ones are compared with it until something is bound. The joystick is looked at before the pad,
// and one call binds at most one input.
void controlsControllerInput(FrontEnd& fe, const RawControllerInput& in) {
    ControlsScreen& c = fe.controls;
    if (!controlsWantController(fe))
        return;
    if (!c.haveBase) {
        c.base = in;
        c.haveBase = true;
        return;
    }
    // Buttons held when the wait began count once they are pressed anew.
    const uint32_t joyPressed = in.joystick ? in.joyButtons & ~c.base.joyButtons : 0;
    const uint32_t padPressed = in.pad ? in.padButtons & ~c.base.padButtons : 0;
    // A released button leaves the base, so its next press counts. With button 1 held from the
    // start, the base is 1 and nothing is pressed; on release the base becomes 0, and pressing
    // again gives 1. This must follow the two lines above, which need the old base.
    c.base.joyButtons &= in.joyButtons;
    c.base.padButtons &= in.padButtons;
    const int role = controlsRowAxis(c.selected);
    if (role < 0) {
        if (joyPressed != 0) {
            const int b = lowestBit(joyPressed) + 1;
            ++fe.clickCounter;
            bindButton(fe, joyButtonSetting(b), "JOYSTICK BUTTON " + std::to_string(b));
        } else if (padPressed != 0) {
            // If several pad buttons go down in one reading, the first in the order of
            // padButtonNames wins. A bit without a name there binds nothing and the wait goes on.
            for (const PadButtonName& p : padButtonNames()) {
                if (padPressed & p.mask) {
                    ++fe.clickCounter;
                    bindButton(fe, padButtonSetting(p), std::string("PAD ") + p.label);
                    break;
                }
            }
        }
        return;
    }
    // Movement is measured from the base, not from zero, so a throttle resting at -1 is not taken
    // until it passes -0.5. The base position stays fixed during the wait, so a slow movement adds
    // up too: from 0.2, a reading of 0.6 is too little and 0.8 is enough.
    for (int a = 0; a < kJoystickAxisCount && in.joystick; ++a) {
        const size_t i = static_cast<size_t>(a);
        if ((in.joyAxisPresent & (1u << a)) &&
            std::fabs(in.joyAxes[i] - c.base.joyAxes[i]) > kAxisMove) {
            ++fe.clickCounter;
            bindAxis(fe, joyAxisSetting(role, "axis"), std::to_string(a),
                     std::string("JOYSTICK AXIS ") + kJoystickAxisNames[a]);
            return;
        }
    }
    for (int a = 0; a < kPadAxisCount && in.pad; ++a) {
        const size_t i = static_cast<size_t>(a);
        if (std::fabs(in.padAxes[i] - c.base.padAxes[i]) > kAxisMove) {
            ++fe.clickCounter;
            bindAxis(fe, padAxisSetting(role, "axis"), kPadAxisNames[i],
                     "PAD " + upper(kPadAxisNames[i]));
            return;
        }
    }
    // Reached only when no axis has moved far enough. A button cannot serve an axis row, so it
    // brings up the hint and the wait continues.
    if (joyPressed != 0 || padPressed != 0)
        c.notice = "~4MOVE AN AXIS - ESC CANCELS";
}

// Later drawing covers earlier: picture, panel, rows, notice, buttons, and the mouse cursor on
// top.
void drawControls(FrontEnd& fe, Frame640& f) {
    // The options screen's picture with a panel of our own over its rows.
    const IndexedImage& background = fe.screenPictures[kScreenOptions];
    // The frame holds a pointer to the picture, not a copy, so the picture must stay in place
    // while the frame uses it.
    f.palette = &background;
    f.blitImage(background, 0, 0);
    f.fillRect(kPanelX, kPanelY, kPanelW, kPanelH, kPanelFace);
    const uint32_t edge = f.textColour(5, 3);
    f.fillRect(kPanelX, kPanelY, kPanelW, 1, edge);
    f.fillRect(kPanelX, kPanelY + kPanelH - 1, kPanelW, 1, edge);
    f.fillRect(kPanelX, kPanelY, 1, kPanelH, edge);
    f.fillRect(kPanelX + kPanelW - 1, kPanelY, 1, kPanelH, edge);

    const BitmapFont& font = fe.font;
    const int headY = kPanelY + 10;
    f.drawText(font, kLabelX, headY, "~5CONTROLS", 5, 640);
    f.drawText(font, kKeysX, headY, "~5KEYS", 5, 640);
    f.drawText(font, kJoyX, headY, "~5JOYSTICK", 5, 640);
    f.drawText(font, kPadX, headY, "~5PAD", 5, 640);

    ControlsScreen& c = fe.controls;
    const int n = controlsRowCount();
    int hoveredRow = -1;
    // fe.hovered is an index into the button list of the current screen, so it is checked against
    // this list's size before use.
    if (fe.hovered >= 0 && static_cast<size_t>(fe.hovered) < c.buttons.size()) {
        const int action = c.buttons[static_cast<size_t>(fe.hovered)].action;
        // There is no upper bound here, so the row actions must be numbered above those of the
        // other buttons in the list. A place past the end of the table gives a row that the loop
        // below never reaches.
        if (action >= kActionControlsRow)
            hoveredRow = c.first + action - kActionControlsRow;
    }
    for (int i = 0; i < kControlsVisibleRows && c.first + i < n; ++i) {
        const int row = c.first + i;
        const int y = kControlsFirstRowY + kControlsRowHeight * i;
        const bool chosen = row == c.selected;
        if (chosen) {
            const uint32_t mark = f.textColour(3, 7);
            f.fillRect(kPanelX + 4, y - 2, kPanelW - 8, 1, mark);
            // The lower line ends one pixel above where the next row's upper line would be, so the
            // marks of neighbouring rows never share a line.
            f.fillRect(kPanelX + 4, y + kControlsRowHeight - 3, kPanelW - 8, 1, mark);
        }
        const ControlsRowText t = controlsRowText(fe, row);
        const int colour = chosen || row == hoveredRow ? 3 : 1;
        f.drawText(font, kLabelX, y, t.label, colour, kKeysX - kLabelX - 8);
        if (chosen && c.waiting)
            f.drawText(font, kKeysX, y, "~4...", 4, 640);
        else
            f.drawText(font, kKeysX, y, t.keys, colour == 3 ? 3 : 2, kJoyX - kKeysX - 8);
        f.drawText(font, kJoyX, y, t.joystick, colour == 3 ? 3 : 2, kPadX - kJoyX - 8);
        f.drawText(font, kPadX, y, t.pad, colour == 3 ? 3 : 2, kPanelX + kPanelW - kPadX - 4);
    }
    // A notice takes the place of the row count until it is cleared. Rows are counted from 1 for
    // the player, and the min keeps the last number from exceeding the table.
    const std::string shown =
        !c.notice.empty() ? c.notice
                          : "~1ROWS " + std::to_string(c.first + 1) + "-" +
                                std::to_string(std::min(n, c.first + kControlsVisibleRows)) +
                                " OF " + std::to_string(n) + " - CLICK A ROW, DEL CLEARS";
    f.drawText(font, 320 - Frame640::textWidth(font, shown) / 2, kNoticeY, shown, 1, 640);

    for (size_t i = 0; i < c.buttons.size(); ++i) {
        const Button& b = c.buttons[i];
        // The row areas only catch the mouse; their looks come from the row loop above.
        if (b.kind == kButtonArea)
            continue;
        drawPanelButton(fe, f, b, fe.hovered == static_cast<int>(i));
    }
    // A negative mouse position means that no cursor is drawn.
    if (fe.mouseX >= 0 && fe.mouseY >= 0)
        f.blitImageKeyed(fe.cursor, 0, 0, fe.cursor.width, fe.cursor.height, fe.mouseX, fe.mouseY,
                         0);
}

}  // namespace vtr

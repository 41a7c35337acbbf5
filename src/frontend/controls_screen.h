// The CONTROLS screen, reached from the options screen: every command with its keys, joystick
// buttons and pad buttons, and the four axes. Choosing a row (a click, or Enter on the
// selected one) waits for a key, a button or an axis moved; Delete or Backspace clears the
// selected row; DEFAULTS restores every control; Escape or DONE goes back. Every change is
// written to the settings file as it is made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/buttons.h"
#include "frontend/control_bindings.h"

namespace vtr {

struct FrontEnd;
class Frame640;

// Actions of the screen (and the options screen's way in).
enum ControlsAction : int {
    kActionControlsDefaults = 1300,
    kActionControlsDone = 1301,
    kActionControlsUp = 1302,
    kActionControlsDown = 1303,
    kActionControlsRow = 1310,  // + the visible row 0..kControlsVisibleRows-1
    kActionOpenControls = 1399,
};
inline constexpr int kControlsVisibleRows = 24;
inline constexpr int kControlsFirstRowY = 96;
inline constexpr int kControlsRowHeight = 12;
// The options screen's CONTROLS button (over its title bar, where the screen has nothing) and
// key ('C').
inline constexpr int kOpenControlsX = 464, kOpenControlsY = 14, kOpenControlsW = 136,
                     kOpenControlsH = 20;
inline constexpr int kOpenControlsKey = 'C';

struct ControlsScreen {
    std::vector<Button> buttons;
    int first = 0;     // first row shown
    int selected = 0;  // the chosen row
    bool waiting = false;
    // The readings when the wait began: only a change from them binds.
    bool haveBase = false;
    RawControllerInput base;
    std::string notice;  // with its colour code
};

// Rows: the four axes, then every command.
int controlsRowCount();
// The row's command, or -1 for an axis row (then axisRole gives the role).
int controlsRowCommand(int row);
int controlsRowAxis(int row);
// The row's texts: label, keys, joystick, pad (upper case, as the screen shows them).
struct ControlsRowText {
    std::string label, keys, joystick, pad;
};
ControlsRowText controlsRowText(const FrontEnd& fe, int row);

// The options screen's button into this screen, added to its list at set-up.
Button openControlsButton();
// That button, drawn on the options screen.
void drawOpenControls(FrontEnd& fe, Frame640& frame);
void enterControls(FrontEnd& fe);
// Chooses a row and scrolls it into view.
void selectControlsRow(FrontEnd& fe, int row);
void controlsAction(FrontEnd& fe, int id);
// A virtual key (not waiting): arrows, Page Up/Down, Enter, Space, Delete, Backspace, Escape.
void controlsKey(FrontEnd& fe, int virtualKey);
// Every key with its modifiers, before the menus' keys: true when the screen took it (it is
// waiting for a key to bind). Auto-repeats are taken and ignored.
bool controlsCaptureKey(FrontEnd& fe, const KeyChord& key, bool repeat, int virtualKey);
// While waiting, the raw controller readings of every frame.
bool controlsWantController(const FrontEnd& fe);
void controlsControllerInput(FrontEnd& fe, const RawControllerInput& input);
void drawControls(FrontEnd& fe, Frame640& frame);

}  // namespace vtr

/*
 * Connects keys, joystick and pad buttons to a fixed list of flight commands. A command's position
 * in that list is its id, which the key tables, the settings and the lookups share. Text from the
 * settings is parsed into key chords, and resolveKeyBindings places those chords on top of the
 * defaults, dropping commands whose keys collide. The resulting KeyBindings then answers which
 * command a press chooses and whether a held control is down. The key settings have to be defined
 * before they are resolved, as unknown ones are passed over and keep their defaults.
 */
#include "frontend/control_bindings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vtr {
namespace {

// A key is the pair of scan code and extended flag: 0x1C is Enter without the flag and KeypadEnter
// with it. Parsing compares names in lower case, so two names must differ in more than case.
struct KeyName {
    uint32_t scanCode;
    bool extended;
    const char* name;
};

// US positions of set 1; the first name of a key is the one written.
constexpr KeyName kKeyNames[] = {
    {0x01, false, "Escape"},
    {0x02, false, "1"},
    {0x03, false, "2"},
    {0x04, false, "3"},
    {0x05, false, "4"},
    {0x06, false, "5"},
    {0x07, false, "6"},
    {0x08, false, "7"},
    {0x09, false, "8"},
    {0x0A, false, "9"},
    {0x0B, false, "0"},
    {0x0C, false, "Minus"},
    {0x0D, false, "Equals"},
    {0x0E, false, "Backspace"},
    {0x0F, false, "Tab"},
    {0x10, false, "Q"},
    {0x11, false, "W"},
    {0x12, false, "E"},
    {0x13, false, "R"},
    {0x14, false, "T"},
    {0x15, false, "Y"},
    {0x16, false, "U"},
    {0x17, false, "I"},
    {0x18, false, "O"},
    {0x19, false, "P"},
    {0x1A, false, "LeftBracket"},
    {0x1B, false, "RightBracket"},
    {0x1C, false, "Enter"},
    {0x1C, true, "KeypadEnter"},
    {0x1D, false, "LeftCtrl"},
    {0x1D, true, "RightCtrl"},
    {0x1E, false, "A"},
    {0x1F, false, "S"},
    {0x20, false, "D"},
    {0x21, false, "F"},
    {0x22, false, "G"},
    {0x23, false, "H"},
    {0x24, false, "J"},
    {0x25, false, "K"},
    {0x26, false, "L"},
    {0x27, false, "Semicolon"},
    {0x28, false, "Apostrophe"},
    {0x29, false, "Grave"},
    {0x2A, false, "LeftShift"},
    {0x2B, false, "Backslash"},
    {0x2C, false, "Z"},
    {0x2D, false, "X"},
    {0x2E, false, "C"},
    {0x2F, false, "V"},
    {0x30, false, "B"},
    {0x31, false, "N"},
    {0x32, false, "M"},
    {0x33, false, "Comma"},
    {0x34, false, "Period"},
    {0x35, false, "Slash"},
    {0x35, true, "KeypadSlash"},
    {0x36, false, "RightShift"},
    {0x37, false, "KeypadStar"},
    {0x37, true, "PrintScreen"},
    {0x38, false, "LeftAlt"},
    {0x38, true, "RightAlt"},
    {0x39, false, "Space"},
    {0x3A, false, "CapsLock"},
    {0x3B, false, "F1"},
    {0x3C, false, "F2"},
    {0x3D, false, "F3"},
    {0x3E, false, "F4"},
    {0x3F, false, "F5"},
    {0x40, false, "F6"},
    {0x41, false, "F7"},
    {0x42, false, "F8"},
    {0x43, false, "F9"},
    {0x44, false, "F10"},
    {0x45, false, "NumLock"},
    {0x46, false, "ScrollLock"},
    {0x47, false, "Keypad7"},
    {0x47, true, "Home"},
    {0x48, false, "Keypad8"},
    {0x48, true, "Up"},
    {0x49, false, "Keypad9"},
    {0x49, true, "PageUp"},
    {0x4A, false, "KeypadMinus"},
    {0x4B, false, "Keypad4"},
    {0x4B, true, "Left"},
    {0x4C, false, "Keypad5"},
    {0x4D, false, "Keypad6"},
    {0x4D, true, "Right"},
    {0x4E, false, "KeypadPlus"},
    {0x4F, false, "Keypad1"},
    {0x4F, true, "End"},
    {0x50, false, "Keypad2"},
    {0x50, true, "Down"},
    {0x51, false, "Keypad3"},
    {0x51, true, "PageDown"},
    {0x52, false, "Keypad0"},
    {0x52, true, "Insert"},
    {0x53, false, "KeypadPeriod"},
    {0x53, true, "Delete"},
    {0x57, false, "F11"},
    {0x58, false, "F12"},
    {0x5B, true, "LeftWindows"},
    {0x5C, true, "RightWindows"},
    {0x5D, true, "Menu"},
};

constexpr uint32_t kScanEscape = 0x01, kScanEnter = 0x1C, kScanCtrl = 0x1D, kScanLeftShift = 0x2A,
                   kScanRightShift = 0x36, kScanAlt = 0x38, kScanCapsLock = 0x3A, kScanF4 = 0x3E,
                   kScanNumLock = 0x45, kScanS = 0x1F, kScanX = 0x2D;

// Changes ASCII letters only and does not depend on the locale; other bytes pass through as they
// are.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The result points into the caller's text, so it must not outlive it. Text of blanks only gives
// an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The function keys have no extended twin: the flight table takes them with either flag.
bool functionKey(uint32_t scanCode) {
    // The two ranges are F1 to F10, then F11 and F12, whose codes do not follow on from F10.
    return (scanCode >= 0x3B && scanCode <= 0x44) || scanCode == 0x57 || scanCode == 0x58;
}

// For other keys the flag counts: Home and Keypad7 share code 0x47 but are different positions.
bool samePosition(const KeyChord& a, const KeyChord& b) {
    return a.scanCode == b.scanCode && (a.extended == b.extended || functionKey(a.scanCode));
}

// 2 Alt, 1 Ctrl, 0 neither: with Alt held the Ctrl state does not matter.
int modifierClass(const KeyChord& k) {
    // Ctrl+Alt+G and Alt+G therefore fall into the same class and count as the same chord. Shift
    // is left out here and compared by the callers.
    return k.alt ? 2 : (k.ctrl ? 1 : 0);
}

// Left and right Ctrl share one code, as do left and right Alt, so the extended flag is not looked
// at for them. The Windows keys are recognised only with the flag.
bool modifierKey(const KeyChord& k) {
    return k.scanCode == kScanCtrl || k.scanCode == kScanAlt || k.scanCode == kScanLeftShift ||
           k.scanCode == kScanRightShift || k.scanCode == kScanCapsLock ||
           k.scanCode == kScanNumLock || ((k.scanCode == 0x5B || k.scanCode == 0x5C) && k.extended);
}

// Without the extended flag the same codes are keypad 8, 2, 4 and 6, which stay free for binding
// with modifiers.
bool arrowKey(const KeyChord& k) {
    return k.extended &&
           (k.scanCode == 0x48 || k.scanCode == 0x50 || k.scanCode == 0x4B || k.scanCode == 0x4D);
}

// The fields are filled by position, so this helper and the literal chords in the command list
// depend on the order of KeyChord's members.
constexpr KeyChord key(uint32_t scanCode, bool extended = false) {
    return KeyChord{scanCode, extended, false, false, false};
}
constexpr KeyChord ctrl(uint32_t scanCode) {
    return KeyChord{scanCode, false, false, true, false};
}

// Commands with the same non-zero group may hold the same key, as refusal() does not compare them.
// Building the target list and restarting both use Enter; pressCommand() reports the earlier one,
// the target list, so the restart has to be asked for with matches().
constexpr int kShareEnter = 1;

}  // namespace

// The index of an entry is the command's id and must agree with the kCtl constants, so an entry
// put in the middle shifts all later ids. The order also decides which command pressCommand()
// prefers among equal matches and which one resolveKeyBindings() places first. Controller entries
// have no default key and get no key setting.
const std::vector<ControlCommand>& controlCommands() {
    using K = CommandKind;
    static const std::vector<ControlCommand> commands = {
        {"nose_down", "NOSE DOWN", K::Held, key(0x48, true)},
        {"nose_up", "NOSE UP", K::Held, key(0x50, true)},
        {"roll_left", "ROLL LEFT", K::Held, key(0x4B, true)},
        {"roll_right", "ROLL RIGHT", K::Held, key(0x4D, true)},
        {"rudder_left", "RUDDER LEFT", K::Held, key(0x53, true)},
        {"rudder_right", "RUDDER RIGHT", K::Held, key(0x51, true)},
        {"fire", "FIRE", K::Held, key(0x39)},
        {"airbrake", "AIRBRAKE", K::Held, key(0x30)},
        {"throttle_0", "THROTTLE 0", K::Press, key(0x06)},
        {"throttle_60", "THROTTLE 60", K::Press, key(0x07)},
        {"throttle_70", "THROTTLE 70", K::Press, key(0x08)},
        {"throttle_80", "THROTTLE 80", K::Press, key(0x09)},
        {"throttle_90", "THROTTLE 90", K::Press, key(0x0A)},
        {"throttle_100", "THROTTLE 100", K::Press, key(0x0B)},
        {"throttle_110", "AFTERBURNER", K::Press, key(0x0C)},
        {"throttle_up", "THROTTLE STEP UP", K::Controller, {}},
        {"throttle_down", "THROTTLE STEP DOWN", K::Controller, {}},
        {"weapon_1", "WEAPON STATION 1 KEY", K::Press, key(0x02)},
        {"weapon_2", "WEAPON STATION 2 KEY", K::Press, key(0x03)},
        {"weapon_3", "WEAPON STATION 3 KEY", K::Press, key(0x04)},
        {"weapon_4", "WEAPON STATION 4 KEY", K::Press, key(0x05)},
        {"cycle_weapon", "CYCLE WEAPON", K::Press, key(0x11)},
        {"next_target", "NEXT TARGET", K::Press, key(0x0F)},
        {"previous_target", "PREVIOUS TARGET", K::Press, KeyChord{0x0F, false, true, false, false}},
        {"nearest_nose", "TARGET NEAREST NOSE", K::Press, key(0x28)},
        {"target_list", "BUILD TARGET LIST", K::Press, key(kScanEnter), kShareEnter},
        {"previous_contact", "PREVIOUS LIST TARGET", K::Press, key(0x1A)},
        {"next_contact", "NEXT LIST TARGET", K::Press, key(0x1B)},
        {"countermeasures", "COUNTERMEASURES", K::Press, key(0x2E)},
        {"radar", "RADAR ON/OFF", K::Press, key(0x13)},
        {"radar_range_down", "RADAR RANGE DOWN", K::Press, key(kScanS)},
        {"radar_range_up", "RADAR RANGE UP", K::Press, key(kScanX)},
        {"gear", "GEAR", K::Press, key(0x22)},
        {"flaps", "FLAPS", K::Press, key(0x21)},
        {"eject", "EJECT", K::Press, ctrl(0x24)},
        {"autopilot", "AUTOPILOT", K::Press, key(0x1E)},
        {"autopilot_home", "AUTOPILOT HOME", K::Press, key(0x23)},
        {"auto_level", "AUTO-LEVEL", K::Press, key(0x26)},
        {"next_waypoint", "NEXT WAYPOINT", K::Press, key(0x31)},
        {"invert_elevator", "INVERT ELEVATOR", K::Press, key(0x17)},
        {"wingman_patrol", "WINGMEN PATROL", K::Press, ctrl(0x19)},
        {"wingman_formation", "WINGMEN FORMATION", K::Press, ctrl(0x21)},
        {"wingman_engage", "WINGMEN ENGAGE", K::Press, ctrl(0x12)},
        {"wingman_attack", "WINGMEN ATTACK MY TARGET", K::Press, ctrl(0x32)},
        {"wingman_cover", "WINGMEN COVER ME", K::Press, ctrl(0x2E)},
        {"view_1", "VIEW 1", K::Press, key(0x3B)},
        {"view_2", "VIEW 2", K::Press, key(0x3C)},
        {"view_3", "VIEW 3", K::Press, key(0x3D)},
        {"view_4", "VIEW 4", K::Press, key(0x3E)},
        {"view_5", "VIEW 5", K::Press, key(0x3F)},
        {"view_6", "VIEW 6", K::Press, key(0x40)},
        {"view_7", "VIEW 7", K::Press, key(0x41)},
        {"view_8", "VIEW 8", K::Press, key(0x42)},
        {"view_toggle", "VIEW 2 / VIEW 1", K::Controller, {}},
        {"display_1", "DISPLAY VIEW 1", K::Press, key(0x47)},
        {"display_2", "DISPLAY VIEW 2", K::Press, key(0x49)},
        {"display_3", "DISPLAY VIEW 3", K::Press, key(0x4B)},
        {"display_4", "DISPLAY VIEW 4", K::Press, key(0x4C)},
        {"display_5", "DISPLAY VIEW 5", K::Press, key(0x4D)},
        {"display_6", "DISPLAY VIEW 6", K::Press, key(0x50)},
        {"look_reset", "LOOK AHEAD", K::Press, KeyChord{0x11, false, false, false, true}},
        {"hud_dimmer", "HUD DIMMER", K::Press, key(0x33)},
        {"hud_brighter", "HUD BRIGHTER", K::Press, key(0x34)},
        {"goals_panel", "MISSION GOALS", K::Press, key(0x32)},
        {"time_1", "TIME 1X", K::Press, key(0x43)},
        {"time_2", "TIME 2X", K::Press, key(0x44)},
        {"time_4", "TIME 4X", K::Press, key(0x57)},
        {"time_6", "TIME 6X", K::Press, key(0x58)},
        {"pause", "PAUSE", K::Press, key(0x19)},
        {"restart", "RESTART AFTER CRASH", K::Press, key(kScanEnter), kShareEnter},
        {"end_mission", "END MISSION", K::Press, key(0x4F, true)},
    };
    return commands;
}

// The comparison is exact and case-sensitive, unlike that of key names. An unknown name gives -1,
// which the settings' validators rely on.
int controlIdByName(std::string_view name) {
    const std::vector<ControlCommand>& all = controlCommands();
    for (size_t i = 0; i < all.size(); ++i)
        if (name == all[i].name)
            return static_cast<int>(i);
    return -1;
}

// The id is used as an index without a check, so it must be a valid command id. The command "fire"
// gives "key.fire".
std::string keySettingName(int id) {
    return std::string("key.") + controlCommands()[static_cast<size_t>(id)].name;
}

// The text can be read back by parseKeyChord for codes from 1 to 0x7F. Modifiers come out as Ctrl,
// Alt, Shift whatever order they were typed in, so equal chords have equal text.
std::string keyChordName(const KeyChord& chord) {
    if (chord.empty())
        return "none";
    std::string out;
    if (chord.ctrl)
        out += "Ctrl+";
    if (chord.alt)
        out += "Alt+";
    if (chord.shift)
        out += "Shift+";
    for (const KeyName& k : kKeyNames) {
        if (k.scanCode == chord.scanCode && k.extended == chord.extended)
            return out + k.name;
    }
    // A key without a name is written by its code: 0x56 becomes "Scan56", or "ExtScan56" with the
    // extended flag. The mask limits the code to two digits, so the buffer is ample.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%sScan%02X", chord.extended ? "Ext" : "",
                  static_cast<unsigned>(chord.scanCode & 0xFFu));
    return out + buf;
}

// The output chord is written only on success; a refused text leaves the caller's value as it was.
bool parseKeyChord(std::string_view text, KeyChord& chord) {
    KeyChord out;
    std::string rest = lower(trim(text));
    // Strips modifier prefixes in any order until none is left: "Shift+Ctrl+G" loses six
    // characters, then five, and leaves "g". No blank is allowed around the plus sign, so "Ctrl +
    // G" is refused further down.
    for (;;) {
        if (rest.rfind("ctrl+", 0) == 0) {
            out.ctrl = true;
            rest.erase(0, 5);
        } else if (rest.rfind("alt+", 0) == 0) {
            out.alt = true;
            rest.erase(0, 4);
        } else if (rest.rfind("shift+", 0) == 0) {
            out.shift = true;
            rest.erase(0, 6);
        } else {
            break;
        }
    }
    // Refuses empty text and modifiers with no key after them, such as "Ctrl+".
    if (rest.empty())
        return false;
    for (const KeyName& k : kKeyNames) {
        if (rest == lower(k.name)) {
            out.scanCode = k.scanCode;
            out.extended = k.extended;
            chord = out;
            return true;
        }
    }
    // Falls back to the numeric form keyChordName writes. The text is already in lower case, so
    // the prefixes are compared that way.
    const bool ext = rest.rfind("extscan", 0) == 0;
    if (!ext && rest.rfind("scan", 0) != 0)
        return false;
    const std::string_view hex = std::string_view(rest).substr(ext ? 7 : 4);
    if (hex.empty() || hex.size() > 2)
        return false;
    const std::string digits(hex);
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, 16);
    // strtoul stops at the first character that is not a hex digit, so the end pointer must have
    // reached the end of the text: "scan1g" is refused. Code 0 and codes above 0x7F are refused as
    // well.
    if (end != digits.c_str() + digits.size() || code == 0 || code > 0x7F)
        return false;
    out.scanCode = static_cast<uint32_t>(code);
    out.extended = ext;
    chord = out;
    return true;
}

// All or nothing: one bad entry fails the whole list and leaves keys untouched. Empty text and
// "none" are valid and mean no keys, but "none" cannot stand among other entries.
bool parseKeyList(std::string_view text, std::vector<KeyChord>& keys) {
    std::vector<KeyChord> out;
    text = trim(text);
    if (text.empty() || lower(text) == "none") {
        keys.clear();
        return true;
    }
    while (true) {
        const size_t comma = text.find(',');
        KeyChord chord;
        // An empty entry is refused, so "Up,,Down" and a trailing comma both fail. Without a
        // comma, substr takes all the remaining text.
        if (!parseKeyChord(text.substr(0, comma), chord))
            return false;
        // Chords are compared after parsing, so "G, Scan22" keeps just one of the two.
        if (std::find(out.begin(), out.end(), chord) == out.end())
            out.push_back(chord);
        if (comma == std::string_view::npos)
            break;
        text = text.substr(comma + 1);
    }
    keys = std::move(out);
    return true;
}

// Writes the form parseKeyList reads, including "none" for an empty list; the settings' default
// values are made with it.
std::string keyListText(const std::vector<KeyChord>& keys) {
    if (keys.empty())
        return "none";
    std::string out;
    for (const KeyChord& k : keys) {
        if (!out.empty())
            out += ", ";
        out += keyChordName(k);
    }
    return out;
}

namespace {

// With exactShift the Shift state must be the same. Without it, a chord bound without Shift also
// answers while Shift is held: G accepts Shift+G, but Shift+Tab never accepts a plain Tab.
bool chordMatches(const KeyChord& k, const KeyChord& pressed, bool exactShift) {
    if (!samePosition(k, pressed) || modifierClass(k) != modifierClass(pressed))
        return false;
    return exactShift ? k.shift == pressed.shift : !k.shift;
}

bool anyModifier(const KeyChord& k) {
    return k.shift || k.ctrl || k.alt;
}

}  // namespace

// Starts from the default keys. A command without one keeps an empty list, so it never matches a
// press.
KeyBindings::KeyBindings() {
    const std::vector<ControlCommand>& all = controlCommands();
    for (size_t i = 0; i < all.size() && i < keys_.size(); ++i) {
        if (!all[i].key.empty())
            keys_[i] = {all[i].key};
    }
}

// Compares with a freshly built default set. The order of the chords within a command counts too.
bool KeyBindings::isDefault() const {
    return keys_ == KeyBindings().keys_;
}

// Gives the id of the press command chosen by this chord, or -1. An exact Shift match wins at
// once, while the first looser match is only remembered. For Shift+Tab, NEXT TARGET is met first
// and matches loosely, but PREVIOUS TARGET matches exactly and is returned.
int KeyBindings::pressCommand(const KeyChord& pressed) const {
    const std::vector<ControlCommand>& all = controlCommands();
    int loose = -1;
    for (size_t i = 0; i < keys_.size(); ++i) {
        // Held and controller commands are not chosen by a press. Ending the mission has its own
        // modifier rule in endsMission().
        if (all[i].kind != CommandKind::Press || static_cast<int>(i) == kCtlEndMission)
            continue;
        for (const KeyChord& k : keys_[i]) {
            if (chordMatches(k, pressed, true))
                return static_cast<int>(i);
            if (loose < 0 && chordMatches(k, pressed, false))
                loose = static_cast<int>(i);
        }
    }
    return loose;
}

// Asks about one command alone, ignoring its kind and the other commands. Shift+Tab matches NEXT
// TARGET here, although pressCommand() would choose PREVIOUS TARGET.
bool KeyBindings::matches(int id, const KeyChord& pressed) const {
    for (const KeyChord& k : keys(id))
        if (chordMatches(k, pressed, true) || chordMatches(k, pressed, false))
            return true;
    return false;
}

// A chord bound without modifiers ends the mission whatever modifiers are held, so the default End
// also works as Ctrl+End. A chord bound with modifiers must match them. Keypad1 has the code of
// End but not its extended flag, so it does not count.
bool KeyBindings::endsMission(const KeyChord& pressed) const {
    for (const KeyChord& k : keys(kCtlEndMission)) {
        if (anyModifier(k) ? chordMatches(k, pressed, true)
                           : k.scanCode == pressed.scanCode && k.extended == pressed.extended)
            return true;
    }
    return false;
}

// The caller supplies the test for a key being down. Modifiers are not asked about, which is why
// refusal() takes only plain keys for held controls. With no keys bound the answer is false.
bool KeyBindings::held(int id, const std::function<bool(uint32_t, bool)>& down) const {
    for (const KeyChord& k : keys(id))
        if (down(k.scanCode, k.extended))
            return true;
    return false;
}

// Returns the reason why the chord cannot be given to this command, or an empty string when it
// can. Nothing is changed, and the collision test runs against the keys this object holds at the
// moment, so the answer depends on what has been placed before.
std::string KeyBindings::refusal(int id, const KeyChord& chord) const {
    const std::vector<ControlCommand>& all = controlCommands();
    const ControlCommand& command = all[static_cast<size_t>(id)];
    const std::string name = keyChordName(chord);
    if (command.kind == CommandKind::Controller)
        return command.label + std::string(" has no key");
    if (chord.empty() || modifierKey(chord) || chord.scanCode == kScanEscape)
        return name + " cannot be bound";
    // The extended flag is not compared, so Alt+KeypadEnter is refused together with Alt+Enter.
    if (chord.alt && (chord.scanCode == kScanEnter || chord.scanCode == kScanF4))
        return name + " belongs to the window";
    if (command.kind == CommandKind::Held && (chord.ctrl || chord.alt || chord.shift))
        return "a held control takes a key without Shift, Ctrl or Alt";
    // The camera reads these itself: Ctrl or Alt with the arrows look around, S and X move the
    // chase view. Only the radar range shares S and X, as the display views and the chase view
    // never show at once.
    if (arrowKey(chord) && (chord.ctrl || chord.alt))
        return name + " looks around";
    if ((chord.scanCode == kScanS || chord.scanCode == kScanX) && !chord.extended &&
        id != kCtlRadarRangeDown && id != kCtlRadarRangeUp)
        return name + " moves the chase view";
    // The command's own chords are skipped, so adding a second key to a command does not collide
    // with its first.
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (static_cast<int>(i) == id)
            continue;
        const ControlCommand& other = all[i];
        if (command.shareGroup != 0 && command.shareGroup == other.shareGroup)
            continue;
        for (const KeyChord& k : keys_[i]) {
            if (!samePosition(k, chord))
                continue;
            // A held key acts whatever the modifiers, so it collides with every chord of its
            // key; two press chords collide when the same press would choose both.
            const bool heldInvolved = command.kind == CommandKind::Held ||
                                      other.kind == CommandKind::Held ||
                                      (id == kCtlEndMission && !anyModifier(chord)) ||
                                      (static_cast<int>(i) == kCtlEndMission && !anyModifier(k));
            // F for FLAPS and Ctrl+F for WINGMEN FORMATION differ in modifier class and can live
            // side by side. Space with any modifier is refused while FIRE holds it, because a held
            // control would act at the same time.
            if (heldInvolved ||
                (modifierClass(k) == modifierClass(chord) && k.shift == chord.shift))
                return name + " is already " + other.label;
        }
    }
    return {};
}

// Registers one text setting for each command that can have a key. Validation looks at a single
// value only; collisions between commands are left to resolveKeyBindings().
void defineKeySettings(Settings& settings) {
    const std::vector<ControlCommand>& all = controlCommands();
    for (size_t i = 0; i < all.size(); ++i) {
        const ControlCommand& c = all[i];
        if (c.kind == CommandKind::Controller)
            continue;
        const bool held = c.kind == CommandKind::Held;
        SettingDefinition def;
        def.key = keySettingName(static_cast<int>(i));
        def.defaultValue =
            keyListText(c.key.empty() ? std::vector<KeyChord>{} : std::vector{c.key});
        def.help = std::string("keys of ") + c.label + " (comma-separated, or none)";
        // The flag is captured by value because the validator is handed to the settings and
        // outlives this loop pass. An empty key list passes for held controls as well.
        def.valid = [held](const std::string& value) {
            std::vector<KeyChord> keys;
            if (!parseKeyList(value, keys))
                return false;
            return !held || std::none_of(keys.begin(), keys.end(), [](const KeyChord& k) {
                return k.ctrl || k.alt || k.shift;
            });
        };
        settings.define(std::move(def));
    }
}

// Returns a set of bindings in which the moved commands' keys have all passed refusal(). For each
// command turned down, one message is added to problems and its setting is reset, so the settings
// agree with the result.
KeyBindings resolveKeyBindings(Settings& settings, std::vector<std::string>& problems) {
    const KeyBindings defaults;
    // The commands the settings move off their default keys, with their keys.
    std::vector<bool> moved(kCtlCount, false);
    KeyBindings wanted;
    for (int id = 0; id < kCtlCount; ++id) {
        const std::string name = keySettingName(id);
        std::vector<KeyChord> keys;
        // Controller commands have no key setting, so known() is asked before the value is read. A
        // setting that spells out the default does not count as moved, while "none" does and frees
        // the command's key for others.
        if (settings.known(name) && settings.isSet(name) &&
            parseKeyList(settings.get(name), keys) && keys != defaults.keys(id)) {
            wanted.setKeys(id, keys);
            moved[static_cast<size_t>(id)] = true;
        }
    }
    // Every moved command's keys are checked against the unmoved commands' defaults and the
    // moved commands before it; the first that collides goes back to its default, which may
    // collide in turn with one placed before, so the placing starts again until none does.
    for (;;) {
        // Each round starts from the defaults and first clears the keys of all moved commands.
        // This lets two commands swap: with GEAR on F and FLAPS on G, neither meets the other's
        // old key.
        KeyBindings placed;
        for (int id = 0; id < kCtlCount; ++id)
            if (moved[static_cast<size_t>(id)])
                placed.setKeys(id, {});
        int refusedId = -1;
        std::string why;
        for (int id = 0; id < kCtlCount && refusedId < 0; ++id) {
            if (!moved[static_cast<size_t>(id)])
                continue;
            for (const KeyChord& k : wanted.keys(id)) {
                why = placed.refusal(id, k);
                if (!why.empty()) {
                    refusedId = id;
                    break;
                }
                // Adds the accepted chord to those already placed for this command, since setKeys
                // is given the complete list.
                std::vector<KeyChord> sofar = placed.keys(id);
                sofar.push_back(k);
                placed.setKeys(id, sofar);
            }
        }
        // Each failed round takes one command out of the moved set, so the loop must end; with
        // nothing moved there is nothing left to refuse.
        if (refusedId < 0)
            return placed;
        const std::string name = keySettingName(refusedId);
        problems.push_back(name + ": " + why + "; keeping " +
                           keyListText(defaults.keys(refusedId)));
        // The whole list of the command is given up, not just the refused chord. Say GEAR is set
        // to F and FLAPS to Escape: FLAPS is refused and returns to F, so in the next round GEAR
        // is refused too and returns to G.
        moved[static_cast<size_t>(refusedId)] = false;
        settings.reset(name);
    }
}

// ---- Controllers ----

const std::vector<PadButtonName>& padButtonNames() {
    // The triggers are listed with bits of their own so that they can carry commands like buttons.
    // The first names form the setting keys and must agree with the button table in
    // defineControllerSettings().
    static const std::vector<PadButtonName> names = {
        {"a", "A", 0x1000},
        {"b", "B", 0x2000},
        {"x", "X", 0x4000},
        {"y", "Y", 0x8000},
        {"back", "BACK", 0x0020},
        {"start", "START", 0x0010},
        {"leftshoulder", "LB", 0x0100},
        {"rightshoulder", "RB", 0x0200},
        {"leftstick", "LS", 0x0040},
        {"rightstick", "RS", 0x0080},
        {"dpup", "UP", 0x0001},
        {"dpdown", "DOWN", 0x0002},
        {"dpleft", "LEFT", 0x0004},
        {"dpright", "RIGHT", 0x0008},
        {"lefttrigger", "LT", kPadLeftTriggerBit},
        {"righttrigger", "RT", kPadRightTriggerBit},
    };
    return names;
}

// The role is an index into kAxisRoleNames and is not checked. The definitions below put the same
// "joy." and "pad." names together themselves, so both places must change together.
std::string joyAxisSetting(int role, const char* field) {
    return std::string("joy.") + kAxisRoleNames[static_cast<size_t>(role)] + "." + field;
}
std::string padAxisSetting(int role, const char* field) {
    return std::string("pad.") + kAxisRoleNames[static_cast<size_t>(role)] + "." + field;
}
// Buttons are numbered from 1 in the settings, so the first one is "joy.button.1".
std::string joyButtonSetting(int button) {
    return "joy.button." + std::to_string(button);
}
std::string padButtonSetting(const PadButtonName& button) {
    return std::string("pad.button.") + button.name;
}

namespace {

// Accepts a command of any kind. This is how the controller-only commands, such as the throttle
// steps, can be reached at all.
std::function<bool(const std::string&)> commandOrNone() {
    return [](const std::string& v) { return v == "none" || controlIdByName(v) >= 0; };
}

// "none" is tested before the integer check, which is copied into the returned function because
// that outlives this call.
std::function<bool(const std::string&)> joystickAxisOrNone() {
    auto integer = settingIsInteger(0, kJoystickAxisCount - 1);
    return [integer](const std::string& v) { return v == "none" || integer(v); };
}

// The throttle is a lever: it can be reversed, but has no centre for a dead zone or a curve.
void defineAxisTuning(Settings& settings, const std::string& prefix, const char* role,
                      const char* deadZone) {
    settings.define(
        {prefix + ".invert", "off", std::string("reverse the ") + role + " axis", settingIsBool()});
    // A null dead zone marks the lever. Its ".deadzone" and ".curve" settings are then not defined
    // at all.
    if (deadZone == nullptr)
        return;
    settings.define({prefix + ".deadzone", deadZone,
                     std::string("dead zone of the ") + role + " axis (0 to 0.9 of its travel)",
                     settingIsNumber(0.0, 0.9)});
    settings.define({prefix + ".curve", "1",
                     std::string("response curve of the ") + role +
                         " axis: 1 straight, up to 3 finer near the centre",
                     settingIsNumber(1.0, 3.0)});
}

}  // namespace

// The default tables are indexed by axis role and must follow the order of kAxisRoleNames, with
// the throttle last.
void defineControllerSettings(Settings& settings) {
    // The joystick service's assignment: X rolls, Y pitches, R is the rudder, Z the throttle.
    static constexpr const char* kJoyAxes[kAxisRoleCount] = {"0", "1", "3", "2"};
    static constexpr const char* kJoyDeadZones[kAxisRoleCount] = {"0.08", "0.08", "0.08", nullptr};
    for (int role = 0; role < kAxisRoleCount; ++role) {
        const char* name = kAxisRoleNames[static_cast<size_t>(role)];
        const std::string prefix = std::string("joy.") + name;
        settings.define(
            {prefix + ".axis", kJoyAxes[role],
             std::string("joystick axis of ") + name + " (0 X, 1 Y, 2 Z, 3 R, 4 U, 5 V, or none)",
             joystickAxisOrNone()});
        defineAxisTuning(settings, prefix, name, kJoyDeadZones[role]);
    }
    static constexpr const char* kJoyButtons[] = {
        "fire",  "cycle_weapon", "next_target", "countermeasures", "gear",
        "flaps", "airbrake",     "radar",       "view_toggle"};
    for (int b = 1; b <= kJoystickButtonCount; ++b) {
        const size_t i = static_cast<size_t>(b - 1);
        // Button 1 takes the first entry, "fire", and button 9 the last, "view_toggle"; higher
        // buttons start with "none".
        settings.define({joyButtonSetting(b), i < std::size(kJoyButtons) ? kJoyButtons[i] : "none",
                         "command of joystick button " + std::to_string(b) + " (or none)",
                         commandOrNone()});
    }

    // The throttle has no pad axis by default; the up and down buttons of the pad step it instead.
    static constexpr const char* kPadAxes[kAxisRoleCount] = {"leftx", "lefty", "rightx", "none"};
    static constexpr const char* kPadDeadZones[kAxisRoleCount] = {"0.24", "0.24", "0.24", nullptr};
    std::vector<std::string> padAxes(kPadAxisNames.begin(), kPadAxisNames.end());
    padAxes.emplace_back("none");
    for (int role = 0; role < kAxisRoleCount; ++role) {
        const char* name = kAxisRoleNames[static_cast<size_t>(role)];
        const std::string prefix = std::string("pad.") + name;
        settings.define({prefix + ".axis", kPadAxes[role],
                         std::string("pad axis of ") + name +
                             " (leftx, lefty, rightx, righty, lefttrigger, righttrigger, or none)",
                         settingIsOneOf(padAxes)});
        defineAxisTuning(settings, prefix, name, kPadDeadZones[role]);
    }
    // The commands must be names from controlCommands(), or the validator registered with each
    // setting would not accept its own default. A button left out here would have no setting.
    static const std::vector<std::pair<const char*, const char*>> kPadButtons = {
        {"a", "cycle_weapon"},          {"b", "countermeasures"},   {"x", "next_target"},
        {"y", "view_toggle"},           {"back", "end_mission"},    {"start", "pause"},
        {"leftshoulder", "gear"},       {"rightshoulder", "flaps"}, {"leftstick", "auto_level"},
        {"rightstick", "nearest_nose"}, {"dpup", "throttle_up"},    {"dpdown", "throttle_down"},
        {"dpleft", "previous_target"},  {"dpright", "radar"},       {"lefttrigger", "airbrake"},
        {"righttrigger", "fire"}};
    for (const auto& [button, command] : kPadButtons) {
        settings.define({std::string("pad.button.") + button, command,
                         std::string("command of the pad's ") + button + " button (or none)",
                         commandOrNone()});
    }
}

}  // namespace vtr

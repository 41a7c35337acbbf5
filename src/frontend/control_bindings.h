// The player's controls: every flight command with its default keys, joystick buttons and pad
// buttons, the "key.*", "joy.*" and "pad.*" settings that change them, and the rules of which
// keys may serve which commands. The keys are physical positions (scan code and extended flag,
// US names), as the flight's key table reads them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/settings_file.h"

namespace vtr {

// One key with the modifiers it needs.
struct KeyChord {
    uint32_t scanCode = 0;  // set 1 make code; 0: no key
    bool extended = false;
    bool shift = false, ctrl = false, alt = false;

    bool empty() const { return scanCode == 0; }
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// "G", "Ctrl+P", "Shift+Tab", "Up", "Keypad7", "F1", "Comma"; an unnamed key "Scan5D" (with
// the extended flag "ExtScan5D").
std::string keyChordName(const KeyChord& chord);
// Case does not matter; false for an unknown name.
bool parseKeyChord(std::string_view text, KeyChord& chord);
// Several keys comma-separated, or "none" (or nothing) for no key.
bool parseKeyList(std::string_view text, std::vector<KeyChord>& keys);
std::string keyListText(const std::vector<KeyChord>& keys);

enum class CommandKind {
    Press,       // acts once per press (the flight key table)
    Held,        // read every simulation step while held (stick keys, fire, airbrake)
    Controller,  // only for controller buttons (no key of its own)
};

struct ControlCommand {
    const char* name;   // the setting's name: key.<name>, and the value of a button setting
    const char* label;  // the CONTROLS screen's text
    CommandKind kind;
    KeyChord key;  // the default key; empty for none
    // Commands of one non-zero group may share a key (the key acts by situation).
    int shareGroup = 0;
};

// Every command, in the CONTROLS screen's order. Its indexes are ControlId.
const std::vector<ControlCommand>& controlCommands();

enum ControlId : int {
    kCtlNoseDown,
    kCtlNoseUp,
    kCtlRollLeft,
    kCtlRollRight,
    kCtlRudderLeft,
    kCtlRudderRight,
    kCtlFire,
    kCtlAirbrake,
    kCtlThrottle0,
    kCtlThrottle60,
    kCtlThrottle70,
    kCtlThrottle80,
    kCtlThrottle90,
    kCtlThrottle100,
    kCtlThrottle110,
    kCtlThrottleUp,
    kCtlThrottleDown,
    kCtlWeapon1,
    kCtlWeapon2,
    kCtlWeapon3,
    kCtlWeapon4,
    kCtlCycleWeapon,
    kCtlNextTarget,
    kCtlPreviousTarget,
    kCtlNearestNose,
    kCtlTargetList,
    kCtlPreviousContact,
    kCtlNextContact,
    kCtlCountermeasures,
    kCtlRadar,
    kCtlRadarRangeDown,
    kCtlRadarRangeUp,
    kCtlGear,
    kCtlFlaps,
    kCtlEject,
    kCtlAutopilot,
    kCtlAutopilotHome,
    kCtlAutoLevel,
    kCtlNextWaypoint,
    kCtlInvertElevator,
    kCtlWingmanPatrol,
    kCtlWingmanFormation,
    kCtlWingmanEngage,
    kCtlWingmanAttack,
    kCtlWingmanCover,
    kCtlView1,
    kCtlView2,
    kCtlView3,
    kCtlView4,
    kCtlView5,
    kCtlView6,
    kCtlView7,
    kCtlView8,
    kCtlViewToggle,
    kCtlDisplay1,
    kCtlDisplay2,
    kCtlDisplay3,
    kCtlDisplay4,
    kCtlDisplay5,
    kCtlDisplay6,
    kCtlLookReset,
    kCtlHudDimmer,
    kCtlHudBrighter,
    kCtlGoalsPanel,
    kCtlTime1,
    kCtlTime2,
    kCtlTime4,
    kCtlTime6,
    kCtlPause,
    kCtlRestart,
    kCtlEndMission,
    kCtlCount
};

// -1 for an unknown name.
int controlIdByName(std::string_view name);
std::string keySettingName(int id);  // "key.gear"

// The keys of every command, and which command a pressed key is.
class KeyBindings {
public:
    // The default keys.
    KeyBindings();

    const std::vector<KeyChord>& keys(int id) const { return keys_[static_cast<size_t>(id)]; }
    void setKeys(int id, std::vector<KeyChord> keys) {
        keys_[static_cast<size_t>(id)] = std::move(keys);
    }
    bool isDefault() const;

    // The press command of a key (Press commands only), or -1. Alt counts before Ctrl; Shift
    // only tells apart keys bound with and without it (Tab and Shift+Tab), else it is ignored.
    int pressCommand(const KeyChord& pressed) const;
    // Whether a held command's key is down (its modifiers do not matter).
    bool held(int id, const std::function<bool(uint32_t scanCode, bool extended)>& down) const;

    // Whether command id has a key that matches the press (the rules of pressCommand).
    bool matches(int id, const KeyChord& pressed) const;
    // The end-mission keys act with any modifiers when bound without any, as End does.
    bool endsMission(const KeyChord& pressed) const;

    // Why chord cannot be a key of command id beside the others' keys ("" when it can): a key
    // that no command may take, or the key of another command.
    std::string refusal(int id, const KeyChord& chord) const;

private:
    std::array<std::vector<KeyChord>, kCtlCount> keys_;
};

// Adds the key.* settings.
void defineKeySettings(Settings& settings);
// The bindings of the key.* settings. A key that collides with another command's (or that no
// command may take) is refused with a problem text: the command keeps its default and the
// setting is reset, so that what the file holds afterwards is what is in force.
KeyBindings resolveKeyBindings(Settings& settings, std::vector<std::string>& problems);

// ---- Controllers ----

// Roles of the analogue axes.
enum AxisRole : int { kAxisRoll, kAxisPitch, kAxisRudder, kAxisThrottle, kAxisRoleCount };
inline constexpr std::array<const char*, kAxisRoleCount> kAxisRoleNames = {"roll", "pitch",
                                                                           "rudder", "throttle"};

// The joystick service's axes X, Y, Z, R, U, V by index.
inline constexpr int kJoystickAxisCount = 6;
inline constexpr int kJoystickButtonCount = 32;

// The pad's axes and buttons as the settings name them (the button bits are the XInput ones,
// the two triggers counted as buttons 16 and 17 when pressed beyond 0.4).
inline constexpr int kPadAxisCount = 6;
inline constexpr std::array<const char*, kPadAxisCount> kPadAxisNames = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
struct PadButtonName {
    const char* name;
    const char* label;  // short, for the CONTROLS screen
    uint32_t mask;
};
inline constexpr uint32_t kPadLeftTriggerBit = 1u << 16, kPadRightTriggerBit = 1u << 17;
const std::vector<PadButtonName>& padButtonNames();

// Adds the joy.* and pad.* settings.
void defineControllerSettings(Settings& settings);
// "joy.roll.axis", "pad.button.a", ...
std::string joyAxisSetting(int role, const char* field);
std::string padAxisSetting(int role, const char* field);
std::string joyButtonSetting(int button);  // button 1..32
std::string padButtonSetting(const PadButtonName& button);

// Raw controller readings for binding on the CONTROLS screen: axes -1..1 (throttles 0..1 are
// given as 2t - 1 too), buttons as bit sets.
struct RawControllerInput {
    bool joystick = false;
    std::array<float, kJoystickAxisCount> joyAxes{};
    uint32_t joyAxisPresent = 0;  // bit n: axis n exists
    uint32_t joyButtons = 0;      // bit n: button n + 1
    bool pad = false;
    std::array<float, kPadAxisCount> padAxes{};
    uint32_t padButtons = 0;  // XInput bits and the trigger bits
};

}  // namespace vtr

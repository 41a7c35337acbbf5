// Joystick and game pad: probing, polling, their buttons as commands, and the per-step control
// sample merged with the keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "frontend/control_bindings.h"
#include "platform/platform.h"
#include "sim/control_sample.h"

namespace vtr {

// What a controller button can do; the flight implements it.
class ControllerCommands {
public:
    virtual ~ControllerCommands() = default;
    virtual void cycleWeapon() = 0;
    virtual void nextTarget() = 0;
    virtual void previousTarget() = 0;
    virtual void nearestNoseTarget() = 0;
    virtual void countermeasures() = 0;
    virtual void gear() = 0;
    virtual void flaps() = 0;
    virtual void toggleRadar() = 0;
    // View 2 when the current view is 1, else view 1, with the view's name shown.
    virtual void toggleView12() = 0;
    virtual void toggleAutoLevel() = 0;
    virtual void togglePause() = 0;
    virtual void requestEndMission() = 0;
    virtual void setThrottle(int setting) = 0;
    // One entry up (+1) or down (-1) of 0, 60, 70, 80, 90, 100, 110 (see throttleStepTarget).
    virtual void throttleStep(int direction) = 0;
    virtual bool paused() const = 0;
    virtual bool playerCrashed() const = 0;
    // A command of the flight key table given to a button: its default key, as if pressed.
    virtual void keyCommand(const platform::KeyEvent& key) {}
};

// How one axis role is read: which axis (-1 none), reversed, its dead zone and response curve
// (|v| to this power; 1 straight).
struct AxisTuning {
    int axis = -1;
    bool invert = false;
    float deadZone = 0.0f;
    float curve = 1.0f;
    friend bool operator==(const AxisTuning&, const AxisTuning&) = default;
};

// The joy.* and pad.* settings in force; the defaults are the standard assignment.
struct ControllerSettings {
    ControllerSettings();
    // Roles kAxisRoll.. of the joystick (axes 0..5 = X, Y, Z, R, U, V) and of the pad (axes
    // in the order of kPadAxisNames).
    std::array<AxisTuning, kAxisRoleCount> joyAxes;
    std::array<int, kJoystickButtonCount> joyButtons;  // ControlId of button n + 1, or -1
    std::array<AxisTuning, kAxisRoleCount> padAxes;
    std::array<int, 18> padButtons;  // ControlId by pad button bit (16, 17: the triggers), or -1
    friend bool operator==(const ControllerSettings&, const ControllerSettings&) = default;
};
ControllerSettings controllerSettingsFrom(const Settings& settings);

struct JoystickState {
    bool present = false;
    bool hasZ = false, hasR = false, hasPov = false;
    uint32_t deviceId = 0;
    uint32_t buttonCount = 0;
    std::string name;                           // at most 63 characters
    float x = 0.0f, y = 0.0f;                   // -1..1 after the dead zone
    float z = 0.5f;                             // 0..1, linear
    float r = 0.0f;                             // -1..1 after the dead zone
    uint32_t buttons = 0, previousButtons = 0;  // bit n = button n + 1
    int lastThrottleSent = -1;
    uint32_t xMin = 0, yMin = 0, zMin = 0, rMin = 0, xMax = 0, yMax = 0, zMax = 0, rMax = 0;
    uint32_t uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    bool hasU = false, hasV = false;
    // The buttons held for fire and airbrake (from the button settings).
    uint32_t fireButtons = 1u, airbrakeButtons = 1u << 6;
};

struct PadInfo {
    bool libraryLoaded = false;
    bool connected = false;
    int lastUserIndex = 0;
    float leftX = 0.0f, leftY = 0.0f, rightX = 0.0f, rightY = 0.0f;
    float leftTrigger = 0.0f, rightTrigger = 0.0f;
    uint16_t buttons = 0, previousButtons = 0;
    int throttleRepeat = 0;  // frames DPAD up or down has been held since the last step
    // A trigger pulled beyond 0.4 counts as a button (kPadLeftTriggerBit, kPadRightTriggerBit).
    uint32_t previousTriggers = 0;
    uint32_t fireButtons = kPadRightTriggerBit, airbrakeButtons = kPadLeftTriggerBit;
    // With another axis assignment than the standard one, the stick values of the roles (after
    // their dead zones and curves) and the throttle lever.
    bool customAxes = false;
    float roll = 0.0f, pitch = 0.0f, rudder = 0.0f;
    bool hasThrottle = false;
    float throttle = 0.0f;  // 0..1, full power at 1
    int lastThrottleSent = -1;
};

// The pad's buttons with the triggers as the two extra bits.
uint32_t padButtonWord(const PadInfo& pad);

namespace pad {
constexpr uint16_t DpadUp = 0x0001, DpadDown = 0x0002, DpadLeft = 0x0004, DpadRight = 0x0008,
                   Start = 0x0010, Back = 0x0020, LeftThumb = 0x0040, RightThumb = 0x0080,
                   LeftShoulder = 0x0100, RightShoulder = 0x0200, A = 0x1000, B = 0x2000,
                   X = 0x4000, Y = 0x8000;
}

// t = (v - lo) / (hi - lo) (0.5 for an empty range); a stick axis then gets the dead zone.
float axisPosition(uint32_t value, uint32_t lo, uint32_t hi);
float axisFromJoystick(uint32_t value, uint32_t lo, uint32_t hi);
float axisFromThumb(int16_t value);
float triggerValue(uint8_t value);
// The throttle lever position m = 1 - z as a setting: 0, 63..99, 100 or 110.
int throttleFromLever(float m);
// The throttle command one entry up or down the list 0, 60, 70, 80, 90, 100, 110.
int throttleStepTarget(int currentCommand, int direction);
// Rounding half away from zero, as the stick values need.
int32_t roundToInt(float v);
// A stick value -1..1 through a role's reversal, dead zone and curve.
float shapeAxis(float a, const AxisTuning& tuning);

class Controllers {
public:
    explicit Controllers(platform::Platform& platform) : platform_(platform) {}

    // Loads the pad library, finds the first joystick whose capabilities and position read (one
    // that is an XInput pad counts only while the pad library is missing) and polls the pad once.
    void probe();
    // The joy.* and pad.* settings; takes effect at the next poll.
    void configure(const ControllerSettings& settings);
    const ControllerSettings& settings() const { return settings_; }
    // Raw readings for binding (the CONTROLS screen): polls both devices.
    RawControllerInput rawInput();
    // Flight frames: joystick and pad polls, with their buttons (and the joystick's lever)
    // acting only while the window is in the foreground and the player has not crashed.
    void joystickFrame(bool foreground, ControllerCommands& commands);
    void padFrame(bool foreground, ControllerCommands& commands);

    bool pollJoystick();
    bool pollPad();

    const JoystickState& joystick() const { return joy_; }
    const PadInfo& padInfo() const { return pad_; }
    // Whether a pad answered the poll made by probe().
    bool padAtProbe() const { return padAtProbe_; }

    // For tests and the test script.
    JoystickState& joystickState() { return joy_; }
    PadInfo& padState() { return pad_; }

private:
    void applyJoystickSettings();
    void runButtonCommand(int id, ControllerCommands& commands);

    platform::Platform& platform_;
    ControllerSettings settings_;
    platform::JoystickPosition lastPosition_;
    platform::PadState lastPad_;
    JoystickState joy_;
    PadInfo pad_;
    bool padAtProbe_ = false;
};

// The keys read when a sample is made (held = down at the time of the sample).
struct HeldKeys {
    bool up = false, down = false, left = false, right = false;
    bool pageDown = false, del = false;
    bool space = false, b = false;
    bool ctrl = false, alt = false;
};

// The held keys of the flight controls under the bindings (null: the default keys), from the
// held state of each key position.
HeldKeys heldKeysFrom(const KeyBindings* bindings,
                      const std::function<bool(uint32_t scanCode, bool extended)>& down);

struct SampleInputs {
    HeldKeys keys;
    bool inverted = false;
    bool playerOnGround = false;  // the player's aircraft exists and is on the ground
    const JoystickState* joystick = nullptr;
    const PadInfo* pad = nullptr;
    int controllerOption = 1;  // non-zero: joystick and pad axes and triggers are used
    bool testRun = false;      // keys come from the test script; devices are ignored
    bool foreground = true;
};

sim::ControlSample sampleControls(const SampleInputs& in);

}  // namespace vtr

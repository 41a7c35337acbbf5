/*
 * Turns joystick and pad readings into flight input along two paths. Each frame joystickFrame and
 * padFrame poll their device, compare its buttons with the poll before and send a command for each
 * new press; sampleControls instead merges the held keys with the last polled state into one
 * control sample. Both depend on the settings, from which applyJoystickSettings derives the button
 * masks and axis choices before the pad is polled. A poll moves the stored button state on, so a
 * press is new for one poll only.
 */
#include "app/controllers.h"

#include <cmath>
#include <cstdlib>

#include "app/key_dispatch.h"

namespace vtr {

namespace {

constexpr float kStickDeadZone = 0.08f;
constexpr float kThumbDeadZone = 0.24f;

// Cuts out the centre and stretches the rest, so that the output starts from 0 at the zone's edge
// instead of jumping: with a zone of 0.24, an input of 0.62 gives 0.38 / 0.76 = 0.5. The result is
// held within -1..1. The zone must be below 1, or the divisor is not positive.
float deadZone(float a, float zone) {
    float magnitude = std::fabs(a);
    if (magnitude < zone) {
        return 0.0f;
    }
    float v = std::fmin((magnitude - zone) / (1.0f - zone), 1.0f);
    return a < 0.0f ? -v : v;
}

// With several bits in the mask the group counts as one button: a second one going down while the
// first is held is not a new press.
bool pressed(uint32_t now, uint32_t before, uint32_t mask) {
    return (now & mask) != 0 && (before & mask) == 0;
}

// Keeps the value with the larger deflection; the incoming one must be strictly larger.
void takeLarger(int32_t& field, int32_t candidate) {
    // On a tie the earlier source stays: a key's 127 is not replaced by a stick's -127.
    if (std::abs(candidate) > std::abs(field)) {
        field = candidate;
    }
}

// The pad's buttons in the order they act in a frame (pause first, the throttle steps and the
// end of the mission after the others).
constexpr uint32_t kPadOrder[] = {pad::Start,
                                  pad::A,
                                  pad::B,
                                  pad::X,
                                  pad::Y,
                                  pad::LeftShoulder,
                                  pad::RightShoulder,
                                  pad::DpadLeft,
                                  pad::DpadRight,
                                  pad::RightThumb,
                                  pad::LeftThumb,
                                  pad::DpadUp,
                                  pad::DpadDown,
                                  pad::Back,
                                  kPadLeftTriggerBit,
                                  kPadRightTriggerBit};

// Expects a single bit: 0x1000 gives 12. A mask of 0 gives 0, the same as bit 0.
int bitIndex(uint32_t mask) {
    int i = 0;
    while (mask > 1u) {
        mask >>= 1;
        ++i;
    }
    return i;
}

// The table's index is the button's bit, so it may have at most 32 entries. Controls bound to
// several buttons get several bits.
uint32_t buttonsFor(const int* table, size_t count, int id) {
    uint32_t mask = 0;
    for (size_t i = 0; i < count; ++i)
        if (table[i] == id)
            mask |= 1u << i;
    return mask;
}

// A dead zone or curve that the settings do not know keeps the value of a fresh AxisTuning. An
// axis of -1 stands for none.
AxisTuning readTuning(const Settings& s, const std::string& prefix, int axis) {
    AxisTuning t;
    t.axis = axis;
    t.invert = s.getBool(prefix + ".invert");
    if (s.known(prefix + ".deadzone"))
        t.deadZone = static_cast<float>(s.getNumber(prefix + ".deadzone"));
    if (s.known(prefix + ".curve"))
        t.curve = static_cast<float>(s.getNumber(prefix + ".curve"));
    return t;
}

// Sticks -1..1 for a pad axis (triggers 0..1); the thumbs' Y grows upwards.
float padAxisValue(const platform::PadState& p, int axis) {
    // Axes 0 to 3 are the thumbs and 4 and 5 the triggers; pollPad relies on that split when it
    // scales the throttle. A thumb at -32768 comes out slightly below -1, which shapeAxis limits
    // later.
    switch (axis) {
        case 0:
            return static_cast<float>(p.thumbLX) / 32767.0f;
        case 1:
            return static_cast<float>(p.thumbLY) / 32767.0f;
        case 2:
            return static_cast<float>(p.thumbRX) / 32767.0f;
        case 3:
            return static_cast<float>(p.thumbRY) / 32767.0f;
        case 4:
            return triggerValue(p.leftTrigger);
        case 5:
            return triggerValue(p.rightTrigger);
        default:
            return 0.0f;
    }
}

uint32_t joystickAxisValue(const platform::JoystickPosition& p, int axis) {
    // The order x, y, z, r, u, v is the axis numbering of the settings; this table and those of
    // the presence and range functions below must agree on it.
    const uint32_t values[kJoystickAxisCount] = {p.x, p.y, p.z, p.r, p.u, p.v};
    return axis >= 0 && axis < kJoystickAxisCount ? values[axis] : 0;
}

// X and Y are taken as present on any joystick, while the other four depend on the capabilities.
// An axis of -1 is absent.
bool joystickAxisPresent(const JoystickState& j, int axis) {
    const bool present[kJoystickAxisCount] = {true, true, j.hasZ, j.hasR, j.hasU, j.hasV};
    return axis >= 0 && axis < kJoystickAxisCount && present[axis];
}

void joystickAxisRange(const JoystickState& j, int axis, uint32_t& lo, uint32_t& hi) {
    const uint32_t mins[kJoystickAxisCount] = {j.xMin, j.yMin, j.zMin, j.rMin, j.uMin, j.vMin};
    const uint32_t maxs[kJoystickAxisCount] = {j.xMax, j.yMax, j.zMax, j.rMax, j.uMax, j.vMax};
    // An axis outside the table gets the empty range 0..0, which axisPosition answers with the
    // centre.
    lo = axis >= 0 && axis < kJoystickAxisCount ? mins[axis] : 0;
    hi = axis >= 0 && axis < kJoystickAxisCount ? maxs[axis] : 0;
}

// The lever's throttle setting, sent once it has moved across a boundary since the first reading.
void leverThrottle(float m, int& lastSent, ControllerCommands& commands) {
    const int setting = throttleFromLever(m);
    // A setting goes out only when it differs from the lever's last one, so a throttle set by
    // other means stands while the lever rests within its band.
    if (setting != lastSent) {
        // The first reading is only remembered, so a lever left anywhere does not override
        // the throttle until it is moved across a boundary.
        if (lastSent >= 0)
            commands.setThrottle(setting);
        // Remembered on the first reading too, or the lever would never get past the negative
        // start value.
        lastSent = setting;
    }
}

}  // namespace

ControllerSettings::ControllerSettings() {
    // One entry per role: roll on X, pitch on Y, rudder on R (3) and throttle on Z (2). The lever
    // has no dead zone, as its centre is no rest position.
    joyAxes = {AxisTuning{0, false, 0.08f, 1.0f}, AxisTuning{1, false, 0.08f, 1.0f},
               AxisTuning{3, false, 0.08f, 1.0f}, AxisTuning{2, false, 0.0f, 1.0f}};
    // -1 marks a button without a control; the frame functions skip it.
    joyButtons.fill(-1);
    joyButtons[0] = kCtlFire;
    joyButtons[1] = kCtlCycleWeapon;
    joyButtons[2] = kCtlNextTarget;
    joyButtons[3] = kCtlCountermeasures;
    joyButtons[4] = kCtlGear;
    joyButtons[5] = kCtlFlaps;
    joyButtons[6] = kCtlAirbrake;
    joyButtons[7] = kCtlRadar;
    joyButtons[8] = kCtlViewToggle;
    // The throttle's axis of -1 leaves the pad without a throttle lever. applyJoystickSettings
    // compares against this whole table to tell whether the axes were changed.
    padAxes = {AxisTuning{0, false, 0.24f, 1.0f}, AxisTuning{1, false, 0.24f, 1.0f},
               AxisTuning{2, false, 0.24f, 1.0f}, AxisTuning{-1, false, 0.0f, 1.0f}};
    padButtons.fill(-1);
    const std::pair<uint32_t, int> pads[] = {{pad::A, kCtlCycleWeapon},
                                             {pad::B, kCtlCountermeasures},
                                             {pad::X, kCtlNextTarget},
                                             {pad::Y, kCtlViewToggle},
                                             {pad::Back, kCtlEndMission},
                                             {pad::Start, kCtlPause},
                                             {pad::LeftShoulder, kCtlGear},
                                             {pad::RightShoulder, kCtlFlaps},
                                             {pad::LeftThumb, kCtlAutoLevel},
                                             {pad::RightThumb, kCtlNearestNose},
                                             {pad::DpadUp, kCtlThrottleUp},
                                             {pad::DpadDown, kCtlThrottleDown},
                                             {pad::DpadLeft, kCtlPreviousTarget},
                                             {pad::DpadRight, kCtlRadar},
                                             {kPadLeftTriggerBit, kCtlAirbrake},
                                             {kPadRightTriggerBit, kCtlFire}};
    // Stored by bit number, so that buttonsFor and the pad's frame can go from a mask to its
    // control and back.
    for (const auto& [mask, id] : pads)
        padButtons[static_cast<size_t>(bitIndex(mask))] = id;
}

// Starts from the built-in assignment and replaces just those roles and buttons whose setting is
// known, so partly defined settings still give a full set.
ControllerSettings controllerSettingsFrom(const Settings& s) {
    ControllerSettings c;
    for (int role = 0; role < kAxisRoleCount; ++role) {
        const std::string joy = joyAxisSetting(role, "axis");
        if (s.known(joy)) {
            const std::string& v = s.get(joy);
            // Cuts the five characters of ".axis" from the key; readTuning adds ".invert",
            // ".deadzone" and ".curve" to what is left.
            const std::string prefix = joy.substr(0, joy.size() - 5);
            c.joyAxes[static_cast<size_t>(role)] =
                readTuning(s, prefix, v == "none" ? -1 : static_cast<int>(s.getInteger(joy)));
        }
        const std::string pad = padAxisSetting(role, "axis");
        if (s.known(pad)) {
            const std::string& v = s.get(pad);
            // A name that matches no pad axis leaves -1, so the role has no axis.
            int axis = -1;
            for (size_t i = 0; i < kPadAxisNames.size(); ++i)
                if (v == kPadAxisNames[i])
                    axis = static_cast<int>(i);
            const std::string prefix = pad.substr(0, pad.size() - 5);
            c.padAxes[static_cast<size_t>(role)] = readTuning(s, prefix, axis);
        }
    }
    // The settings count buttons from 1 and the table from 0: button 1 is entry 0 and bit 0.
    for (int b = 1; b <= kJoystickButtonCount; ++b) {
        const std::string key = joyButtonSetting(b);
        if (s.known(key))
            c.joyButtons[static_cast<size_t>(b - 1)] = controlIdByName(s.get(key));
    }
    for (const PadButtonName& button : padButtonNames()) {
        const std::string key = padButtonSetting(button);
        if (s.known(key))
            c.padButtons[static_cast<size_t>(bitIndex(button.mask))] = controlIdByName(s.get(key));
    }
    return c;
}

// Adds the triggers to the buttons as two further bits. A trigger counts as pressed above 0.4 of
// its travel, which is a raw value of 103 or more out of 255.
uint32_t padButtonWord(const PadInfo& p) {
    uint32_t word = p.buttons;
    if (p.leftTrigger > 0.4f)
        word |= kPadLeftTriggerBit;
    if (p.rightTrigger > 0.4f)
        word |= kPadRightTriggerBit;
    return word;
}

// The order matters: the curve works on what the dead zone has already stretched to 0..1, so its
// ends stay at 0 and 1. With a curve of 2, a value of -0.5 becomes -0.25; the power is taken of
// the magnitude because a negative base with a fractional exponent has no real result.
float shapeAxis(float a, const AxisTuning& t) {
    if (t.invert)
        a = -a;
    float v = deadZone(a, t.deadZone);
    // A straight curve leaves the value exactly as it is.
    if (t.curve != 1.0f && v != 0.0f)
        v = std::copysign(std::pow(std::fabs(v), t.curve), v);
    return v;
}

float axisPosition(uint32_t value, uint32_t lo, uint32_t hi) {
    // An empty or reversed range counts as centred, which also avoids dividing by zero.
    if (lo >= hi) {
        return 0.5f;
    }
    // Doubles: a full 32-bit range must not lose the centre to float rounding.
    return static_cast<float>((static_cast<double>(value) - lo) / (static_cast<double>(hi) - lo));
}

float axisFromJoystick(uint32_t value, uint32_t lo, uint32_t hi) {
    // Maps the position 0..1 to -1..1 first, so the dead zone lies around the middle of the range.
    return deadZone(2.0f * axisPosition(value, lo, hi) - 1.0f, kStickDeadZone);
}

float axisFromThumb(int16_t value) {
    return deadZone(static_cast<float>(value) / 32767.0f, kThumbDeadZone);
}

float triggerValue(uint8_t value) {
    return static_cast<float>(value) / 255.0f;
}

// Gives the lever a small zone for 0 at one end, one for 110 at the other and a wide one for 100.
// In between the value grows steadily: 0.04 gives 63, 0.25 gives 80 and 0.49 gives 99, so it meets
// the 100 band without a jump.
int throttleFromLever(float m) {
    if (m < 0.04f) {
        return 0;
    }
    if (m < 0.5f) {
        return 60 + static_cast<int>(80.0f * m);
    }
    if (m < 0.96f) {
        return 100;
    }
    return 110;
}

// Moves to the neighbouring entry of the table and stops at its ends. A command from 1 to 59
// counts as entry 0, so a step up from there gives 60.
int throttleStepTarget(int currentCommand, int direction) {
    static constexpr int kEntries[] = {0, 60, 70, 80, 90, 100, 110};
    int entry = 0;
    if (currentCommand >= 110) {
        entry = 6;
    } else if (currentCommand >= 60) {
        // Values between entries count as the lower one: 85 gives entry 3 (80), so a step up leads
        // to 90 and a step down to 70.
        entry = 1 + (currentCommand - 60) / 10;
    }
    entry += direction > 0 ? 1 : (direction < 0 ? -1 : 0);
    entry = entry < 0 ? 0 : (entry > 6 ? 6 : entry);
    return kEntries[entry];
}

int32_t roundToInt(float v) {
    // Halves round away from zero, so equal deflections to either side give equal amounts.
    return static_cast<int32_t>(std::lround(v));
}

void Controllers::probe() {
    // The pad library first: an XInput pad that it reads is not also taken as the joystick, or
    // every button of the pad would act twice and its triggers would move the throttle lever.
    pad_.libraryLoaded = platform_.pad().load();
    platform::JoystickService& service = platform_.joystick();
    for (uint32_t id = 0; id < 16; ++id) {
        platform::JoystickCaps caps;
        if (!service.getCaps(id, caps)) {
            continue;
        }
        if (caps.xinputPad && pad_.libraryLoaded) {
            continue;
        }
        // Capabilities alone are not enough: a device whose position cannot be read is passed
        // over.
        platform::JoystickPosition position;
        if (!service.getPosition(id, position)) {
            continue;
        }
        joy_.present = true;
        joy_.deviceId = id;
        joy_.buttonCount = caps.buttonCount;
        joy_.hasZ = caps.hasZ;
        joy_.hasR = caps.hasR;
        joy_.hasPov = caps.hasPov;
        joy_.hasU = caps.hasU;
        joy_.hasV = caps.hasV;
        joy_.xMin = caps.xMin;
        joy_.xMax = caps.xMax;
        joy_.yMin = caps.yMin;
        joy_.yMax = caps.yMax;
        joy_.zMin = caps.zMin;
        joy_.zMax = caps.zMax;
        joy_.rMin = caps.rMin;
        joy_.rMax = caps.rMax;
        joy_.uMin = caps.uMin;
        joy_.uMax = caps.uMax;
        joy_.vMin = caps.vMin;
        joy_.vMax = caps.vMax;
        joy_.name = caps.name.substr(0, 63);
        // The first joystick that answers is taken, and later ones are not looked at.
        break;
    }
    // Must come before the poll, since pollPad goes by customAxes and hasThrottle, which are set
    // here.
    applyJoystickSettings();
    pollPad();
    padAtProbe_ = pad_.connected;
}

void Controllers::configure(const ControllerSettings& settings) {
    settings_ = settings;
    // The masks are derived from the settings, so without this the fire and airbrake buttons would
    // stay those of the old assignment.
    applyJoystickSettings();
}

// Copies into the device states what sampleControls needs of the settings, as it sees only those
// states.
void Controllers::applyJoystickSettings() {
    const int* joy = settings_.joyButtons.data();
    joy_.fireButtons = buttonsFor(joy, settings_.joyButtons.size(), kCtlFire);
    joy_.airbrakeButtons = buttonsFor(joy, settings_.joyButtons.size(), kCtlAirbrake);
    const int* pads = settings_.padButtons.data();
    pad_.fireButtons = buttonsFor(pads, settings_.padButtons.size(), kCtlFire);
    pad_.airbrakeButtons = buttonsFor(pads, settings_.padButtons.size(), kCtlAirbrake);
    // Any difference, even in the throttle's entry alone, moves the pad from its fixed thumb axes
    // to the roll, pitch and rudder values that pollPad shapes by the settings.
    pad_.customAxes = settings_.padAxes != ControllerSettings().padAxes;
    pad_.hasThrottle = settings_.padAxes[kAxisThrottle].axis >= 0;
}

bool Controllers::pollJoystick() {
    if (!joy_.present) {
        return false;
    }
    platform::JoystickPosition p;
    if (!platform_.joystick().getPosition(joy_.deviceId, p)) {
        joy_.present = false;  // a lost device is not looked for again
        return false;
    }
    // Kept unshaped for rawInput.
    lastPosition_ = p;
    // Stick roles: 2t - 1 through the role's reversal, dead zone and curve; 0 without the axis.
    float* sticks[3] = {&joy_.x, &joy_.y, &joy_.r};
    for (int role = kAxisRoll; role <= kAxisRudder; ++role) {
        const AxisTuning& t = settings_.joyAxes[static_cast<size_t>(role)];
        float v = 0.0f;
        if (joystickAxisPresent(joy_, t.axis)) {
            uint32_t lo = 0, hi = 0;
            joystickAxisRange(joy_, t.axis, lo, hi);
            v = shapeAxis(2.0f * axisPosition(joystickAxisValue(p, t.axis), lo, hi) - 1.0f, t);
        }
        *sticks[role] = v;
    }
    // The throttle lever: t itself (0.5 without the axis).
    const AxisTuning& lever = settings_.joyAxes[kAxisThrottle];
    if (joystickAxisPresent(joy_, lever.axis)) {
        uint32_t lo = 0, hi = 0;
        joystickAxisRange(joy_, lever.axis, lo, hi);
        const float t = axisPosition(joystickAxisValue(p, lever.axis), lo, hi);
        // A lever runs 0..1, so it is reversed around its middle and not by its sign: 0.2 becomes
        // 0.8.
        joy_.z = lever.invert ? 1.0f - t : t;
    } else {
        joy_.z = 0.5f;
    }
    // Moved on only after a successful read, so a press is always judged between two real
    // readings.
    joy_.previousButtons = joy_.buttons;
    joy_.buttons = p.buttons;
    return true;
}

void Controllers::runButtonCommand(int id, ControllerCommands& commands) {
    switch (id) {
        case kCtlCycleWeapon:
            commands.cycleWeapon();
            break;
        case kCtlNextTarget:
            commands.nextTarget();
            break;
        case kCtlPreviousTarget:
            commands.previousTarget();
            break;
        case kCtlNearestNose:
            commands.nearestNoseTarget();
            break;
        case kCtlCountermeasures:
            commands.countermeasures();
            break;
        case kCtlGear:
            commands.gear();
            break;
        case kCtlFlaps:
            commands.flaps();
            break;
        case kCtlRadar:
            commands.toggleRadar();
            break;
        case kCtlViewToggle:
            commands.toggleView12();
            break;
        case kCtlAutoLevel:
            commands.toggleAutoLevel();
            break;
        case kCtlPause:
            commands.togglePause();
            break;
        case kCtlEndMission:
            commands.requestEndMission();
            break;
        case kCtlThrottleUp:
            commands.throttleStep(+1);
            break;
        case kCtlThrottleDown:
            commands.throttleStep(-1);
            break;
        case kCtlThrottle0:
        case kCtlThrottle60:
        case kCtlThrottle70:
        case kCtlThrottle80:
        case kCtlThrottle90:
        case kCtlThrottle100:
        case kCtlThrottle110: {
            // Indexed by the distance from kCtlThrottle0, so the seven throttle controls must keep
            // consecutive ids in this order: the third one gives 70.
            static constexpr int kSettings[] = {0, 60, 70, 80, 90, 100, 110};
            commands.setThrottle(kSettings[id - kCtlThrottle0]);
            break;
        }
        case kCtlFire:
        case kCtlAirbrake:
            break;  // held: read by the sample
        case kCtlRestart:
            break;  // buttons rest while the player has crashed
        default:
            // Controls without a case of their own act through their default key event. The range
            // check keeps -1 and other ids outside the table away from it.
            if (id >= 0 && id < kCtlCount)
                commands.keyCommand(defaultKeyEvent(id));
            break;
    }
}

void Controllers::joystickFrame(bool foreground, ControllerCommands& commands) {
    // Polls even when the window is in the background or the player has crashed, so a button held
    // meanwhile is not taken for a new press afterwards.
    if (!pollJoystick()) {
        return;
    }
    if (!foreground || commands.playerCrashed()) {
        return;
    }
    const uint32_t now = joy_.buttons;
    const uint32_t before = joy_.previousButtons;
    // Buttons in their order; while paused only a pause button acts (and the lever waits).
    for (size_t b = 0; b < settings_.joyButtons.size(); ++b) {
        const int id = settings_.joyButtons[b];
        if (id < 0 || !pressed(now, before, 1u << b))
            continue;
        if (commands.paused() && id != kCtlPause)
            continue;
        runButtonCommand(id, commands);
    }
    if (commands.paused()) {
        return;
    }
    if (joystickAxisPresent(joy_, settings_.joyAxes[kAxisThrottle].axis)) {
        // The lever's reading runs against the throttle: a position of 0 gives full power (110)
        // and 1 gives 0.
        leverThrottle(1.0f - joy_.z, joy_.lastThrottleSent, commands);
    }
}

// Looks for a pad among four user indexes, beginning with the one that answered last, so another
// pad does not take over while that one still responds: after index 2 the order is 2, 3, 0, 1.
bool Controllers::pollPad() {
    pad_.connected = false;
    if (!pad_.libraryLoaded) {
        pad_.buttons = pad_.previousButtons = 0;
        pad_.previousTriggers = 0;
        return false;
    }
    platform::PadState state;
    for (int i = 0; i < 4; ++i) {
        int k = (pad_.lastUserIndex + i) % 4;
        if (platform_.pad().getState(k, state)) {
            pad_.connected = true;
            pad_.lastUserIndex = k;
            break;
        }
    }
    if (!pad_.connected) {
        // With both words cleared, a button already down when the pad returns counts as a new
        // press.
        pad_.buttons = pad_.previousButtons = 0;
        pad_.previousTriggers = 0;
        return false;
    }
    lastPad_ = state;
    // Must be worked out before the new trigger values are stored below, because it reads the old
    // ones.
    pad_.previousTriggers = padButtonWord(pad_) & (kPadLeftTriggerBit | kPadRightTriggerBit);
    pad_.leftX = axisFromThumb(state.thumbLX);
    pad_.leftY = axisFromThumb(state.thumbLY);
    pad_.rightX = axisFromThumb(state.thumbRX);
    pad_.rightY = axisFromThumb(state.thumbRY);
    pad_.leftTrigger = triggerValue(state.leftTrigger);
    pad_.rightTrigger = triggerValue(state.rightTrigger);
    if (pad_.customAxes) {
        float* roles[3] = {&pad_.roll, &pad_.pitch, &pad_.rudder};
        for (int role = kAxisRoll; role <= kAxisRudder; ++role) {
            const AxisTuning& t = settings_.padAxes[static_cast<size_t>(role)];
            *roles[role] = t.axis >= 0 ? shapeAxis(padAxisValue(state, t.axis), t) : 0.0f;
        }
    }
    if (pad_.hasThrottle) {
        // Full power with the stick pushed up or the trigger pulled.
        const AxisTuning& t = settings_.padAxes[kAxisThrottle];
        float v = padAxisValue(state, t.axis);
        // Thumb axes run -1..1 and are brought to 0..1, while triggers already are. A centred
        // thumb thus gives 0.5, which throttleFromLever turns into 100.
        if (t.axis < 4)
            v = (v + 1.0f) * 0.5f;
        pad_.throttle = t.invert ? 1.0f - v : v;
    }
    pad_.previousButtons = pad_.buttons;
    pad_.buttons = state.buttons;
    return true;
}

void Controllers::padFrame(bool foreground, ControllerCommands& commands) {
    if (!pad_.libraryLoaded || !pollPad()) {
        return;
    }
    if (!foreground || commands.playerCrashed()) {
        return;
    }
    const uint32_t now = padButtonWord(pad_);
    // Buttons and triggers are remembered in separate fields, so both are joined to match the word
    // of this frame.
    const uint32_t before = pad_.previousButtons | pad_.previousTriggers;
    auto commandOf = [this](uint32_t mask) {
        return settings_.padButtons[static_cast<size_t>(bitIndex(mask))];
    };
    // A pause button acts always; the throttle steps and the end of the mission come last.
    for (uint32_t mask : kPadOrder) {
        const int id = commandOf(mask);
        if (id < 0 || id == kCtlThrottleUp || id == kCtlThrottleDown || id == kCtlEndMission ||
            !pressed(now, before, mask))
            continue;
        if (id == kCtlPause || !commands.paused())
            runButtonCommand(id, commands);
    }
    // Several buttons may share a throttle step; joined in one mask they act as a single button.
    uint32_t upMask = 0, downMask = 0;
    for (uint32_t mask : kPadOrder) {
        if (commandOf(mask) == kCtlThrottleUp)
            upMask |= mask;
        if (commandOf(mask) == kCtlThrottleDown)
            downMask |= mask;
    }
    const bool upHeld = (now & upMask) != 0;
    const bool downHeld = (now & downMask) != 0;
    // A new press acts at once and restarts the repeat count. When both directions are pressed in
    // the same frame, up wins.
    if (pressed(now, before, upMask)) {
        commands.throttleStep(+1);
        pad_.throttleRepeat = 0;
    } else if (pressed(now, before, downMask)) {
        commands.throttleStep(-1);
        pad_.throttleRepeat = 0;
    } else if (upHeld || downHeld) {
        // A held button steps again on the 20th frame after the press and then every 20 frames.
        // With both directions held the repeat goes up.
        if (++pad_.throttleRepeat >= 20) {
            commands.throttleStep(upHeld ? +1 : -1);
            pad_.throttleRepeat = 0;
        }
    }
    if (pad_.hasThrottle && !commands.paused()) {
        leverThrottle(pad_.throttle, pad_.lastThrottleSent, commands);
    }
    for (uint32_t mask : kPadOrder) {
        if (commandOf(mask) == kCtlEndMission && pressed(now, before, mask))
            commands.requestEndMission();
    }
}

// Gives the devices' values before dead zone, curve and reversal. It polls them itself, so a press
// first seen here is no longer new to a later joystickFrame or padFrame.
RawControllerInput Controllers::rawInput() {
    RawControllerInput in;
    if (joy_.present && pollJoystick()) {
        in.joystick = true;
        for (int a = 0; a < kJoystickAxisCount; ++a) {
            if (!joystickAxisPresent(joy_, a))
                continue;
            uint32_t lo = 0, hi = 0;
            joystickAxisRange(joy_, a, lo, hi);
            in.joyAxes[static_cast<size_t>(a)] =
                2.0f * axisPosition(joystickAxisValue(lastPosition_, a), lo, hi) - 1.0f;
            // The bit tells an absent axis from one that rests at 0.
            in.joyAxisPresent |= 1u << a;
        }
        in.joyButtons = joy_.buttons;
    }
    if (pad_.libraryLoaded && pollPad()) {
        in.pad = true;
        for (int a = 0; a < kPadAxisCount; ++a)
            in.padAxes[static_cast<size_t>(a)] = padAxisValue(lastPad_, a);
        in.padButtons = padButtonWord(pad_);
    }
    return in;
}

// Takes the keys first and then lets the joystick and the pad replace each axis where they deflect
// further. Fire and airbrake are on when one of the sources holds them. A test run reads the keys
// even in the background, but never the devices.
sim::ControlSample sampleControls(const SampleInputs& in) {
    sim::ControlSample s;
    HeldKeys k = (in.foreground || in.testRun) ? in.keys : HeldKeys{};
    // Ctrl or Alt takes the direction keys away from the stick; rudder, fire and airbrake keys
    // still count.
    if (k.ctrl || k.alt) {
        s.stickX = 0;
        s.stickY = 0;
    } else {
        // Opposite keys cancel each other out, and the down key gives +127.
        s.stickY = 127 * (static_cast<int32_t>(k.down) - static_cast<int32_t>(k.up));
        if (in.inverted)
            s.stickY = -s.stickY;
        s.stickX = 127 * (static_cast<int32_t>(k.right) - static_cast<int32_t>(k.left));
    }
    const int32_t rudderKeys = static_cast<int32_t>(k.pageDown) - static_cast<int32_t>(k.del);
    s.rudder = 127 * rudderKeys;
    // Runs before the devices are merged, so just the roll keys steer here, not a joystick's roll.
    // Both rudder keys held together count as none.
    if (in.playerOnGround && rudderKeys == 0) {
        s.rudder = s.stickX;  // steering with the roll keys while taxiing
    }
    s.fire = k.space ? 1 : 0;
    s.airbrake = k.b ? 1 : 0;

    const bool devicesUsed = in.controllerOption != 0 && !in.testRun && in.foreground;
    if (devicesUsed && in.joystick != nullptr && in.joystick->present) {
        const JoystickState& j = *in.joystick;
        int32_t y = roundToInt(j.y * 127.0f);
        // The reversal is applied to each source by itself, since the value from the keys in
        // stickY has already been reversed.
        takeLarger(s.stickY, in.inverted ? -y : y);
        takeLarger(s.stickX, roundToInt(j.x * 127.0f));
        takeLarger(s.rudder, roundToInt(j.r * 127.0f));
        if (j.buttons & j.fireButtons)
            s.fire = 1;
        if (j.buttons & j.airbrakeButtons)
            s.airbrake = 1;
    }
    if (devicesUsed && in.pad != nullptr && in.pad->connected) {
        const PadInfo& p = *in.pad;
        const float pitch = p.customAxes ? p.pitch : p.leftY;
        // A thumb's Y grows upwards while stickY grows with the down key, hence the sign: a thumb
        // pushed fully up gives -127, like the up key.
        int32_t y = roundToInt(-pitch * 127.0f);
        takeLarger(s.stickY, in.inverted ? -y : y);
        takeLarger(s.stickX, roundToInt((p.customAxes ? p.roll : p.leftX) * 127.0f));
        takeLarger(s.rudder, roundToInt((p.customAxes ? p.rudder : p.rightX) * 127.0f));
        const uint32_t word = padButtonWord(p);
        if (word & p.fireButtons)
            s.fire = 1;
        if (word & p.airbrakeButtons)
            s.airbrake = 1;
    }
    return s;
}

}  // namespace vtr

namespace vtr {

// The fields bear key names but are filled by control, so `up` means nose down whatever key is
// bound to it. Without bindings the default ones apply, built once and kept.
HeldKeys heldKeysFrom(const KeyBindings* bindings,
                      const std::function<bool(uint32_t scanCode, bool extended)>& down) {
    static const KeyBindings kDefaults;
    const KeyBindings& b = bindings ? *bindings : kDefaults;
    HeldKeys k;
    k.up = b.held(kCtlNoseDown, down);
    k.down = b.held(kCtlNoseUp, down);
    k.left = b.held(kCtlRollLeft, down);
    k.right = b.held(kCtlRollRight, down);
    k.pageDown = b.held(kCtlRudderRight, down);
    k.del = b.held(kCtlRudderLeft, down);
    k.space = b.held(kCtlFire, down);
    k.b = b.held(kCtlAirbrake, down);
    constexpr uint32_t kScanCtrl = 0x1D, kScanAlt = 0x38;
    // Ctrl and Alt are read by scan code and not through the bindings; the extended code is the
    // right-hand key, so either side counts.
    k.ctrl = down(kScanCtrl, false) || down(kScanCtrl, true);
    k.alt = down(kScanAlt, false) || down(kScanAlt, true);
    return k;
}

}  // namespace vtr

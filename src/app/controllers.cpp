/*
 * Turns joystick and pad readings into normalised axes, button presses into flight commands, and
 * keys and devices into one control sample per step. The probe comes first, since it chooses the
 * joystick and loads the pad library. Each poll then moves the current buttons into the previous
 * ones, and the frame methods act on the difference. The sample function polls nothing: it reads
 * the state the last poll left and keeps the largest deflection on each axis.
 */
#include "app/controllers.h"

#include <cmath>
#include <cstdlib>

namespace vtr {

namespace {

constexpr float kStickDeadZone = 0.08f;
constexpr float kThumbDeadZone = 0.24f;

// The range outside the zone is stretched back to 0..1, so output grows from zero at the zone's
// edge without a jump. With a zone of 0.08, an input of 0.54 gives 0.46 / 0.92 = 0.5.
float deadZone(float a, float zone) {
    float magnitude = std::fabs(a);
    if (magnitude < zone) {
        return 0.0f;
    }
    float v = std::fmin((magnitude - zone) / (1.0f - zone), 1.0f);
    return a < 0.0f ? -v : v;
}

// True only on the poll where the button goes down, so a held button acts once.
bool pressed(uint32_t now, uint32_t before, uint32_t mask) {
    return (now & mask) != 0 && (before & mask) == 0;
}

// Keeps the value with the larger deflection; the incoming one must be strictly larger.
void takeLarger(int32_t& field, int32_t candidate) {
    // On equal deflection the earlier source stays: a key at 127 holds against a stick at -127.
    if (std::abs(candidate) > std::abs(field)) {
        field = candidate;
    }
}

}  // namespace

float axisPosition(uint32_t value, uint32_t lo, uint32_t hi) {
    // This also keeps a range of zero width from dividing by zero.
    if (lo >= hi) {
        return 0.5f;
    }
    // Doubles: a full 32-bit range must not lose the centre to float rounding.
    return static_cast<float>((static_cast<double>(value) - lo) / (static_cast<double>(hi) - lo));
}

float axisFromJoystick(uint32_t value, uint32_t lo, uint32_t hi) {
    return deadZone(2.0f * axisPosition(value, lo, hi) - 1.0f, kStickDeadZone);
}

// The lowest reading, -32768, falls slightly beyond -1; the cap in deadZone brings it back to
// exactly -1.
float axisFromThumb(int16_t value) {
    return deadZone(static_cast<float>(value) / 32767.0f, kThumbDeadZone);
}

float triggerValue(uint8_t value) {
    return static_cast<float>(value) / 255.0f;
}

// Both ends have a margin, so a lever that stops just short of its limit still gives 0 or 110.
// Between them, 0.25 gives 60 + 20 = 80, and everything from 0.5 up to 0.96 gives 100.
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

// A command between two entries counts as the lower one before the step: 87 counts as 80, so up
// gives 90 and down gives 70. Anything below 60 counts as 0, so one step up from 30 gives 60. The
// ends do not wrap.
int throttleStepTarget(int currentCommand, int direction) {
    static constexpr int kEntries[] = {0, 60, 70, 80, 90, 100, 110};
    int entry = 0;
    if (currentCommand >= 110) {
        entry = 6;
    } else if (currentCommand >= 60) {
        entry = 1 + (currentCommand - 60) / 10;
    }
    entry += direction > 0 ? 1 : (direction < 0 ? -1 : 0);
    entry = entry < 0 ? 0 : (entry > 6 ? 6 : entry);
    return kEntries[entry];
}

int32_t roundToInt(float v) {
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
        platform::JoystickPosition position;
        // A device may report capabilities and still give no position; it is passed over so that a
        // later id can be taken.
        if (!service.getPosition(id, position)) {
            continue;
        }
        joy_.present = true;
        joy_.deviceId = id;
        joy_.buttonCount = caps.buttonCount;
        joy_.hasZ = caps.hasZ;
        joy_.hasR = caps.hasR;
        joy_.hasPov = caps.hasPov;
        joy_.xMin = caps.xMin;
        joy_.xMax = caps.xMax;
        joy_.yMin = caps.yMin;
        joy_.yMax = caps.yMax;
        joy_.zMin = caps.zMin;
        joy_.zMax = caps.zMax;
        joy_.rMin = caps.rMin;
        joy_.rMax = caps.rMax;
        joy_.name = caps.name.substr(0, 63);
        break;
    }
    pollPad();
    padAtProbe_ = pad_.connected;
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
    joy_.x = axisFromJoystick(p.x, joy_.xMin, joy_.xMax);
    joy_.y = axisFromJoystick(p.y, joy_.yMin, joy_.yMax);
    // A missing lever reads as the middle and a missing rudder as centred.
    joy_.z = joy_.hasZ ? axisPosition(p.z, joy_.zMin, joy_.zMax) : 0.5f;
    joy_.r = joy_.hasR ? axisFromJoystick(p.r, joy_.rMin, joy_.rMax) : 0.0f;
    // Every successful poll shifts the buttons, so an extra poll between two frames would hide a
    // press from joystickFrame.
    joy_.previousButtons = joy_.buttons;
    joy_.buttons = p.buttons;
    return true;
}

// Polling comes before the checks below, so a button pressed during a pause or in the background
// is already old when commands resume and does not fire late.
void Controllers::joystickFrame(bool foreground, ControllerCommands& commands) {
    if (!pollJoystick()) {
        return;
    }
    if (!foreground || commands.paused() || commands.playerCrashed()) {
        return;
    }
    const uint32_t now = joy_.buttons;
    const uint32_t before = joy_.previousButtons;
    // Buttons 1 and 7 (bits 0 and 6) are absent here because sampleControls reads them as held
    // fire and airbrake.
    if (pressed(now, before, 1u << 1))
        commands.cycleWeapon();
    if (pressed(now, before, 1u << 2))
        commands.nextTarget();
    if (pressed(now, before, 1u << 3))
        commands.countermeasures();
    if (pressed(now, before, 1u << 4))
        commands.gear();
    if (pressed(now, before, 1u << 5))
        commands.flaps();
    if (pressed(now, before, 1u << 7))
        commands.toggleRadar();
    if (pressed(now, before, 1u << 8))
        commands.toggleView12();
    if (joy_.hasZ) {
        // The lever axis runs backwards: z = 0 is full throttle, 110. A command goes out only when
        // the setting changes, so a resting lever does not undo throttle changes made by other
        // means.
        int setting = throttleFromLever(1.0f - joy_.z);
        if (setting != joy_.lastThrottleSent) {
            // The first reading is only remembered, so a lever left anywhere does not override
            // the throttle until it is moved across a boundary.
            if (joy_.lastThrottleSent >= 0) {
                commands.setThrottle(setting);
            }
            joy_.lastThrottleSent = setting;
        }
    }
}

bool Controllers::pollPad() {
    pad_.connected = false;
    if (!pad_.libraryLoaded) {
        pad_.buttons = pad_.previousButtons = 0;
        return false;
    }
    platform::PadState state;
    for (int i = 0; i < 4; ++i) {
        // The search starts at the slot that answered last and wraps round: after slot 2 the order
        // is 2, 3, 0, 1.
        int k = (pad_.lastUserIndex + i) % 4;
        if (platform_.pad().getState(k, state)) {
            pad_.connected = true;
            pad_.lastUserIndex = k;
            break;
        }
    }
    // Clearing both button sets means nothing stays held across a disconnection; a button down at
    // reconnection counts as a new press.
    if (!pad_.connected) {
        pad_.buttons = pad_.previousButtons = 0;
        return false;
    }
    pad_.leftX = axisFromThumb(state.thumbLX);
    pad_.leftY = axisFromThumb(state.thumbLY);
    pad_.rightX = axisFromThumb(state.thumbRX);
    pad_.rightY = axisFromThumb(state.thumbRY);
    pad_.leftTrigger = triggerValue(state.leftTrigger);
    pad_.rightTrigger = triggerValue(state.rightTrigger);
    pad_.previousButtons = pad_.buttons;
    pad_.buttons = state.buttons;
    return true;
}

void Controllers::padFrame(bool foreground, ControllerCommands& commands) {
    if (!pad_.libraryLoaded || !pollPad()) {
        return;
    }
    // Unlike the joystick, a pause does not end the frame here, since Start must still be able to
    // lift it.
    if (!foreground || commands.playerCrashed()) {
        return;
    }
    const uint32_t now = pad_.buttons;
    const uint32_t before = pad_.previousButtons;
    if (pressed(now, before, pad::Start))
        commands.togglePause();
    // Only these buttons are held back by a pause; the throttle steps and Back below still act.
    if (!commands.paused()) {
        if (pressed(now, before, pad::A))
            commands.cycleWeapon();
        if (pressed(now, before, pad::B))
            commands.countermeasures();
        if (pressed(now, before, pad::X))
            commands.nextTarget();
        if (pressed(now, before, pad::Y))
            commands.toggleView12();
        if (pressed(now, before, pad::LeftShoulder))
            commands.gear();
        if (pressed(now, before, pad::RightShoulder))
            commands.flaps();
        if (pressed(now, before, pad::DpadLeft))
            commands.previousTarget();
        if (pressed(now, before, pad::DpadRight))
            commands.toggleRadar();
        if (pressed(now, before, pad::RightThumb))
            commands.nearestNoseTarget();
        if (pressed(now, before, pad::LeftThumb))
            commands.toggleAutoLevel();
    }
    const bool upHeld = (now & pad::DpadUp) != 0;
    const bool downHeld = (now & pad::DpadDown) != 0;
    // A press steps at once and restarts the count; holding then steps again on every 20th frame.
    // If both directions are held, the repeat goes up.
    if (pressed(now, before, pad::DpadUp)) {
        commands.throttleStep(+1);
        pad_.throttleRepeat = 0;
    } else if (pressed(now, before, pad::DpadDown)) {
        commands.throttleStep(-1);
        pad_.throttleRepeat = 0;
    } else if (upHeld || downHeld) {
        if (++pad_.throttleRepeat >= 20) {
            commands.throttleStep(upHeld ? +1 : -1);
            pad_.throttleRepeat = 0;
        }
    }
    if (pressed(now, before, pad::Back))
        commands.requestEndMission();
}

sim::ControlSample sampleControls(const SampleInputs& in) {
    sim::ControlSample s;
    // Without the foreground every key counts as released, except in a test run, whose keys come
    // from the script.
    HeldKeys k = (in.foreground || in.testRun) ? in.keys : HeldKeys{};
    // Ctrl or Alt silences only the arrow keys; rudder, fire and airbrake keys still count.
    if (k.ctrl || k.alt) {
        s.stickX = 0;
        s.stickY = 0;
    } else {
        // Opposite keys held together cancel to 0.
        s.stickY = 127 * (static_cast<int32_t>(k.down) - static_cast<int32_t>(k.up));
        if (in.inverted)
            s.stickY = -s.stickY;
        s.stickX = 127 * (static_cast<int32_t>(k.right) - static_cast<int32_t>(k.left));
    }
    const int32_t rudderKeys = static_cast<int32_t>(k.pageDown) - static_cast<int32_t>(k.del);
    s.rudder = 127 * rudderKeys;
    // This runs before the devices are merged, so only the roll keys steer, not a device's roll
    // axis. A larger rudder deflection from a device still replaces it below.
    if (in.playerOnGround && rudderKeys == 0) {
        s.rudder = s.stickX;  // steering with the roll keys while taxiing
    }
    s.fire = k.space ? 1 : 0;
    s.airbrake = k.b ? 1 : 0;

    const bool devicesUsed = in.controllerOption != 0 && !in.testRun && in.foreground;
    if (devicesUsed && in.joystick != nullptr && in.joystick->present) {
        const JoystickState& j = *in.joystick;
        int32_t y = roundToInt(j.y * 127.0f);
        // Inversion is applied to each source before merging; inverting the merged value instead
        // would flip the keys a second time.
        takeLarger(s.stickY, in.inverted ? -y : y);
        takeLarger(s.stickX, roundToInt(j.x * 127.0f));
        takeLarger(s.rudder, roundToInt(j.r * 127.0f));
        // Fire and airbrake are only ever set here, never cleared, so one source holding them is
        // enough.
        if (j.buttons & 1u)
            s.fire = 1;
        if (j.buttons & (1u << 6))
            s.airbrake = 1;
    }
    if (devicesUsed && in.pad != nullptr && in.pad->connected) {
        const PadInfo& p = *in.pad;
        // The thumbstick reads positive when pushed up, while the up key gives a negative stickY,
        // hence the minus sign.
        int32_t y = roundToInt(-p.leftY * 127.0f);
        takeLarger(s.stickY, in.inverted ? -y : y);
        takeLarger(s.stickX, roundToInt(p.leftX * 127.0f));
        takeLarger(s.rudder, roundToInt(p.rightX * 127.0f));
        // The trigger must pass 0.4, which is a raw reading of 103 or more out of 255.
        if (p.rightTrigger > 0.4f)
            s.fire = 1;
        if (p.leftTrigger > 0.4f)
            s.airbrake = 1;
    }
    return s;
}

}  // namespace vtr

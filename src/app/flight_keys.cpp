/*
 * Turns one key press into an action on the World, the session, the shell's values or the
 * FlightTargets. onFlightKey splits on Alt, then Ctrl, then neither, so one scan code can mean
 * different things under each. onViewerKey runs the same code for the keys viewOnlyKey admits,
 * with viewer_ set so that notice writes to the scene's view-name line instead of posting to the
 * session. A key added to the table acts for viewers only once viewOnlyKey admits it too.
 */
#include "app/flight_keys.h"

#include <string>

#include "app/world_session.h"
#include "sim/flight_model.h"
#include "sim/undercarriage.h"
#include "sim/weapons.h"
#include "sim/world.h"

namespace vtr {
namespace {

constexpr double kKeyNoticeSeconds = 1.5;
constexpr double kCompressionNoticeSeconds = 2.0;
constexpr float kBrightnessStep = 0.2f;
constexpr float kBrightnessMin = 0.2f;
constexpr float kBrightnessMax = 1.0f;
constexpr int kRadarRangeMax = 3;
constexpr int kFullscreenDisplayCameraMode = 6;
constexpr int kFirstDisplayView = 8;

// Throttle keys 5, 6, 7, 8, 9, 0 and minus (their scan codes follow each other).
constexpr int kThrottleByKey[] = {0, 60, 70, 80, 90, 100, 110};

// The keypad's codes leave gaps, hence a switch: 7, 9, 4, 5, 6, 2 give views 8 to 13 in that
// order. Other keys give -1, since 0 is itself a view.
int keypadView(uint32_t scanCode) {
    switch (scanCode) {
        case scan::Keypad7:
            return kFirstDisplayView;
        case scan::Keypad9:
            return kFirstDisplayView + 1;
        case scan::Keypad4:
            return kFirstDisplayView + 2;
        case scan::Keypad5:
            return kFirstDisplayView + 3;
        case scan::Keypad6:
            return kFirstDisplayView + 4;
        case scan::Keypad2:
            return kFirstDisplayView + 5;
        default:
            return -1;
    }
}

// 0 means "not a compression key", which lets callers use the result as a condition; no factor may
// be 0.
int compressionForKey(uint32_t scanCode) {
    switch (scanCode) {
        case scan::F9:
            return 1;
        case scan::F10:
            return 2;
        case scan::F11:
            return 4;
        case scan::F12:
            return 6;
        default:
            return 0;
    }
}

}  // namespace

void FlightTargets::toggleRadar(sim::World& world) {
    sim::toggleRadar(world);
}

std::string FlightKeys::brightnessNotice(float brightness) {
    // Adding 0.5 before the cast rounds to the nearest percent, so a brightness stored slightly
    // under 0.8 still reads 80 where a plain cast would give 79.
    const int percent = static_cast<int>(brightness * 100.0f + 0.5f);
    return "HUD BRIGHTNESS " + std::to_string(percent) + "%";
}

std::string FlightKeys::compressionNotice(int factor) {
    return std::to_string(factor) + "X TIME COMPRESSION";
}

// Tests in the same order as the handlers: modifiers first, function keys before the extended
// flag, then keypad and letters. Keys that reach the World, such as G or the throttle row, end in
// false.
bool FlightKeys::viewOnlyKey(const platform::KeyEvent& key) {
    if (key.alt)
        return key.scanCode == scan::W && !key.extended;
    if (key.ctrl)
        return false;
    if ((key.scanCode >= scan::F1 && key.scanCode <= scan::F8) || compressionForKey(key.scanCode))
        return true;
    if (key.extended)
        return false;
    if (keypadView(key.scanCode) >= 0)
        return true;
    switch (key.scanCode) {
        case scan::Comma:
        case scan::Period:
        case scan::P:
        case scan::M:
        case scan::S:
        case scan::X:
            return true;
        default:
            return false;
    }
}

void FlightKeys::onViewerKey(const platform::KeyEvent& key) {
    if (!viewOnlyKey(key))
        return;
    // The flag lasts for this one press; if it stayed set, later presses through onFlightKey would
    // show their brightness and compression notices on the view-name line.
    viewer_ = true;
    onFlightKey(key);
    viewer_ = false;
}

void FlightKeys::notice(const std::string& text, double seconds) {
    if (viewer_)
        session_.scene().showViewName(text);
    else
        session_.postNotice(text, seconds);
}

void FlightKeys::onFlightKey(const platform::KeyEvent& key) {
    // Alt wins when both modifiers are held: Ctrl+Alt+P goes to altKey and does nothing, so no
    // wingman command is sent.
    if (key.alt) {
        altKey(key);
    } else if (key.ctrl) {
        ctrlKey(key);
    } else {
        plainKey(key);
    }
}

void FlightKeys::altKey(const platform::KeyEvent& key) {
    if (key.scanCode == scan::W && !key.extended)
        targets_.resetLook();
}

void FlightKeys::ctrlKey(const platform::KeyEvent& key) {
    if (key.extended)
        return;
    sim::World& world = session_.world();
    switch (key.scanCode) {
        case scan::P:
            targets_.wingmanCommand(world, 1);
            break;
        case scan::F:
            targets_.wingmanCommand(world, 2);
            break;
        case scan::E:
            targets_.wingmanCommand(world, 3);
            break;
        case scan::M:
            targets_.wingmanCommand(world, 4);
            break;
        case scan::C:
            targets_.wingmanCommand(world, 5);
            break;
        case scan::J:
            sim::eject(world);
            break;
        default:
            break;
    }
}

void FlightKeys::plainKey(const platform::KeyEvent& key) {
    // F1 to F8 have consecutive codes, so the difference is the view: F8 gives 0x42 - 0x3B = 7.
    if (key.scanCode >= scan::F1 && key.scanCode <= scan::F8) {
        targets_.selectView(static_cast<int>(key.scanCode - scan::F1), true);
        return;
    }
    if (const int factor = compressionForKey(key.scanCode)) {
        setCompression(factor);
        return;
    }
    // Everything below sits on the main block or the keypad; the navigation and arrow keys share
    // scan codes with the keypad but carry the extended flag and must not act.
    if (key.extended)
        return;
    if (const int view = keypadView(key.scanCode); view >= 0) {
        targets_.selectView(view, true);
        return;
    }
    sim::World& world = session_.world();
    // Seven consecutive codes, 0x06 to 0x0C, index the seven entries of kThrottleByKey: key 8 is
    // 0x09, index 3, setting 80. Widening the range without lengthening the table would read past
    // its end.
    if (key.scanCode >= scan::N5 && key.scanCode <= scan::Minus) {
        sim::setThrottle(world, kThrottleByKey[key.scanCode - scan::N5]);
        return;
    }
    switch (key.scanCode) {
        case scan::Comma:
            changeBrightness(-kBrightnessStep);
            break;
        case scan::Period:
            changeBrightness(kBrightnessStep);
            break;
        // Keys 1, 2 and 3 take stations 2, 1 and 0, in reverse; key 4 takes station 3.
        case scan::N1:
            targets_.selectWeapon(world, 2);
            break;
        case scan::N2:
            targets_.selectWeapon(world, 1);
            break;
        case scan::N3:
            targets_.selectWeapon(world, 0);
            break;
        case scan::N4:
            targets_.selectWeapon(world, 3);
            break;
        case scan::Tab:
            targets_.cycleTarget(world, key.shift ? -1 : 1);
            break;
        case scan::W:
            targets_.nextWeapon(world);
            break;
        case scan::R:
            session_.command(FlightCommand::ToggleRadar);
            break;
        case scan::I:
            values_.invertedElevator = !values_.invertedElevator;
            // Posted straight to the session rather than through notice: viewOnlyKey does not
            // admit I, so no viewer press gets here.
            session_.postNotice(
                values_.invertedElevator ? "Inverted elevator control" : "Normal elevator control",
                kKeyNoticeSeconds);
            break;
        case scan::P:
            values_.paused = !values_.paused;
            break;
        case scan::LeftBracket:
            targets_.cycleContact(world, -1);
            break;
        case scan::RightBracket:
            targets_.cycleContact(world, 1);
            break;
        case scan::Enter:
            if (session_.crashed()) {
                session_.restart();
            } else {
                targets_.buildTargetList(world);
            }
            break;
        case scan::A:
            sim::toggleAutopilotRoute(world);
            break;
        case scan::S:
            // S lowers and X raises the range index, both just in camera mode 6; the bounds hold
            // it within 0 to 3, and a press at a bound does nothing.
            if (targets_.cameraMode() == kFullscreenDisplayCameraMode &&
                values_.radarRangeIndex > 0)
                --values_.radarRangeIndex;
            break;
        case scan::X:
            if (targets_.cameraMode() == kFullscreenDisplayCameraMode &&
                values_.radarRangeIndex < kRadarRangeMax)
                ++values_.radarRangeIndex;
            break;
        case scan::F:
            sim::toggleFlaps(world);
            break;
        case scan::G:
            sim::toggleGear(world);
            break;
        case scan::H:
            sim::autopilotHome(world);
            break;
        case scan::N:
            sim::nextRoutePoint(world);
            break;
        case scan::L:
            sim::toggleAutoLevel(world);
            break;
        case scan::Apostrophe:
            targets_.targetNearestNose(world);
            break;
        case scan::C:
            targets_.releaseCountermeasures(world);
            break;
        case scan::M:
            values_.goalsPanel = !values_.goalsPanel;
            break;
        default:
            break;
    }
}

void FlightKeys::changeBrightness(float delta) {
    // The clamp keeps the display from going dark: at 0.2 a further step down gives 0, which is
    // put back to 0.2. The notice is shown even when the value did not change.
    float b = values_.hudBrightness + delta;
    if (b > kBrightnessMax)
        b = kBrightnessMax;
    if (b < kBrightnessMin)
        b = kBrightnessMin;
    values_.hudBrightness = b;
    notice(brightnessNotice(b), kKeyNoticeSeconds);
}

void FlightKeys::setCompression(int factor) {
    values_.timeCompression = factor;
    notice(compressionNotice(factor), kCompressionNoticeSeconds);
}

}  // namespace vtr

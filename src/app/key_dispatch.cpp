#include "app/key_dispatch.h"

namespace vtr {

namespace vk = platform::vk;

namespace {

bool isAltEnter(const platform::KeyEvent& key) {
    return key.alt && key.virtualKey == vk::Return;
}
bool isAltF4(const platform::KeyEvent& key) {
    return key.alt && key.virtualKey == vk::F4;
}

// Keys whose action leaves the screen (back, continue, fly, quit): held, their repeats would run
// through screen after screen.
bool actsOnFirstPressOnly(int virtualKey) {
    return virtualKey == vk::Escape || virtualKey == vk::Return || virtualKey == vk::Space;
}

}  // namespace

void KeyPresses::down(const platform::KeyEvent& key, bool toMenus) {
    if (!key.repeat) {
        menus_.set(index(key), toMenus);
    }
}

void KeyPresses::up(const platform::KeyEvent& key) {
    menus_.reset(index(key));
}

bool isModifierOrLockKey(int virtualKey) {
    switch (virtualKey) {
        case vk::Shift:
        case vk::Control:
        case vk::Menu:
        case 0x14:  // Caps Lock
        case 0x5B:  // left Windows key
        case 0x5C:  // right Windows key
        case 0x90:  // Num Lock
        case 0x91:  // Scroll Lock
        case 0xA0:  // left and right Shift, Ctrl and Alt
        case 0xA1:
        case 0xA2:
        case 0xA3:
        case 0xA4:
        case 0xA5:
            return true;
        default:
            return false;
    }
}

bool dispatchKeyDown(const platform::KeyEvent& key, KeyTargets& targets) {
    if (targets.videoPlaying() && !isAltF4(key)) {
        if (isAltEnter(key)) {
            if (!key.repeat) {
                targets.toggleFullscreenByKey();
            }
        } else if (!key.repeat && !isModifierOrLockKey(key.virtualKey)) {
            targets.skipVideo();
        }
        return true;
    }
    if (isAltEnter(key) && !key.repeat) {
        targets.toggleFullscreenByKey();
        return true;
    }
    if (targets.mode() == AppMode::Flight) {
        if (isAltF4(key)) {
            return false;
        }
        if (!key.repeat) {
            dispatchFlightKey(key, targets);
        }
        // Not passed on, so F10 does not open the window menu.
        return true;
    }
    if (!isAltF4(key) && targets.captureKey(key)) {
        return true;
    }
    if (key.system) {
        return false;
    }
    if (key.repeat && (actsOnFirstPressOnly(key.virtualKey) || !targets.pressBeganInMenus(key))) {
        return true;
    }
    int answer = targets.frontEndKey(key.virtualKey);
    if (answer == 2) {
        targets.stopRunning();
    } else if (answer == 1) {
        targets.requestStart();
    }
    return true;
}

platform::KeyEvent defaultKeyEvent(int controlId) {
    platform::KeyEvent key;
    if (controlId < 0 || controlId >= kCtlCount)
        return key;
    const KeyChord& chord = controlCommands()[static_cast<size_t>(controlId)].key;
    key.scanCode = chord.scanCode;
    key.extended = chord.extended;
    key.shift = chord.shift;
    key.ctrl = chord.ctrl;
    key.alt = chord.alt;
    key.system = chord.alt;
    return key;
}

KeyChord keyChordOf(const platform::KeyEvent& key) {
    return KeyChord{key.scanCode, key.extended, key.shift, key.ctrl, key.alt};
}

bool translateFlightKey(const platform::KeyEvent& key, const KeyBindings& bindings, bool crashed,
                        platform::KeyEvent& out) {
    const KeyChord pressed = keyChordOf(key);
    int id = bindings.pressCommand(pressed);
    // Enter restarts after a crash and builds the target list otherwise; bound apart, each
    // key does only its own.
    if (id == kCtlRestart || id == kCtlTargetList) {
        id = crashed ? kCtlRestart : kCtlTargetList;
        if (!bindings.matches(id, pressed))
            return false;
    }
    const KeyBindings defaults;
    if (id < 0) {
        // A key of no command goes on as it is (the table ignores it, and recordings keep every
        // key), unless it is the default key of a command that was moved away.
        if (defaults.pressCommand(pressed) >= 0 || defaults.endsMission(pressed))
            return false;
        out = key;
        return true;
    }
    out = defaults.matches(id, pressed) ? key : defaultKeyEvent(id);
    return true;
}

void dispatchFlightKey(const platform::KeyEvent& key, KeyTargets& targets) {
    const KeyBindings* bindings = targets.keyBindings();
    const bool endKey = bindings ? bindings->endsMission(keyChordOf(key))
                                 : key.scanCode == kScanEnd && key.extended;
    if (key.virtualKey == vk::Escape || endKey) {
        if (targets.directStart()) {
            targets.stopRunning();
        } else {
            targets.requestEndMission();
        }
        return;
    }
    FlightKeyHandler* handler = targets.flightKeys();
    if (!handler)
        return;
    if (!bindings) {
        handler->onFlightKey(key);
        return;
    }
    platform::KeyEvent flightKey;
    if (translateFlightKey(key, *bindings, targets.playerCrashed(), flightKey))
        handler->onFlightKey(flightKey);
}

bool dispatchChar(uint32_t code, KeyTargets& targets) {
    if (targets.videoPlaying()) {
        return true;
    }
    if (targets.mode() == AppMode::FrontEnd) {
        targets.frontEndChar(code);
        return true;
    }
    return false;
}

}  // namespace vtr

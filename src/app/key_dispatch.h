// Key messages to their receivers by shell mode: a playing video, the front end or the flight.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "app/app_mode.h"
#include "frontend/control_bindings.h"
#include "platform/platform.h"

namespace vtr {

// The flight keys after Escape and End (weapons, views, throttle, ...); the flight implements it.
class FlightKeyHandler {
public:
    virtual ~FlightKeyHandler() = default;
    virtual void onFlightKey(const platform::KeyEvent& key) = 0;
    // A key of someone watching a replay: only what changes the picture (views, look, pause,
    // time compression, HUD brightness, the goals panel, the display's range) acts, and its
    // notices stay out of the World, which must remain the recorded one.
    virtual void onViewerKey(const platform::KeyEvent& key) {}
};

// What the dispatcher reads and acts on; the shell implements it.
class KeyTargets {
public:
    virtual ~KeyTargets() = default;
    virtual AppMode mode() const = 0;
    virtual bool videoPlaying() const = 0;
    virtual void skipVideo() = 0;
    // Toggles fullscreen and stores the new state in the front end's fullscreen option.
    virtual void toggleFullscreenByKey() = 0;
    virtual bool directStart() const = 0;
    virtual void stopRunning() = 0;
    virtual void requestEndMission() = 0;
    virtual FlightKeyHandler* flightKeys() = 0;  // may be null
    // The front end's answer: 0 stay, 1 start the selected mission, 2 quit.
    virtual int frontEndKey(int virtualKey) = 0;
    virtual void frontEndChar(uint32_t code) = 0;
    virtual void requestStart() = 0;
    // The press of this held key reached the menus (see KeyPresses); its auto-repeats may then
    // reach them too.
    virtual bool pressBeganInMenus(const platform::KeyEvent& key) const { return true; }
    // The player's keys; null: the default keys (replays and scripts, whose keys are recorded
    // as the default keys of their commands).
    virtual const KeyBindings* keyBindings() const { return nullptr; }
    // Which of the commands sharing Enter a press means.
    virtual bool playerCrashed() const { return false; }
    // In the menus, before anything else: true when the key was taken whole, with its
    // modifiers (the CONTROLS screen waiting for a key to bind).
    virtual bool captureKey(const platform::KeyEvent& key) { return false; }
};

// Where the press of every held key went: to the menus, or elsewhere (the flight, a video, or
// another window before this one had the keyboard). The menus take the auto-repeats of a held
// key only when its press went to them, so Escape held to end a mission does not run on through
// the debriefing and the menus after it.
class KeyPresses {
public:
    // Every key-down message, before it is dispatched; toMenus: the front end takes it.
    void down(const platform::KeyEvent& key, bool toMenus);
    void up(const platform::KeyEvent& key);
    // The window lost the keyboard: its key-ups now go elsewhere.
    void clear() { menus_.reset(); }
    bool beganInMenus(const platform::KeyEvent& key) const { return menus_.test(index(key)); }

private:
    static size_t index(const platform::KeyEvent& key) {
        return (key.scanCode & 0xFFu) | (key.extended ? 0x100u : 0u);
    }
    std::bitset<512> menus_;
};

inline constexpr uint32_t kScanEnd = 79;  // with the extended flag: the End key

// A key alone that does not skip a video: the modifiers and the lock keys, which the system also
// reports of its own when the window gains or loses the keyboard (a modifier still held as
// another window comes and goes), and with which Alt+Tab and the like leave the window.
bool isModifierOrLockKey(int virtualKey);

// A key-down or system-key-down message. True when handled; false asks for the system's default
// handling (Alt+F4 in flight, system keys in the front end). Under a video only a new press of a
// key other than a modifier skips it, never an auto-repeat. The menus act on the first press of
// Escape, Enter and Space only; other auto-repeats (Tab, the arrows, Backspace) reach them while
// the key's press went to them.
bool dispatchKeyDown(const platform::KeyEvent& key, KeyTargets& targets);
// The flight table: Escape and End leave the mission (or the program after a direct start);
// every other key goes to the flight's handler, as the key of its command under the player's
// bindings (so that recordings hold the default keys).
void dispatchFlightKey(const platform::KeyEvent& key, KeyTargets& targets);
// The key that the flight table knows for a command: its default key with that key's modifiers.
platform::KeyEvent defaultKeyEvent(int controlId);
KeyChord keyChordOf(const platform::KeyEvent& key);
// A pressed key under the player's bindings as the flight table's own key for the same command
// (the key itself when it is that key, or when it is no command's key at all); false for a key
// that must not act: the default key of a command bound elsewhere.
bool translateFlightKey(const platform::KeyEvent& key, const KeyBindings& bindings, bool crashed,
                        platform::KeyEvent& out);

// A character message. True when handled (front end text entry, or ignored under a video).
bool dispatchChar(uint32_t code, KeyTargets& targets);

}  // namespace vtr

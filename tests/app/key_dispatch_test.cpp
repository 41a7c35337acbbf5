/*
 * Feeds hand-built key events to dispatchKeyDown, dispatchChar and KeyPresses and checks where
 * they end up. Targets plays the rest of the program: it answers the dispatcher's questions from
 * plain fields and writes a word to its log for an action asked of it. A test sets the fields,
 * dispatches, then checks the log beside the returned bool, which tells whether the event was
 * consumed or left to the system. KeyPresses is tested directly, while in the dispatch tests its
 * answer is replaced by the pressInMenus field.
 */
#include "app/key_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vtr;
namespace vk = platform::vk;

// Both interfaces sit in one object, so flight keys and menu actions land in the same log and
// their order can be compared. keyBindings and playerCrashed are not overridden, so the base
// class's answers hold here.
class Targets : public KeyTargets, public FlightKeyHandler {
public:
    AppMode appMode = AppMode::Flight;
    bool video = false;
    bool direct = false;
    // Returned by frontEndKey. In the cases below 0 asks for nothing more, 1 makes the dispatcher
    // call requestStart and 2 makes it call stopRunning.
    int frontEndAnswer = 0;
    // True by default, so a repeat counts as the menus' own unless a test says otherwise; the case
    // "front end repeats reach it" depends on this.
    bool pressInMenus = true;
    std::vector<std::string> log;

    AppMode mode() const override { return appMode; }
    bool videoPlaying() const override { return video; }
    void skipVideo() override { log.push_back("skip"); }
    void toggleFullscreenByKey() override { log.push_back("fullscreen"); }
    bool directStart() const override { return direct; }
    void stopRunning() override { log.push_back("stop"); }
    void requestEndMission() override { log.push_back("end"); }
    FlightKeyHandler* flightKeys() override { return this; }
    // Logs before it answers, so the key stands ahead of what the answer sets off: G with answer 1
    // gives "fe 71", then "start".
    int frontEndKey(int key) override {
        log.push_back("fe " + std::to_string(key));
        return frontEndAnswer;
    }
    // The code is left out of the log: a test sees that a character arrived, not which one.
    void frontEndChar(uint32_t code) override { log.push_back("char"); }
    void requestStart() override { log.push_back("start"); }
    bool pressBeganInMenus(const platform::KeyEvent&) const override { return pressInMenus; }
    // The flight side is logged by scan code and the front end by virtual key, both in decimal.
    // One press of G therefore reads "flight 34" (0x22) in flight and "fe 71" in the menus.
    void onFlightKey(const platform::KeyEvent& key) override {
        log.push_back("flight " + std::to_string(key.scanCode));
    }
};

platform::KeyEvent key(int virtualKey, uint32_t scan, bool extended = false) {
    platform::KeyEvent k;
    k.virtualKey = virtualKey;
    k.scanCode = scan;
    k.extended = extended;
    return k;
}
// Sets both flags, since a key struck with Alt down is reported as a system key. The event is
// taken by value, so the caller's own stays as it was and can be used again.
platform::KeyEvent withAlt(platform::KeyEvent k) {
    k.alt = k.system = true;
    return k;
}
platform::KeyEvent repeated(platform::KeyEvent k) {
    k.repeat = true;
    return k;
}

TEST(KeyDispatch, ByModeAndVideo) {
    const auto esc = key(vk::Escape, 1);
    const auto end = key(vk::End, kScanEnd, true);
    const auto keypad1 = key(0x61, kScanEnd, false);  // keypad 1 shares End's scan code
    const auto altEnter = withAlt(key(vk::Return, 0x1C));
    const auto altF4 = withAlt(key(vk::F4, 0x3E));
    const auto g = key('G', 0x22);
    struct Case {
        const char* name;
        AppMode mode;
        bool video, direct;
        int answer;
        platform::KeyEvent event;
        // The expected return value. False leaves the event to the system, as with Alt+F4; true
        // with an empty log means the key was swallowed, as with a repeat in flight.
        bool handled;
        std::vector<std::string> log;
    } cases[] = {
        {"escape ends the mission", AppMode::Flight, false, false, 0, esc, true, {"end"}},
        {"end key ends the mission", AppMode::Flight, false, false, 0, end, true, {"end"}},
        {"escape in a direct start ends the program",
         AppMode::Flight,
         false,
         true,
         0,
         esc,
         true,
         {"stop"}},
        {"keypad 1 is not End", AppMode::Flight, false, false, 0, keypad1, true, {"flight 79"}},
        {"flight key", AppMode::Flight, false, false, 0, g, true, {"flight 34"}},
        {"flight repeat ignored", AppMode::Flight, false, false, 0, repeated(g), true, {}},
        {"alt+f4 in flight to the system", AppMode::Flight, false, false, 0, altF4, false, {}},
        {"alt+enter toggles", AppMode::Flight, false, false, 0, altEnter, true, {"fullscreen"}},
        {"alt+enter repeat not", AppMode::Flight, false, false, 0, repeated(altEnter), true, {}},
        {"front end repeats reach it",
         AppMode::FrontEnd,
         false,
         false,
         0,
         repeated(g),
         true,
         {"fe 71"}},
        {"front end asks to start",
         AppMode::FrontEnd,
         false,
         false,
         1,
         g,
         true,
         {"fe 71", "start"}},
        {"front end quits", AppMode::FrontEnd, false, false, 2, esc, true, {"fe 27", "stop"}},
        {"front end system key to the system",
         AppMode::FrontEnd,
         false,
         false,
         0,
         withAlt(key('X', 0x2D)),
         false,
         {}},
        {"video skipped by a key", AppMode::FrontEnd, true, false, 0, g, true, {"skip"}},
        {"alt+enter under a video",
         AppMode::Flight,
         true,
         false,
         0,
         altEnter,
         true,
         {"fullscreen"}},
        {"alt+f4 under a video", AppMode::FrontEnd, true, false, 0, altF4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        t.appMode = c.mode;
        t.video = c.video;
        t.direct = c.direct;
        t.frontEndAnswer = c.answer;
        EXPECT_EQ(dispatchKeyDown(c.event, t), c.handled);
        // Compares the whole log, so an extra call or a wrong order fails as well as a missing
        // call.
        EXPECT_EQ(t.log, c.log);
    }
}

TEST(KeyDispatch, OnlyNewPressesOfRealKeysSkipAVideo) {
    // What arrives as windows come and go: key repeats, modifiers the system reports of its own
    // as the keyboard comes back, and Alt of an Alt+Tab.
    struct Case {
        const char* name;
        platform::KeyEvent event;
        bool skips;
    } cases[] = {
        {"a letter", key('G', 0x22), true},
        {"escape", key(vk::Escape, 1), true},
        {"space", key(vk::Space, 0x39), true},
        {"a letter held", repeated(key('G', 0x22)), false},
        {"escape held", repeated(key(vk::Escape, 1)), false},
        {"shift", key(vk::Shift, 0x2A), false},
        {"right ctrl", key(vk::Control, 0x1D, true), false},
        {"alt", withAlt(key(vk::Menu, 0x38)), false},
        {"windows key", key(0x5B, 0x5B, true), false},
        {"caps lock", key(0x14, 0x3A), false},
        {"num lock", key(0x90, 0x45, true), false},
        {"left ctrl by its own code", key(0xA2, 0x1D), false},
        {"ctrl+a", [] {
             // Ctrl held as a modifier does not stop a letter from skipping, though Ctrl pressed
             // by itself skips nothing.
             auto k = key('A', 0x1E);
             k.ctrl = true;
             return k;
         }(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        t.appMode = AppMode::FrontEnd;
        t.video = true;
        // True for the keys that skip nothing too: they are swallowed under the video and never
        // reach the front end. Even Alt alone is consumed, unlike the Alt+F4 of the test above.
        EXPECT_TRUE(dispatchKeyDown(c.event, t));
        EXPECT_EQ(t.log, c.skips ? std::vector<std::string>{"skip"} : std::vector<std::string>{});
    }
}

TEST(KeyDispatch, TheMenusTakeRepeatsOnlyWhereTheyMoveAndOfTheirOwnPresses) {
    struct Case {
        const char* name;
        platform::KeyEvent event;
        // What pressBeganInMenus answers. It matters for repeats alone: the last two cases send
        // the same arrow with false, and the new press gets through where the repeat does not.
        bool pressInMenus;
        bool reaches;
    } cases[] = {
        {"escape pressed", key(vk::Escape, 1), true, true},
        {"escape held", repeated(key(vk::Escape, 1)), true, false},
        {"enter held", repeated(key(vk::Return, 0x1C)), true, false},
        {"keypad enter held", repeated(key(vk::Return, 0x1C, true)), true, false},
        {"space held", repeated(key(vk::Space, 0x39)), true, false},
        {"tab held", repeated(key(vk::Tab, 0x0F)), true, true},
        {"down arrow held", repeated(key(vk::Down, 0x50, true)), true, true},
        {"backspace held", repeated(key(vk::Back, 0x0E)), true, true},
        // Held since the flight (or from before the window had the keyboard).
        {"arrow held from the flight", repeated(key(vk::Up, 0x48, true)), false, false},
        {"a new press after it", key(vk::Up, 0x48, true), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        t.appMode = AppMode::FrontEnd;
        t.pressInMenus = c.pressInMenus;
        EXPECT_TRUE(dispatchKeyDown(c.event, t));
        // A count is enough here: frontEndAnswer stays 0, so a key that reaches the front end adds
        // one entry and nothing follows it.
        EXPECT_EQ(t.log.size(), c.reaches ? 1u : 0u);
    }

    // Where each held key's press went, by physical key (right Ctrl is not left Ctrl).
    KeyPresses presses;
    // The arrow and the keypad's 8 share scan code 0x48 and differ in the extended flag, so their
    // presses have to be kept apart by both.
    const auto up = key(vk::Up, 0x48, true);
    const auto keypad8 = key(0x68, 0x48);
    presses.down(up, false);
    presses.down(keypad8, true);
    presses.down(repeated(up), true);  // a repeat keeps where the press went
    EXPECT_FALSE(presses.beganInMenus(up));
    EXPECT_TRUE(presses.beganInMenus(keypad8));
    presses.up(keypad8);
    EXPECT_FALSE(presses.beganInMenus(keypad8));
    // A new press replaces what was kept even with no release in between: up was recorded as not
    // the menus' and now is.
    presses.down(up, true);
    EXPECT_TRUE(presses.beganInMenus(up));
    // Forgets the keys still held. An unknown key answers false, so its later repeats would not
    // count as the menus' own.
    presses.clear();
    EXPECT_FALSE(presses.beganInMenus(up));
}

// One Targets serves all three steps and its log is never emptied, so the single "char" at the end
// shows that the first call alone delivered its character.
TEST(KeyDispatch, CharactersGoToTheFrontEndOnly) {
    Targets t;
    t.appMode = AppMode::FrontEnd;
    EXPECT_TRUE(dispatchChar('a', t));
    t.appMode = AppMode::Flight;
    EXPECT_FALSE(dispatchChar('a', t));
    t.video = true;
    // A video consumes the character even in flight mode, where the same call without a video
    // returned false.
    EXPECT_TRUE(dispatchChar('a', t));
    EXPECT_EQ(t.log, (std::vector<std::string>{"char"}));
}

}  // namespace

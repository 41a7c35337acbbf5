/*
 * Sends key events to the flight key handler and checks what comes of them in three places: the
 * log of the rig's targets, the rig's shared values, and the simulated world with its notices.
 * Most tests call the handler directly through the fixture; the last one puts the key dispatcher
 * in front, which handles Escape and drops repeated keys before the table sees them. The rig
 * starts a real session for each test, so key effects on the aircraft are read from live mission
 * state.
 */
#include "app/flight_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/key_dispatch.h"
#include "session_rig.h"
#include "sim/world.h"

namespace {

using keystest::SessionRig;
using vtr::platform::KeyEvent;
namespace scan = vtr::scan;

KeyEvent press(uint32_t scanCode, bool extended = false) {
    KeyEvent k;
    k.scanCode = scanCode;
    k.extended = extended;
    return k;
}
KeyEvent ctrl(uint32_t scanCode) {
    KeyEvent k = press(scanCode);
    k.ctrl = true;
    return k;
}

class FlightKeysTest : public ::testing::Test {
protected:
    // The assertion stops a test whose mission did not start, before it touches the world.
    // Clearing the log drops whatever starting has logged, so a test sees just what its own keys
    // cause.
    void SetUp() override {
        ASSERT_TRUE(rig.start());
        rig.targets.log.clear();
    }
    void key(const KeyEvent& k) { rig.keys->onFlightKey(k); }
    // With no notices the result is an empty string, so a comparison fails cleanly instead of
    // reading the end of an empty list.
    std::string lastNotice() const {
        const auto texts = rig.noticeTexts();
        return texts.empty() ? "" : texts.back();
    }
    SessionRig rig;
};

TEST_F(FlightKeysTest, KeysReachTheirTargets) {
    KeyEvent shiftTab = press(scan::Tab);
    shiftTab.shift = true;
    KeyEvent altW = press(scan::W);
    altW.alt = true;
    KeyEvent altCtrlP = ctrl(scan::P);
    altCtrlP.alt = true;  // with Alt only W acts
    // An empty log means that the key must reach no target. F8 acts even with the extended flag,
    // but for the keypad codes the flag decides between a view and nothing. The weapon keys do not
    // count upwards: 1, 2 and 3 select weapons 2, 1 and 0.
    struct Case {
        KeyEvent key;
        std::vector<std::string> log;
    } cases[] = {
        {press(scan::F1), {"view 0 named"}},
        {press(scan::F8, true), {"view 7 named"}},
        {press(scan::Keypad7), {"view 8 named"}},
        {press(scan::Keypad9), {"view 9 named"}},
        {press(scan::Keypad4), {"view 10 named"}},
        {press(scan::Keypad5), {"view 11 named"}},
        {press(scan::Keypad6), {"view 12 named"}},
        {press(scan::Keypad2), {"view 13 named"}},
        // Home, Page Up and the arrows share the keypad's scan codes with the extended flag.
        {press(scan::Keypad7, true), {}},
        {press(scan::Keypad9, true), {}},
        {press(scan::Keypad4, true), {}},
        {press(scan::Keypad6, true), {}},
        {press(scan::Keypad2, true), {}},
        {press(0x48, true), {}},
        {press(scan::N1), {"weapon 2"}},
        {press(scan::N2), {"weapon 1"}},
        {press(scan::N3), {"weapon 0"}},
        {press(scan::N4), {"weapon 3"}},
        {press(scan::W), {"next weapon"}},
        {press(scan::Tab), {"target 1"}},
        {shiftTab, {"target -1"}},
        {press(scan::LeftBracket), {"contact -1"}},
        {press(scan::RightBracket), {"contact 1"}},
        {press(scan::Enter), {"target list"}},
        {press(scan::Apostrophe), {"nose target"}},
        {press(scan::C), {"countermeasures"}},
        {ctrl(scan::P), {"wing 1"}},
        {ctrl(scan::F), {"wing 2"}},
        {ctrl(scan::E), {"wing 3"}},
        {ctrl(scan::M), {"wing 4"}},
        {ctrl(scan::C), {"wing 5"}},
        {altW, {"look"}},
        {altCtrlP, {}},
        {press(0x14), {}},  // T does nothing in flight
    };
    for (const Case& c : cases) {
        // Cleared for each row, so one key's entry cannot be taken for the next one's.
        rig.targets.log.clear();
        key(c.key);
        EXPECT_EQ(rig.targets.log, c.log) << "scan " << c.key.scanCode << " ext " << c.key.extended;
    }
}

TEST_F(FlightKeysTest, HudBrightnessClampsAndShowsPercent) {
    // Brightness starts at its maximum, so this press changes nothing but still posts a notice.
    key(press(scan::Period));
    EXPECT_EQ(rig.values.hudBrightness, 1.0f);
    EXPECT_EQ(lastNotice(), "HUD BRIGHTNESS 100%");
    // Steps of 20 percent down from 100; the fifth press finds the lower limit and repeats its
    // text.
    const char* expected[] = {"HUD BRIGHTNESS 80%", "HUD BRIGHTNESS 60%", "HUD BRIGHTNESS 40%",
                              "HUD BRIGHTNESS 20%", "HUD BRIGHTNESS 20%"};
    for (const char* text : expected) {
        key(press(scan::Comma));
        EXPECT_EQ(lastNotice(), text);
    }
    EXPECT_EQ(rig.values.hudBrightness, 0.2f);
}

TEST_F(FlightKeysTest, TimeCompressionKeysSetTheFactorWithANotice) {
    struct Case {
        uint32_t scanCode;
        int factor;
    } cases[] = {{scan::F11, 4}, {scan::F10, 2}, {scan::F12, 6}, {scan::F9, 1}};
    for (const Case& c : cases) {
        for (bool extended : {false, true}) {
            // No key sets 0, so the factor of the previous round cannot pass for this one.
            rig.values.timeCompression = 0;
            key(press(c.scanCode, extended));
            EXPECT_EQ(rig.values.timeCompression, c.factor);
            EXPECT_EQ(lastNotice(), std::to_string(c.factor) + "X TIME COMPRESSION");
            // The notice lasts two seconds, counted in mission time.
            EXPECT_NEAR(rig.world().notices.back().expiry - rig.world().missionTime, 2.0, 1e-6);
        }
    }
}

TEST_F(FlightKeysTest, TogglesPostTheirNotices) {
    struct Case {
        uint32_t scanCode;
        const char* first;
        const char* second;
    } cases[] = {{scan::I, "Inverted elevator control", "Normal elevator control"},
                 {scan::R, "RADAR ON", "RADAR OFF"}};
    // Pressing twice shows both texts and returns to the starting state: normal elevator and radar
    // off.
    for (const Case& c : cases) {
        key(press(c.scanCode));
        EXPECT_EQ(lastNotice(), c.first);
        key(press(c.scanCode));
        EXPECT_EQ(lastNotice(), c.second);
    }
    // The third press leaves the elevator inverted, while the radar has had its two presses and is
    // off again.
    key(press(scan::I));
    EXPECT_TRUE(rig.values.invertedElevator);
    EXPECT_EQ(rig.world().human.radarOn, 0);
    key(press(scan::P));
    key(press(scan::M));
    EXPECT_TRUE(rig.values.paused);
    EXPECT_TRUE(rig.values.goalsPanel);
}

TEST_F(FlightKeysTest, RadarRangeOnlyInTheFullscreenDisplays) {
    // Of the two modes only 6 lets the range change; in mode 3 the same keys must leave the index
    // at 1.
    for (int mode : {3, 6}) {
        rig.targets.mode = mode;
        rig.values.radarRangeIndex = 1;
        const int step = mode == 6 ? 1 : 0;
        key(press(scan::X));
        EXPECT_EQ(rig.values.radarRangeIndex, 1 + step);
        // Five presses of X in all: from 1 the index reaches 3 after two and stays there. Five
        // presses of S then take it to 0, two more than needed, to test the lower end.
        for (int i = 0; i < 4; ++i)
            key(press(scan::X));
        EXPECT_EQ(rig.values.radarRangeIndex, mode == 6 ? 3 : 1);
        for (int i = 0; i < 5; ++i)
            key(press(scan::S));
        EXPECT_EQ(rig.values.radarRangeIndex, mode == 6 ? 0 : 1);
    }
}

TEST_F(FlightKeysTest, ThrottleAndAutopilotKeysActOnTheWorld) {
    // Key 5 closes the throttle completely; it does not mean 50. From key 6 on, each key adds 10,
    // up to 110 on the minus key.
    const uint32_t throttleKeys[] = {scan::N5, scan::N6, scan::N7,   scan::N8,
                                     scan::N9, scan::N0, scan::Minus};
    const int settings[] = {0, 60, 70, 80, 90, 100, 110};
    for (size_t i = 0; i < std::size(settings); ++i) {
        key(press(throttleKeys[i]));
        EXPECT_EQ(rig.world().human.flight.throttleCommand, settings[i]);
    }
    // A second press of a mode's own key turns the autopilot off, but a press during another mode
    // switches straight over: A turns 2 into 0 and 1 into 2.
    struct Case {
        uint32_t scanCode;
        int before, after;
    } modes[] = {{scan::A, 0, 2}, {scan::A, 2, 0}, {scan::A, 1, 2}, {scan::L, 0, 1},
                 {scan::L, 1, 0}, {scan::L, 2, 1}, {scan::H, 2, 0}, {scan::H, 1, 2}};
    for (const Case& c : modes) {
        // Set directly before each press, so the rows do not depend on one another.
        rig.world().human.flight.autopilotMode = c.before;
        key(press(c.scanCode));
        EXPECT_EQ(rig.world().human.flight.autopilotMode, c.after) << c.scanCode;
    }
    // The mission starts on the ground with the flaps down, so the first press raises them, and
    // the gear key is refused with a notice.
    key(press(scan::F));
    EXPECT_EQ(lastNotice(), "Flaps UP");
    key(press(scan::G));
    EXPECT_EQ(lastNotice(), "The gear cannot be retracted on the ground");
}

TEST_F(FlightKeysTest, CtrlJEjectsAndJAloneDoesNothing) {
    sim::Unit& player = rig.world().units[rig.world().playerIndex];
    // Both the ground flag and the height are changed, to put the aircraft in the air before
    // ejecting.
    player.onGround = 0;
    player.y += 500;
    key(press(scan::J));
    EXPECT_EQ(rig.world().human.flight.controlLock, 0);
    key(ctrl(scan::J));
    EXPECT_EQ(rig.world().human.flight.controlLock, 1);
    EXPECT_EQ(lastNotice(), "EJECT");
}

// The reference to the world is taken before the restart and used after it, so the restart has to
// reset the world in place. Forty steps and a shift of 300 make sure that the step count and
// position really have something to return from.
TEST_F(FlightKeysTest, EnterAfterACrashRestartsTheMission) {
    sim::World& w = rig.world();
    const double startZ = w.units[w.playerIndex].z;
    sim::ControlSample s;
    for (int i = 0; i < 40; ++i)
        rig.session->step(s);
    w.units[w.playerIndex].z += 300;
    w.human.flight.crashed = 1;
    rig.targets.log.clear();
    key(press(scan::Enter));
    EXPECT_EQ(w.human.flight.crashed, 0);
    EXPECT_EQ(w.stepCount, 0);
    EXPECT_EQ(w.units[w.playerIndex].z, startZ);
    // The log holds the camera and view reset and no "target list", which is what Enter does when
    // the aircraft has not crashed.
    EXPECT_EQ(rig.targets.log, (std::vector<std::string>{"camera", "view 1"}));
}

// The dispatcher in front of the table: Escape ends a direct start, repeats never act.
class Shell final : public vtr::KeyTargets {
public:
    // Keeps a reference to the handler, which must outlive the shell; in the test below it belongs
    // to the rig.
    explicit Shell(vtr::FlightKeyHandler& keys, bool direct) : keys_(keys), direct_(direct) {}
    vtr::AppMode mode() const override { return vtr::AppMode::Flight; }
    bool videoPlaying() const override { return false; }
    void skipVideo() override {}
    void toggleFullscreenByKey() override {}
    bool directStart() const override { return direct_; }
    void stopRunning() override { log.push_back("stop"); }
    void requestEndMission() override { log.push_back("end"); }
    // Hands the dispatcher the rig's real handler, so a key that gets through changes the same
    // values the other tests read.
    vtr::FlightKeyHandler* flightKeys() override { return &keys_; }
    int frontEndKey(int) override { return 0; }
    void frontEndChar(uint32_t) override {}
    void requestStart() override {}
    std::vector<std::string> log;

private:
    vtr::FlightKeyHandler& keys_;
    bool direct_;
};

TEST_F(FlightKeysTest, BehindTheDispatcher) {
    // The dispatcher gets both the scan code and the virtual key of Escape, as a real key press
    // would carry.
    KeyEvent escape = press(0x01);
    escape.virtualKey = vtr::platform::vk::Escape;
    for (bool direct : {true, false}) {
        Shell shell(*rig.keys, direct);
        vtr::dispatchKeyDown(escape, shell);
        EXPECT_EQ(shell.log, std::vector<std::string>{direct ? "stop" : "end"});
    }
    Shell shell(*rig.keys, true);
    KeyEvent held = press(scan::Comma);
    // The same key is sent twice with only this flag changed: as a repeat it leaves the brightness
    // at 1, as a fresh press it takes one step to 0.8.
    held.repeat = true;
    vtr::dispatchKeyDown(held, shell);
    EXPECT_EQ(rig.values.hudBrightness, 1.0f);
    held.repeat = false;
    vtr::dispatchKeyDown(held, shell);
    EXPECT_FLOAT_EQ(rig.values.hudBrightness, 0.8f);
}

}  // namespace

// The player's key bindings in front of the flight table: the defaults change nothing, a moved
// command reaches the table as its own key, and the held controls follow their keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controllers.h"
#include "app/key_dispatch.h"
#include "records/world_hash.h"
#include "frontend/settings_file.h"
#include "session_rig.h"

namespace {

using vtr::platform::KeyEvent;

// The dispatcher's view in flight, with the bindings to try; the table's keys are logged.
class Flight final : public vtr::KeyTargets, public vtr::FlightKeyHandler {
public:
    explicit Flight(const vtr::KeyBindings* bindings) : bindings_(bindings) {}
    vtr::AppMode mode() const override { return vtr::AppMode::Flight; }
    bool videoPlaying() const override { return false; }
    void skipVideo() override {}
    void toggleFullscreenByKey() override {}
    bool directStart() const override { return false; }
    void stopRunning() override { log.push_back("stop"); }
    void requestEndMission() override { log.push_back("end"); }
    vtr::FlightKeyHandler* flightKeys() override { return this; }
    int frontEndKey(int) override { return 0; }
    void frontEndChar(uint32_t) override {}
    void requestStart() override {}
    const vtr::KeyBindings* keyBindings() const override { return bindings_; }
    bool playerCrashed() const override { return crashed; }
    void onFlightKey(const KeyEvent& key) override { keys.push_back(key); }

    bool crashed = false;
    std::vector<std::string> log;
    std::vector<KeyEvent> keys;

private:
    const vtr::KeyBindings* bindings_;
};

KeyEvent press(uint32_t scan, bool extended = false, bool shift = false, bool ctrl = false,
               bool alt = false) {
    KeyEvent k;
    k.scanCode = scan;
    k.extended = extended;
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    k.system = alt;
    return k;
}

bool sameKey(const KeyEvent& a, const KeyEvent& b) {
    return a.scanCode == b.scanCode && a.extended == b.extended && a.shift == b.shift &&
           a.ctrl == b.ctrl && a.alt == b.alt && a.virtualKey == b.virtualKey;
}

struct Observed {
    std::vector<std::string> log;
    uint64_t world = 0;
    float brightness = 0;
    bool inverted = false, goals = false, paused = false;
    int radarRange = 0, compression = 0;
    size_t notices = 0;
    bool operator==(const Observed&) const = default;
};

Observed observe(keystest::SessionRig& rig) {
    return {rig.targets.log,
            vtr::worldStateHash(rig.world()),
            rig.values.hudBrightness,
            rig.values.invertedElevator,
            rig.values.goalsPanel,
            rig.values.paused,
            rig.values.radarRangeIndex,
            rig.values.timeCompression,
            rig.world().notices.size()};
}

// Every key with every modifier: under the default bindings the table gets each key exactly as
// without bindings (recordings keep every key), and a key that no command claims is one the
// table ignores, so that moving a command away leaves no key acting as it.
TEST(KeyBindingsInFlight, TheDefaultsChangeNothing) {
    keystest::SessionRig rig;
    ASSERT_TRUE(rig.start());
    const vtr::KeyBindings defaults;
    for (uint32_t scan = 1; scan < 0x80; ++scan) {
        for (int m = 0; m < 16; ++m) {
            const KeyEvent k = press(scan, m & 8, m & 1, m & 2, m & 4);
            for (bool crashed : {false, true}) {
                Flight bare(nullptr), bound(&defaults);
                bare.crashed = bound.crashed = crashed;
                vtr::dispatchFlightKey(k, bare);
                vtr::dispatchFlightKey(k, bound);
                ASSERT_EQ(bare.log, bound.log) << scan << " " << m;
                ASSERT_EQ(bare.keys.size(), bound.keys.size()) << scan << " " << m;
                if (!bound.keys.empty()) {
                    EXPECT_TRUE(sameKey(bound.keys[0], k)) << scan << " " << m;
                }
            }
            if (defaults.pressCommand(vtr::keyChordOf(k)) >= 0 || scan == 0x01 ||
                defaults.endsMission(vtr::keyChordOf(k)))
                continue;
            const Observed before = observe(rig);
            rig.keys->onFlightKey(k);
            EXPECT_EQ(observe(rig), before) << "scan " << scan << " modifiers " << m;
        }
    }
}

TEST(KeyBindingsInFlight, AMovedCommandActsAsItsOwnKey) {
    keystest::SessionRig rig;
    ASSERT_TRUE(rig.start());
    vtr::Settings settings;
    vtr::defineKeySettings(settings);
    ASSERT_TRUE(settings
                    .parse("key.gear = K\n"
                           "key.wingman_cover = V\n"
                           "key.end_mission = Ctrl+Q\n"
                           "key.restart = Backspace\n")
                    .empty());
    std::vector<std::string> problems;
    const vtr::KeyBindings b = vtr::resolveKeyBindings(settings, problems);
    ASSERT_TRUE(problems.empty()) << problems[0];

    Flight flight(&b);
    vtr::dispatchFlightKey(press(0x25), flight);  // K
    ASSERT_EQ(flight.keys.size(), 1u);
    EXPECT_TRUE(sameKey(flight.keys[0], vtr::defaultKeyEvent(vtr::kCtlGear)));
    rig.keys->onFlightKey(flight.keys[0]);
    ASSERT_FALSE(rig.world().notices.empty());
    EXPECT_EQ(rig.world().notices.back().text, "The gear cannot be retracted on the ground");

    flight.keys.clear();
    vtr::dispatchFlightKey(press(0x22), flight);  // G: nothing now
    vtr::dispatchFlightKey(press(0x2F), flight);  // V: wingmen cover me, as Ctrl+C
    ASSERT_EQ(flight.keys.size(), 1u);
    EXPECT_TRUE(sameKey(flight.keys[0], press(0x2E, false, false, true)));

    vtr::dispatchFlightKey(press(0x4F, true), flight);  // End: no longer the end
    EXPECT_TRUE(flight.log.empty());
    vtr::dispatchFlightKey(press(0x10, false, false, true), flight);  // Ctrl+Q
    EXPECT_EQ(flight.log, std::vector<std::string>{"end"});

    // Enter and Backspace now part what Enter did by situation.
    flight.keys.clear();
    vtr::dispatchFlightKey(press(0x0E), flight);  // Backspace, not crashed: nothing
    EXPECT_TRUE(flight.keys.empty());
    flight.crashed = true;
    vtr::dispatchFlightKey(press(0x1C), flight);  // Enter after a crash: nothing
    EXPECT_TRUE(flight.keys.empty());
    vtr::dispatchFlightKey(press(0x0E), flight);  // Backspace restarts, as Enter
    ASSERT_EQ(flight.keys.size(), 1u);
    EXPECT_EQ(flight.keys[0].scanCode, 0x1Cu);
    flight.crashed = false;
    vtr::dispatchFlightKey(press(0x1C), flight);  // Enter builds the target list
    EXPECT_EQ(flight.keys.size(), 2u);
}

TEST(KeyBindingsInFlight, HeldControlsFollowTheirKeys) {
    std::vector<std::pair<uint32_t, bool>> down;
    auto isDown = [&down](uint32_t scan, bool ext) {
        for (const auto& d : down)
            if (d.first == scan && d.second == ext)
                return true;
        return false;
    };
    down = {{0x48, true}, {0x39, false}, {0x1D, true}};  // Up, Space, right Ctrl
    vtr::HeldKeys k = vtr::heldKeysFrom(nullptr, isDown);
    EXPECT_TRUE(k.up && k.space && k.ctrl);
    EXPECT_FALSE(k.down || k.left || k.right || k.del || k.pageDown || k.b || k.alt);

    vtr::Settings settings;
    vtr::defineKeySettings(settings);
    ASSERT_TRUE(settings.parse("key.nose_down = Keypad8, Up\nkey.fire = Keypad0\n").empty());
    std::vector<std::string> problems;
    const vtr::KeyBindings b = vtr::resolveKeyBindings(settings, problems);
    ASSERT_TRUE(problems.empty());
    down = {{0x48, false}};  // the keypad's 8
    k = vtr::heldKeysFrom(&b, isDown);
    EXPECT_TRUE(k.up);
    EXPECT_FALSE(k.space);
    down = {{0x39, false}, {0x52, false}};  // Space no longer fires; the keypad's 0 does
    k = vtr::heldKeysFrom(&b, isDown);
    EXPECT_TRUE(k.space);
    down = {{0x39, false}};
    EXPECT_FALSE(vtr::heldKeysFrom(&b, isDown).space);
}

}  // namespace

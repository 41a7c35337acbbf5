// The game's own loop: the real shell with the World session and flight keys wired as the program
// wires them, on a platform whose window feeds scripted key messages and whose clock moves 25 ms a
// frame. What the loop does is seen in the World: time passes, the keys and the controllers move
// the controls.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/flight_keys.h"
#include "app/shell.h"
#include "app/world_session.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "fake_gl.h"
#include "fake_platform.h"
#include "sim/undercarriage.h"

namespace {

using namespace vtr;
using vtrtest::FakePlatform;
using vtrtest::FakeWindow;
using vtrtest::TempFolder;

constexpr uint64_t kFrameNs = 25'000'000;
constexpr double kAirStartKnots = 400;

// The flight as the frame that begins at a pump finds it.
struct Snapshot {
    double missionTime = 0;
    int stickX = 0, stickY = 0;
    double yawRate = 0;
    int throttleCommand = 0;
    int gunRounds = 0;
    size_t bullets = 0;
    int selectedWeapon = 0;
};

platform::KeyEvent keyEvent(uint32_t scanCode, bool extended, int virtualKey = 0) {
    platform::KeyEvent e;
    e.scanCode = scanCode;
    e.extended = extended;
    e.virtualKey = virtualKey;
    return e;
}

// What happens at a pump: a key down or up, or a change of the fake devices.
using Action = std::function<void(platform::WindowListener&, FakePlatform&)>;

Action down(uint32_t scanCode, bool extended) {
    return [=](platform::WindowListener& l, FakePlatform&) {
        l.onKeyDown(keyEvent(scanCode, extended));
    };
}
Action up(uint32_t scanCode, bool extended) {
    return [=](platform::WindowListener& l, FakePlatform&) {
        l.onKeyUp(keyEvent(scanCode, extended));
    };
}
Action press(uint32_t scanCode) {
    return [=](platform::WindowListener& l, FakePlatform&) {
        l.onKeyDown(keyEvent(scanCode, false));
        l.onKeyUp(keyEvent(scanCode, false));
    };
}

class GameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFlyableFrontEndMembers(archive, image);
        ASSERT_TRUE(archive.writeFile((temp.path() / "RESOURCE.RES").string()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
        platform.exePath = (temp.path() / "vtrnative").string();
    }

    // Runs "vtrnative QM01" until `pumps` message pumps have passed, the jet put in the air at
    // the first one; returns the snapshot taken at every pump (index = pump number).
    std::vector<Snapshot> fly(int pumps, std::multimap<int, Action> script) {
        Shell shell(platform, parseCommandLine({"QM01"}));
        auto session = std::make_unique<WorldSession>(shell.archive(), shell.image(),
                                                      shell.options(), shell.values());
        WorldSession* flight = session.get();
        FlightKeys flightKeys(*session, shell.values(), session->targets());
        shell.setFlightKeyHandler(&flightKeys);
        shell.setFlightSession(std::move(session));

        std::vector<Snapshot> shots(1);
        platform.configureWindow = [&](FakeWindow& w) {
            w.procs = vtrtest::FakeGl::proc;
            w.onPump = [&](FakeWindow& window) {
                current = &window;
                platform.clockNs += kFrameNs;
                sim::World& world = flight->world();
                if (window.pumps == 1)
                    airStart(world);
                const sim::PlayerFlight& f = world.human.flight;
                Snapshot s;
                s.missionTime = world.missionTime;
                s.stickX = f.stickX;
                s.stickY = f.stickY;
                s.yawRate = f.yawRate;
                s.throttleCommand = f.throttleCommand;
                s.gunRounds = world.human.ammo[0];
                s.bullets = world.bullets.size();
                s.selectedWeapon = world.human.selectedWeapon;
                shots.push_back(s);
                auto [first, last] = script.equal_range(window.pumps);
                for (auto it = first; it != last; ++it)
                    it->second(*window.listener, platform);
                if (window.pumps >= pumps)
                    window.listener->onClose();
            };
        };
        EXPECT_EQ(shell.run(), 0);
        EXPECT_TRUE(platform.errors.empty()) << platform.errors.front().text;
        return shots;
    }

    static void airStart(sim::World& world) {
        sim::Unit& p = *world.player();
        p.y += 300;
        p.onGround = 0;
        sim::resetPlayerFlight(world, false);
        world.human.flight.velocity = world.human.flight.forward * (kAirStartKnots / 378.95);
        world.human.selectedWeapon = 0;  // the gun
    }

    TempFolder temp;
    FakePlatform platform;
    FakeWindow* current = nullptr;  // the window of the run, while it runs
};

TEST_F(GameLoop, TheWorldStepsEveryFrameAndTheKeysMoveTheControls) {
    constexpr uint32_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kSpace = 0x39,
                       kDelete = 0x53, kPageDown = 0x51;
    std::multimap<int, Action> script = {
        {10, down(kUp, true)},
        {15, up(kUp, true)},
        {20, down(kLeft, true)},
        {25, up(kLeft, true)},
        {40, down(kSpace, false)},
        {50, up(kSpace, false)},
        {55, press(scan::Minus)},
        {60, press(scan::N5)},
        // The keypad's 8 shares the Up arrow's scan code without the extended flag: no stick.
        {65, down(kUp, false)},
        {70, up(kUp, false)},
        {72, down(kRight, true)},
        {76, up(kRight, true)},
        {78, down(kDown, true)},
        {82, up(kDown, true)},
        {84, down(kDelete, true)},
        {88, up(kDelete, true)},
        {90, down(kPageDown, true)},
        {94, up(kPageDown, true)},
    };
    const std::vector<Snapshot> s = fly(96, script);
    ASSERT_EQ(s.size(), 97u);
    // Mission time follows the clock: one 0.025 s step a frame, give or take the first frame.
    EXPECT_NEAR(s[80].missionTime - s[10].missionTime, 70 * 0.025, 0.026);
    EXPECT_GT(s[2].missionTime, s[1].missionTime);

    EXPECT_EQ(s[9].stickY, 0);
    EXPECT_EQ(s[13].stickY, -127);  // Up pushes the nose down
    EXPECT_EQ(s[18].stickY, 0);
    EXPECT_EQ(s[23].stickX, -127);
    EXPECT_EQ(s[28].stickX, 0);
    EXPECT_EQ(s[74].stickX, 127);
    EXPECT_EQ(s[80].stickY, 127);
    // Delete and Page Down yaw left and right.
    EXPECT_LT(s[87].yawRate, -1000);
    EXPECT_GT(s[93].yawRate, 1000);
    for (int i = 66; i < 72; ++i)
        EXPECT_EQ(s[i].stickY, 0) << i;

    // Space fires the gun while held, and only then.
    EXPECT_EQ(s[40].gunRounds, s[1].gunRounds);
    EXPECT_LT(s[50].gunRounds, s[40].gunRounds);
    EXPECT_GT(s[50].bullets, 0u);
    EXPECT_EQ(s[54].gunRounds, s[52].gunRounds);

    EXPECT_EQ(s[56].throttleCommand, 110);
    EXPECT_EQ(s[61].throttleCommand, 0);
}

TEST_F(GameLoop, AJoystickAxisAndLeverAndAPadButtonReachTheFlight) {
    platform::JoystickCaps caps;
    caps.xMax = caps.yMax = caps.zMax = 65535;
    caps.buttonCount = 4;
    caps.hasZ = true;
    caps.name = "Stick";
    platform.joy.devices[0] = caps;
    platform.joy.position.x = platform.joy.position.y = 32768;
    platform.joy.position.z = 0;  // lever fully forward
    platform.padService.pads[0] = {};

    auto joystick = [](uint32_t x, uint32_t y, uint32_t z) -> Action {
        return [=](platform::WindowListener&, FakePlatform& p) {
            p.joy.position.x = x;
            p.joy.position.y = y;
            p.joy.position.z = z;
        };
    };
    auto pad = [](uint16_t buttons) -> Action {
        return [=](platform::WindowListener&, FakePlatform& p) {
            p.padService.pads[0].buttons = buttons;
        };
    };
    std::multimap<int, Action> script = {
        {10, joystick(65535, 32768, 0)},
        {15, joystick(32768, 0, 0)},
        {20, joystick(32768, 32768, 0)},
        // Lever pulled to the back: throttle off.
        {25, joystick(32768, 32768, 65535)},
        {30, pad(pad::DpadUp)},
        {32, pad(0)},
        {34, pad(pad::A)},
        {36, pad(0)},
    };
    const std::vector<Snapshot> s = fly(40, script);
    ASSERT_EQ(s.size(), 41u);
    EXPECT_EQ(s[9].stickX, 0);
    EXPECT_EQ(s[13].stickX, 127);
    EXPECT_EQ(s[18].stickY, -127);  // stick forward
    EXPECT_EQ(s[23].stickX, 0);
    EXPECT_EQ(s[23].stickY, 0);
    EXPECT_EQ(s[28].throttleCommand, 0);
    EXPECT_EQ(s[33].throttleCommand, 60);  // one entry up from off
    EXPECT_EQ(s[33].selectedWeapon, 0);
    EXPECT_NE(s[38].selectedWeapon, 0);
}

}  // namespace

namespace {

// Keys whose key-up went to another window while the game was in the background: none of them
// stays held when the player comes back, and no key reads as held while the window is behind.
TEST_F(GameLoop, KeysAreReleasedWhenTheWindowLosesTheForeground) {
    constexpr uint32_t kAlt = 0x38, kSpace = 0x39, kUp = 0x48, kRight = 0x4D, kB = 0x30;
    std::map<int, HeldKeys> held;
    bool menuAllowed = true;
    auto record = [&held](int pump) -> Action {
        return [&held, pump](platform::WindowListener& l, FakePlatform&) {
            held[pump] = dynamic_cast<Shell&>(l).heldKeys();
        };
    };
    auto foreground = [this](bool on, bool tell) -> Action {
        return [this, on, tell](platform::WindowListener& l, FakePlatform&) {
            current->foreground = on;
            if (tell)
                l.onFocusLost();
        };
    };
    std::multimap<int, Action> script = {
        {10, down(kAlt, false)},
        {10, down(kSpace, false)},
        {10, down(kUp, true)},
        {12, record(12)},
        {14, foreground(false, true)},
        {16, record(16)},
        {18, foreground(true, false)},
        {20, record(20)},
        {22, down(kRight, true)},
        {26, up(kRight, true)},
        {30, foreground(false, false)},
        {30, down(kB, false)},
        {31, record(31)},
        {34, foreground(true, false)},
        {35, record(35)},
        {36, [&menuAllowed](platform::WindowListener& l,
                            FakePlatform&) { menuAllowed = l.systemMenuAllowed(); }},
    };
    const std::vector<Snapshot> s = fly(40, script);
    ASSERT_EQ(s.size(), 41u);
    EXPECT_TRUE(held[12].alt && held[12].space && held[12].up);
    EXPECT_LT(s[14].gunRounds, s[11].gunRounds);
    for (int pump : {16, 20}) {
        const HeldKeys& k = held[pump];
        EXPECT_FALSE(k.alt || k.space || k.up) << pump;
    }
    EXPECT_EQ(s[30].gunRounds, s[20].gunRounds) << "Space no longer fires";
    EXPECT_EQ(s[25].stickX, 127) << "the arrows fly again: Alt is up";
    EXPECT_EQ(s[25].stickY, 0) << "Up is up";
    EXPECT_FALSE(held[31].b) << "nothing is held while the window is behind";
    EXPECT_TRUE(held[35].b);
    EXPECT_FALSE(menuAllowed) << "Alt and Alt+Space open no window menu in flight";
}

}  // namespace

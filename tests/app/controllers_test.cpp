/*
 * Checks how raw joystick, pad and keyboard readings turn into stick values, throttle settings and
 * commands. The conversion functions are tested directly against tables of numbers. Controllers
 * reads a FakePlatform that the tests alter between frames, and reports to a RecordingCommands
 * whose log and flags are then compared. A test calls probe before the first frame, and the order
 * of frames matters because held buttons, the last lever setting and the pad's index carry over
 * from one to the next. sampleControls takes held keys and device states through pointers and
 * merges them into one control sample.
 */
#include "app/controllers.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_platform.h"

namespace {

using namespace vtr;

// The reading is scaled to -1..1, a zone of 0.08 around the centre is cut out and the rest is
// stretched back to full range. For 770 of 1000, 2t - 1 is 0.54, and (0.54 - 0.08) / 0.92 gives
// 0.5. The last row spans all 32 bits, where doubling the reading as an integer would wrap.
TEST(Axes, JoystickDeadZoneAndRange) {
    struct {
        uint32_t v, lo, hi;
        float expected;
    } cases[] = {
        {500, 0, 1000, 0.0f},   // centre
        {520, 0, 1000, 0.0f},   // 2t - 1 = 0.04: inside the zone
        {1000, 0, 1000, 1.0f},  // full deflection
        {0, 0, 1000, -1.0f},
        {770, 0, 1000, (0.54f - 0.08f) / 0.92f},
        {5, 7, 7, 0.0f},  // an empty range reads as centred
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(axisFromJoystick(c.v, c.lo, c.hi), c.expected, 1e-6);
    }
    // The plain fraction of the range, 0 to 1, with no dead zone: 250 of 1000 is 0.25.
    EXPECT_FLOAT_EQ(axisPosition(250, 0, 1000), 0.25f);
}

TEST(Axes, ThumbAndTrigger) {
    // 7000 / 32767 is about 0.21, inside the thumbstick's zone of 0.24.
    EXPECT_EQ(axisFromThumb(7000), 0.0f);
    EXPECT_FLOAT_EQ(axisFromThumb(32767), 1.0f);
    EXPECT_FLOAT_EQ(axisFromThumb(-32768), -1.0f);  // past full scale, clamped
    // About 0.50 before the zone is taken out and 0.34 after it. Stretching the rest makes the
    // output grow from 0 at the zone's edge instead of jumping to 0.24.
    EXPECT_NEAR(axisFromThumb(16384), (16384.0f / 32767.0f - 0.24f) / 0.76f, 1e-6);
    EXPECT_FLOAT_EQ(triggerValue(255), 1.0f);
}

TEST(Throttle, LeverAndSteps) {
    // Below 0.04 the lever means 0. The next three samples lie on 60 + 80m: 0.04 gives 63.2, taken
    // as 63, and 0.49 gives 99.2, taken as 99. Higher up the setting holds at 100 and then goes to
    // 110.
    const std::pair<float, int> lever[] = {{0.03f, 0},  {0.04f, 63}, {0.25f, 80},
                                           {0.49f, 99}, {0.7f, 100}, {0.97f, 110}};
    for (auto [m, setting] : lever)
        EXPECT_EQ(throttleFromLever(m), setting) << m;
    const struct {
        // Steps skip the range between 0 and 60: up from 0 or 59 lands on 60, and down from 65
        // lands on 0 because 55 would fall inside the gap. 110 is the ceiling, so 105 rises only
        // to 110, and 120 comes down to 100.
        int current, direction, expected;
    } steps[] = {{0, 1, 60},    {59, 1, 60},   {60, 1, 70}, {65, -1, 0},
                 {105, 1, 110}, {110, 1, 110}, {0, -1, 0},  {120, -1, 100}};
    for (auto s : steps) {
        EXPECT_EQ(throttleStepTarget(s.current, s.direction), s.expected) << s.current;
    }
}

// Stands in for the game: Controllers calls these methods, and the tests read back the log in call
// order.
class RecordingCommands : public ControllerCommands {
public:
    std::vector<std::string> log;
    int throttle = 60;
    bool isPaused = false;
    bool crashed = false;

    void cycleWeapon() override { log.push_back("weapon"); }
    void nextTarget() override { log.push_back("next"); }
    void previousTarget() override { log.push_back("previous"); }
    void nearestNoseTarget() override { log.push_back("nose"); }
    void countermeasures() override { log.push_back("cm"); }
    void gear() override { log.push_back("gear"); }
    void flaps() override { log.push_back("flaps"); }
    void toggleRadar() override { log.push_back("radar"); }
    void toggleView12() override { log.push_back("view"); }
    void toggleAutoLevel() override { log.push_back("level"); }
    // Changes the flag without a log entry, so tests look at isPaused for it.
    void togglePause() override { isPaused = !isPaused; }
    void requestEndMission() override { log.push_back("end"); }
    void setThrottle(int s) override {
        throttle = s;
        log.push_back("throttle " + std::to_string(s));
    }
    void throttleStep(int d) override {
        // Uses the real step function, so a held direction climbs through the same settings as in
        // flight.
        throttle = throttleStepTarget(throttle, d);
        log.push_back(d > 0 ? "step up" : "step down");
    }
    bool paused() const override { return isPaused; }
    bool playerCrashed() const override { return crashed; }
};

platform::JoystickCaps stickCaps() {
    platform::JoystickCaps caps;
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = 1000;
    caps.hasZ = true;
    caps.buttonCount = 9;
    // Longer than the 63 characters a probed name may keep.
    caps.name = std::string(80, 'J');
    return caps;
}

TEST(Controllers, ProbeTakesFirstWorkingDeviceAndCutsItsName) {
    vtrtest::FakePlatform p;
    p.joy.devices[3] = stickCaps();
    p.joy.devices[5] = stickCaps();
    Controllers c(p);
    c.probe();
    EXPECT_TRUE(c.joystick().present);
    // Of two working devices, the one with the lower id wins.
    EXPECT_EQ(c.joystick().deviceId, 3u);
    EXPECT_EQ(c.joystick().name.size(), 63u);
    EXPECT_FALSE(c.padAtProbe());
}

// Windows lists an XInput pad as a joystick too: while the pad library reads it, the joystick is
// the next device, so that one pad does not act twice.
TEST(Controllers, AnXInputPadIsNotAlsoTheJoystick) {
    // Differs from a plain stick only in the flag, so nothing but the flag can cause it to be
    // passed over.
    platform::JoystickCaps xinput = stickCaps();
    xinput.xinputPad = true;
    const struct {
        const char* what;
        bool padLibrary;
        bool stickToo;
        bool present;
        uint32_t id;
    } cases[] = {
        {"pad and stick", true, true, true, 4},
        {"the pad alone", true, false, false, 0},
        {"no pad library: the pad is the joystick", false, false, true, 1},
    };
    for (const auto& c : cases) {
        vtrtest::FakePlatform p;
        p.padService.available = c.padLibrary;
        // The pad has a lower id than the stick at 4, so a probe that simply took the first device
        // would pick it.
        p.joy.devices[1] = xinput;
        if (c.stickToo)
            p.joy.devices[4] = stickCaps();
        Controllers ctl(p);
        ctl.probe();
        EXPECT_EQ(ctl.joystick().present, c.present) << c.what;
        // Without a joystick the id means nothing; the 0 in that row is only a filler.
        if (c.present) {
            EXPECT_EQ(ctl.joystick().deviceId, c.id) << c.what;
        }
    }
}

TEST(Controllers, JoystickButtonsAndLever) {
    vtrtest::FakePlatform p;
    p.joy.devices[0] = stickCaps();
    p.joy.position.z = 1000;  // lever back: m = 0
    Controllers c(p);
    c.probe();
    RecordingCommands cmd;
    c.joystickFrame(true, cmd);
    // Acting on the first reading would cut the throttle to 0 merely because the lever happens to
    // rest at the back.
    EXPECT_TRUE(cmd.log.empty());  // first lever reading only remembered

    // Bits 1 and 8 are commands on press and are reported in bit order, ahead of the lever. Bit 0
    // leaves no entry in the log.
    p.joy.position.buttons = (1u << 1) | (1u << 8) | (1u << 0);
    p.joy.position.z = 250;  // m = 0.75 -> 100
    c.joystickFrame(true, cmd);
    EXPECT_EQ(cmd.log, (std::vector<std::string>{"weapon", "view", "throttle 100"}));

    cmd.log.clear();
    c.joystickFrame(true, cmd);  // held, not pressed; same setting
    cmd.isPaused = true;
    // A button that was not down before, so only the pause can keep it out of the log.
    p.joy.position.buttons = 1u << 4;
    c.joystickFrame(true, cmd);  // paused: presses ignored
    EXPECT_TRUE(cmd.log.empty());

    p.joy.failPosition = true;
    c.joystickFrame(true, cmd);
    EXPECT_FALSE(c.joystick().present);  // gone for the rest of the run
    p.joy.failPosition = false;
    // The device would answer again by now; the unchanged read count shows that it is not even
    // asked.
    int reads = p.joy.positionReads;
    c.joystickFrame(true, cmd);
    EXPECT_EQ(p.joy.positionReads, reads);
}

TEST(Controllers, PadDpadRepeatAndSecondPad) {
    vtrtest::FakePlatform p;
    // Plugs in an idle pad at user index 2, so the probe has to look past the first indices.
    p.padService.pads[2] = {};
    Controllers c(p);
    c.probe();
    EXPECT_TRUE(c.padAtProbe());
    EXPECT_EQ(c.padInfo().lastUserIndex, 2);

    RecordingCommands cmd;
    p.padService.pads[2].buttons = pad::DpadUp;
    std::vector<int> reachedAt;
    // The button stays down for 101 frames and repeats every 20: frames 0 to 80 take the throttle
    // from 60 to 110. Frame 100 brings a sixth step that changes nothing, so the log has six
    // entries but reachedAt only five.
    for (int frame = 0; frame <= 100; ++frame) {
        int before = cmd.throttle;
        c.padFrame(true, cmd);
        if (cmd.throttle != before)
            reachedAt.push_back(frame);
    }
    EXPECT_EQ(reachedAt, (std::vector<int>{0, 20, 40, 60, 80}));
    EXPECT_EQ(cmd.throttle, 110);
    // Steps, never the set-throttle command (which plays sounds and ends the route autopilot).
    EXPECT_EQ(cmd.log, std::vector<std::string>(6, "step up"));  // the last one at 110

    // The pad moves to another user index: it is found there.
    p.padService.pads.erase(2);
    platform::PadState back;
    // Both are new presses in one frame. One toggles the pause, which is not logged, and the other
    // logs "end", so both checks below are needed.
    back.buttons = pad::Back | pad::Start;
    p.padService.pads[0] = back;
    c.padFrame(true, cmd);
    EXPECT_EQ(c.padInfo().lastUserIndex, 0);
    EXPECT_TRUE(cmd.isPaused);
    EXPECT_EQ(cmd.log.back(), "end");

    p.padService.pads.clear();
    c.padFrame(true, cmd);
    EXPECT_FALSE(c.padInfo().connected);
    // The buttons are cleared along with the connection; otherwise the last ones would seem to be
    // held after the pad is gone.
    EXPECT_EQ(c.padInfo().buttons, 0);
}

TEST(SampleControls, MergesKeyboardAndDevices) {
    JoystickState joy;
    joy.present = true;
    PadInfo pad;
    pad.connected = true;

    struct Case {
        const char* name;
        HeldKeys keys;
        float joyX, joyY, padLX;
        bool inverted, onGround, testRun, foreground;
        int option;
        // Full deflection is 127. A joystick at -0.5 gives -63.5, rounded to -64, and 0.25 gives
        // 31.75, rounded to 32. The larger deflection wins, and on a tie the keys do, as the last
        // row shows with right held against a joystick at -1.
        int32_t stickX, stickY, rudder;
    } cases[] = {
        {"keyboard beats a smaller joystick",
         {.right = true},
         -0.5f,
         0,
         0,
         false,
         false,
         false,
         true,
         1,
         127,
         0,
         0},
        {"joystick beats idle keys", {}, -0.5f, 0.25f, 0, false, false, false, true, 1, -64, 32, 0},
        {"inverted joystick pitch", {}, 0, 0.25f, 0, true, false, false, true, 1, 0, -32, 0},
        {"ctrl zeroes the arrows",
         {.up = true, .right = true, .ctrl = true},
         0,
         0,
         0,
         false,
         false,
         false,
         true,
         1,
         0,
         0,
         0},
        {"ctrl leaves the pad", {.ctrl = true}, 0, 0, 0.5f, false, false, false, true, 1, 64, 0, 0},
        {"controller option off", {}, -0.5f, 0.5f, 0.5f, false, false, false, true, 0, 0, 0, 0},
        {"inverted keys", {.up = true}, 0, 0, 0, true, false, false, true, 1, 0, 127, 0},
        {"on the ground rudder follows the roll keys",
         {.left = true},
         0,
         0,
         0,
         false,
         true,
         false,
         true,
         1,
         -127,
         0,
         -127},
        {"both rudder keys cancel on the ground",
         {.left = true, .pageDown = true, .del = true},
         0,
         0,
         0,
         false,
         true,
         false,
         true,
         1,
         -127,
         0,
         -127},
        {"rudder keys in the air",
         {.left = true, .pageDown = true},
         0,
         0,
         0,
         false,
         false,
         false,
         true,
         1,
         -127,
         0,
         127},
        {"background window holds no keys",
         {.right = true},
         0,
         0,
         0,
         false,
         false,
         false,
         false,
         1,
         0,
         0,
         0},
        {"test script keys count in the background",
         {.right = true},
         -1.0f,
         0,
         0,
         false,
         false,
         true,
         false,
         1,
         127,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // joy and pad are shared by all the cases, so each pass sets every axis it uses; a
        // leftover value would leak into the next case.
        joy.x = c.joyX;
        joy.y = c.joyY;
        pad.leftX = c.padLX;
        SampleInputs in;
        in.keys = c.keys;
        in.inverted = c.inverted;
        in.playerOnGround = c.onGround;
        in.joystick = &joy;
        in.pad = &pad;
        in.controllerOption = c.option;
        in.testRun = c.testRun;
        in.foreground = c.foreground;
        sim::ControlSample s = sampleControls(in);
        EXPECT_EQ(s.stickX, c.stickX);
        EXPECT_EQ(s.stickY, c.stickY);
        EXPECT_EQ(s.rudder, c.rudder);
    }
}

TEST(SampleControls, FireAndAirbrakeFromAnySource) {
    JoystickState joy;
    joy.present = true;
    PadInfo pad;
    pad.connected = true;
    SampleInputs in;
    in.joystick = &joy;
    in.pad = &pad;
    EXPECT_EQ(sampleControls(in).fire, 0);
    // Buttons count from 1 and bits from 0, so button 7 is bit 6.
    joy.buttons = 1u << 6;  // button 7
    pad.rightTrigger = 0.5f;
    sim::ControlSample s = sampleControls(in);
    EXPECT_EQ(s.fire, 1);
    EXPECT_EQ(s.airbrake, 1);
    // Button and trigger are still held, but with the option off neither counts: the airbrake goes
    // out and only the space key fires.
    in.controllerOption = 0;
    in.keys.space = true;
    s = sampleControls(in);
    EXPECT_EQ(s.fire, 1);
    EXPECT_EQ(s.airbrake, 0);
}

TEST(SampleControls, RoundsHalfAwayFromZero) {
    EXPECT_EQ(roundToInt(63.5f), 64);
    // Adding 0.5 and rounding down would give -63 here, and half a stick to the left would then
    // differ by one from half a stick to the right.
    EXPECT_EQ(roundToInt(-63.5f), -64);
}

}  // namespace

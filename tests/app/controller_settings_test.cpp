// The joy.* and pad.* settings: the defaults are the standard assignment, and every axis role
// and button can be moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/control_settings.h"
#include "app/controllers.h"
#include "app/key_dispatch.h"
#include "fake_platform.h"

namespace {

using namespace vtr;

// Stands in for the program behind the controller code: each command appends one entry to log, so
// a test can compare which commands came and in what order. The pause flag is kept as real state
// because the controller code reads it back through paused().
class Commands : public ControllerCommands {
public:
    std::vector<std::string> log;
    bool isPaused = false;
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
    void togglePause() override {
        isPaused = !isPaused;
        log.push_back("pause");
    }
    void requestEndMission() override { log.push_back("end"); }
    void setThrottle(int s) override { log.push_back("throttle " + std::to_string(s)); }
    // Just the sign of the step is kept, so a positive step of any size is logged as "step up".
    void throttleStep(int d) override { log.push_back(d > 0 ? "step up" : "step down"); }
    bool paused() const override { return isPaused; }
    bool playerCrashed() const override { return false; }
    // Commands that have no method of their own arrive as key events and are logged by chord, for
    // example "key Ctrl+C".
    void keyCommand(const platform::KeyEvent& key) override {
        log.push_back("key " + keyChordName(keyChordOf(key)));
    }
};

// The definitions have to be in place before parsing, since a key that is not defined counts as a
// problem. A test text with a typo therefore fails here, with the text printed, instead of
// silently leaving a default in force.
Settings controlSettings(const std::string& text) {
    Settings s;
    defineControlSettings(s);
    EXPECT_TRUE(s.parse(text).empty()) << text;
    return s;
}

// Every axis tops out at 1000, which makes a position of 500 the centre and 200 a lever at 0.2.
// Twelve buttons are enough for the highest one bound below, joy.button.12.
platform::JoystickCaps sixAxes() {
    platform::JoystickCaps caps;
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = caps.uMax = caps.vMax = 1000;
    caps.hasZ = caps.hasR = caps.hasU = caps.hasV = true;
    caps.buttonCount = 12;
    return caps;
}

TEST(ControllerSettings, TheSettingsDefaultsAreTheStandardAssignment) {
    EXPECT_EQ(controllerSettingsFrom(controlSettings("")), ControllerSettings());
    // Written out and read back, a changed set stays the same.
    Settings changed = controlSettings(
        "joy.rudder.axis = 4\njoy.rudder.curve = 2.5\n"
        "pad.button.a = eject\npad.throttle.axis = righttrigger\n");
    Settings again;
    defineControlSettings(again);
    EXPECT_TRUE(again.parse(changed.format()).empty());
    EXPECT_EQ(controllerSettingsFrom(again), controllerSettingsFrom(changed));
    // Guards the comparison above: two sets that had both fallen back to the defaults would be
    // equal as well.
    EXPECT_NE(controllerSettingsFrom(again), ControllerSettings());
    // Values that are not theirs are refused line by line.
    Settings s;
    defineControlSettings(s);
    // Each of the six lines holds one fault: an axis number past V at 5, a dead zone that is too
    // wide, a button number that is too high, an unknown command, an unknown pad axis and an
    // undefined key. Six problems mean that no line hid another.
    EXPECT_EQ(s.parse("joy.roll.axis = 6\njoy.pitch.deadzone = 0.95\njoy.button.33 = fire\n"
                      "joy.button.2 = banana\npad.roll.axis = lefttrigger2\njoy.yaw.axis = 1\n")
                  .size(),
              6u);
}

TEST(ControllerSettings, AxesMoveWithTheirSettings) {
    vtrtest::FakePlatform p;
    p.joy.devices[0] = sixAxes();
    // X at the centre, Y full back, Z half, R a quarter right, U full left, V lever at 0.2.
    p.joy.position = {500, 1000, 500, 625, 0, 0};
    p.joy.position.u = 0;
    p.joy.position.v = 200;
    Controllers c(p);
    c.probe();
    ASSERT_TRUE(c.pollJoystick());
    EXPECT_FLOAT_EQ(c.joystick().x, 0.0f);
    EXPECT_FLOAT_EQ(c.joystick().y, 1.0f);
    // R at 625 gives 2 * 0.625 - 1 = 0.25. The default dead zone of 0.08 is cut off and the rest
    // stretched to full range, so the result is 0.17 / 0.92, about 0.185, with no jump at the edge
    // of the zone.
    EXPECT_NEAR(c.joystick().r, (0.25f - 0.08f) / 0.92f, 1e-6);
    // The lever runs from 0 to 1 rather than from -1 to 1, so 500 of 1000 reads 0.5.
    EXPECT_FLOAT_EQ(c.joystick().z, 0.5f);

    // Roll on U reversed, rudder on X, the lever on V, pitch with a curve and a wide zone.
    c.configure(controllerSettingsFrom(controlSettings(
        "joy.roll.axis = 4\njoy.roll.invert = on\njoy.rudder.axis = 0\njoy.throttle.axis = 5\n"
        "joy.pitch.deadzone = 0.5\njoy.pitch.curve = 2\n")));
    p.joy.position.y = 875;  // 2t - 1 = 0.75: (0.75 - 0.5) / 0.5 = 0.5, squared 0.25
    ASSERT_TRUE(c.pollJoystick());
    // U is still at 0, which is -1 as a stick position, and the inversion turns it into 1.
    EXPECT_FLOAT_EQ(c.joystick().x, 1.0f);
    EXPECT_FLOAT_EQ(c.joystick().r, 0.0f);
    EXPECT_NEAR(c.joystick().y, 0.25f, 1e-6);
    // V at 200 of 1000; the lever follows its new axis with no dead zone taken off.
    EXPECT_NEAR(c.joystick().z, 0.2f, 1e-6);

    // No rudder axis: the rudder reads 0, and a lever that is gone leaves the throttle alone.
    c.configure(
        controllerSettingsFrom(controlSettings("joy.rudder.axis = none\n"
                                               "joy.throttle.axis = none\n")));
    ASSERT_TRUE(c.pollJoystick());
    EXPECT_FLOAT_EQ(c.joystick().r, 0.0f);
    EXPECT_FLOAT_EQ(c.joystick().z, 0.5f);
    Commands cmd;
    // Z was the lever before this setup. Moving it now must not produce a throttle command in
    // either of the two frames.
    p.joy.position.z = 0;
    c.joystickFrame(true, cmd);
    c.joystickFrame(true, cmd);
    EXPECT_TRUE(cmd.log.empty());
}

TEST(ControllerSettings, ButtonsTakeAnyCommand) {
    vtrtest::FakePlatform p;
    p.joy.devices[0] = sixAxes();
    Controllers c(p);
    c.probe();
    c.configure(controllerSettingsFrom(controlSettings(
        "joy.button.1 = gear\njoy.button.2 = airbrake\njoy.button.10 = fire\n"
        "joy.button.11 = wingman_cover\njoy.button.12 = pause\njoy.button.5 = throttle_80\n")));
    Commands cmd;
    // A frame with no button down comes first, so that the next one sees fresh presses. The log is
    // not cleared in between, so this frame must add nothing.
    c.joystickFrame(true, cmd);
    // Bit n - 1 is button n: these are buttons 1, 5 and 11.
    p.joy.position.buttons = (1u << 0) | (1u << 4) | (1u << 10);
    c.joystickFrame(true, cmd);
    // Commands come in button order. A fixed throttle setting goes through setThrottle, while the
    // wingman order goes out as its key chord.
    EXPECT_EQ(cmd.log, (std::vector<std::string>{"gear", "throttle 80", "key Ctrl+C"}));

    // Fire and airbrake follow their buttons into the sample.
    SampleInputs in;
    // The address is taken once, and the later polls have to update this same object for
    // sampleControls to see the new buttons.
    in.joystick = &c.joystick();
    p.joy.position.buttons = 1u << 0;
    c.pollJoystick();
    // Button 1 now means gear, so holding it must not fire.
    EXPECT_EQ(sampleControls(in).fire, 0);
    // Buttons 10 and 2, bound above to fire and airbrake. Both are read as held states from the
    // sample and not as entries in the log.
    p.joy.position.buttons = (1u << 9) | (1u << 1);
    c.pollJoystick();
    EXPECT_EQ(sampleControls(in).fire, 1);
    EXPECT_EQ(sampleControls(in).airbrake, 1);

    // Paused, only the pause button acts.
    cmd.log.clear();
    cmd.isPaused = true;
    p.joy.position.buttons = (1u << 11) | (1u << 0);
    c.joystickFrame(true, cmd);
    EXPECT_EQ(cmd.log, std::vector<std::string>{"pause"});
}

TEST(ControllerSettings, PadAxesButtonsAndLever) {
    vtrtest::FakePlatform p;
    p.padService.pads[0] = {};
    Controllers c(p);
    c.probe();
    c.configure(controllerSettingsFrom(controlSettings(
        "pad.roll.axis = rightx\npad.rudder.axis = leftx\npad.pitch.axis = righty\n"
        "pad.pitch.invert = on\npad.throttle.axis = righttrigger\n"
        "pad.button.righttrigger = none\npad.button.a = fire\npad.button.b = eject\n"
        "pad.button.dpup = none\npad.button.y = throttle_up\n")));
    // A reference into the fake, so whatever is written through s is what the next padFrame reads.
    platform::PadState& s = p.padService.pads[0];
    s.thumbRX = 32767;
    s.thumbLX = -32767;
    s.thumbRY = 32767;  // pushed up, reversed: pulled back
    s.rightTrigger = 0;
    Commands cmd;
    c.padFrame(true, cmd);
    SampleInputs in;
    in.pad = &c.padInfo();
    sim::ControlSample sample = sampleControls(in);
    // Full deflection of a thumb stick, 32767, becomes 127 in the sample, and -32767 becomes -127.
    EXPECT_EQ(sample.stickX, 127);
    EXPECT_EQ(sample.rudder, -127);
    EXPECT_EQ(sample.stickY, 127);
    EXPECT_EQ(sample.fire, 0);

    s.rightTrigger = 255;  // full power, and no longer the trigger
    // A is fire and shows up in the sample alone; DpadUp is bound to none and must leave no trace.
    s.buttons = pad::A | pad::B | pad::Y | pad::DpadUp;
    c.padFrame(true, cmd);
    EXPECT_EQ(sampleControls(in).fire, 1);
    // The log covers both frames, so the lever's first reading of 0 sent no command. In the second
    // frame the buttons come before the lever, whose full travel of 255 means throttle 110.
    EXPECT_EQ(cmd.log, (std::vector<std::string>{"key Ctrl+J", "step up", "throttle 110"}));
}

}  // namespace

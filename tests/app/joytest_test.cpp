/*
 * Sets up a fake joystick and pad, lets the real Controllers probe them, runs the joystick
 * self-test and compares its text file with the expected report byte for byte.
 */
#include "app/joytest.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_platform.h"

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Joytest, ReportForAJoystickAndAPad) {
    vtrtest::TempFolder temp;
    vtrtest::FakePlatform p;
    vtr::platform::JoystickCaps caps;
    caps.name = "Test Stick";
    caps.buttonCount = 4;
    caps.hasZ = true;
    caps.hasPov = true;
    caps.xMax = caps.yMax = caps.zMax = 1000;
    p.joy.devices[1] = caps;
    // With each maximum at 1000, x 1000 reads +1.00 and y 0 reads -1.00, while z runs from 0 to 1,
    // so 500 reads 0.50.
    p.joy.position = {1000, 0, 500, 0, 0x5};
    p.padService.pads[0] = {};
    vtr::Controllers c(p);
    c.probe();

    EXPECT_EQ(vtr::runJoytest(p, c, temp.str()), 0);

    std::string expected = "XInput vezérlő: van\njoystick: Test Stick, gombok 4, Z 1, R 0, POV 1\n";
    for (int i = 0; i < vtr::kJoytestLines; ++i) {
        expected += "x +1.00 y -1.00 z 0.50 r +0.00 gombok 00000005\n";
    }
    EXPECT_EQ(readFile(temp.path() / "joytest.txt"), expected);
    EXPECT_EQ(p.sleptMs, 100 * vtr::kJoytestLines);
}

}  // namespace

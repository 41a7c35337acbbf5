// Telling the joystick-service device that is an XInput pad, from lists of HID devices.
#include "platform/xinput_devices.h"

#include <gtest/gtest.h>

namespace vtr::platform {
namespace {

// Matching ids are not enough: the device name must also contain the IG_ marker, in either case.
// The flight stick is listed with its ids but lacks the marker, and the nameless entry has nothing
// to search.
TEST(XInputDevices, AJoystickIsThePadWhenAnXInputDeviceHasItsIds) {
    const std::vector<HidDeviceInfo> devices = {
        {R"(\\?\HID#VID_045E&PID_028E&IG_00#7&1a2b&0&0000#{4d1e55b2})", 0x045E, 0x028E},
        {R"(\\?\hid#vid_046d&pid_c215#6&12ab&0&0000#{4d1e55b2})", 0x046D, 0xC215},
        {R"(\\?\hid#vid_0e6f&pid_0213&ig_00#8&abc)", 0x0E6F, 0x0213},
        {"", 0x1234, 0x5678},
    };
    const struct {
        const char* what;
        uint32_t mid, pid;
        bool pad;
    } cases[] = {
        {"an XInput pad", 0x045E, 0x028E, true},
        {"a third-party XInput pad, lower-case path", 0x0E6F, 0x0213, true},
        {"a flight stick", 0x046D, 0xC215, false},
        {"ids of no listed device", 0x045E, 0x0000, false},
        {"a device without a name", 0x1234, 0x5678, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isXInputJoystick(c.mid, c.pid, devices), c.pad) << c.what;
    // The same ids that matched above are no pad once the list is empty.
    EXPECT_FALSE(isXInputJoystick(0x045E, 0x028E, {}));
    // One character short of the marker, so it must not match.
    EXPECT_FALSE(isXInputDeviceName("IG"));
    EXPECT_TRUE(isXInputDeviceName("IG_"));
}

}  // namespace
}  // namespace vtr::platform

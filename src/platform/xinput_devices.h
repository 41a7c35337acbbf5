// Which joystick-service devices are XInput pads. Windows lists an XInput pad both through XInput
// and as a joystick; read twice, one pad would act twice on every button (gear and flaps toggled
// back at once) and its triggers would move the joystick's throttle axis. The device interface
// name of an XInput pad's HID device contains "IG_"; the joystick service reports the device's
// USB vendor and product ids as its manufacturer and product ids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtr::platform {

struct HidDeviceInfo {
    std::string name;  // device interface path
    uint32_t vendorId = 0;
    uint32_t productId = 0;
};

bool isXInputDeviceName(std::string_view name);

// Whether the joystick with these manufacturer and product ids is one of the XInput devices of
// the list.
bool isXInputJoystick(uint32_t manufacturerId, uint32_t productId,
                      const std::vector<HidDeviceInfo>& devices);

}  // namespace vtr::platform

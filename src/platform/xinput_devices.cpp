/*
 * Matches a joystick's ids against HID devices whose interface name carries the XInput marker; ids
 * and marker must fit the same list entry.
 */
#include "platform/xinput_devices.h"

namespace vtr::platform {

bool isXInputDeviceName(std::string_view name) {
    // Adding 3 to i, rather than subtracting it from the unsigned size, keeps short names from
    // wrapping round.
    for (size_t i = 0; i + 3 <= name.size(); ++i) {
        const char a = name[i], b = name[i + 1];
        if ((a == 'I' || a == 'i') && (b == 'G' || b == 'g') && name[i + 2] == '_')
            return true;
    }
    return false;
}

bool isXInputJoystick(uint32_t manufacturerId, uint32_t productId,
                      const std::vector<HidDeviceInfo>& devices) {
    for (const HidDeviceInfo& d : devices) {
        if (d.vendorId == manufacturerId && d.productId == productId && isXInputDeviceName(d.name))
            return true;
    }
    return false;
}

}  // namespace vtr::platform

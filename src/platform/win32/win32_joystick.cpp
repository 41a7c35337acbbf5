/*
 * Answers joystick queries by device id through winmm and copies the results into the program's
 * own structures. getCaps also lists the HID devices known to raw input and passes them with the
 * joystick's ids to isXInputJoystick, which decides the xinputPad mark. getPosition does no such
 * listing. No state is kept between calls, and both methods return false and leave the caller's
 * structure untouched when winmm reports an error.
 */
#include "platform/win32/win32_joystick.h"

#include <windows.h>

// After windows.h, which it builds on.
#include <mmsystem.h>

#include <string>
#include <vector>

#include "platform/xinput_devices.h"

namespace vtr::platform {
namespace {

constexpr size_t kNameLimit = 63;
static_assert(sizeof(JOYINFOEX) == 52, "the position record the joystick service expects");

// The HID devices of the raw input list, with their interface paths (ASCII is all the "IG_" mark
// needs) and USB ids.
std::vector<HidDeviceInfo> hidDevices() {
    // With a null list the call only stores the number of devices in count and returns 0.
    UINT count = 0;
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0)
        return {};
    std::vector<RAWINPUTDEVICELIST> list(count);
    const UINT got = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
    if (got == static_cast<UINT>(-1))
        return {};
    // Devices can vanish between the two calls, so the list shrinks to the entries really filled.
    // If it has grown instead, the second call fails and the result is empty.
    list.resize(got);
    std::vector<HidDeviceInfo> devices;
    for (const RAWINPUTDEVICELIST& entry : list) {
        if (entry.dwType != RIM_TYPEHID)
            continue;
        RID_DEVICE_INFO info{};
        info.cbSize = sizeof info;
        UINT size = sizeof info;
        // A device that cannot be queried is skipped, and the rest are still listed.
        if (GetRawInputDeviceInfoW(entry.hDevice, RIDI_DEVICEINFO, &info, &size) ==
            static_cast<UINT>(-1))
            continue;
        UINT chars = 0;
        // For the device name the size counts characters, not bytes, so it fits the wide string
        // directly.
        GetRawInputDeviceInfoW(entry.hDevice, RIDI_DEVICENAME, nullptr, &chars);
        if (chars == 0 || chars > 4096)
            continue;
        std::wstring wide(chars, L'\0');
        if (GetRawInputDeviceInfoW(entry.hDevice, RIDI_DEVICENAME, wide.data(), &chars) ==
            static_cast<UINT>(-1))
            continue;
        HidDeviceInfo device;
        for (wchar_t c : wide) {
            if (c == L'\0')
                break;
            // Characters outside ASCII become '?', which keeps the rest of the path in place.
            device.name.push_back(c < 128 ? static_cast<char>(c) : '?');
        }
        device.vendorId = info.hid.dwVendorId;
        device.productId = info.hid.dwProductId;
        devices.push_back(std::move(device));
    }
    return devices;
}

}  // namespace

bool Win32Joystick::getCaps(uint32_t deviceId, JoystickCaps& caps) {
    JOYCAPSW source{};
    if (joyGetDevCapsW(deviceId, &source, sizeof source) != JOYERR_NOERROR)
        return false;
    JoystickCaps result;
    result.xMin = source.wXmin;
    result.xMax = source.wXmax;
    result.yMin = source.wYmin;
    result.yMax = source.wYmax;
    result.zMin = source.wZmin;
    result.zMax = source.wZmax;
    result.rMin = source.wRmin;
    result.rMax = source.wRmax;
    result.uMin = source.wUmin;
    result.uMax = source.wUmax;
    result.vMin = source.wVmin;
    result.vMax = source.wVmax;
    result.buttonCount = source.wNumButtons;
    result.hasZ = (source.wCaps & JOYCAPS_HASZ) != 0;
    result.hasR = (source.wCaps & JOYCAPS_HASR) != 0;
    result.hasPov = (source.wCaps & JOYCAPS_HASPOV) != 0;
    result.hasU = (source.wCaps & JOYCAPS_HASU) != 0;
    result.hasV = (source.wCaps & JOYCAPS_HASV) != 0;
    // The device list is read anew on each call, so it reflects what is plugged in now.
    result.xinputPad = isXInputJoystick(source.wMid, source.wPid, hidDevices());
    // The product name is fixed-size and need not be terminated.
    wchar_t wide[MAXPNAMELEN + 1] = {};
    // The extra zeroed element ends the text even when the name fills all MAXPNAMELEN characters.
    for (size_t i = 0; i < MAXPNAMELEN; ++i)
        wide[i] = source.szPname[i];
    char narrow[MAXPNAMELEN * 2 + 1] = {};
    // The -1 makes the conversion stop at that terminator. A result of 0 means failure, and the
    // name is then not assigned.
    const int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow,
                                           static_cast<int>(sizeof narrow) - 1, nullptr, nullptr);
    if (length > 0) {
        result.name.assign(narrow, strnlen(narrow, kNameLimit));
    }
    caps = result;
    return true;
}

bool Win32Joystick::getPosition(uint32_t deviceId, JoystickPosition& position) {
    JOYINFOEX info{};
    // winmm tells the version of the structure by its size, so this must be set before the call.
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    if (joyGetPosEx(deviceId, &info) != JOYERR_NOERROR)
        return false;
    position.x = info.dwXpos;
    position.y = info.dwYpos;
    position.z = info.dwZpos;
    position.r = info.dwRpos;
    position.u = info.dwUpos;
    position.v = info.dwVpos;
    position.buttons = info.dwButtons;
    return true;
}

}  // namespace vtr::platform

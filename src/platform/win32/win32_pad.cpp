/*
 * Reads pad state through an XInput library found at run time. load must succeed first; until then
 * getState returns false.
 */
#include "platform/win32/win32_pad.h"

namespace vtr::platform {

Win32Pad::~Win32Pad() {
    // The pointer leads into the library, so it is cleared before the library is unloaded.
    getState_ = nullptr;
    if (library_ != nullptr)
        FreeLibrary(library_);
}

bool Win32Pad::load() {
    if (getState_ != nullptr)
        return true;
    // The first library that loads is used, tried from the newest version to the oldest.
    for (const char* name : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"}) {
        library_ = LoadLibraryA(name);
        if (library_ != nullptr)
            break;
    }
    if (library_ == nullptr)
        return false;
    FARPROC entry = GetProcAddress(library_, "XInputGetState");
    getState_ = reinterpret_cast<GetStateFunction>(reinterpret_cast<void (*)()>(entry));
    return getState_ != nullptr;
}

bool Win32Pad::getState(int userIndex, PadState& state) {
    // XInput numbers its pads 0 to 3.
    if (getState_ == nullptr || userIndex < 0 || userIndex > 3)
        return false;
    State raw{};
    // An empty slot returns an error code, and state keeps its old values.
    if (getState_(static_cast<DWORD>(userIndex), &raw) != ERROR_SUCCESS)
        return false;
    state.buttons = raw.gamepad.buttons;
    state.leftTrigger = raw.gamepad.leftTrigger;
    state.rightTrigger = raw.gamepad.rightTrigger;
    state.thumbLX = raw.gamepad.thumbLX;
    state.thumbLY = raw.gamepad.thumbLY;
    state.thumbRX = raw.gamepad.thumbRX;
    state.thumbRY = raw.gamepad.thumbRY;
    return true;
}

}  // namespace vtr::platform

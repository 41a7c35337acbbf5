// XInput pads, with the library loaded at run time so that a system without it still starts.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace vtr::platform {

class Win32Pad final : public PadService {
public:
    Win32Pad() = default;
    ~Win32Pad() override;
    Win32Pad(const Win32Pad&) = delete;
    Win32Pad& operator=(const Win32Pad&) = delete;

    bool load() override;
    bool loaded() const override { return getState_ != nullptr; }
    bool getState(int userIndex, PadState& state) override;

private:
    // XINPUT_GAMEPAD and XINPUT_STATE, declared here so that no XInput header or import library
    // is needed.
    struct Gamepad {
        WORD buttons;
        BYTE leftTrigger;
        BYTE rightTrigger;
        SHORT thumbLX;
        SHORT thumbLY;
        SHORT thumbRX;
        SHORT thumbRY;
    };
    struct State {
        DWORD packetNumber;
        Gamepad gamepad;
    };
    using GetStateFunction = DWORD(WINAPI*)(DWORD, State*);

    HMODULE library_ = nullptr;
    GetStateFunction getState_ = nullptr;
};

}  // namespace vtr::platform

// The key SDL reports, by its scan code, as the Windows keyboard reports the same physical key:
// set-1 make code, extended flag and virtual-key code. The program's key tables are written by
// Windows scan code, so this is what lets them work unchanged on SDL.
#pragma once

#include <cstdint>

namespace vtr::platform {

struct PcKey {
    uint32_t scanCode = 0;
    bool extended = false;
    int virtualKey = 0;
};

// False for a scan code that a US 104-key keyboard does not have.
bool pcKeyFor(int sdlScancode, PcKey& out);

// With Num Lock off the Windows keyboard reports the keypad digits and point as the navigation
// keys (same scan codes, not extended); the virtual key follows that.
int keypadVirtualKeyWithoutNumLock(const PcKey& key);

}  // namespace vtr::platform

// Decoding of the Windows key and mouse message parameters into the program's own terms. Kept
// free of any OS header so that the decoding can be checked on every system.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vtr::platform {

// A key message as the keyboard gives it: lParam carries the scan code (bits 16..23), the
// extended flag (bit 24) and the previous key state (bit 30, set on auto-repeats).
KeyEvent keyEventFromMessage(uint32_t lParam, int virtualKey, bool system, bool shift, bool ctrl,
                             bool alt);

// The signed 16-bit client coordinates of a mouse message (negative while captured outside).
int mouseXFromMessage(uint32_t lParam);
int mouseYFromMessage(uint32_t lParam);

}  // namespace vtr::platform

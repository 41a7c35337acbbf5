/*
 * Unpacks bit fields from one 32-bit message parameter by shift and mask, keeping no state between
 * calls.
 */
#include "platform/key_message.h"

namespace vtr::platform {

KeyEvent keyEventFromMessage(uint32_t lParam, int virtualKey, bool system, bool shift, bool ctrl,
                             bool alt) {
    KeyEvent key;
    key.scanCode = (lParam >> 16) & 0xFFu;
    key.extended = ((lParam >> 24) & 1u) != 0;
    key.repeat = ((lParam >> 30) & 1u) != 0;
    key.system = system;
    key.virtualKey = virtualKey;
    key.shift = shift;
    key.ctrl = ctrl;
    key.alt = alt;
    return key;
}

int mouseXFromMessage(uint32_t lParam) {
    // The int16_t step restores the sign: 0xFFFF becomes -1, where the plain masked value would be
    // 65535.
    return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFFu));
}

int mouseYFromMessage(uint32_t lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFFu));
}

}  // namespace vtr::platform

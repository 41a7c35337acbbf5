/*
 * Unpacks the packed lParam of Windows key and mouse messages with shifts and masks, and keeps the
 * held modifier keys as bits in one byte. The free functions hold no state; ModifierKeys carries
 * its byte from message to message. keyMessage() changes one bit at a time, while set() replaces
 * the whole byte.
 */
#include "platform/key_message.h"

namespace vtr::platform {

KeyEvent keyEventFromMessage(uint32_t lParam, int virtualKey, bool system, bool shift, bool ctrl,
                             bool alt) {
    KeyEvent key;
    // lParam 0x411C0001, for example, gives scan code 0x1C with extended and repeat both set.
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

void ModifierKeys::keyMessage(uint32_t lParam, int virtualKey, bool down) {
    const uint32_t scanCode = (lParam >> 16) & 0xFFu;
    const bool extended = ((lParam >> 24) & 1u) != 0;
    uint8_t bit = 0;
    switch (virtualKey) {
        case vk::Shift:
            // Both Shift keys arrive as the same virtual key and neither sets the extended flag,
            // so the scan code has to tell them apart.
            bit = scanCode == 0x36 ? kRightShift : kLeftShift;
            break;
        case vk::Control:
            bit = extended ? kRightCtrl : kLeftCtrl;
            break;
        case vk::Menu:
            bit = extended ? kRightAlt : kLeftAlt;
            break;
        // The side-specific codes, which raw and injected input may carry.
        case 0xA0:
            bit = kLeftShift;
            break;
        case 0xA1:
            bit = kRightShift;
            break;
        case 0xA2:
            bit = kLeftCtrl;
            break;
        case 0xA3:
            bit = kRightCtrl;
            break;
        case 0xA4:
            bit = kLeftAlt;
            break;
        case 0xA5:
            bit = kRightAlt;
            break;
        default:
            return;
    }
    // Holding both Ctrl keys gives 4 | 8 = 12; releasing the right one leaves 12 & ~8 = 4, so
    // ctrl() stays true. Auto-repeats set the same bit again and change nothing.
    held_ = static_cast<uint8_t>(down ? held_ | bit : held_ & ~bit);
}

void ModifierKeys::set(bool leftShift, bool rightShift, bool leftCtrl, bool rightCtrl,
                       bool leftAlt, bool rightAlt) {
    held_ = static_cast<uint8_t>((leftShift ? kLeftShift : 0) | (rightShift ? kRightShift : 0) |
                                 (leftCtrl ? kLeftCtrl : 0) | (rightCtrl ? kRightCtrl : 0) |
                                 (leftAlt ? kLeftAlt : 0) | (rightAlt ? kRightAlt : 0));
}

int mouseXFromMessage(uint32_t lParam) {
    // The step through int16_t restores the sign: a low word of 0xFFFB is -5, not 65531.
    return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFFu));
}

int mouseYFromMessage(uint32_t lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFFu));
}

}  // namespace vtr::platform

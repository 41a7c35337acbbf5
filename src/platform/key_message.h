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

// Shift, Ctrl and Alt as the key messages report them, one message after the other: the state
// a key message carries is the state when it was sent, whatever the keyboard holds when it is
// handled (a Ctrl+P pressed and released within one frame keeps its Ctrl). The left and right
// keys are followed apart, so releasing one of two held Ctrl keys leaves Ctrl down.
class ModifierKeys {
public:
    // A key-down or key-up message (lParam and virtual key as above), before its state is read.
    void keyMessage(uint32_t lParam, int virtualKey, bool down);
    // The window lost the keyboard: the key-ups from now on go to another window.
    void clear() { held_ = 0; }
    // The state when the window got the keyboard back, key by key.
    void set(bool leftShift, bool rightShift, bool leftCtrl, bool rightCtrl, bool leftAlt,
             bool rightAlt);
    bool shift() const { return (held_ & (kLeftShift | kRightShift)) != 0; }
    bool ctrl() const { return (held_ & (kLeftCtrl | kRightCtrl)) != 0; }
    bool alt() const { return (held_ & (kLeftAlt | kRightAlt)) != 0; }

private:
    enum : uint8_t {
        kLeftShift = 1,
        kRightShift = 2,
        kLeftCtrl = 4,
        kRightCtrl = 8,
        kLeftAlt = 16,
        kRightAlt = 32,
    };
    uint8_t held_ = 0;
};

// The signed 16-bit client coordinates of a mouse message (negative while captured outside).
int mouseXFromMessage(uint32_t lParam);
int mouseYFromMessage(uint32_t lParam);

}  // namespace vtr::platform

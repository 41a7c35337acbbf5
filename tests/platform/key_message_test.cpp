/*
 * Feeds hand-made Windows message parameters to the key and mouse decoders and compares the
 * decoded fields, with no window or keyboard involved. One key message becomes a KeyEvent whose
 * modifiers the caller supplies; a ModifierKeys object works those modifiers out from a run of
 * messages. That object keeps state between calls, so the order of messages within a case matters.
 */
#include "platform/key_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vtr::platform {
namespace {

TEST(KeyMessage, ScanCodeExtendedAndRepeatComeFromTheirBits) {
    struct Case {
        uint32_t lParam;
        uint32_t scanCode;
        bool extended;
        bool repeat;
    };
    // Bits 16 to 23 hold the scan code, bit 24 the extended flag and bit 30 the previous key
    // state. In 0x414F0001 the top byte 0x41 is bits 30 and 24, hence extended and repeat. The
    // Space row's 0xC0 is bits 31 and 30: a key-up has the previous state set, so it reads as a
    // repeat.
    const Case cases[] = {
        {0x00010001u, 0x01, false, false},  // Escape
        {0x01480001u, 0x48, true, false},   // Up arrow
        {0x00480001u, 0x48, false, false},  // keypad 8
        {0x414F0001u, 0x4F, true, true},    // End, held
        {0xC0390001u, 0x39, false, true},   // Space, key-up message
        {0x20380001u, 0x38, false, false},  // Alt with the context bit
    };
    for (const Case& c : cases) {
        // The flags alternate so that exchanging two neighbours would fail below. The Alt row
        // still expects alt to be false: modifiers come from the arguments, not from the context
        // bit.
        const KeyEvent key = keyEventFromMessage(c.lParam, 0x41, true, false, true, false);
        EXPECT_EQ(key.scanCode, c.scanCode) << std::hex << c.lParam;
        EXPECT_EQ(key.extended, c.extended) << std::hex << c.lParam;
        EXPECT_EQ(key.repeat, c.repeat) << std::hex << c.lParam;
        EXPECT_EQ(key.virtualKey, 0x41);
        EXPECT_TRUE(key.system);
        EXPECT_TRUE(key.ctrl);
        EXPECT_FALSE(key.shift || key.alt);
    }
}

TEST(KeyMessage, ModifiersFollowTheKeyMessagesInTheirOrder) {
    // lParam of a key message: scan code, extended flag.
    const auto param = [](uint32_t scan, bool extended = false) {
        // param(0x1D, true) gives 0x011D0001, the low 1 being the repeat count. Releases use the
        // same value, since the direction is passed separately.
        return (scan << 16) | (extended ? 1u << 24 : 0u) | 1u;
    };
    struct Message {
        uint32_t lParam;
        int virtualKey;
        bool down;
        const char* state;  // "s", "c", "a" held after the message
    };
    struct Case {
        const char* name;
        std::vector<Message> messages;
    };
    // Both Ctrl keys arrive as vk::Control and differ in the extended flag; both Shift keys arrive
    // as vk::Shift and differ in scan code. One flag per modifier would fail at the third message
    // of the second case, where one Ctrl goes up while the other is still held.
    const Case cases[] = {
        {"ctrl+P pressed and released at once",
         {{param(0x1D), vk::Control, true, "c"},
          {param(0x19), 'P', true, "c"},
          {param(0x19), 'P', false, "c"},
          {param(0x1D), vk::Control, false, ""}}},
        {"two ctrl keys: one released, ctrl still down",
         {{param(0x1D), vk::Control, true, "c"},
          {param(0x1D, true), vk::Control, true, "c"},
          {param(0x1D), vk::Control, false, "c"},
          {param(0x2E), 'C', true, "c"},
          {param(0x1D, true), vk::Control, false, ""}}},
        {"left and right shift by scan code",
         {{param(0x2A), vk::Shift, true, "s"},
          {param(0x36), vk::Shift, true, "s"},
          {param(0x2A), vk::Shift, false, "s"},
          {param(0x36), vk::Shift, false, ""}}},
        {"alt gr: left ctrl and right alt",
         {{param(0x1D), vk::Control, true, "c"},
          {param(0x38, true), vk::Menu, true, "ca"},
          {param(0x38, true), vk::Menu, false, "c"},
          {param(0x1D), vk::Control, false, ""}}},
        {"side-specific codes",
         {{param(0x2A), 0xA0, true, "s"},
          {param(0x38), 0xA4, true, "sa"},
          {param(0x2A), 0xA0, false, "a"},
          {param(0x38), 0xA4, false, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModifierKeys m;
        for (const Message& msg : c.messages) {
            m.keyMessage(msg.lParam, msg.virtualKey, msg.down);
            const std::string held = std::string(m.shift() ? "s" : "") + (m.ctrl() ? "c" : "") +
                                     (m.alt() ? "a" : "");
            EXPECT_EQ(held, msg.state) << std::hex << msg.lParam;
        }
    }

    // Losing the keyboard forgets what was held; getting it back takes the state then.
    ModifierKeys m;
    m.keyMessage(param(0x1D), vk::Control, true);
    m.clear();
    EXPECT_FALSE(m.ctrl());
    // The fourth argument is the right Ctrl: taken as the left one, it would survive the extended
    // release below.
    m.set(false, false, false, true, false, false);
    EXPECT_TRUE(m.ctrl());
    m.keyMessage(param(0x1D, true), vk::Control, false);
    EXPECT_FALSE(m.ctrl() || m.shift() || m.alt());
}

TEST(KeyMessage, MouseCoordinatesAreSigned16Bit) {
    // X is the low word and Y the high word. Without sign extension 0xFFF6 would read as 65526
    // instead of -10.
    EXPECT_EQ(mouseXFromMessage(0x02D00500u), 0x500);
    EXPECT_EQ(mouseYFromMessage(0x02D00500u), 0x2D0);
    EXPECT_EQ(mouseXFromMessage(0x0000FFF6u), -10);  // captured, left of the window
    EXPECT_EQ(mouseYFromMessage(0x80000000u), -32768);
}

}  // namespace
}  // namespace vtr::platform

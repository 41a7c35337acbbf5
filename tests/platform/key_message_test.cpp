/*
 * Checks how the packed lParam of Windows key and mouse messages is taken apart. The numbers are
 * written out by hand, so the tests need no window or real input.
 */
#include "platform/key_message.h"

#include <gtest/gtest.h>

namespace vtr::platform {
namespace {

// The scan code sits in bits 16 to 23, extended in bit 24 and repeat in bit 30. In 0x414F0001 the
// top byte 0x41 sets both flags.
TEST(KeyMessage, ScanCodeExtendedAndRepeatComeFromTheirBits) {
    struct Case {
        uint32_t lParam;
        uint32_t scanCode;
        bool extended;
        bool repeat;
    };
    const Case cases[] = {
        {0x00010001u, 0x01, false, false},  // Escape
        {0x01480001u, 0x48, true, false},   // Up arrow
        {0x00480001u, 0x48, false, false},  // keypad 8
        {0x414F0001u, 0x4F, true, true},    // End, held
        {0xC0390001u, 0x39, false, true},   // Space, key-up message
        {0x20380001u, 0x38, false, false},  // Alt with the context bit
    };
    for (const Case& c : cases) {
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

TEST(KeyMessage, MouseCoordinatesAreSigned16Bit) {
    // The low half is x and the high half y; 0xFFF6 means 65526 - 65536 = -10.
    EXPECT_EQ(mouseXFromMessage(0x02D00500u), 0x500);
    EXPECT_EQ(mouseYFromMessage(0x02D00500u), 0x2D0);
    EXPECT_EQ(mouseXFromMessage(0x0000FFF6u), -10);  // captured, left of the window
    EXPECT_EQ(mouseYFromMessage(0x80000000u), -32768);
}

}  // namespace
}  // namespace vtr::platform

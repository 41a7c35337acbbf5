/*
 * Checks the translation from SDL scancodes to the scan code, extended flag and virtual key that a
 * Windows keyboard reports. A table of fixed expectations pins down chosen keys, and a sweep over
 * the whole SDL range then shows that no two keys share a Windows identity and that the number of
 * mapped keys is right. The last test covers the second stage, in which a key already translated
 * by pcKeyFor is given its virtual key for Num Lock being off. The tests share no state and can
 * run in any order.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace vtr::platform {
namespace {

// Scan code and extended flag together identify the key; neither is enough alone. Up and keypad 8
// are both 0x48, told apart by the flag.
struct Expected {
    SDL_Scancode sdl;
    uint32_t scanCode;
    bool extended;
    int virtualKey;
};

// The keys the program's key tables use, as the Windows keyboard reports them.
constexpr Expected kGameKeys[] = {
    {SDL_SCANCODE_UP, 0x48, true, 0x26},
    {SDL_SCANCODE_DOWN, 0x50, true, 0x28},
    {SDL_SCANCODE_LEFT, 0x4B, true, 0x25},
    {SDL_SCANCODE_RIGHT, 0x4D, true, 0x27},
    {SDL_SCANCODE_DELETE, 0x53, true, 0x2E},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true, 0x22},
    {SDL_SCANCODE_END, 0x4F, true, 0x23},
    {SDL_SCANCODE_INSERT, 0x52, true, 0x2D},
    {SDL_SCANCODE_HOME, 0x47, true, 0x24},
    {SDL_SCANCODE_PAGEUP, 0x49, true, 0x21},
    {SDL_SCANCODE_KP_2, 0x50, false, 0x62},
    {SDL_SCANCODE_KP_4, 0x4B, false, 0x64},
    {SDL_SCANCODE_KP_5, 0x4C, false, 0x65},
    {SDL_SCANCODE_KP_6, 0x4D, false, 0x66},
    {SDL_SCANCODE_KP_7, 0x47, false, 0x67},
    {SDL_SCANCODE_KP_9, 0x49, false, 0x69},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true, 0x0D},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true, 0x6F},
    {SDL_SCANCODE_F1, 0x3B, false, 0x70},
    {SDL_SCANCODE_F4, 0x3E, false, 0x73},
    {SDL_SCANCODE_F10, 0x44, false, 0x79},
    {SDL_SCANCODE_F11, 0x57, false, 0x7A},
    {SDL_SCANCODE_F12, 0x58, false, 0x7B},
    {SDL_SCANCODE_A, 0x1E, false, 'A'},
    {SDL_SCANCODE_B, 0x30, false, 'B'},
    {SDL_SCANCODE_Q, 0x10, false, 'Q'},
    {SDL_SCANCODE_W, 0x11, false, 'W'},
    {SDL_SCANCODE_P, 0x19, false, 'P'},
    {SDL_SCANCODE_Z, 0x2C, false, 'Z'},
    {SDL_SCANCODE_M, 0x32, false, 'M'},
    {SDL_SCANCODE_1, 0x02, false, '1'},
    {SDL_SCANCODE_9, 0x0A, false, '9'},
    {SDL_SCANCODE_0, 0x0B, false, '0'},
    {SDL_SCANCODE_MINUS, 0x0C, false, 0xBD},
    {SDL_SCANCODE_COMMA, 0x33, false, 0xBC},
    {SDL_SCANCODE_PERIOD, 0x34, false, 0xBE},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false, 0xDE},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false, 0xDD},
    {SDL_SCANCODE_TAB, 0x0F, false, 0x09},
    {SDL_SCANCODE_RETURN, 0x1C, false, 0x0D},
    {SDL_SCANCODE_ESCAPE, 0x01, false, 0x1B},
    {SDL_SCANCODE_SPACE, 0x39, false, 0x20},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false, 0x08},
    {SDL_SCANCODE_LCTRL, 0x1D, false, 0x11},
    {SDL_SCANCODE_RCTRL, 0x1D, true, 0x11},
    {SDL_SCANCODE_LALT, 0x38, false, 0x12},
    {SDL_SCANCODE_RALT, 0x38, true, 0x12},
    {SDL_SCANCODE_LSHIFT, 0x2A, false, 0x10},
    {SDL_SCANCODE_RSHIFT, 0x36, false, 0x10},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true, 0x90},
    {SDL_SCANCODE_PAUSE, 0x45, false, 0x13},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true, 0x2C},
};

// Num Lock and Pause are easy to swap: both are 0x45, and here Num Lock is the extended one. Left
// and right Ctrl share virtual key 0x11 and differ in the flag, while the two Shift keys differ in
// scan code.
TEST(SdlKeys, GameKeysGiveTheWindowsScanCodes) {
    for (const Expected& e : kGameKeys) {
        SCOPED_TRACE(SDL_GetScancodeName(e.sdl));
        PcKey key;
        // Asserted, not just expected: if the lookup fails, the comparisons below have no result
        // to look at.
        ASSERT_TRUE(pcKeyFor(e.sdl, key));
        EXPECT_EQ(key.scanCode, e.scanCode);
        EXPECT_EQ(key.extended, e.extended);
        EXPECT_EQ(key.virtualKey, e.virtualKey);
    }
}

// Two SDL keys landing on one Windows key would make one of them unreachable by the key tables.
TEST(SdlKeys, EveryMappedKeyIsItsOwnWindowsKeyAndTheFullKeyboardIsCovered) {
    // Maps each Windows identity to the SDL code that claimed it first.
    std::map<std::pair<uint32_t, bool>, int> seen;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        PcKey key;
        if (!pcKeyFor(code, key))
            continue;
        EXPECT_NE(key.scanCode, 0u) << code;
        EXPECT_NE(key.virtualKey, 0) << code;
        // On a repeat, emplace leaves the earlier entry in place, so the message can name both SDL
        // codes that collide.
        const auto [it, inserted] = seen.emplace(std::make_pair(key.scanCode, key.extended), code);
        EXPECT_TRUE(inserted) << code << " repeats " << it->second;
    }
    // 104 keys plus the ISO key beside left Shift.
    EXPECT_EQ(seen.size(), 105u);
    PcKey key;
    EXPECT_FALSE(pcKeyFor(SDL_SCANCODE_UNKNOWN, key));
    EXPECT_FALSE(pcKeyFor(SDL_SCANCODE_AUDIOPLAY, key));
    // -1 and SDL_NUM_SCANCODES lie just outside the range on either side and must be refused like
    // an unmapped key.
    EXPECT_FALSE(pcKeyFor(-1, key));
    EXPECT_FALSE(pcKeyFor(SDL_NUM_SCANCODES, key));
}

// Digits and the period turn into navigation keys: keypad 8 goes from 0x68 to 0x26 and keypad 5
// becomes 0x0C. Keypad plus and Enter keep their codes, as do keys outside the keypad such as Up
// and A.
TEST(SdlKeys, KeypadWithoutNumLockReportsTheNavigationKeys) {
    const std::pair<SDL_Scancode, int> cases[] = {
        {SDL_SCANCODE_KP_8, 0x26},      {SDL_SCANCODE_KP_5, 0x0C},     {SDL_SCANCODE_KP_0, 0x2D},
        {SDL_SCANCODE_KP_PERIOD, 0x2E}, {SDL_SCANCODE_KP_3, 0x22},     {SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDL_SCANCODE_UP, 0x26},        {SDL_SCANCODE_KP_ENTER, 0x0D}, {SDL_SCANCODE_A, 'A'},
    };
    for (const auto& [sdl, virtualKey] : cases) {
        PcKey key;
        ASSERT_TRUE(pcKeyFor(sdl, key));
        EXPECT_EQ(keypadVirtualKeyWithoutNumLock(key), virtualKey) << SDL_GetScancodeName(sdl);
    }
}

}  // namespace
}  // namespace vtr::platform

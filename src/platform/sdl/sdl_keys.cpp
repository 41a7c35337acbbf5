/*
 * Translates SDL scan codes into Windows key codes with a fixed table. pcKeyFor searches the table
 * and fills in the make code, the extended flag and the virtual key.
 * keypadVirtualKeyWithoutNumLock then takes such a key and replaces the virtual key of a keypad
 * digit or point. It neither reads nor tracks Num Lock, so the caller has to know the state and
 * call it only while the lock is off. There is no state here besides the constant table.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL_scancode.h>

#include <array>

namespace vtr::platform {
namespace {

// One physical key in both numberings. Each SDL code has a single row, so the order of the rows
// does not affect the result.
struct Entry {
    SDL_Scancode sdl;
    uint8_t scan;
    // Part of the key's identity, since make codes repeat: 0x47 is keypad 7 without the flag and
    // Home with it.
    bool extended;
    // Both Shift keys share 0x10, both Ctrl keys 0x11 and both Alt keys 0x12. The sides differ in
    // the other columns: Shift by make code (0x2A and 0x36), Ctrl and Alt by the extended flag.
    // Letters and digits use their character, which is also their Windows virtual-key code.
    uint8_t vk;
};

constexpr bool E = true;   // extended
constexpr bool N = false;  // not extended

// Virtual keys with OEM codes as the US layout assigns them.
constexpr std::array kKeys = {
    Entry{SDL_SCANCODE_ESCAPE, 0x01, N, 0x1B},
    Entry{SDL_SCANCODE_1, 0x02, N, '1'},
    Entry{SDL_SCANCODE_2, 0x03, N, '2'},
    Entry{SDL_SCANCODE_3, 0x04, N, '3'},
    Entry{SDL_SCANCODE_4, 0x05, N, '4'},
    Entry{SDL_SCANCODE_5, 0x06, N, '5'},
    Entry{SDL_SCANCODE_6, 0x07, N, '6'},
    Entry{SDL_SCANCODE_7, 0x08, N, '7'},
    Entry{SDL_SCANCODE_8, 0x09, N, '8'},
    Entry{SDL_SCANCODE_9, 0x0A, N, '9'},
    Entry{SDL_SCANCODE_0, 0x0B, N, '0'},
    Entry{SDL_SCANCODE_MINUS, 0x0C, N, 0xBD},
    Entry{SDL_SCANCODE_EQUALS, 0x0D, N, 0xBB},
    Entry{SDL_SCANCODE_BACKSPACE, 0x0E, N, 0x08},
    Entry{SDL_SCANCODE_TAB, 0x0F, N, 0x09},
    Entry{SDL_SCANCODE_Q, 0x10, N, 'Q'},
    Entry{SDL_SCANCODE_W, 0x11, N, 'W'},
    Entry{SDL_SCANCODE_E, 0x12, N, 'E'},
    Entry{SDL_SCANCODE_R, 0x13, N, 'R'},
    Entry{SDL_SCANCODE_T, 0x14, N, 'T'},
    Entry{SDL_SCANCODE_Y, 0x15, N, 'Y'},
    Entry{SDL_SCANCODE_U, 0x16, N, 'U'},
    Entry{SDL_SCANCODE_I, 0x17, N, 'I'},
    Entry{SDL_SCANCODE_O, 0x18, N, 'O'},
    Entry{SDL_SCANCODE_P, 0x19, N, 'P'},
    Entry{SDL_SCANCODE_LEFTBRACKET, 0x1A, N, 0xDB},
    Entry{SDL_SCANCODE_RIGHTBRACKET, 0x1B, N, 0xDD},
    Entry{SDL_SCANCODE_RETURN, 0x1C, N, 0x0D},
    Entry{SDL_SCANCODE_LCTRL, 0x1D, N, 0x11},
    Entry{SDL_SCANCODE_A, 0x1E, N, 'A'},
    Entry{SDL_SCANCODE_S, 0x1F, N, 'S'},
    Entry{SDL_SCANCODE_D, 0x20, N, 'D'},
    Entry{SDL_SCANCODE_F, 0x21, N, 'F'},
    Entry{SDL_SCANCODE_G, 0x22, N, 'G'},
    Entry{SDL_SCANCODE_H, 0x23, N, 'H'},
    Entry{SDL_SCANCODE_J, 0x24, N, 'J'},
    Entry{SDL_SCANCODE_K, 0x25, N, 'K'},
    Entry{SDL_SCANCODE_L, 0x26, N, 'L'},
    Entry{SDL_SCANCODE_SEMICOLON, 0x27, N, 0xBA},
    Entry{SDL_SCANCODE_APOSTROPHE, 0x28, N, 0xDE},
    Entry{SDL_SCANCODE_GRAVE, 0x29, N, 0xC0},
    Entry{SDL_SCANCODE_LSHIFT, 0x2A, N, 0x10},
    Entry{SDL_SCANCODE_BACKSLASH, 0x2B, N, 0xDC},
    Entry{SDL_SCANCODE_Z, 0x2C, N, 'Z'},
    Entry{SDL_SCANCODE_X, 0x2D, N, 'X'},
    Entry{SDL_SCANCODE_C, 0x2E, N, 'C'},
    Entry{SDL_SCANCODE_V, 0x2F, N, 'V'},
    Entry{SDL_SCANCODE_B, 0x30, N, 'B'},
    Entry{SDL_SCANCODE_N, 0x31, N, 'N'},
    Entry{SDL_SCANCODE_M, 0x32, N, 'M'},
    Entry{SDL_SCANCODE_COMMA, 0x33, N, 0xBC},
    Entry{SDL_SCANCODE_PERIOD, 0x34, N, 0xBE},
    Entry{SDL_SCANCODE_SLASH, 0x35, N, 0xBF},
    Entry{SDL_SCANCODE_RSHIFT, 0x36, N, 0x10},
    Entry{SDL_SCANCODE_KP_MULTIPLY, 0x37, N, 0x6A},
    Entry{SDL_SCANCODE_LALT, 0x38, N, 0x12},
    Entry{SDL_SCANCODE_SPACE, 0x39, N, 0x20},
    Entry{SDL_SCANCODE_CAPSLOCK, 0x3A, N, 0x14},
    Entry{SDL_SCANCODE_F1, 0x3B, N, 0x70},
    Entry{SDL_SCANCODE_F2, 0x3C, N, 0x71},
    Entry{SDL_SCANCODE_F3, 0x3D, N, 0x72},
    Entry{SDL_SCANCODE_F4, 0x3E, N, 0x73},
    Entry{SDL_SCANCODE_F5, 0x3F, N, 0x74},
    Entry{SDL_SCANCODE_F6, 0x40, N, 0x75},
    Entry{SDL_SCANCODE_F7, 0x41, N, 0x76},
    Entry{SDL_SCANCODE_F8, 0x42, N, 0x77},
    Entry{SDL_SCANCODE_F9, 0x43, N, 0x78},
    Entry{SDL_SCANCODE_F10, 0x44, N, 0x79},
    // Windows gives Num Lock the extended flag and Pause (E1 1D 45) the same code without it.
    Entry{SDL_SCANCODE_NUMLOCKCLEAR, 0x45, E, 0x90},
    Entry{SDL_SCANCODE_PAUSE, 0x45, N, 0x13},
    Entry{SDL_SCANCODE_SCROLLLOCK, 0x46, N, 0x91},
    Entry{SDL_SCANCODE_KP_7, 0x47, N, 0x67},
    Entry{SDL_SCANCODE_KP_8, 0x48, N, 0x68},
    Entry{SDL_SCANCODE_KP_9, 0x49, N, 0x69},
    Entry{SDL_SCANCODE_KP_MINUS, 0x4A, N, 0x6D},
    Entry{SDL_SCANCODE_KP_4, 0x4B, N, 0x64},
    Entry{SDL_SCANCODE_KP_5, 0x4C, N, 0x65},
    Entry{SDL_SCANCODE_KP_6, 0x4D, N, 0x66},
    Entry{SDL_SCANCODE_KP_PLUS, 0x4E, N, 0x6B},
    Entry{SDL_SCANCODE_KP_1, 0x4F, N, 0x61},
    Entry{SDL_SCANCODE_KP_2, 0x50, N, 0x62},
    Entry{SDL_SCANCODE_KP_3, 0x51, N, 0x63},
    Entry{SDL_SCANCODE_KP_0, 0x52, N, 0x60},
    Entry{SDL_SCANCODE_KP_PERIOD, 0x53, N, 0x6E},
    Entry{SDL_SCANCODE_NONUSBACKSLASH, 0x56, N, 0xE2},
    Entry{SDL_SCANCODE_F11, 0x57, N, 0x7A},
    Entry{SDL_SCANCODE_F12, 0x58, N, 0x7B},
    Entry{SDL_SCANCODE_KP_ENTER, 0x1C, E, 0x0D},
    Entry{SDL_SCANCODE_RCTRL, 0x1D, E, 0x11},
    Entry{SDL_SCANCODE_KP_DIVIDE, 0x35, E, 0x6F},
    Entry{SDL_SCANCODE_PRINTSCREEN, 0x37, E, 0x2C},
    Entry{SDL_SCANCODE_RALT, 0x38, E, 0x12},
    Entry{SDL_SCANCODE_HOME, 0x47, E, 0x24},
    Entry{SDL_SCANCODE_UP, 0x48, E, 0x26},
    Entry{SDL_SCANCODE_PAGEUP, 0x49, E, 0x21},
    Entry{SDL_SCANCODE_LEFT, 0x4B, E, 0x25},
    Entry{SDL_SCANCODE_RIGHT, 0x4D, E, 0x27},
    Entry{SDL_SCANCODE_END, 0x4F, E, 0x23},
    Entry{SDL_SCANCODE_DOWN, 0x50, E, 0x28},
    Entry{SDL_SCANCODE_PAGEDOWN, 0x51, E, 0x22},
    Entry{SDL_SCANCODE_INSERT, 0x52, E, 0x2D},
    Entry{SDL_SCANCODE_DELETE, 0x53, E, 0x2E},
    Entry{SDL_SCANCODE_LGUI, 0x5B, E, 0x5B},
    Entry{SDL_SCANCODE_RGUI, 0x5C, E, 0x5C},
    Entry{SDL_SCANCODE_APPLICATION, 0x5D, E, 0x5D},
};

}  // namespace

// A linear search that stops at the match. When it returns false, as for F13, out is left
// untouched, so the caller must not read a result from it.
bool pcKeyFor(int sdlScancode, PcKey& out) {
    for (const Entry& entry : kKeys) {
        // Compared as plain integers, so a number outside SDL's enumeration simply finds no row.
        if (static_cast<int>(entry.sdl) == sdlScancode) {
            out.scanCode = entry.scan;
            out.extended = entry.extended;
            out.virtualKey = entry.vk;
            return true;
        }
    }
    return false;
}

// Keypad 7 comes from the table as scan 0x47 with virtual key 0x67 and leaves here as 0x24. The
// key itself is not changed; only the virtual key to use is returned, so the scan code still says
// that the keypad was pressed.
int keypadVirtualKeyWithoutNumLock(const PcKey& key) {
    // The separate navigation keys already carry their navigation code: Home is 0x47 extended with
    // 0x24. Keypad Enter and Divide are extended too and mean the same with Num Lock on or off.
    if (key.extended)
        return key.virtualKey;
    // The cases run from 0x47 to 0x53 without 0x4A and 0x4E, the keypad minus and plus, which keep
    // their own codes through the default.
    switch (key.scanCode) {
        case 0x47:
            return 0x24;  // Home
        case 0x48:
            return 0x26;  // Up
        case 0x49:
            return 0x21;  // Page Up
        case 0x4B:
            return 0x25;  // Left
        // Keypad 5 has no counterpart among the separate navigation keys, and no row of the table
        // yields this virtual key; it can only come from here.
        case 0x4C:
            return 0x0C;  // Clear
        case 0x4D:
            return 0x27;  // Right
        case 0x4F:
            return 0x23;  // End
        case 0x50:
            return 0x28;  // Down
        case 0x51:
            return 0x22;  // Page Down
        case 0x52:
            return 0x2D;  // Insert
        // The keypad point, 0x6E in the table.
        case 0x53:
            return 0x2E;  // Delete
        // Keys outside the keypad pass through unchanged, so the caller can hand over any key
        // without sorting it first: A, scan 0x1E, stays 'A'.
        default:
            return key.virtualKey;
    }
}

}  // namespace vtr::platform

/*
 * Turns a key script into a list of actions ordered by step. Each line gives a step, a verb and a
 * key name; the verb decides which of two name tables the key is looked up in, one for keys that
 * are held and released and one for single presses. The first bad line ends the parse with a
 * message naming that line. Sorting comes last, so a script may list its steps in any order.
 */
#include "script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

namespace vtr {
namespace {

struct HeldName {
    std::string_view name;
    HeldKey key;
};
// The size is tied to kHeldKeyCount: one name too many does not compile, but one too few leaves a
// blank entry at the end without a warning.
constexpr std::array<HeldName, kHeldKeyCount> kHeldNames{{
    {"Up", HeldKey::Up},
    {"Down", HeldKey::Down},
    {"Left", HeldKey::Left},
    {"Right", HeldKey::Right},
    {"Delete", HeldKey::Delete},
    {"PageDown", HeldKey::PageDown},
    {"Space", HeldKey::Space},
    {"B", HeldKey::B},
    {"Ctrl", HeldKey::Ctrl},
    {"Alt", HeldKey::Alt},
    {"Shift", HeldKey::Shift},
    {"S", HeldKey::S},
    {"X", HeldKey::X},
}};

// The extended flag separates keys that share a scan code: End has 0x4F with the flag, while the
// same code without it is keypad 1.
struct PressName {
    std::string_view name;
    uint32_t scanCode;
    bool extended;
    int virtualKey;
};
// Scan codes of a US keyboard (set 1) and the virtual-key codes Windows gives for them.
constexpr PressName kPressNames[] = {
    {"Escape", 0x01, false, 0x1B},
    {"End", 0x4F, true, 0x23},
    {"F1", 0x3B, false, 0x70},
    {"F2", 0x3C, false, 0x71},
    {"F3", 0x3D, false, 0x72},
    {"F4", 0x3E, false, 0x73},
    {"F5", 0x3F, false, 0x74},
    {"F6", 0x40, false, 0x75},
    {"F7", 0x41, false, 0x76},
    {"F8", 0x42, false, 0x77},
    {"F9", 0x43, false, 0x78},
    {"F10", 0x44, false, 0x79},
    {"F11", 0x57, false, 0x7A},
    {"F12", 0x58, false, 0x7B},
    {"1", 0x02, false, '1'},
    {"2", 0x03, false, '2'},
    {"3", 0x04, false, '3'},
    {"4", 0x05, false, '4'},
    {"5", 0x06, false, '5'},
    {"6", 0x07, false, '6'},
    {"7", 0x08, false, '7'},
    {"8", 0x09, false, '8'},
    {"9", 0x0A, false, '9'},
    {"0", 0x0B, false, '0'},
    {"Minus", 0x0C, false, 0xBD},
    {"Comma", 0x33, false, 0xBC},
    {"Period", 0x34, false, 0xBE},
    {"Tab", 0x0F, false, 0x09},
    {"Enter", 0x1C, false, 0x0D},
    {"Apostrophe", 0x28, false, 0xDE},
    {"LeftBracket", 0x1A, false, 0xDB},
    {"RightBracket", 0x1B, false, 0xDD},
    {"A", 0x1E, false, 'A'},
    {"B", 0x30, false, 'B'},
    {"C", 0x2E, false, 'C'},
    {"D", 0x20, false, 'D'},
    {"E", 0x12, false, 'E'},
    {"F", 0x21, false, 'F'},
    {"G", 0x22, false, 'G'},
    {"H", 0x23, false, 'H'},
    {"I", 0x17, false, 'I'},
    {"J", 0x24, false, 'J'},
    {"K", 0x25, false, 'K'},
    {"L", 0x26, false, 'L'},
    {"M", 0x32, false, 'M'},
    {"N", 0x31, false, 'N'},
    {"O", 0x18, false, 'O'},
    {"P", 0x19, false, 'P'},
    {"Q", 0x10, false, 'Q'},
    {"R", 0x13, false, 'R'},
    {"S", 0x1F, false, 'S'},
    {"T", 0x14, false, 'T'},
    {"U", 0x16, false, 'U'},
    {"V", 0x2F, false, 'V'},
    {"W", 0x11, false, 'W'},
    {"X", 0x2D, false, 'X'},
    {"Y", 0x15, false, 'Y'},
    {"Z", 0x2C, false, 'Z'},
    {"Keypad2", 0x50, false, 0x62},
    {"Keypad4", 0x4B, false, 0x64},
    {"Keypad5", 0x4C, false, 0x65},
    {"Keypad6", 0x4D, false, 0x66},
    {"Keypad7", 0x47, false, 0x67},
    {"Keypad9", 0x49, false, 0x69},
};

}  // namespace

// Names match exactly, including case, and out is left untouched when there is no match. B, S and
// X stand in both tables, so they can be held as well as pressed; Space can only be held.
bool heldKeyByName(std::string_view name, HeldKey& out) {
    for (const HeldName& h : kHeldNames) {
        if (h.name == name) {
            out = h.key;
            return true;
        }
    }
    return false;
}

bool pressedKeyByName(std::string_view name, PressedKey& out) {
    for (const PressName& p : kPressNames) {
        if (p.name == name) {
            out = {p.scanCode, p.extended, p.virtualKey};
            return true;
        }
    }
    return false;
}

// Returns true with the sorted actions; an input with no actions is valid and gives an empty list.
// On failure out still holds the actions read before the bad line, unsorted, so callers must go by
// the return value. error is written only on failure.
bool parseScript(std::istream& in, std::vector<ScriptAction>& out, std::string& error) {
    out.clear();
    std::string line;
    int64_t lineNumber = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in a message matches the one an
        // editor shows.
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string stepWord, verb, key, extra;
        if (!(words >> stepWord))
            continue;  // blank or comment only
        const std::string where = "script line " + std::to_string(lineNumber) + ": ";
        // Reading a fourth word must fail, which catches trailing text. Since >> skips white
        // space, a carriage return at the end of a line does not count as a word.
        if (!(words >> verb >> key) || (words >> extra)) {
            error = where + "expected STEP VERB KEY";
            return false;
        }
        ScriptAction action;
        const char* first = stepWord.data();
        const char* last = first + stepWord.size();
        auto [end, ec] = std::from_chars(first, last, action.step);
        // from_chars stops at the first character it cannot use, so "12x" is caught by end !=
        // last. A number too large sets ec, "+5" is not accepted at all, and 0 and negative steps
        // fail the last test.
        if (ec != std::errc() || end != last || action.step < 1) {
            error = where + "bad step \"" + stepWord + "\" (a whole number from 1)";
            return false;
        }
        action.keyName = key;
        if (verb == "hold" || verb == "release") {
            action.verb = verb == "hold" ? ScriptAction::Verb::Hold : ScriptAction::Verb::Release;
            if (!heldKeyByName(key, action.held)) {
                error = where + "\"" + key + "\" cannot be held";
                return false;
            }
        } else if (verb == "press") {
            action.verb = ScriptAction::Verb::Press;
            if (!pressedKeyByName(key, action.pressed)) {
                error = where + "\"" + key + "\" cannot be pressed";
                return false;
            }
        } else {
            error = where + "unknown verb \"" + verb + "\" (hold, release or press)";
            return false;
        }
        out.push_back(std::move(action));
    }
    // The sort must be stable, because actions of the same step keep their order in the script:
    // with "1 hold Ctrl" before "1 press J", Ctrl stays ahead of J.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.step < b.step; });
    return true;
}

}  // namespace vtr

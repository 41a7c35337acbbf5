// The keyboard script of a vtrsim run: "STEP VERB ARG" lines, applied just before their step.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace vtr {

// Keys that are read while held, when the step's controls are sampled.
enum class HeldKey : uint8_t {
    Up,
    Down,
    Left,
    Right,
    Delete,
    PageDown,
    Space,
    B,
    Ctrl,
    Alt,
    Shift,
    S,
    X
};
inline constexpr int kHeldKeyCount = 13;

// A key as the keyboard reports it: scan code with the extended flag, and the virtual-key code
// (the flight table reads Escape by it).
struct PressedKey {
    uint32_t scanCode = 0;
    bool extended = false;
    int virtualKey = 0;
};

struct ScriptAction {
    enum class Verb : uint8_t { Hold, Release, Press };
    int64_t step = 0;  // from 1
    Verb verb = Verb::Press;
    HeldKey held = HeldKey::Up;  // hold and release
    PressedKey pressed;          // press
    std::string keyName;
};

// Key names of the script; false for a name that is not one of them.
bool heldKeyByName(std::string_view name, HeldKey& out);
bool pressedKeyByName(std::string_view name, PressedKey& out);

// Reads the whole script. Actions come out ordered by step, file order within a step. On a bad
// line returns false with error naming the line.
bool parseScript(std::istream& in, std::vector<ScriptAction>& out, std::string& error);

}  // namespace vtr

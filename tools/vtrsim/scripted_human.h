// A script's human in a flight of several: the script's keys turned, step by step, into that
// human's step input (the control sample and the flight commands), which every machine of a
// network flight applies alike. The input of a step depends on the script alone, never on the
// World, so a peer can make it the input delay's steps ahead and a single process can make the
// same one at its step.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/controllers.h"
#include "script.h"
#include "sim/human_input.h"

namespace vtr {

// The World's flight command of a press, as the flight key table gives it with the modifiers
// held, or a throttle setting; nothing for keys that act only on this machine (views, the
// HUD's brightness, time compression, pause, the goals panel) or on nothing in a flight of
// several (ending the mission, restart).
struct PressAction {
    sim::FlightAction action = sim::FlightAction::None;
    int32_t throttle = -1;
};
// A script's hold or release of a held key, on the held-key state the controls are sampled from
// (Shift kept apart: it only matters for Tab).
void setHeld(HeldKeys& keys, bool& shift, HeldKey key, bool down);

std::optional<PressAction> pressAction(const PressedKey& key, bool ctrl, bool shift, bool alt);

class ScriptedHuman {
public:
    ScriptedHuman() = default;
    explicit ScriptedHuman(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {}

    // The input of World step `step` (from 1). Steps must rise; the presses of steps passed over
    // are dropped (a network flight's first steps are empty for every player), their holds and
    // releases kept.
    sim::HumanStepInput inputFor(int64_t step);

private:
    std::vector<ScriptAction> actions_;
    size_t next_ = 0;
    HeldKeys held_;
    bool shift_ = false;
};

}  // namespace vtr

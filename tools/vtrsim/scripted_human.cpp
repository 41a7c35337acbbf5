/*
 * Turns a parsed key script into one seat's input for each World step. inputFor walks the actions
 * in order: holds and releases go through setHeld into the held keys, presses through pressAction
 * into commands or a throttle setting, and the controls are then sampled from what is held. The
 * position in the script and the held keys carry over between calls, so steps must be asked for in
 * rising order.
 */
#include "scripted_human.h"

#include "app/flight_keys.h"

namespace vtr {
namespace {

using sim::FlightAction;

// The throttle keys 5 .. 0 and minus, as the flight key table sets them.
constexpr int32_t kThrottleByKey[] = {0, 60, 70, 80, 90, 100, 110};


}  // namespace

// Sets a state and does not count, so holding a key twice needs one release. Shift is kept apart
// from the other keys, and pressAction gets it as an argument of its own.
void setHeld(HeldKeys& keys, bool& shift, HeldKey key, bool down) {
    switch (key) {
        case HeldKey::Up:
            keys.up = down;
            break;
        case HeldKey::Down:
            keys.down = down;
            break;
        case HeldKey::Left:
            keys.left = down;
            break;
        case HeldKey::Right:
            keys.right = down;
            break;
        case HeldKey::Delete:
            keys.del = down;
            break;
        case HeldKey::PageDown:
            keys.pageDown = down;
            break;
        case HeldKey::Space:
            keys.space = down;
            break;
        case HeldKey::B:
            keys.b = down;
            break;
        case HeldKey::Ctrl:
            keys.ctrl = down;
            break;
        case HeldKey::Alt:
            keys.alt = down;
            break;
        case HeldKey::Shift:
            shift = down;
            break;
        // The chase-distance keys belong to the camera, which the runner does not have.
        case HeldKey::S:
        case HeldKey::X:
            break;
    }
}

// Gives what a press means under the modifiers held, or nothing for a key without a flight
// command. Extended keys are refused because they can share a scan code with a plain key, as
// keypad Enter does with Enter.
std::optional<PressAction> pressAction(const PressedKey& key, bool ctrl, bool shift, bool alt) {
    if (alt || key.extended)
        return std::nullopt;
    // A throttle of -1 marks a plain command; 0 would not do, being the setting of key 5.
    auto action = [](FlightAction a) { return std::optional<PressAction>(PressAction{a, -1}); };
    // Every path in here returns, so a Ctrl press does not fall through to the plain table: Ctrl+F
    // is Wingman2 and not Flaps, and Ctrl+5 sets no throttle.
    if (ctrl) {
        switch (key.scanCode) {
            case scan::P:
                return action(FlightAction::Wingman1);
            case scan::F:
                return action(FlightAction::Wingman2);
            case scan::E:
                return action(FlightAction::Wingman3);
            case scan::M:
                return action(FlightAction::Wingman4);
            case scan::C:
                return action(FlightAction::Wingman5);
            case scan::J:
                return action(FlightAction::Eject);
            default:
                return std::nullopt;
        }
    }
    // Relies on the scan codes from 5 to minus being consecutive, one per table entry: 5 gives
    // index 0 and throttle 0, 6 gives 60, minus gives index 6 and 110.
    if (key.scanCode >= scan::N5 && key.scanCode <= scan::Minus)
        return PressAction{FlightAction::None, kThrottleByKey[key.scanCode - scan::N5]};
    switch (key.scanCode) {
        case scan::N1:
            return action(FlightAction::Station2);
        case scan::N2:
            return action(FlightAction::Station1);
        case scan::N3:
            return action(FlightAction::Station0);
        case scan::N4:
            return action(FlightAction::Station3);
        case scan::Tab:
            // The one key here for which Shift matters.
            return action(shift ? FlightAction::PreviousTarget : FlightAction::NextTarget);
        case scan::W:
            return action(FlightAction::NextWeapon);
        case scan::R:
            return action(FlightAction::ToggleRadar);
        case scan::LeftBracket:
            return action(FlightAction::PreviousContact);
        case scan::RightBracket:
            return action(FlightAction::NextContact);
        case scan::Enter:
            return action(FlightAction::TargetList);
        case scan::A:
            return action(FlightAction::AutopilotRoute);
        case scan::F:
            return action(FlightAction::Flaps);
        case scan::G:
            return action(FlightAction::Gear);
        case scan::H:
            return action(FlightAction::AutopilotHome);
        case scan::N:
            return action(FlightAction::NextRoutePoint);
        case scan::L:
            return action(FlightAction::AutoLevel);
        case scan::Apostrophe:
            return action(FlightAction::NearestNoseTarget);
        case scan::C:
            return action(FlightAction::Countermeasures);
        default:
            return std::nullopt;
    }
}

sim::HumanStepInput ScriptedHuman::inputFor(int64_t step) {
    sim::HumanStepInput in;
    // Takes everything due up to this step, including actions of steps that were not asked for.
    for (; next_ < actions_.size() && actions_[next_].step <= step; ++next_) {
        const ScriptAction& a = actions_[next_];
        if (a.verb != ScriptAction::Verb::Press) {
            setHeld(held_, shift_, a.held, a.verb == ScriptAction::Verb::Hold);
            continue;
        }
        // A late press is dropped while a late hold still counts: if the first call is for step 4,
        // a hold from step 2 is in force but a press from step 2 does nothing.
        if (a.step < step)
            continue;
        // The modifiers are those in force at this point of the script, so "hold Ctrl" followed by
        // "press J" in the same step ejects.
        const auto p = pressAction(a.pressed, held_.ctrl, shift_, held_.alt);
        if (!p)
            continue;
        // A throttle key takes its place among the commands as the last setting chosen; the
        // setting goes first when the step's input is applied.
        if (p->throttle >= 0)
            in.throttle = p->throttle;
        else
            in.add(p->action);
    }
    SampleInputs s;
    // Sampled after the loop, so a hold written for this step already counts, and a key held and
    // released within it does not show.
    s.keys = held_;
    s.testRun = true;
    in.sample = sampleControls(s);
    return in;
}

}  // namespace vtr

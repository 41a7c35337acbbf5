/*
 * Packs one person's input for a step into a fixed block of bytes, unpacks it again, and applies
 * it to the aircraft of that person's seat. Stick and rudder take a byte each, fire and airbrake
 * share one, and the throttle setting and a short list of actions follow. Unpacking ignores
 * throttle and action bytes outside their ranges. Applying runs inside withHuman, so the throttle
 * and the actions reach the chosen seat's aircraft; the stick sample is only handed on for the
 * step itself.
 */
#include "sim/human_input.h"

#include <algorithm>

#include "sim/flight_model.h"
#include "sim/undercarriage.h"
#include "sim/weapons.h"
#include "sim/wingmen.h"
#include "sim/world.h"

namespace sim {
namespace {

constexpr int32_t kMaxThrottleSetting = 110;

// Two's complement in one byte: -5 becomes 251. Clamping first keeps larger inputs from wrapping
// round to the other sign.
uint8_t stickByte(int32_t v) {
    return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(v, -127, 127)));
}

// Byte 128 reads as -128, which stickByte cannot produce; it is raised to -127 so the range stays
// symmetric.
int32_t stickValue(uint8_t b) {
    return std::max<int32_t>(-127, static_cast<int8_t>(b));
}

void act(World& world, FlightAction action) {
    const auto n = static_cast<uint8_t>(action);
    if (n >= static_cast<uint8_t>(FlightAction::Wingman1) &&
        n <= static_cast<uint8_t>(FlightAction::Wingman5)) {
        // Maps Wingman1 .. Wingman5 to 1..5, which relies on their numbers being consecutive. The
        // stations below rely on the same for 0..3, where 0 is the gun.
        wingmanCommand(world, n - static_cast<uint8_t>(FlightAction::Wingman1) + 1);
        return;
    }
    switch (action) {
        case FlightAction::Station0:
        case FlightAction::Station1:
        case FlightAction::Station2:
        case FlightAction::Station3:
            selectWeapon(world, n - static_cast<uint8_t>(FlightAction::Station0));
            break;
        case FlightAction::NextWeapon:
            nextWeapon(world);
            break;
        case FlightAction::NextTarget:
            cycleTarget(world, 1);
            break;
        case FlightAction::PreviousTarget:
            cycleTarget(world, -1);
            break;
        case FlightAction::PreviousContact:
            cycleContact(world, -1);
            break;
        case FlightAction::NextContact:
            cycleContact(world, 1);
            break;
        case FlightAction::TargetList:
            if (!world.human.flight.crashed)
                radarScan(world);
            break;
        case FlightAction::NearestNoseTarget:
            boresightLock(world);
            break;
        case FlightAction::Countermeasures:
            releaseCountermeasures(world);
            break;
        case FlightAction::ToggleRadar:
            toggleRadar(world);
            break;
        case FlightAction::Gear:
            toggleGear(world);
            break;
        case FlightAction::Flaps:
            toggleFlaps(world);
            break;
        case FlightAction::AutopilotRoute:
            toggleAutopilotRoute(world);
            break;
        case FlightAction::AutopilotHome:
            autopilotHome(world);
            break;
        case FlightAction::NextRoutePoint:
            nextRoutePoint(world);
            break;
        case FlightAction::AutoLevel:
            toggleAutoLevel(world);
            break;
        case FlightAction::Eject:
            eject(world);
            break;
        case FlightAction::ThrottleUp:
            throttleStep(world, 1);
            break;
        case FlightAction::ThrottleDown:
            throttleStep(world, -1);
            break;
        default:
            break;
    }
}

}  // namespace

bool HumanStepInput::add(FlightAction action) {
    if (actionCount >= kMaxStepActions || action == FlightAction::None)
        return false;
    actions[actionCount++] = action;
    return true;
}

PackedInput packStepInput(const HumanStepInput& input) {
    PackedInput b{};
    b[0] = stickByte(input.sample.stickX);
    b[1] = stickByte(input.sample.stickY);
    b[2] = stickByte(input.sample.rudder);
    b[3] = static_cast<uint8_t>((input.sample.fire ? 1 : 0) | (input.sample.airbrake ? 2 : 0));
    // Stored plus one, so that a zero byte can mean no throttle setting: 0 percent becomes 1 and
    // 110 becomes 111. A value outside 0..110 is packed as none.
    if (input.throttle >= 0 && input.throttle <= kMaxThrottleSetting)
        b[4] = static_cast<uint8_t>(input.throttle + 1);
    for (size_t i = 0; i < input.actionCount && i < kMaxStepActions; ++i)
        b[6 + i] = static_cast<uint8_t>(input.actions[i]);
    return b;
}

HumanStepInput unpackStepInput(const PackedInput& b) {
    HumanStepInput in;
    in.sample.stickX = stickValue(b[0]);
    in.sample.stickY = stickValue(b[1]);
    in.sample.rudder = stickValue(b[2]);
    in.sample.fire = (b[3] & 1) ? 1 : 0;
    in.sample.airbrake = (b[3] & 2) ? 1 : 0;
    if (b[4] >= 1 && b[4] <= kMaxThrottleSetting + 1)
        in.throttle = b[4] - 1;
    for (size_t i = 0; i < kMaxStepActions; ++i) {
        const uint8_t n = b[6 + i];
        // Numbers outside the range are dropped before the cast; the actions after them move up
        // and keep their order.
        if (n >= 1 && n <= kLastFlightAction)
            in.add(static_cast<FlightAction>(n));
    }
    return in;
}

void applyFlightAction(World& world, size_t seat, FlightAction action) {
    world.withHuman(seat, [&] { act(world, action); });
}

ControlSample applyStepInput(World& world, size_t seat, const HumanStepInput& input) {
    world.withHuman(seat, [&] {
        // The throttle setting goes in before the actions, so a ThrottleUp in the same step counts
        // from the new setting.
        if (input.throttle >= 0)
            setThrottle(world, input.throttle);
        for (size_t i = 0; i < input.actionCount; ++i)
            act(world, input.actions[i]);
    });
    // Seat 0's sample reaches the step through the return value; those of the other seats wait in
    // nextControl.
    if (seat > 0 && seat < world.humanCount())
        world.humanAt(seat).nextControl = input.sample;
    return input.sample;
}

}  // namespace sim

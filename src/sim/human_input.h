// One human's input to one World step, as it travels between the machines of a network flight: the
// control sample and the flight commands given before the step (the keys and buttons that act on
// the aircraft), packed into 16 bytes that every machine unpacks the same way and applies to that
// human's aircraft at the same step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/control_sample.h"

namespace sim {

class World;

// The commands a person gives the aircraft, by the number that travels. 0 is no command; the
// numbers are part of the network protocol and never change meaning.
enum class FlightAction : uint8_t {
    None = 0,
    Station0 = 1,  // the gun
    Station1 = 2,
    Station2 = 3,
    Station3 = 4,  // bombs
    NextWeapon = 5,
    NextTarget = 6,
    PreviousTarget = 7,
    PreviousContact = 8,
    NextContact = 9,
    TargetList = 10,  // the radar scan (Enter in flight; a flight of several never restarts)
    NearestNoseTarget = 11,
    Countermeasures = 12,
    ToggleRadar = 13,
    Gear = 14,
    Flaps = 15,
    AutopilotRoute = 16,
    AutopilotHome = 17,
    NextRoutePoint = 18,
    AutoLevel = 19,
    Eject = 20,
    // The wingman commands: patrol route, formation, engage, attack my target, cover me.
    Wingman1 = 21,
    Wingman2 = 22,
    Wingman3 = 23,
    Wingman4 = 24,
    Wingman5 = 25,
    ThrottleUp = 26,  // one detent, as a pad's throttle step
    ThrottleDown = 27,
};
inline constexpr uint8_t kLastFlightAction = 27;

inline constexpr size_t kPackedInputSize = 16;
inline constexpr size_t kMaxStepActions = 10;
using PackedInput = std::array<uint8_t, kPackedInputSize>;

struct HumanStepInput {
    ControlSample sample;
    // A throttle setting (0 .. 110) chosen before the step, or -1.
    int32_t throttle = -1;
    std::array<FlightAction, kMaxStepActions> actions{};  // in the order given, None after the last
    size_t actionCount = 0;

    // False (and nothing added) once the step holds kMaxStepActions.
    bool add(FlightAction action);
    bool operator==(const HumanStepInput&) const = default;
};

// Bytes 0-2 stick x, stick y, rudder as signed bytes (-127..127); byte 3 bit 0 fire, bit 1 air
// brake; byte 4 the throttle setting + 1 (0: none); byte 5 zero; bytes 6-15 the actions' numbers,
// 0 after the last.
PackedInput packStepInput(const HumanStepInput& input);
// The input of the bytes. Out-of-range values (a stick byte of -128, a throttle past 110, an
// action number not listed above) are read as their nearest sound meaning: the stick at -127, no
// throttle, no action, so that every machine reads any record the same.
HumanStepInput unpackStepInput(const PackedInput& bytes);

// The action in seat's aircraft (0 the first human), as its key or button does in a flight of one.
void applyFlightAction(World& world, size_t seat, FlightAction action);
// The throttle and actions of the step in seat's aircraft; a further seat's sample becomes its
// nextControl. Returns the sample (the first seat's is the World step's argument).
ControlSample applyStepInput(World& world, size_t seat, const HumanStepInput& input);

}  // namespace sim

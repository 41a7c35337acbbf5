// What travels between the machines of a network session: one fixed-size record per player per
// lockstep step. The lockstep engine does not look inside the input bytes; the flight fills them
// (the control sample, buttons and flight commands of that step) and reads them back for every
// player. The control byte is the engine's own: each player's wish for pause and time
// compression, from which every machine derives the same agreed state for the step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vtr::net {

constexpr int kMaxPlayers = 8;
// One lockstep step is one World step: 0.025 s of mission time.
constexpr uint64_t kStepNanoseconds = 25'000'000;
constexpr size_t kStepInputSize = 16;
using StepInput = std::array<uint8_t, kStepInputSize>;

// The time compressions the flight offers.
constexpr std::array<int, 4> kCompressions = {1, 2, 4, 6};

struct StepControl {
    bool pause = false;   // this player wants the game paused
    int compression = 1;  // this player's time compression: 1, 2, 4 or 6
    bool operator==(const StepControl&) const = default;
};

// The control byte: bit 0 pause, bits 1-2 the compression's index in kCompressions, the other
// bits zero. A compression the flight does not offer is sent as 1.
uint8_t encodeControl(const StepControl& control);
// Nothing for a byte with unknown bits set.
std::optional<StepControl> decodeControl(uint8_t byte);

struct StepRecord {
    StepInput input{};
    StepControl control;
    bool operator==(const StepRecord&) const = default;
};
// A record on the wire: the control byte, then the input bytes.
constexpr size_t kStepRecordSize = 1 + kStepInputSize;

}  // namespace vtr::net

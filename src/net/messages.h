// The messages of the session protocol and their payload layout (docs/network.md). Decoding is
// strict: a field out of its range, a count past its limit or a byte left over makes the whole
// payload invalid.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "net/step_input.h"

namespace vtr::net {

enum class MessageType : uint8_t {
    Hello = 1,     // joiner -> host: may I join
    Accept = 2,    // host -> joiner: yes, in this slot, for this mission
    Refuse = 3,    // host -> joiner: no, and why
    Lobby = 4,     // host -> joiner: the players so far (also the round-trip probe)
    LobbyAck = 5,  // joiner -> host: the answer to a Lobby
    Start = 6,     // host -> joiner: the flight starts with these players and this input delay
    Inputs = 7,    // both ways while flying: step records, what the sender has, state hashes
    Leave = 8,     // joiner -> host: I am leaving
    End = 9,       // either way: the session is over for everyone
};

enum class GameMode : uint8_t { Coop = 0, HeadToHead = 1 };

// Player names and texts on the wire: printable ASCII only, at most this long.
constexpr size_t kMaxNameLength = 16;
constexpr size_t kMaxTextLength = 64;
// The records of one player in one packet (the count is a byte).
constexpr size_t kMaxBlockRecords = 255;
constexpr size_t kMaxHashReports = 4;

struct Hello {
    uint64_t nonce = 0;  // the joiner's random number, echoed by the answer
    std::string programVersion;
    uint64_t archiveHash = 0;
    uint64_t imageHash = 0;
    std::string name;
    bool operator==(const Hello&) const = default;
};

struct Accept {
    uint64_t nonce = 0;
    uint8_t slot = 0;
    GameMode mode = GameMode::Coop;
    std::string missionId;
    std::string programVersion;
    uint64_t archiveHash = 0;
    uint64_t imageHash = 0;
    bool operator==(const Accept&) const = default;
};

enum class RefuseReason : uint8_t {
    Full = 1,
    Started = 2,
    DifferentProgram = 3,
    DifferentData = 4,
};

struct Refuse {
    uint64_t nonce = 0;
    RefuseReason reason = RefuseReason::Full;
    bool operator==(const Refuse&) const = default;
};

struct PlayerInfo {
    uint8_t slot = 0;
    uint8_t side = 0;  // 0 or 1; in co-op everyone is on side 0
    std::string name;
    bool operator==(const PlayerInfo&) const = default;
};

struct Lobby {
    uint64_t hostTime = 0;  // the host's clock, echoed by LobbyAck
    GameMode mode = GameMode::Coop;
    std::vector<PlayerInfo> players;  // by slot, each slot once
    bool operator==(const Lobby&) const = default;
};

struct LobbyAck {
    uint64_t echo = 0;
    bool operator==(const LobbyAck&) const = default;
};

struct Start {
    uint8_t inputDelay = 3;
    GameMode mode = GameMode::Coop;
    std::vector<PlayerInfo> players;
    bool operator==(const Start&) const = default;
};

struct InputBlock {
    uint8_t player = 0;
    uint32_t first = 0;
    std::vector<StepRecord> records;
    bool operator==(const InputBlock&) const = default;
};

struct HashReport {
    uint32_t worldStep = 0;
    uint64_t hash = 0;
    bool operator==(const HashReport&) const = default;
};

enum class DepartureReason : uint8_t { Left = 1, TimedOut = 2 };

struct Departure {
    uint8_t player = 0;
    uint32_t endTick = 0;
    DepartureReason reason = DepartureReason::Left;
    bool operator==(const Departure&) const = default;
};

struct Inputs {
    uint32_t executed = 0;       // the sender's lockstep steps run
    std::vector<uint32_t> have;  // per slot: the sender knows that player's ticks [0, have)
    std::vector<InputBlock> blocks;
    std::vector<HashReport> hashes;     // the sender's own state hashes
    std::vector<Departure> departures;  // the host's list of who left, and when
    bool operator==(const Inputs&) const = default;
};

struct Leave {
    bool operator==(const Leave&) const = default;
};

enum class EndReason : uint8_t { HostLeft = 1, Desync = 2 };

struct End {
    EndReason reason = EndReason::HostLeft;
    uint32_t worldStep = 0;  // the desync's step
    bool operator==(const End&) const = default;
};

using Message = std::variant<Hello, Accept, Refuse, Lobby, LobbyAck, Start, Inputs, Leave, End>;

MessageType messageType(const Message& message);
std::vector<uint8_t> encodeMessage(const Message& message);
std::optional<Message> decodeMessage(MessageType type, std::span<const uint8_t> payload);
// A name or text as it may travel: printable ASCII, cut to the limit.
std::string wireText(const std::string& text, size_t limit);

}  // namespace vtr::net

// Network packets: every message as an authentic datagram under the fuzz keys and as a bare
// payload, the same datagram damaged, and a host session's script from hello to the flight with
// a joiner's inputs, hashes, a leave and a desync notice.
#include <algorithm>
#include <string>
#include <vector>

#include "net/fuzz_keys.h"
#include "net/messages.h"
#include "net/packet.h"
#include "seeds/seeds.h"

namespace {

using namespace vtr::net;

// Puts the mode in front as a single byte; the bytes after it are unchanged.
std::vector<uint8_t> withMode(FuzzMode mode, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(1 + bytes.size());
    out[0] = static_cast<uint8_t>(mode);
    std::copy(bytes.begin(), bytes.end(), out.begin() + 1);
    return out;
}

// Builds one block for player 1 with count consecutive records. With first = 3 and count = 6 it
// holds steps 3 to 8, and have becomes {3, 9}, its end being one past the last record. Each record
// is filled with its own index so that they differ.
Inputs joinerInputs(uint32_t first, int count) {
    Inputs m;
    m.executed = first;
    m.have = {first, first + static_cast<uint32_t>(count)};
    InputBlock b;
    b.player = 1;
    b.first = first;
    for (int i = 0; i < count; ++i) {
        StepRecord r;
        r.input.fill(static_cast<uint8_t>(i));
        r.control = {i == 2, 2};
        b.records.push_back(r);
    }
    m.blocks = {b};
    m.hashes = {{40, 7}};
    return m;
}

// A chunk of the session script: an authentic packet of this message from this sender.
void chunk(std::vector<uint8_t>& script, uint8_t flags, uint8_t sender, const Message& m) {
    const std::vector<uint8_t> payload = encodeMessage(m);
    std::vector<uint8_t> body(2 + payload.size());
    body[0] = static_cast<uint8_t>(messageType(m));
    body[1] = sender;
    std::copy(payload.begin(), payload.end(), body.begin() + 2);
    // The lowest flag bit is set on every chunk, so callers pass only the higher ones. The length
    // that follows is 16 bits, low byte first, and counts the type and sender bytes too: a 10-byte
    // payload gives 12.
    script.push_back(static_cast<uint8_t>(flags | 1));
    script.push_back(static_cast<uint8_t>(body.size()));
    script.push_back(static_cast<uint8_t>(body.size() >> 8));
    script.insert(script.end(), body.begin(), body.end());
}

}  // namespace

VTR_SEEDS(fuzz_net_packet) {
    const SessionKeys keys = fuzzSessionKeys();
    const std::vector<Message> messages = {
        Hello{11, "fuzz", 0, 0, "Joiner"},
        Accept{11, 1, GameMode::HeadToHead, "M01", "fuzz", 0, 0},
        Refuse{11, RefuseReason::Started},
        Lobby{5, GameMode::HeadToHead, {{0, 0, "Host"}, {1, 1, "Joiner"}}},
        LobbyAck{5},
        Start{3, GameMode::HeadToHead, {{0, 0, "Host"}, {1, 1, "Joiner"}}},
        joinerInputs(3, 6),
        Leave{},
        End{EndReason::Desync, 80},
    };
    uint64_t sequence = 1;
    for (const Message& m : messages) {
        // Files are named by message type, so a second message of a type already in the list would
        // repeat its file names.
        const std::string name = std::to_string(static_cast<int>(messageType(m)));
        const std::vector<uint8_t> payload = encodeMessage(m);
        const std::vector<uint8_t> packet =
            writePacket(keys, messageType(m), 1, sequence++, payload);
        seeds.add("datagram-" + name + ".bin", withMode(FuzzMode::Datagram, packet));
        // This form carries only the type and the payload, with no sender, sequence number or
        // keys.
        std::vector<uint8_t> typed(1 + payload.size());
        typed[0] = static_cast<uint8_t>(messageType(m));
        std::copy(payload.begin(), payload.end(), typed.begin() + 1);
        seeds.add("payload-" + name + ".bin", withMode(FuzzMode::Payload, typed));
    }
    std::vector<uint8_t> damaged =
        writePacket(keys, MessageType::Inputs, 1, 9, encodeMessage(joinerInputs(3, 2)));
    // Flips one bit and keeps the length. The index is unchecked, so the packet has to be at least
    // 31 bytes long.
    damaged[30] ^= 4;
    seeds.add("datagram-damaged.bin", withMode(FuzzMode::Datagram, damaged));

    // Order matters here: both hellos come first, without a slot, and later chunks name senders 1
    // and 2. Sender 1's inputs follow on without a gap, covering steps 3 to 8, 9 to 38 and 39 to
    // 42, so the step 40 named in the closing notice lies within them. Sender 2 gives steps 3 to
    // 10 and then leaves.
    std::vector<uint8_t> script;
    chunk(script, 0, kNoSlot, Hello{11, "fuzz", 0, 0, "One"});
    chunk(script, 2, kNoSlot, Hello{12, "fuzz", 0, 0, "Two"});
    chunk(script, 0, 1, LobbyAck{1'000'000'000});
    chunk(script, 4, 1, joinerInputs(3, 6));
    chunk(script, 2, 2, joinerInputs(3, 8));
    chunk(script, 0, 1, joinerInputs(9, 30));
    chunk(script, 2, 2, Leave{});
    chunk(script, 8, 1, joinerInputs(39, 4));
    chunk(script, 0, 1, End{EndReason::Desync, 40});
    seeds.add("session.bin", withMode(FuzzMode::Session, script));
}

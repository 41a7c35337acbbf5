// Peers of a network session on the loopback, each flying a toy deterministic simulation: a hash
// chain over every step's inputs, which any difference in what ran (a record, a missing step, a
// pause in the wrong place) changes for good. All peers run in one thread on a common clock
// that the test moves, so faults of many seconds take no real time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/fault_socket.h"
#include "net/join_code.h"
#include "net/session.h"
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

namespace nettest {

// The keys of the test sessions (one slow derivation for the whole program).
const vtr::net::SessionKeys& sessionKeys();
const vtr::net::SessionKeys& otherSessionKeys();

struct StepTrace {
    uint32_t tick = 0;
    uint32_t worldStep = 0;
    bool paused = false;
    int compression = 1;
    uint8_t present = 0;
    uint64_t hash = 0;
    bool operator==(const StepTrace&) const = default;
};

// Keeps a copy of what the peer sends while recording, as an eavesdropper on the wire would.
class TapSocket : public vtr::platform::UdpSocket {
public:
    explicit TapSocket(vtr::platform::UdpSocket& inner) : inner_(inner) {}
    bool send(const vtr::platform::UdpEndpoint& to, std::span<const uint8_t> bytes) override {
        if (recording)
            sent.emplace_back(bytes.begin(), bytes.end());
        return inner_.send(to, bytes);
    }
    std::optional<size_t> receive(vtr::platform::UdpEndpoint& from,
                                  std::span<uint8_t> buffer) override {
        return inner_.receive(from, buffer);
    }
    bool wait(int ms) override { return inner_.wait(ms); }
    uint16_t localPort() const override { return inner_.localPort(); }
    bool recording = false;
    std::vector<std::vector<uint8_t>> sent;

private:
    vtr::platform::UdpSocket& inner_;
};

struct TestPeer {
    std::unique_ptr<vtr::platform::UdpSocket> raw;
    std::unique_ptr<TapSocket> tap;
    std::unique_ptr<vtr::net::FaultSocket> socket;
    std::unique_ptr<vtr::net::NetSession> session;
    std::vector<vtr::net::SessionEvent> events;
    std::vector<StepTrace> trace;
    std::vector<uint64_t> stepTimes;  // the clock when each step ran
    uint64_t chain = 1469598103934665603ull;
    uint64_t accumulator = 0;
    int compression = 1;
    bool frozen = false;  // not pumped at all (a machine that hangs or was switched off)
    // The state hash differs from the others' from this World step on.
    std::optional<uint32_t> divergeAt;
    // This player asks for the pause for these ticks of its own records.
    uint32_t pauseFrom = UINT32_MAX, pauseTo = 0;
    int askCompression = 1;

    int slot() const { return session->localSlot(); }
    uint32_t executed() const { return session->lockstep() ? session->lockstep()->executed() : 0; }
    bool hasEvent(vtr::net::SessionEvent::Kind kind) const;
};

class Cluster {
public:
    explicit Cluster(int players, vtr::net::SessionConfig config = {},
                     vtr::net::SessionTimeouts timeouts = {}, uint64_t start = 1'000'000'000);

    uint64_t now = 1'000'000'000;
    uint64_t frame = 8'000'000;                    // 125 frames a second
    std::vector<std::unique_ptr<TestPeer>> peers;  // peers[0] is the host
    vtr::net::SessionConfig config;
    vtr::net::SessionTimeouts timeouts;

    TestPeer& host() { return *peers[0]; }
    // A joiner with its own socket (and a config that may differ from the host's).
    TestPeer& addJoiner(const vtr::net::SessionConfig& joinerConfig,
                        const vtr::net::SessionKeys& keys);
    // One frame of every peer that is not frozen.
    void frameAll();
    void runFor(uint64_t ns);
    // Frames until every joiner is in the lobby with round trips measured; then the host starts.
    bool startFlight();
    // Frames until every running peer has run `ticks` steps (or the session ended everywhere).
    bool runUntil(uint32_t ticks, uint64_t limitNs = 600'000'000'000ull);
    // The traces of all peers agree over the steps all of them ran.
    ::testing::AssertionResult tracesAgree(const std::vector<int>& which = {}) const;
};

// The toy simulation's step: the chain over what the World would be given.
uint64_t mixStep(uint64_t chain, const vtr::net::ReadyStep& step);

// The record a player sends for a tick: a pattern of its slot and the tick.
vtr::net::StepInput scriptedInput(int slot, uint32_t tick);

}  // namespace nettest

/*
 * Drives real sessions frame by frame and checks that they ran the same steps. A Cluster opens the
 * host first, because joiners need its port, and startFlight brings the joiners into the lobby
 * before the flight begins. In a frame each running peer polls, supplies its own record, runs the
 * steps its time allows, then flushes and collects its events. A step that is not paused is folded
 * into the peer's chain, which serves both as the state hash given to the session and as the value
 * tracesAgree compares.
 */
#include "net_harness.h"

#include <algorithm>

namespace nettest {

using namespace vtr;

const net::SessionKeys& sessionKeys() {
    static const net::SessionKeys keys = *net::deriveSessionKeys("TEST0-SESS1");
    return keys;
}

const net::SessionKeys& otherSessionKeys() {
    static const net::SessionKeys keys = *net::deriveSessionKeys("OTHER-CODE2");
    return keys;
}

bool TestPeer::hasEvent(net::SessionEvent::Kind kind) const {
    return std::any_of(events.begin(), events.end(),
                       [&](const net::SessionEvent& e) { return e.kind == kind; });
}

net::StepInput scriptedInput(int slot, uint32_t tick) {
    net::StepInput in{};
    in[0] = static_cast<uint8_t>(slot);
    // Low byte first: tick 258 gives 2, 1, 0, 0. With the slot in byte 0, no two ticks of one
    // player share a record.
    for (int i = 0; i < 4; ++i)
        in[static_cast<size_t>(1 + i)] = static_cast<uint8_t>(tick >> (8 * i));
    for (size_t i = 5; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>((tick * 31 + static_cast<uint32_t>(slot) * 7 + i) & 0xFF);
    return in;
}

uint64_t mixStep(uint64_t chain, const net::ReadyStep& step) {
    // FNV-1a.
    auto mix = [&](uint64_t v) {
        // Always eight rounds, low byte first, so even a one-byte value takes eight
        // multiplications and the result does not depend on the machine's byte order.
        for (int i = 0; i < 8; ++i) {
            chain ^= (v >> (8 * i)) & 0xFF;
            chain *= 1099511628211ull;
        }
    };
    mix(step.tick);
    mix(step.present);
    for (const net::StepInput& in : step.inputs)
        for (uint8_t b : in)
            mix(b);
    return chain;
}

namespace {

// The sockets are stacked raw, tap, fault, and the session gets the outermost one. Port 0 lets the
// system pick a free port, so several peers can share the loopback. The clock is read through the
// pointer at each call and must outlive the peer.
std::unique_ptr<TestPeer> makePeer(uint64_t* clock, uint32_t seed) {
    auto p = std::make_unique<TestPeer>();
    std::string error;
    p->raw = platform::openUdpSocket(platform::UdpEndpoint::kLoopback, 0, error);
    EXPECT_TRUE(p->raw) << error;
    p->tap = std::make_unique<TapSocket>(*p->raw);
    p->socket = std::make_unique<net::FaultSocket>(
        *p->tap, [clock] { return *clock; }, seed);
    return p;
}

void hook(TestPeer& p) {
    TestPeer* self = &p;
    p.session->setStateHash([self] {
        const uint32_t world = self->session->lockstep()->worldSteps();
        uint64_t h = self->chain;
        // Only the reported hash is altered, not the chain, so the traces still agree while the
        // session is given a differing state.
        if (self->divergeAt && world >= *self->divergeAt)
            h ^= 0x5555;
        return h;
    });
}

}  // namespace

Cluster::Cluster(int players, net::SessionConfig c, net::SessionTimeouts t, uint64_t start)
    : now(start), config(std::move(c)), timeouts(t) {
    if (config.programVersion.empty())
        config.programVersion = "vtrnative test";
    if (config.missionId.empty())
        config.missionId = "M01";
    // Zero counts as not given and is replaced. Defaults must be in place before the first peer,
    // as host and joiners are built from this config.
    config.archiveHash = config.archiveHash ? config.archiveHash : 0xA1;
    config.imageHash = config.imageHash ? config.imageHash : 0xB2;
    auto h = makePeer(&now, 1);
    config.playerName = "Host";
    h->session = net::NetSession::host(*h->socket, sessionKeys(), config, now, timeouts);
    hook(*h);
    peers.push_back(std::move(h));
    for (int i = 1; i < players; ++i) {
        net::SessionConfig jc = config;
        jc.playerName = "Joiner" + std::to_string(i);
        addJoiner(jc, sessionKeys());
    }
}

TestPeer& Cluster::addJoiner(const net::SessionConfig& joinerConfig, const net::SessionKeys& keys) {
    auto p = makePeer(&now, static_cast<uint32_t>(peers.size() * 7919 + 3));
    const platform::UdpEndpoint hostAt{platform::UdpEndpoint::kLoopback,
                                       peers[0]->raw->localPort()};
    p->session = net::NetSession::join(*p->socket, keys, hostAt, joinerConfig, now, timeouts);
    hook(*p);
    peers.push_back(std::move(p));
    return *peers.back();
}

void Cluster::frameAll() {
    now += frame;
    for (auto& pp : peers) {
        TestPeer& p = *pp;
        if (p.frozen)
            continue;
        p.session->poll(now);
        // Compression makes time run faster: an 8 ms frame at 4 adds 32 ms. The cap, 250 ms times
        // the compression, limits how much a peer that had to wait can catch up at once.
        p.accumulator =
            std::min<uint64_t>(p.accumulator + frame * static_cast<uint64_t>(p.compression),
                               250'000'000ull * static_cast<uint64_t>(p.compression));
        while (p.accumulator >= net::kStepNanoseconds) {
            if (p.session->wantsLocalInput()) {
                // The tick of the next record this peer owes, which lies ahead of the step being
                // run. The pause window counts these ticks and excludes pauseTo.
                const uint32_t tick = p.session->lockstep()->have(p.slot());
                net::StepControl control;
                control.pause = tick >= p.pauseFrom && tick < p.pauseTo;
                control.compression = p.askCompression;
                p.session->submitLocalInput(scriptedInput(p.slot(), tick), control);
            }
            const std::optional<net::ReadyStep> step = p.session->nextStep();
            // The unspent time stays in the accumulator, so the peer catches up when the missing
            // records arrive.
            if (!step)
                break;
            // A paused step leaves the chain alone but still enters the trace, so a pause in
            // another place shows up as a difference.
            if (!step->paused)
                p.chain = mixStep(p.chain, *step);
            p.trace.push_back({step->tick, step->worldStep, step->paused, step->compression,
                               step->present, p.chain});
            p.stepTimes.push_back(now);
            p.compression = step->compression;
            p.session->stepDone();
            p.accumulator -= net::kStepNanoseconds;
        }
        p.session->flush(now);
        while (std::optional<net::SessionEvent> e = p.session->nextEvent())
            p.events.push_back(*e);
    }
}

void Cluster::runFor(uint64_t ns) {
    const uint64_t until = now + ns;
    while (now < until)
        frameAll();
}

bool Cluster::startFlight() {
    for (int i = 0; i < 400; ++i) {
        frameAll();
        bool ready = true;
        for (size_t j = 1; j < peers.size(); ++j)
            ready = ready && peers[j]->session->state() == net::SessionState::Lobby &&
                    host().session->roundTrip(peers[j]->slot()) > 0;
        // At least 62 frames run, 496 ms at the default frame, even if everyone is ready sooner. A
        // joiner that stays out of the lobby makes the loop run out and return false.
        if (ready && i > 60)
            return host().session->start();
    }
    return false;
}

bool Cluster::runUntil(uint32_t ticks, uint64_t limitNs) {
    const uint64_t until = now + limitNs;
    while (now < until) {
        frameAll();
        bool done = true;
        // Frozen and ended peers hold nothing up, so true does not prove that every peer reached
        // the tick count.
        for (auto& p : peers)
            if (!p->frozen && p->session->state() != net::SessionState::Ended)
                done = done && p->executed() >= ticks;
        if (done)
            return true;
    }
    return false;
}

::testing::AssertionResult Cluster::tracesAgree(const std::vector<int>& which) const {
    std::vector<int> ids = which;
    if (ids.empty())
        for (size_t i = 0; i < peers.size(); ++i)
            ids.push_back(static_cast<int>(i));
    size_t common = SIZE_MAX;
    for (int i : ids)
        common = std::min(common, peers[static_cast<size_t>(i)]->trace.size());
    // Without this, comparing zero steps would pass as agreement.
    if (common == 0)
        return ::testing::AssertionFailure() << "a peer ran no step";
    const auto& first = peers[static_cast<size_t>(ids[0])]->trace;
    for (int i : ids) {
        const auto& t = peers[static_cast<size_t>(i)]->trace;
        for (size_t s = 0; s < common; ++s)
            if (!(t[s] == first[s]))
                return ::testing::AssertionFailure()
                       << "peer " << i << " differs at step " << s << " (hash " << t[s].hash
                       << " against " << first[s].hash << ")";
    }
    return ::testing::AssertionSuccess() << common << " steps agree";
}

}  // namespace nettest

// Sessions of two to four machines over real UDP sockets on the loopback, flying the toy
// simulation of net_harness.h: they agree step for step on a clean network and on a bad one,
// hold through an outage, hand a leaving player to the AI at the same step everywhere, stop at
// a state-hash difference, and count and ignore every packet that is not a session member's.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "net_harness.h"
#include "platform/process/process_services.h"

namespace nettest {
namespace {

using vtr::net::SessionEvent;
using vtr::net::SessionState;
using Kind = vtr::net::SessionEvent::Kind;

const SessionEvent* findEvent(const TestPeer& p, Kind kind, int slot = -1) {
    for (const SessionEvent& e : p.events)
        if (e.kind == kind && (slot < 0 || e.slot == slot))
            return &e;
    return nullptr;
}

TEST(NetSession, TwoAndFourPeersAgreeOnEveryStep) {
    for (int players : {2, 4}) {
        Cluster c(players);
        ASSERT_TRUE(c.startFlight()) << players;
        // Different time compressions asked: the smallest is the one everyone flies.
        c.peers[1]->askCompression = 4;
        c.host().askCompression = 2;
        ASSERT_TRUE(c.runUntil(1200)) << players;
        EXPECT_TRUE(c.tracesAgree()) << players;
        for (auto& p : c.peers) {
            EXPECT_EQ(p->session->state(), SessionState::Running);
            EXPECT_TRUE(p->hasEvent(Kind::Started));
            EXPECT_EQ(p->session->stats().dropped(), 0u);
            EXPECT_EQ(p->session->inputDelay(), vtr::net::kDefaultInputDelay);
            EXPECT_EQ(p->trace.back().present, (1u << players) - 1);
        }
        EXPECT_EQ(c.host().trace[1000].compression, players == 2 ? 2 : 1);
        // Every slot's records reached everyone: the host saw each joiner in the lobby too.
        EXPECT_EQ(c.host().session->players().size(), static_cast<size_t>(players));
        EXPECT_EQ(c.peers[1]->session->players().size(), static_cast<size_t>(players));
        EXPECT_EQ(c.peers[1]->session->missionId(), "M01");
    }
}

TEST(NetSession, PauseAskedByOnePlayerHoldsTheWorldOnEveryMachine) {
    Cluster c(3);
    ASSERT_TRUE(c.startFlight());
    c.peers[2]->pauseFrom = 100;
    c.peers[2]->pauseTo = 180;
    ASSERT_TRUE(c.runUntil(400));
    ASSERT_TRUE(c.tracesAgree());
    const auto& t = c.host().trace;
    for (uint32_t tick = 0; tick < 400; ++tick)
        EXPECT_EQ(t[tick].paused, tick >= 100 && tick < 180) << tick;
    EXPECT_EQ(t[399].worldStep, 399u - 80u);
}

TEST(NetSession, AgreesThroughLossDelayReorderingAndDuplicates) {
    Cluster c(4);
    for (auto& p : c.peers)
        p->socket->faults = {0.05, 0.05, 50'000'000, 10'000'000, false};
    ASSERT_TRUE(c.startFlight());
    // A round trip of about 100 ms: the host chose a longer delay and told everyone.
    const int delay = c.host().session->inputDelay();
    EXPECT_GT(delay, vtr::net::kDefaultInputDelay);
    for (auto& p : c.peers)
        p->socket->faults = {0.05, 0.05, 100'000'000, 20'000'000, false};
    ASSERT_TRUE(c.runUntil(2000));
    EXPECT_TRUE(c.tracesAgree());
    uint64_t replays = 0, lost = 0;
    for (auto& p : c.peers) {
        EXPECT_EQ(p->session->state(), SessionState::Running);
        EXPECT_EQ(p->session->inputDelay(), delay);
        replays += p->session->stats().droppedReplay;
        lost += p->socket->lost();
        // Nothing is refused but the copies and, when an answer to a hello was lost, the
        // lobby's news that came before it.
        const vtr::net::NetStats& st = p->session->stats();
        EXPECT_EQ(st.droppedReplay + st.droppedUnexpected, st.dropped());
        EXPECT_LE(st.droppedUnexpected, 4u);
    }
    // The duplicates were refused as copies, never taken twice.
    EXPECT_GT(replays, 0u);
    EXPECT_GT(lost, 0u);
}

TEST(NetSession, HoldsThroughAFiveSecondOutageAndGoesOn) {
    Cluster c(2);
    ASSERT_TRUE(c.startFlight());
    ASSERT_TRUE(c.runUntil(200));
    c.peers[1]->socket->faults.partitioned = true;
    c.runFor(5'000'000'000ull);
    c.peers[1]->socket->faults.partitioned = false;
    ASSERT_TRUE(c.runUntil(800));
    EXPECT_TRUE(c.tracesAgree());
    for (auto& p : c.peers) {
        EXPECT_EQ(p->session->state(), SessionState::Running);
        EXPECT_FALSE(p->hasEvent(Kind::PlayerLeft));
        // The steps stopped for the outage (no machine ran on alone) and then went on.
        uint64_t longest = 0;
        for (size_t i = 1; i < p->stepTimes.size(); ++i)
            longest = std::max(longest, p->stepTimes[i] - p->stepTimes[i - 1]);
        EXPECT_GE(longest, 4'900'000'000ull);
        EXPECT_EQ(p->trace.back().present, 0b11);
    }
}

TEST(NetSession, APlayerWhoGoesSilentOrLeavesIsHandedToTheAiAtOneStep) {
    vtr::net::SessionTimeouts t;
    t.dropTimeout = 2'000'000'000;
    Cluster c(4, {}, t);
    ASSERT_TRUE(c.startFlight());
    ASSERT_TRUE(c.runUntil(300));
    c.peers[2]->frozen = true;
    c.peers[3]->session->leave();
    ASSERT_TRUE(c.runUntil(1000));
    for (int i : {0, 1}) {
        const TestPeer& p = *c.peers[static_cast<size_t>(i)];
        const SessionEvent* silent = findEvent(p, Kind::PlayerLeft, 2);
        const SessionEvent* left = findEvent(p, Kind::PlayerLeft, 3);
        ASSERT_TRUE(silent && left) << i;
        EXPECT_TRUE(silent->timedOut);
        EXPECT_FALSE(left->timedOut);
        EXPECT_EQ(p.trace.back().present, 0b0011);
        // The step the AI takes over is the one the host chose, on every machine.
        EXPECT_EQ(silent->fromTick, findEvent(c.host(), Kind::PlayerLeft, 2)->fromTick);
        EXPECT_EQ(left->fromTick, findEvent(c.host(), Kind::PlayerLeft, 3)->fromTick);
        EXPECT_EQ(p.trace[left->fromTick - 1].present & 0b1000, 0b1000);
        EXPECT_EQ(p.trace[left->fromTick].present & 0b1000, 0);
    }
    EXPECT_TRUE(c.tracesAgree({0, 1}));
    EXPECT_EQ(c.peers[3]->session->state(), SessionState::Ended);
    // The host's leaving ends the session for the rest.
    c.host().session->leave();
    c.runFor(100'000'000);
    EXPECT_EQ(c.peers[1]->session->state(), SessionState::Ended);
    EXPECT_EQ(c.peers[1]->session->endText(), "the host ended the session");
}

TEST(NetSession, AStateHashDifferenceEndsTheSessionOnBothMachines) {
    Cluster c(3);
    ASSERT_TRUE(c.startFlight());
    c.peers[2]->divergeAt = 100;
    c.runUntil(2000, 20'000'000'000ull);
    for (auto& p : c.peers) {
        EXPECT_EQ(p->session->state(), SessionState::Ended);
        EXPECT_EQ(p->session->endText(), "desync at step 120");
        const SessionEvent* e = findEvent(*p, Kind::Ended);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->text, "desync at step 120");
    }
    // Up to the difference the machines agreed.
    EXPECT_TRUE(c.tracesAgree());
}

TEST(NetSession, AJoinerIsRefusedForTheRightReason) {
    struct Case {
        const char* what;
        std::string program;
        uint64_t image;
        bool afterStart;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"another build", "vtrnative other", 0xB2, false,
         "the host runs another version of the program"},
        {"other data", "", 0xB3, false, "the host's game data differ from this machine's"},
        {"too late", "", 0xB2, true, "the session has already started"},
    };
    for (const Case& k : cases) {
        Cluster c(2);
        if (k.afterStart) {
            ASSERT_TRUE(c.startFlight());
        }
        vtr::net::SessionConfig jc = c.config;
        if (!k.program.empty())
            jc.programVersion = k.program;
        jc.imageHash = k.image;
        TestPeer& late = c.addJoiner(jc, sessionKeys());
        c.runFor(500'000'000);
        EXPECT_EQ(late.session->state(), SessionState::Ended) << k.what;
        EXPECT_EQ(late.session->endText(), k.text) << k.what;
        EXPECT_EQ(c.host().session->players().size(), 2u) << k.what;
    }
    // A machine with another code is not even answered.
    Cluster c(1);
    TestPeer& stranger = c.addJoiner(c.config, otherSessionKeys());
    c.runFor(11'000'000'000ull);
    EXPECT_EQ(stranger.session->endText(), "no answer from the host");
    EXPECT_GT(c.host().session->stats().droppedSession, 0u);
    EXPECT_EQ(c.host().session->stats().accepted, 0u);
    EXPECT_EQ(c.host().session->players().size(), 1u);
}

TEST(NetSession, PacketsFromOutsideTheSessionAreDroppedAndCounted) {
    using namespace vtr;
    Cluster c(2);
    TestPeer& joiner = *c.peers[1];
    ASSERT_TRUE(c.startFlight());
    ASSERT_TRUE(c.runUntil(100));
    // Record what the joiner sends for a moment, then hold it still so that its sequence numbers
    // stay where they are while the attack runs.
    joiner.tap->recording = true;
    c.runFor(200'000'000);
    joiner.tap->recording = false;
    joiner.frozen = true;
    ASSERT_FALSE(joiner.tap->sent.empty());
    const std::vector<uint8_t> captured = joiner.tap->sent.back();
    net::PacketHeader header;
    std::span<const uint8_t> payload;
    ASSERT_EQ(net::readPacket(sessionKeys(), captured, header, payload), net::PacketCheck::Ok);
    const uint64_t seq = header.sequence;

    std::string error;
    auto attacker = platform::openUdpSocket(platform::UdpEndpoint::kLoopback, 0, error);
    ASSERT_TRUE(attacker) << error;
    const platform::UdpEndpoint hostAt{platform::UdpEndpoint::kLoopback, c.host().raw->localPort()};
    auto edited = [&](auto edit) {
        std::vector<uint8_t> p = captured;
        edit(p);
        return p;
    };
    const std::vector<uint8_t> input = net::encodeMessage(net::Inputs{0, {0, 0}, {}, {}, {}});
    const std::vector<uint8_t> broken = {0xFF};
    struct Shot {
        bool spoofed;  // sent with the joiner's own source address
        std::vector<uint8_t> bytes;
    };
    const std::vector<Shot> shots = {
        {true, captured},   // a replay
        {false, captured},  // the same from an address outside the session
        {true, edited([](auto& p) { p.resize(p.size() - 5); })},  // truncated
        {false, edited([](auto& p) { p.resize(1500, 0x41); })},   // too long
        {false, edited([](auto& p) { p[4] = 9; })},               // another version
        {false, net::writePacket(otherSessionKeys(), net::MessageType::Inputs, 1, 7, input)},
        {true, edited([](auto& p) { p[p.size() - 40] ^= 1; })},  // forged content
        {false, {'G', 'E', 'T', ' ', '/'}},                      // not ours at all
        // Authentic (made with the code) but broken or out of place: a buggy member.
        {true, net::writePacket(sessionKeys(), net::MessageType::Inputs, 1, seq + 1, broken)},
        {true, net::writePacket(sessionKeys(), net::MessageType::Accept, 1, seq + 2,
                                net::encodeMessage(net::Accept{1, 1, {}, "M", "v", 0, 0}))},
    };
    const net::NetStats before = c.host().session->stats();
    for (const Shot& s : shots)
        (s.spoofed ? *joiner.raw : *attacker).send(hostAt, s.bytes);
    c.runFor(100'000'000);
    joiner.frozen = false;
    ASSERT_TRUE(c.runUntil(600));
    const net::NetStats& after = c.host().session->stats();
    // The joiner's own next two packets reuse the two numbers the buggy member took: refused too.
    EXPECT_EQ(after.droppedReplay - before.droppedReplay, 3u);
    EXPECT_EQ(after.droppedUnexpected - before.droppedUnexpected, 2u);
    EXPECT_EQ(after.droppedSize - before.droppedSize, 2u);
    EXPECT_EQ(after.droppedVersion - before.droppedVersion, 1u);
    EXPECT_EQ(after.droppedSession - before.droppedSession, 1u);
    EXPECT_EQ(after.droppedAuth - before.droppedAuth, 1u);
    EXPECT_EQ(after.droppedForeign - before.droppedForeign, 1u);
    EXPECT_EQ(after.droppedMalformed - before.droppedMalformed, 1u);
    EXPECT_TRUE(c.tracesAgree());
    EXPECT_EQ(c.host().session->state(), SessionState::Running);
    EXPECT_EQ(joiner.session->state(), SessionState::Running);
}

TEST(NetSession, FourPeersInTheirOwnThreadsOnTheRealClock) {
    using namespace vtr;
    Cluster c(4, {}, {}, platform::steadyNanoseconds());
    ASSERT_TRUE(c.startFlight());
    // From here each peer runs alone, as fast as the lockstep lets it, on the system clock.
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (auto& pp : c.peers) {
        TestPeer* p = pp.get();
        threads.emplace_back([p, &stop] {
            const uint64_t deadline = platform::steadyNanoseconds() + 60'000'000'000ull;
            while (!stop && p->executed() < 2000 && platform::steadyNanoseconds() < deadline) {
                const uint64_t t = platform::steadyNanoseconds();
                p->session->poll(t);
                while (p->session->wantsLocalInput()) {
                    const uint32_t tick = p->session->lockstep()->have(p->slot());
                    p->session->submitLocalInput(scriptedInput(p->slot(), tick), {});
                }
                bool ran = false;
                while (std::optional<net::ReadyStep> s = p->session->nextStep()) {
                    p->trace.push_back({s->tick, s->worldStep, s->paused, s->compression,
                                        s->present, p->chain = mixStep(p->chain, *s)});
                    p->session->stepDone();
                    ran = true;
                    if (p->session->wantsLocalInput())
                        break;
                }
                p->session->flush(platform::steadyNanoseconds());
                if (!ran)
                    p->raw->wait(1);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (auto& p : c.peers) {
        EXPECT_GE(p->executed(), 2000u);
        EXPECT_EQ(p->session->state(), SessionState::Running);
    }
    EXPECT_TRUE(c.tracesAgree());
}

}  // namespace
}  // namespace nettest

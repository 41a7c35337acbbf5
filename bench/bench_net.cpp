// Network play: what the lockstep adds to each step (the records packed, authenticated, checked
// and taken in), the spread of the step times of two machines on the loopback, and the input
// delay a 50 ms round trip needs (the smallest with which the steps never wait).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "net/fault_socket.h"
#include "net/lockstep.h"
#include "net/messages.h"
#include "net/packet.h"
#include "net/session.h"
#include "platform/net_crypto.h"
#include "platform/process/process_services.h"
#include "platform/udp_socket.h"

namespace {

using namespace vtr;

net::SessionKeys benchKeys() {
    net::SessionKeys k;
    k.macKey.fill(0x33);
    k.sessionId = 0xB0B0;
    return k;
}

// One step's traffic of a two-player flight, both ends: the sender packs its newest records
// (with the redundant ones the other side has not confirmed, here 4), writes and signs the
// packet; the receiver checks it, decodes it and takes the records in.
void BM_StepPackAuthCheck(benchmark::State& state) {
    const net::SessionKeys keys = benchKeys();
    const int unconfirmed = static_cast<int>(state.range(0));
    net::Lockstep receiver(0b11, 0, 3);
    uint32_t tick = 3;
    std::vector<net::StepRecord> history;
    for (auto _ : state) {
        net::StepRecord r;
        r.input[0] = static_cast<uint8_t>(tick);
        history.push_back(r);
        net::Inputs m;
        m.executed = tick;
        m.have = {tick, tick + 1};
        net::InputBlock b;
        b.player = 1;
        const size_t n = std::min<size_t>(history.size(), static_cast<size_t>(unconfirmed));
        b.first = tick + 1 - static_cast<uint32_t>(n);
        b.records.assign(history.end() - static_cast<std::ptrdiff_t>(n), history.end());
        m.blocks.push_back(std::move(b));
        const std::vector<uint8_t> packet =
            net::writePacket(keys, net::MessageType::Inputs, 1, tick, net::encodeMessage(m));
        net::PacketHeader header;
        std::span<const uint8_t> payload;
        if (net::readPacket(keys, packet, header, payload) != net::PacketCheck::Ok)
            state.SkipWithError("packet refused");
        const std::optional<net::Message> back = net::decodeMessage(header.type, payload);
        for (const net::InputBlock& block : std::get<net::Inputs>(*back).blocks)
            receiver.receive(block.player, block.first, block.records);
        receiver.submitLocal({});
        receiver.stepDone();
        if (history.size() > 64)
            history.erase(history.begin(), history.begin() + 32);
        ++tick;
        benchmark::DoNotOptimize(packet.data());
    }
    state.counters["packet_bytes"] =
        static_cast<double>(net::kPacketHeaderSize + net::kPacketMacSize + 4 + 1 + 8 + 1 + 6 +
                            unconfirmed * net::kStepRecordSize + 2);
}
BENCHMARK(BM_StepPackAuthCheck)->Arg(4)->Arg(12);

void BM_HmacSha256(benchmark::State& state) {
    const std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    const net::SessionKeys keys = benchKeys();
    platform::Sha256Digest mac;
    for (auto _ : state) {
        platform::hmacSha256(keys.macKey, data, mac);
        benchmark::DoNotOptimize(mac.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HmacSha256)->Arg(128)->Arg(1200);

struct Machine {
    std::unique_ptr<platform::UdpSocket> raw;
    std::unique_ptr<net::FaultSocket> socket;
    std::unique_ptr<net::NetSession> session;
    uint64_t accumulator = 0;
    uint64_t waits = 0;  // frames on which a due step had to wait
    std::vector<uint64_t> stepTimes;
};

std::vector<std::unique_ptr<Machine>> makePair(uint64_t* clock, int inputDelay) {
    std::vector<std::unique_ptr<Machine>> m;
    net::SessionConfig config;
    config.programVersion = "bench";
    config.inputDelay = inputDelay;
    std::string error;
    for (int i = 0; i < 2; ++i) {
        auto x = std::make_unique<Machine>();
        x->raw = platform::openUdpSocket(platform::UdpEndpoint::kLoopback, 0, error);
        x->socket = std::make_unique<net::FaultSocket>(
            *x->raw, [clock] { return *clock; }, static_cast<uint32_t>(17 + i));
        m.push_back(std::move(x));
    }
    m[0]->session = net::NetSession::host(*m[0]->socket, benchKeys(), config, *clock);
    m[1]->session = net::NetSession::join(
        *m[1]->socket, benchKeys(), {platform::UdpEndpoint::kLoopback, m[0]->raw->localPort()},
        config, *clock);
    return m;
}

// Runs one frame of a machine: the steps its clock has made due, as the flight would.
void frame(Machine& m, uint64_t now, uint64_t frameNs) {
    m.session->poll(now);
    m.accumulator = std::min<uint64_t>(m.accumulator + frameNs, 250'000'000);
    while (m.accumulator >= net::kStepNanoseconds) {
        if (m.session->wantsLocalInput())
            m.session->submitLocalInput({}, {});
        if (!m.session->nextStep()) {
            ++m.waits;
            break;
        }
        m.session->stepDone();
        m.stepTimes.push_back(now);
        m.accumulator -= net::kStepNanoseconds;
    }
    m.session->flush(now);
}

// Two machines 50 ms apart (25 ms each way, ±3 ms) at 60 frames a second, on a clock of their
// own: how many frames had to wait for the other machine with each input delay.
void BM_InputDelayFor50msRoundTrip(benchmark::State& state) {
    const int delay = static_cast<int>(state.range(0));
    uint64_t waits = 0, frames = 0;
    for (auto _ : state) {
        uint64_t clock = 1'000'000'000;
        auto pair = makePair(&clock, delay);
        for (auto& m : pair)
            m->socket->faults = {0, 0, 25'000'000, 3'000'000, false};
        const uint64_t frameNs = 16'666'667;
        for (int i = 0; i < 120; ++i) {
            clock += frameNs;
            for (auto& m : pair)
                frame(*m, clock, frameNs);
        }
        pair[0]->session->start();
        // Half a minute of flight; the first two seconds, while the joiner hears of the start
        // and the machines settle, are not counted.
        for (int i = 0; i < 1920; ++i) {
            if (i == 120)
                for (auto& m : pair)
                    m->waits = 0;
            clock += frameNs;
            for (auto& m : pair)
                frame(*m, clock, frameNs);
        }
        for (auto& m : pair)
            waits += m->waits;
        frames += 1800;
        // The round trip as the session measures it includes the frames the packets wait for.
        state.counters["delay_chosen_for_measured"] =
            pair[0]->session->inputDelay() > 0
                ? net::inputDelayForRoundTrips({pair[0]->session->roundTrip(1)})
                : 0;
        state.counters["measured_rtt_ms"] =
            static_cast<double>(pair[0]->session->roundTrip(1)) / 1e6;
    }
    state.counters["waiting_frames_per_minute"] =
        static_cast<double>(waits) / static_cast<double>(frames) * 3600.0 / 2.0;
}
BENCHMARK(BM_InputDelayFor50msRoundTrip)
    ->DenseRange(1, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Two machines on the loopback, each in its own thread on the system clock at 40 steps a
// second: the spread of the joiner's step-to-step times.
void BM_LoopbackStepJitter(benchmark::State& state) {
    for (auto _ : state) {
        uint64_t clock = platform::steadyNanoseconds();
        auto pair = makePair(&clock, 0);
        for (int i = 0; i < 60; ++i) {
            clock = platform::steadyNanoseconds();
            for (auto& m : pair)
                frame(*m, clock, 0);
            platform::sleepForMilliseconds(5);
        }
        pair[0]->session->start();
        std::vector<std::thread> threads;
        for (auto& mp : pair) {
            Machine* m = mp.get();
            threads.emplace_back([m] {
                uint64_t last = platform::steadyNanoseconds();
                while (m->stepTimes.size() < 200) {
                    const uint64_t now = platform::steadyNanoseconds();
                    frame(*m, now, now - last);
                    last = now;
                    m->raw->wait(1);
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        const std::vector<uint64_t>& times = pair[1]->stepTimes;
        double sum = 0, sum2 = 0, worst = 0;
        int n = 0;
        for (size_t i = 41; i < times.size(); ++i) {
            const double gap = static_cast<double>(times[i] - times[i - 1]) / 1e6;
            sum += gap;
            sum2 += gap * gap;
            worst = std::max(worst, gap);
            ++n;
        }
        const double mean = sum / n;
        state.counters["step_gap_mean_ms"] = mean;
        state.counters["step_gap_stddev_ms"] = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
        state.counters["step_gap_max_ms"] = worst;
        state.counters["joiner_waits"] = static_cast<double>(pair[1]->waits);
    }
}
BENCHMARK(BM_LoopbackStepJitter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

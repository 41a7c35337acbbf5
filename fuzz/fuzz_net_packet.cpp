// The network packet reader and the session behind it on any bytes. A datagram is checked and,
// when authentic, decoded; a payload that decodes writes back to the very same bytes; and a host
// session fed authentic but arbitrary packets (a member of the session gone wrong) keeps its
// state consistent and never asks for a step that is not there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <span>
#include <vector>

#include "net/fuzz_keys.h"
#include "net/messages.h"
#include "net/packet.h"
#include "net/session.h"
#include "platform/udp_socket.h"

namespace {

using namespace vtr;

// Stands in for the network inside one process: the test queues datagrams in `in`, the session
// takes them from the front through receive, and what it sends is measured and counted but goes
// nowhere.
class QueueSocket : public platform::UdpSocket {
public:
    struct Datagram {
        platform::UdpEndpoint from;
        std::vector<uint8_t> bytes;
    };
    std::deque<Datagram> in;
    size_t sent = 0;

    bool send(const platform::UdpEndpoint&, std::span<const uint8_t> bytes) override {
        // A packet above the size limit is a failure of the sender, so the run ends here.
        if (bytes.size() > net::kMaxPacketSize)
            std::abort();
        ++sent;
        return true;
    }
    std::optional<size_t> receive(platform::UdpEndpoint& from, std::span<uint8_t> buffer) override {
        if (in.empty())
            return std::nullopt;
        Datagram d = std::move(in.front());
        in.pop_front();
        from = d.from;
        // The copy stops at the buffer's end, but the return value is the datagram's full length,
        // so a caller can tell that one was cut.
        const size_t n = std::min(d.bytes.size(), buffer.size());
        std::copy(d.bytes.begin(), d.bytes.begin() + static_cast<std::ptrdiff_t>(n),
                  buffer.begin());
        return d.bytes.size();
    }
    bool wait(int) override { return !in.empty(); }
    uint16_t localPort() const override { return net::kDefaultPort; }
};

void datagram(std::span<const uint8_t> bytes) {
    net::PacketHeader header;
    std::span<const uint8_t> payload;
    if (net::readPacket(net::fuzzSessionKeys(), bytes, header, payload) != net::PacketCheck::Ok)
        return;
    // The payload must begin inside the input, and header, payload and MAC together must account
    // for each byte of it.
    if (payload.data() < bytes.data() ||
        payload.size() + net::kPacketHeaderSize + net::kPacketMacSize != bytes.size())
        std::abort();
    net::decodeMessage(header.type, payload);
}

// The first byte picks the message type and the rest is the body, so decoding is reached without a
// valid MAC.
void payload(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return;
    const auto type = static_cast<net::MessageType>(bytes[0]);
    const std::span<const uint8_t> body = bytes.subspan(1);
    const std::optional<net::Message> m = net::decodeMessage(type, body);
    if (!m)
        return;
    if (net::messageType(*m) != type)
        std::abort();
    const std::vector<uint8_t> again = net::encodeMessage(*m);
    // Both ranges are given with their ends, so an encoding that is merely longer or shorter also
    // fails.
    if (!std::equal(again.begin(), again.end(), body.begin(), body.end()))
        std::abort();
}

// The script is a row of records: a flag byte, a length in two bytes with the low one first, then
// that many bytes. For example 01 05 00 announces five bytes to be sent as an authentic packet.
void session(std::span<const uint8_t> script) {
    const net::SessionKeys keys = net::fuzzSessionKeys();
    QueueSocket socket;
    net::SessionConfig config;
    config.programVersion = "fuzz";
    config.missionId = "M01";
    config.mode = net::GameMode::HeadToHead;
    uint64_t now = 1'000'000'000;
    std::unique_ptr<net::NetSession> host = net::NetSession::host(socket, keys, config, now);
    host->setStateHash([] { return uint64_t{7}; });
    const platform::UdpEndpoint joiners[2] = {{0x7F000002, 5000}, {0x7F000003, 5001}};
    // Goes up with each packet written under the keys, so no two of them share a number.
    uint64_t sequence = 1;
    size_t pos = 0;
    while (pos + 3 <= script.size()) {
        const uint8_t flags = script[pos];
        const size_t length = script[pos + 1] | (size_t{script[pos + 2]} << 8);
        pos += 3;
        // A length beyond the script's end is cut to what is left, which also ends the loop.
        const std::span<const uint8_t> bytes =
            script.subspan(pos, std::min(length, script.size() - pos));
        pos += bytes.size();
        // Flag 8 makes the clock jump 250 times as far as a usual round, to reach what depends on
        // elapsed time.
        now += (flags & 8) ? 5'000'000'000ull : 20'000'000ull;
        if (flags & 4)
            host->start();
        std::vector<uint8_t> d;
        // An authentic packet needs two bytes for the type and the next header argument; a shorter
        // record goes out raw.
        if ((flags & 1) && bytes.size() >= 2)
            d = net::writePacket(keys, static_cast<net::MessageType>(bytes[0]), bytes[1],
                                 sequence++, bytes.subspan(2));
        else
            d.assign(bytes.begin(), bytes.end());
        socket.in.push_back({joiners[(flags >> 1) & 1], std::move(d)});
        host->poll(now);
        // At most eight steps a round, so a session that keeps offering steps cannot hold the
        // loop.
        for (int i = 0; i < 8; ++i) {
            if (host->wantsLocalInput())
                host->submitLocalInput(net::StepInput{}, {});
            const std::optional<net::ReadyStep> step = host->nextStep();
            if (!step)
                break;
            // Bit 0 must be set in each ready step, and its tick must equal the count executed so
            // far, which is why the check comes before stepDone.
            if (!(step->present & 1) || step->tick != host->lockstep()->executed())
                std::abort();
            host->stepDone();
        }
        host->flush(now);
        while (host->nextEvent()) {
        }
        const net::NetStats& s = host->stats();
        // A received packet may be in neither count yet, but must not be in both.
        if (s.accepted + s.dropped() > s.received)
            std::abort();
        if (host->players().empty() || host->players()[0].slot != 0)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    switch (static_cast<net::FuzzMode>(data[0] % 3)) {
        case net::FuzzMode::Datagram:
            datagram(rest);
            break;
        case net::FuzzMode::Payload:
            payload(rest);
            break;
        case net::FuzzMode::Session:
            session(rest);
            break;
    }
    return 0;
}

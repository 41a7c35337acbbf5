// A UdpSocket that loses, delays, reorders, duplicates and cuts off datagrams on their way out,
// after a seeded random generator and the caller's clock: the session's behaviour on a bad
// network, reproducible in a test or a benchmark on the loopback.
#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "platform/udp_socket.h"

namespace vtr::net {

struct NetFaults {
    double loss = 0;           // share of datagrams lost, 0..1
    double duplicate = 0;      // share sent twice
    uint64_t delayNs = 0;      // added to each datagram's way
    uint64_t jitterNs = 0;     // ± this, evenly spread (so datagrams overtake each other)
    bool partitioned = false;  // nothing goes out and nothing comes in
};

class FaultSocket : public platform::UdpSocket {
public:
    FaultSocket(platform::UdpSocket& inner, std::function<uint64_t()> clock, uint32_t seed);

    NetFaults faults;

    bool send(const platform::UdpEndpoint& to, std::span<const uint8_t> bytes) override;
    std::optional<size_t> receive(platform::UdpEndpoint& from, std::span<uint8_t> buffer) override;
    bool wait(int timeoutMs) override;
    uint16_t localPort() const override { return inner_.localPort(); }

    // Sends the held datagrams whose time has come.
    void release();
    uint64_t lost() const { return lost_; }

private:
    struct Held {
        uint64_t due;
        uint64_t order;
        platform::UdpEndpoint to;
        std::vector<uint8_t> bytes;
        bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    void hold(const platform::UdpEndpoint& to, std::span<const uint8_t> bytes);

    platform::UdpSocket& inner_;
    std::function<uint64_t()> clock_;
    std::mt19937 random_;
    std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held_;
    uint64_t order_ = 0;
    uint64_t lost_ = 0;
};

}  // namespace vtr::net

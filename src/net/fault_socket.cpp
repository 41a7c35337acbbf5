/*
 * Passes datagrams to an inner socket through a queue ordered by due time: send draws loss and
 * duplication, hold stamps each copy with the clock plus a delay, and release hands on what is
 * due. No thread or timer runs here, so held datagrams move only inside a call to this class.
 */
#include "net/fault_socket.h"

#include <utility>

namespace vtr::net {

FaultSocket::FaultSocket(platform::UdpSocket& inner, std::function<uint64_t()> clock, uint32_t seed)
    : inner_(inner), clock_(std::move(clock)), random_(seed) {}

void FaultSocket::hold(const platform::UdpEndpoint& to, std::span<const uint8_t> bytes) {
    uint64_t delay = faults.delayNs;
    if (faults.jitterNs > 0) {
        // Drawing from 0 to twice the jitter and then subtracting it keeps the arithmetic
        // unsigned: delay 10, jitter 30 and a draw of 5 give 15, which becomes 0 instead of
        // wrapping.
        std::uniform_int_distribution<uint64_t> spread(0, 2 * faults.jitterNs);
        delay = delay + spread(random_);
        delay = delay > faults.jitterNs ? delay - faults.jitterNs : 0;
    }
    // The running order_ breaks ties, so datagrams due at the same instant leave in the order they
    // were queued.
    held_.push({clock_() + delay, order_++, to, {bytes.begin(), bytes.end()}});
}

bool FaultSocket::send(const platform::UdpEndpoint& to, std::span<const uint8_t> bytes) {
    release();
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (faults.partitioned || chance(random_) < faults.loss) {
        ++lost_;
        return true;  // as a real network: the sender never knows
    }
    hold(to, bytes);
    if (chance(random_) < faults.duplicate)
        hold(to, bytes);
    release();
    return true;
}

void FaultSocket::release() {
    const uint64_t now = clock_();
    while (!held_.empty() && held_.top().due <= now) {
        // h refers to the queue's own element, so the pop has to come after the send.
        const Held& h = held_.top();
        if (faults.partitioned)
            ++lost_;
        else
            inner_.send(h.to, h.bytes);
        held_.pop();
    }
}

std::optional<size_t> FaultSocket::receive(platform::UdpEndpoint& from, std::span<uint8_t> buffer) {
    release();
    for (;;) {
        const std::optional<size_t> n = inner_.receive(from, buffer);
        if (!n || !faults.partitioned)
            return n;
        // Keeps reading until the inner socket has nothing left, so datagrams read during a
        // partition do not turn up after it.
        ++lost_;
    }
}

bool FaultSocket::wait(int timeoutMs) {
    release();
    return inner_.wait(timeoutMs);
}

}  // namespace vtr::net

// Datagrams over UDP/IPv4, in the program's terms. The network session uses nothing else of the
// system's network: one non-blocking socket, addresses as numbers, and a wait for the next
// datagram. BSD sockets implement it on Linux, Winsock on Windows (net_posix/, net_win32/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vtr::platform {

struct UdpEndpoint {
    uint32_t address = 0;  // IPv4, 127.0.0.1 = 0x7F000001
    uint16_t port = 0;
    bool operator==(const UdpEndpoint&) const = default;

    static constexpr uint32_t kLoopback = 0x7F000001u;
    static constexpr uint32_t kAny = 0;
    // "a.b.c.d:port".
    std::string text() const;
};

class UdpSocket {
public:
    virtual ~UdpSocket() = default;
    // Sends one datagram; false when the system refused it (a full buffer counts as a loss).
    virtual bool send(const UdpEndpoint& to, std::span<const uint8_t> bytes) = 0;
    // Takes the next waiting datagram into buffer without blocking; nothing when none waits. The
    // size is the datagram's own: larger than the buffer means it was cut to the buffer.
    virtual std::optional<size_t> receive(UdpEndpoint& from, std::span<uint8_t> buffer) = 0;
    // Waits up to timeoutMs for a datagram; true when one waits.
    virtual bool wait(int timeoutMs) = 0;
    // The port the socket is bound to.
    virtual uint16_t localPort() const = 0;
};

// A socket bound to bindAddress:port (port 0: one the system picks). Null with the reason in error
// when the system refuses (the port is taken, no network stack).
std::unique_ptr<UdpSocket> openUdpSocket(uint32_t bindAddress, uint16_t port, std::string& error);

// "host", "host:port", "a.b.c.d" or "a.b.c.d:port" to an IPv4 endpoint (defaultPort when none is
// given). Names go through the system's resolver. Nothing, with the reason in error, on failure.
std::optional<UdpEndpoint> resolveUdpEndpoint(const std::string& text, uint16_t defaultPort,
                                              std::string& error);

}  // namespace vtr::platform

// UdpSocket over BSD sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/udp_socket.h"

namespace vtr::platform {

namespace {

sockaddr_in toSockaddr(const UdpEndpoint& endpoint) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(endpoint.address);
    a.sin_port = htons(endpoint.port);
    return a;
}

// Owns the descriptor from construction on: the destructor closes it. openUdpSocket() hands over
// one that is already bound and non-blocking, which send() and receive() rely on to return at
// once.
class PosixUdpSocket : public UdpSocket {
public:
    PosixUdpSocket(int fd, uint16_t port) : fd_(fd), port_(port) {}
    ~PosixUdpSocket() override { close(fd_); }

    bool send(const UdpEndpoint& to, std::span<const uint8_t> bytes) override {
        const sockaddr_in a = toSockaddr(to);
        for (;;) {
            const ssize_t n = sendto(fd_, bytes.data(), bytes.size(), 0,
                                     reinterpret_cast<const sockaddr*>(&a), sizeof a);
            if (n >= 0)
                return static_cast<size_t>(n) == bytes.size();
            // A signal that interrupts the call is no failure, so the send is tried again. Other
            // errors, a full send buffer among them, return false and the datagram is not queued
            // for later.
            if (errno != EINTR)
                return false;
        }
    }

    std::optional<size_t> receive(UdpEndpoint& from, std::span<uint8_t> buffer) override {
        for (;;) {
            // Reset on each pass, because recvfrom reads length as the room available and
            // overwrites it with the size it used.
            sockaddr_in a{};
            socklen_t length = sizeof a;
            // MSG_TRUNC: the datagram's own size even when it did not fit.
            const ssize_t n = recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&a), &length);
            if (n >= 0) {
                if (a.sin_family != AF_INET)
                    continue;
                from.address = ntohl(a.sin_addr.s_addr);
                from.port = ntohs(a.sin_port);
                // May exceed the buffer: a 1500-byte datagram read into 1200 bytes returns 1500,
                // so the caller must compare the result with the buffer size before using the
                // bytes. An empty datagram returns 0, which is distinct from nullopt.
                return static_cast<size_t>(n);
            }
            // An ICMP error from an earlier send is reported here on some systems: not a
            // datagram, and no reason to stop reading.
            if (errno == EINTR || errno == ECONNREFUSED)
                continue;
            // Also the normal end of a read loop: with nothing waiting, the non-blocking socket
            // fails with EAGAIN. from is left unchanged.
            return std::nullopt;
        }
    }

    bool wait(int timeoutMs) override {
        pollfd p{fd_, POLLIN, 0};
        // poll takes a negative timeout as "wait forever"; here it becomes a plain check without
        // waiting.
        const int r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        // poll also wakes for an error state alone, which does not count as a datagram to read. An
        // interrupted wait returns false before its time is up.
        return r > 0 && (p.revents & POLLIN) != 0;
    }

    uint16_t localPort() const override { return port_; }

private:
    int fd_;
    uint16_t port_;
};

}  // namespace

std::unique_ptr<UdpSocket> openUdpSocket(uint32_t bindAddress, uint16_t port, std::string& error) {
    // SOCK_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
        return nullptr;
    }
    const sockaddr_in a = toSockaddr({bindAddress, port});
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        error = "cannot use UDP port " + std::to_string(port) + ": " + std::strerror(errno);
        // The message is built before close(), which may overwrite errno.
        close(fd);
        return nullptr;
    }
    // The flags are read first so that O_NONBLOCK is added to those already set.
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = std::string("cannot make the UDP socket non-blocking: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // Asked back from the system because port 0 lets bind choose a free port; localPort() then
    // gives the real one.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        error = std::string("cannot read the UDP socket's port: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    return std::make_unique<PosixUdpSocket>(fd, ntohs(bound.sin_port));
}

std::optional<UdpEndpoint> resolveUdpEndpoint(const std::string& text, uint16_t defaultPort,
                                              std::string& error) {
    std::string host = text;
    uint16_t port = defaultPort;
    // "host:7000" gives host "host" and port 7000; text without a colon keeps defaultPort.
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        unsigned long value = 0;
        // At most five digits keep value at or below 99999, so the range check below sees the true
        // number: "70000" is refused there. Longer text has already cleared ok, whatever value
        // becomes.
        bool ok = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            ok = ok && c >= '0' && c <= '9';
            value = value * 10 + static_cast<unsigned long>(c - '0');
        }
        if (!ok || value == 0 || value > 65535) {
            error = "not a port number: " + digits;
            return std::nullopt;
        }
        port = static_cast<uint16_t>(value);
    }
    if (host.empty()) {
        error = "no address given";
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // A name may need a DNS lookup, which blocks the calling thread. No service is passed, so the
    // port comes from the text or the default.
    const int r = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (r != 0 || !found) {
        error = "cannot find " + host + ": " + gai_strerror(r);
        return std::nullopt;
    }
    UdpEndpoint endpoint;
    // The first result is taken. The AF_INET hint is what makes the cast to sockaddr_in valid, and
    // the address must be copied out before freeaddrinfo() releases the list.
    endpoint.address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    endpoint.port = port;
    freeaddrinfo(found);
    return endpoint;
}

}  // namespace vtr::platform

// UdpSocket over Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/udp_socket.h"

namespace vtr::platform {

namespace {

// Winsock is started once for the process and left running until it ends.
bool startWinsock(std::string& error) {
    // Set on the first call, with concurrent callers waiting for it. WSAStartup returns its error
    // code directly, and a failure is remembered: later calls report the same code without trying
    // again.
    static int result = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (result != 0)
        error = "cannot start Winsock (error " + std::to_string(result) + ")";
    return result == 0;
}

// Converts from the host byte order of UdpEndpoint to the network order of the socket calls: port
// 7000 (0x1B58) is stored as the bytes 1B 58.
sockaddr_in toSockaddr(const UdpEndpoint& endpoint) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(endpoint.address);
    a.sin_port = htons(endpoint.port);
    return a;
}

// Owns the socket and closes it in the destructor. It expects a socket that is already bound and
// non-blocking, as openUdpSocket() makes it; on a blocking one, receive() would hang when no
// datagram is waiting.
class WinsockUdpSocket : public UdpSocket {
public:
    WinsockUdpSocket(SOCKET s, uint16_t port) : socket_(s), port_(port) {}
    ~WinsockUdpSocket() override { closesocket(socket_); }

    bool send(const UdpEndpoint& to, std::span<const uint8_t> bytes) override {
        const sockaddr_in a = toSockaddr(to);
        const int n = sendto(socket_, reinterpret_cast<const char*>(bytes.data()),
                             static_cast<int>(bytes.size()), 0,
                             reinterpret_cast<const sockaddr*>(&a), sizeof a);
        // SOCKET_ERROR is -1 and never equals the size, so failures, a full send buffer included,
        // come out as false without a separate test.
        return n == static_cast<int>(bytes.size());
    }

    std::optional<size_t> receive(UdpEndpoint& from, std::span<uint8_t> buffer) override {
        for (;;) {
            sockaddr_in a{};
            // In and out parameter: the room for the address going in, the size used coming out,
            // so it is set again on each pass.
            int length = sizeof a;
            const int n = recvfrom(socket_, reinterpret_cast<char*>(buffer.data()),
                                   static_cast<int>(buffer.size()), 0,
                                   reinterpret_cast<sockaddr*>(&a), &length);
            if (n == SOCKET_ERROR) {
                const int e = WSAGetLastError();
                // A datagram larger than the buffer: its first bytes are there, and one more
                // than the buffer tells the caller it was cut.
                if (e == WSAEMSGSIZE) {
                    from.address = ntohl(a.sin_addr.s_addr);
                    from.port = ntohs(a.sin_port);
                    // Winsock does not tell the datagram's real size here. With a 1200-byte buffer
                    // the result is 1201 however long the datagram was, so a caller may test for
                    // "larger than the buffer" but not read it as a length.
                    return buffer.size() + 1;
                }
                // An ICMP "port unreachable" for an earlier send: not a datagram.
                if (e == WSAECONNRESET || e == WSAENETRESET)
                    continue;
                // The usual case is WSAEWOULDBLOCK, meaning that nothing is waiting; other errors
                // look the same to the caller. from is not written on this path.
                return std::nullopt;
            }
            from.address = ntohl(a.sin_addr.s_addr);
            from.port = ntohs(a.sin_port);
            // Zero is a valid result, an empty datagram, and differs from nullopt.
            return static_cast<size_t>(n);
        }
    }

    bool wait(int timeoutMs) override {
        WSAPOLLFD p{};
        p.fd = socket_;
        p.events = POLLRDNORM;
        // A negative timeout would make WSAPoll wait without limit, so it is raised to 0 and the
        // call just checks.
        const int r = WSAPoll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        // An error state can also wake the poll; without the readable flag it is not reported as a
        // datagram.
        return r > 0 && (p.revents & POLLRDNORM) != 0;
    }

    uint16_t localPort() const override { return port_; }

private:
    SOCKET socket_;
    uint16_t port_;
};

}  // namespace

std::unique_ptr<UdpSocket> openUdpSocket(uint32_t bindAddress, uint16_t port, std::string& error) {
    // Winsock must be running before the first socket call; startWinsock() has already filled in
    // error when it fails.
    if (!startWinsock(error))
        return nullptr;
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        error = "cannot open a UDP socket (error " + std::to_string(WSAGetLastError()) + ")";
        return nullptr;
    }
    // Without this an ICMP "port unreachable" makes the next receive fail (a peer that quit
    // would look like a broken socket).
    BOOL reportReset = FALSE;
    // WSAIoctl needs somewhere to store the byte count when no OVERLAPPED structure is given,
    // though the value is not used.
    DWORD returned = 0;
    // The result is not checked, since the socket works without the setting: receive() skips
    // WSAECONNRESET by itself.
    WSAIoctl(s, _WSAIOW(IOC_VENDOR, 12), &reportReset, sizeof reportReset, nullptr, 0, &returned,
             nullptr, nullptr);
    const sockaddr_in a = toSockaddr({bindAddress, port});
    if (bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        error = "cannot use UDP port " + std::to_string(port) + " (error " +
                std::to_string(WSAGetLastError()) + ")";
        // Closed after the message is built, because closesocket() may replace the code that
        // WSAGetLastError() returns. Each later failure closes the socket too, as no object owns
        // it yet.
        closesocket(s);
        return nullptr;
    }
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        error = "cannot make the UDP socket non-blocking";
        closesocket(s);
        return nullptr;
    }
    // With port 0 bind picks a free port, so the actual number is read back for localPort().
    sockaddr_in bound{};
    int length = sizeof bound;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        error = "cannot read the UDP socket's port";
        closesocket(s);
        return nullptr;
    }
    // From here the object owns the socket and closes it.
    return std::make_unique<WinsockUdpSocket>(s, ntohs(bound.sin_port));
}

std::optional<UdpEndpoint> resolveUdpEndpoint(const std::string& text, uint16_t defaultPort,
                                              std::string& error) {
    std::string host = text;
    uint16_t port = defaultPort;
    // Splits at the last colon: "host:7000" becomes "host" and 7000, "host:" fails for lack of
    // digits, and ":7000" passes the port check but is refused for its empty host.
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        unsigned long value = 0;
        // The limit of five digits bounds value to 99999, well inside unsigned long. A non-digit
        // clears ok for good, so the value computed from it is never used.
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
    // A name can be resolved before any socket has been opened, and getaddrinfo needs Winsock
    // running as well.
    if (!startWinsock(error))
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Blocks while a name is looked up. On success it allocates a list that has to be freed.
    const int r = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (r != 0 || !found) {
        error = "cannot find " + host + " (error " + std::to_string(r) + ")";
        return std::nullopt;
    }
    UdpEndpoint endpoint;
    // Takes the first address of the list; the cast holds because the hints ask for IPv4. The port
    // field of the result is not used, as no service was passed.
    endpoint.address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    endpoint.port = port;
    freeaddrinfo(found);
    return endpoint;
}

}  // namespace vtr::platform

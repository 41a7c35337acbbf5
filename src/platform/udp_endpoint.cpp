#include <string>

#include "platform/udp_socket.h"

namespace vtr::platform {

std::string UdpEndpoint::text() const {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + ":" +
           std::to_string(port);
}

}  // namespace vtr::platform

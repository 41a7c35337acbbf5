// The fixed session keys the packet fuzz target and its seeds share, so that seed packets pass
// the MAC and the fuzzer can reach the message readers and the session behind it.
#pragma once

#include "net/packet.h"

namespace vtr::net {

inline SessionKeys fuzzSessionKeys() {
    SessionKeys keys;
    keys.macKey.fill(0x42);
    keys.sessionId = 0x0123456789ABCDEFull;
    return keys;
}

// The fuzz input's first byte chooses what the rest is.
enum class FuzzMode : uint8_t {
    Datagram = 0,  // one datagram for readPacket()
    Payload = 1,   // a message type byte and a payload for decodeMessage()
    Session = 2,   // a script of datagrams for a host session (below)
};
// A Session script is a list of chunks {u8 flags, u16 length (little-endian), bytes}:
//   flags bit 0: the bytes are {u8 type, u8 sender, payload} and are sent as an authentic packet
//                (the next sequence number, the fuzz keys), else they are sent as they are
//   flags bit 1: from the second joiner's address instead of the first's
//   flags bit 2: the host starts the flight before this chunk
//   flags bit 3: the host's clock moves 5 s before this chunk (else 20 ms)

}  // namespace vtr::net

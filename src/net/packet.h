// The datagram around every message: a fixed header naming the protocol version, the session
// and the sender's sequence number, the payload, and an HMAC-SHA-256 over both under the key
// the join code gives. Nothing of a packet is trusted before readPacket() has checked all of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/messages.h"

namespace vtr::net {

constexpr uint8_t kProtocolVersion = 1;
constexpr std::array<uint8_t, 4> kPacketMagic = {'V', 'T', 'R', 'N'};
constexpr size_t kPacketHeaderSize = 26;
constexpr size_t kPacketMacSize = 32;
// Below the path MTU of any usual network, so a packet never travels in fragments.
constexpr size_t kMaxPacketSize = 1200;
constexpr size_t kMaxPayloadSize = kMaxPacketSize - kPacketHeaderSize - kPacketMacSize;
// The sender field of a joiner that has no slot yet.
constexpr uint8_t kNoSlot = 0xFF;

struct SessionKeys {
    std::array<uint8_t, 32> macKey{};
    uint64_t sessionId = 0;
};

struct PacketHeader {
    uint8_t version = kProtocolVersion;
    MessageType type = MessageType::Hello;
    uint8_t sender = kNoSlot;
    uint64_t session = 0;
    uint64_t sequence = 0;
    uint16_t length = 0;
};

// What readPacket() found, in the order it checks.
enum class PacketCheck {
    Ok,
    WrongSize,     // shorter than header and MAC, longer than kMaxPacketSize, or a length field
                   // that disagrees with the datagram
    NotOurs,       // another protocol's datagram (no magic)
    WrongVersion,  // another version of this protocol
    WrongSession,  // another session's packet
    BadMac,        // forged or damaged
    UnknownType,   // authentic, but a message type this version does not have
};

// The whole datagram for a payload; empty when the payload is too long or the MAC cannot be made.
std::vector<uint8_t> writePacket(const SessionKeys& keys, MessageType type, uint8_t sender,
                                 uint64_t sequence, std::span<const uint8_t> payload);
// Checks a datagram; on Ok fills header and points payload into bytes.
PacketCheck readPacket(const SessionKeys& keys, std::span<const uint8_t> bytes,
                       PacketHeader& header, std::span<const uint8_t>& payload);

}  // namespace vtr::net

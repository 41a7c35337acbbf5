/*
 * Wraps a payload into a signed datagram and checks one on arrival. writePacket() lays out the
 * header, copies the payload behind it and appends a MAC over both. readPacket() runs the cheap
 * tests first and the MAC after them, and touches its output arguments only when every test has
 * passed. Both use the same fixed offsets, so a change of layout has to be made in both.
 */
#include "net/packet.h"

#include <algorithm>

#include "platform/net_crypto.h"

namespace vtr::net {

namespace {

void put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t get64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t{p[i]} << (8 * i);
    return v;
}

// Compares the MACs in time that does not depend on where they differ, so timing tells a forger
// nothing about how much of a guess was right.
bool sameMac(const uint8_t* a, const uint8_t* b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < kPacketMacSize; ++i)
        diff = static_cast<uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
}

}  // namespace

std::vector<uint8_t> writePacket(const SessionKeys& keys, MessageType type, uint8_t sender,
                                 uint64_t sequence, std::span<const uint8_t> payload) {
    // The limit is 1200 - 26 - 32 = 1142 bytes, which also fits the two-byte length field.
    if (payload.size() > kMaxPayloadSize)
        return {};
    std::vector<uint8_t> out(kPacketHeaderSize + payload.size() + kPacketMacSize);
    uint8_t* p = out.data();
    std::copy(kPacketMagic.begin(), kPacketMagic.end(), p);
    p[4] = kProtocolVersion;
    p[5] = static_cast<uint8_t>(type);
    p[6] = sender;
    p[7] = 0;
    put64(p + 8, keys.sessionId);
    put64(p + 16, sequence);
    // Low byte first: a length of 300, or 0x012C, is stored as 2C 01.
    p[24] = static_cast<uint8_t>(payload.size());
    p[25] = static_cast<uint8_t>(payload.size() >> 8);
    std::copy(payload.begin(), payload.end(), p + kPacketHeaderSize);
    platform::Sha256Digest mac;
    const size_t signedSize = kPacketHeaderSize + payload.size();
    if (!platform::hmacSha256(keys.macKey, std::span<const uint8_t>(out.data(), signedSize), mac))
        return {};
    std::copy(mac.begin(), mac.end(), p + signedSize);
    return out;
}

PacketCheck readPacket(const SessionKeys& keys, std::span<const uint8_t> bytes,
                       PacketHeader& header, std::span<const uint8_t>& payload) {
    // Tested before the size, so a short datagram of another protocol counts as foreign. One under
    // four bytes falls through to the size test.
    if (bytes.size() >= kPacketMagic.size() &&
        !std::equal(kPacketMagic.begin(), kPacketMagic.end(), bytes.begin()))
        return PacketCheck::NotOurs;
    if (bytes.size() < kPacketHeaderSize + kPacketMacSize || bytes.size() > kMaxPacketSize)
        return PacketCheck::WrongSize;
    const uint8_t* p = bytes.data();
    if (p[4] != kProtocolVersion)
        return PacketCheck::WrongVersion;
    if (get64(p + 8) != keys.sessionId)
        return PacketCheck::WrongSession;
    const size_t length = size_t{p[24]} | (size_t{p[25]} << 8);
    // The length has to match exactly, which also keeps the MAC read at p + signedSize inside the
    // datagram.
    if (kPacketHeaderSize + length + kPacketMacSize != bytes.size())
        return PacketCheck::WrongSize;
    platform::Sha256Digest mac;
    const size_t signedSize = kPacketHeaderSize + length;
    if (!platform::hmacSha256(keys.macKey, bytes.first(signedSize), mac) ||
        !sameMac(mac.data(), p + signedSize))
        return PacketCheck::BadMac;
    // Tested after the MAC, so a type byte damaged on the way is reported as BadMac.
    if (p[5] < static_cast<uint8_t>(MessageType::Hello) ||
        p[5] > static_cast<uint8_t>(MessageType::End) || p[7] != 0)
        return PacketCheck::UnknownType;
    header.version = p[4];
    header.type = static_cast<MessageType>(p[5]);
    header.sender = p[6];
    header.session = get64(p + 8);
    header.sequence = get64(p + 16);
    header.length = static_cast<uint16_t>(length);
    payload = bytes.subspan(kPacketHeaderSize, length);
    return PacketCheck::Ok;
}

}  // namespace vtr::net

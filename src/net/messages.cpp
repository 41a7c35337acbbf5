/*
 * Turns each session message into payload bytes and back. encodeMessage() visits the variant and
 * picks the encode() overload for the type it holds, which appends the fields to a Writer.
 * decodeMessage() goes from the type number to decodeAs(), which runs the matching decode() on a
 * Reader and then demands that no byte is left. The two overloads of a message must name the same
 * fields in the same order, because nothing in the payload labels them. Integers travel low byte
 * first, and texts and lists have a one-byte count in front.
 */
#include "net/messages.h"

#include <algorithm>
#include <type_traits>

namespace vtr::net {

namespace {

class Writer {
public:
    void u8(uint8_t v) { bytes.push_back(v); }
    void u32(uint32_t v) {
        // Lowest byte first whatever the machine's own order is: 0x01020304 goes out as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void text(const std::string& s, size_t limit) {
        // The size is taken after the cut, so the length byte matches what follows it. The limits
        // in use, 16 and 64, fit in that byte.
        const std::string t = wireText(s, limit);
        u8(static_cast<uint8_t>(t.size()));
        bytes.insert(bytes.end(), t.begin(), t.end());
    }
    std::vector<uint8_t> bytes;
};

// A cursor over a payload that checks the remaining length before each read. The first failure
// clears ok_ for good, so done() stays false even if a caller overlooks a false return.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : bytes_(b) {}
    bool u8(uint8_t& v) {
        if (left() < 1)
            return fail();
        v = bytes_[pos_++];
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4)
            return fail();
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t{bytes_[pos_++]} << (8 * i);
        return true;
    }
    bool u64(uint64_t& v) {
        if (left() < 8)
            return fail();
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t{bytes_[pos_++]} << (8 * i);
        return true;
    }
    bool text(std::string& s, size_t limit) {
        uint8_t n = 0;
        // left() is what remains after the length byte itself was read. A text over the limit is
        // refused here, not cut as Writer::text() does.
        if (!u8(n) || n > limit || left() < n)
            return fail();
        s.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second. The bad text is already in s by then, but decodeAs()
        // throws the whole message away.
        for (char c : s)
            if (c < 0x20 || c > 0x7E)
                return fail();
        return true;
    }
    // The subtraction cannot wrap, since pos_ moves only after a check that the bytes are there.
    size_t left() const { return bytes_.size() - pos_; }
    bool done() const { return ok_ && pos_ == bytes_.size(); }
    bool fail() {
        ok_ = false;
        return false;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

bool readMode(Reader& r, GameMode& mode) {
    uint8_t v = 0;
    // The range is checked before the cast, so mode only ever gets one of the two named values.
    if (!r.u8(v) || v > 1)
        return r.fail();
    mode = static_cast<GameMode>(v);
    return true;
}

void writePlayers(Writer& w, const std::vector<PlayerInfo>& players) {
    // The count and the loop below are cut at the same limit, so the count matches the entries
    // that follow.
    w.u8(static_cast<uint8_t>(std::min<size_t>(players.size(), kMaxPlayers)));
    for (size_t i = 0; i < players.size() && i < kMaxPlayers; ++i) {
        w.u8(players[i].slot);
        w.u8(players[i].side);
        w.text(players[i].name, kMaxNameLength);
    }
}

// Slots below kMaxPlayers, each once, in rising order; sides 0 or 1.
bool readPlayers(Reader& r, std::vector<PlayerInfo>& players) {
    uint8_t n = 0;
    if (!r.u8(n) || n == 0 || n > kMaxPlayers)
        return r.fail();
    players.resize(n);
    for (size_t i = 0; i < n; ++i) {
        PlayerInfo& p = players[i];
        // The reader has marked its own failure, so a plain false is enough here. A value that was
        // read but is out of range needs r.fail().
        if (!r.u8(p.slot) || !r.u8(p.side) || !r.text(p.name, kMaxNameLength))
            return false;
        // Comparing with the entry before proves both order and uniqueness: slots 0, 2, 2 fail at
        // the third entry.
        if (p.slot >= kMaxPlayers || p.side > 1 || (i > 0 && p.slot <= players[i - 1].slot))
            return r.fail();
    }
    return true;
}

void encode(Writer& w, const Hello& m) {
    w.u64(m.nonce);
    w.text(m.programVersion, kMaxTextLength);
    w.u64(m.archiveHash);
    w.u64(m.imageHash);
    w.text(m.name, kMaxNameLength);
}
bool decode(Reader& r, Hello& m) {
    return r.u64(m.nonce) && r.text(m.programVersion, kMaxTextLength) && r.u64(m.archiveHash) &&
           r.u64(m.imageHash) && r.text(m.name, kMaxNameLength);
}

void encode(Writer& w, const Accept& m) {
    w.u64(m.nonce);
    w.u8(m.slot);
    w.u8(static_cast<uint8_t>(m.mode));
    w.text(m.missionId, kMaxTextLength);
    w.text(m.programVersion, kMaxTextLength);
    w.u64(m.archiveHash);
    w.u64(m.imageHash);
}
bool decode(Reader& r, Accept& m) {
    if (!r.u64(m.nonce) || !r.u8(m.slot) || !readMode(r, m.mode) ||
        !r.text(m.missionId, kMaxTextLength) || !r.text(m.programVersion, kMaxTextLength) ||
        !r.u64(m.archiveHash) || !r.u64(m.imageHash))
        return false;
    // Slot 0 is the host's own.
    return (m.slot >= 1 && m.slot < kMaxPlayers) || r.fail();
}

void encode(Writer& w, const Refuse& m) {
    w.u64(m.nonce);
    w.u8(static_cast<uint8_t>(m.reason));
}
bool decode(Reader& r, Refuse& m) {
    uint8_t reason = 0;
    // The bounds are the first and last values of RefuseReason. A new reason needs the upper one
    // raised, or receivers drop the whole message.
    if (!r.u64(m.nonce) || !r.u8(reason) || reason < 1 || reason > 4)
        return r.fail();
    m.reason = static_cast<RefuseReason>(reason);
    return true;
}

void encode(Writer& w, const Lobby& m) {
    w.u64(m.hostTime);
    w.u8(static_cast<uint8_t>(m.mode));
    writePlayers(w, m.players);
}
bool decode(Reader& r, Lobby& m) {
    return r.u64(m.hostTime) && readMode(r, m.mode) && readPlayers(r, m.players);
}

void encode(Writer& w, const LobbyAck& m) {
    w.u64(m.echo);
}
bool decode(Reader& r, LobbyAck& m) {
    return r.u64(m.echo);
}

void encode(Writer& w, const Start& m) {
    w.u8(m.inputDelay);
    w.u8(static_cast<uint8_t>(m.mode));
    writePlayers(w, m.players);
}
bool decode(Reader& r, Start& m) {
    // encode() writes the delay as it is, so the host has to choose one from 1 to 60 or its Start
    // is refused here.
    if (!r.u8(m.inputDelay) || m.inputDelay < 1 || m.inputDelay > 60)
        return r.fail();
    return readMode(r, m.mode) && readPlayers(r, m.players);
}

// Each list goes behind its own count and is cut to the limit that decode() applies. An empty have
// list is written too, but decode() wants at least one entry, so the sender must fill it.
void encode(Writer& w, const Inputs& m) {
    w.u32(m.executed);
    w.u8(static_cast<uint8_t>(std::min<size_t>(m.have.size(), kMaxPlayers)));
    for (size_t i = 0; i < m.have.size() && i < kMaxPlayers; ++i)
        w.u32(m.have[i]);
    w.u8(static_cast<uint8_t>(std::min<size_t>(m.blocks.size(), kMaxPlayers)));
    for (size_t b = 0; b < m.blocks.size() && b < kMaxPlayers; ++b) {
        const InputBlock& block = m.blocks[b];
        w.u8(block.player);
        w.u32(block.first);
        // A longer block is cut, not split, so the records past the cut have to come in a later
        // packet.
        const size_t n = std::min(block.records.size(), kMaxBlockRecords);
        w.u8(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i) {
            w.u8(encodeControl(block.records[i].control));
            w.bytes.insert(w.bytes.end(), block.records[i].input.begin(),
                           block.records[i].input.end());
        }
    }
    w.u8(static_cast<uint8_t>(std::min(m.hashes.size(), kMaxHashReports)));
    for (size_t i = 0; i < m.hashes.size() && i < kMaxHashReports; ++i) {
        w.u32(m.hashes[i].worldStep);
        w.u64(m.hashes[i].hash);
    }
    w.u8(static_cast<uint8_t>(std::min<size_t>(m.departures.size(), kMaxPlayers)));
    for (size_t i = 0; i < m.departures.size() && i < kMaxPlayers; ++i) {
        w.u8(m.departures[i].player);
        w.u32(m.departures[i].endTick);
        w.u8(static_cast<uint8_t>(m.departures[i].reason));
    }
}
bool decode(Reader& r, Inputs& m) {
    uint8_t n = 0;
    if (!r.u32(m.executed) || !r.u8(n) || n == 0 || n > kMaxPlayers)
        return r.fail();
    // The count is already within its limit, so a payload cannot ask for more than kMaxPlayers
    // entries.
    m.have.resize(n);
    for (uint32_t& h : m.have)
        if (!r.u32(h))
            return false;
    if (!r.u8(n) || n > kMaxPlayers)
        return r.fail();
    m.blocks.resize(n);
    for (InputBlock& block : m.blocks) {
        uint8_t count = 0;
        // The length of all the records is checked before the resize, so a count with no data
        // behind it allocates nothing.
        if (!r.u8(block.player) || block.player >= kMaxPlayers || !r.u32(block.first) ||
            !r.u8(count) || r.left() < count * kStepRecordSize)
            return r.fail();
        block.records.resize(count);
        for (StepRecord& rec : block.records) {
            uint8_t control = 0;
            // The results of these reads are not looked at, as the check above covers them. That
            // holds while kStepRecordSize equals the control byte plus the bytes of input; if a
            // read did run short, done() would still refuse the payload.
            r.u8(control);
            const std::optional<StepControl> c = decodeControl(control);
            if (!c)
                return r.fail();
            rec.control = *c;
            for (uint8_t& byte : rec.input)
                r.u8(byte);
        }
    }
    if (!r.u8(n) || n > kMaxHashReports)
        return r.fail();
    m.hashes.resize(n);
    for (HashReport& h : m.hashes)
        if (!r.u32(h.worldStep) || !r.u64(h.hash))
            return false;
    if (!r.u8(n) || n > kMaxPlayers)
        return r.fail();
    m.departures.resize(n);
    for (Departure& d : m.departures) {
        uint8_t reason = 0;
        // Only the ranges are checked here. Whether the player takes part in the flight is for
        // takeInputs() to find out.
        if (!r.u8(d.player) || d.player >= kMaxPlayers || !r.u32(d.endTick) || !r.u8(reason) ||
            reason < 1 || reason > 2)
            return r.fail();
        d.reason = static_cast<DepartureReason>(reason);
    }
    return true;
}

// The type in the packet header says everything, so the payload is empty; decodeAs() refuses a
// Leave with any bytes in it.
void encode(Writer&, const Leave&) {}
bool decode(Reader&, Leave&) {
    return true;
}

void encode(Writer& w, const End& m) {
    w.u8(static_cast<uint8_t>(m.reason));
    w.u32(m.worldStep);
}
bool decode(Reader& r, End& m) {
    uint8_t reason = 0;
    if (!r.u8(reason) || reason < 1 || reason > 2)
        return r.fail();
    m.reason = static_cast<EndReason>(reason);
    return r.u32(m.worldStep);
}

template <typename T>
std::optional<Message> decodeAs(std::span<const uint8_t> payload) {
    Reader r(payload);
    T m;
    // decode() does not notice bytes left over, done() does. A half-filled m never leaves this
    // function.
    if (!decode(r, m) || !r.done())
        return std::nullopt;
    return Message(std::move(m));
}

}  // namespace

// Each unprintable byte becomes one question mark, so a two-byte UTF-8 letter turns into two of
// them and counts twice towards the limit. Applying it to its own result changes nothing, so a
// text may be treated early and again in Writer::text().
std::string wireText(const std::string& text, size_t limit) {
    std::string out;
    for (char c : text) {
        if (out.size() >= limit)
            break;
        out.push_back(c >= 0x20 && c <= 0x7E ? c : '?');
    }
    return out;
}

MessageType messageType(const Message& message) {
    // Relies on the variant listing its types in the order of MessageType: Hello has index 0 and
    // type 1, End index 8 and type 9. Reordering either one alone would mislabel packets.
    return static_cast<MessageType>(message.index() + 1);
}

std::vector<uint8_t> encodeMessage(const Message& message) {
    Writer w;
    std::visit([&](const auto& m) { encode(w, m); }, message);
    // A member of a local object is not moved on return by itself, so without std::move the bytes
    // would be copied.
    return std::move(w.bytes);
}

std::optional<Message> decodeMessage(MessageType type, std::span<const uint8_t> payload) {
    switch (type) {
        case MessageType::Hello:
            return decodeAs<Hello>(payload);
        case MessageType::Accept:
            return decodeAs<Accept>(payload);
        case MessageType::Refuse:
            return decodeAs<Refuse>(payload);
        case MessageType::Lobby:
            return decodeAs<Lobby>(payload);
        case MessageType::LobbyAck:
            return decodeAs<LobbyAck>(payload);
        case MessageType::Start:
            return decodeAs<Start>(payload);
        case MessageType::Inputs:
            return decodeAs<Inputs>(payload);
        case MessageType::Leave:
            return decodeAs<Leave>(payload);
        case MessageType::End:
            return decodeAs<End>(payload);
    }
    // Reached only for a number that is no MessageType; readPacket() has already turned those away
    // for received packets.
    return std::nullopt;
}

}  // namespace vtr::net

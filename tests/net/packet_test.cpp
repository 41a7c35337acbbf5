// The packet reader refuses every kind of wrong datagram for its own reason, the replay window
// takes each sequence number once, and the message payloads read back as written and refuse
// anything off their layout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/join_code.h"
#include "net/messages.h"
#include "net/packet.h"
#include "net/replay_window.h"

namespace vtr::net {
namespace {

// Sets the key and the id directly, without a join code, so a test can vary one and keep the
// other.
SessionKeys testKeys(uint8_t fill, uint64_t session) {
    SessionKeys k;
    k.macKey.fill(fill);
    k.sessionId = session;
    return k;
}

TEST(NetPacket, ReadsBackWhatWasWritten) {
    const SessionKeys keys = testKeys(7, 0x1122334455667788ull);
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> packet = writePacket(keys, MessageType::Inputs, 3, 42, payload);
    // The payload is neither padded nor packed: the datagram is exactly the header, the five bytes
    // and the MAC.
    ASSERT_EQ(packet.size(), kPacketHeaderSize + payload.size() + kPacketMacSize);
    PacketHeader header;
    // A view that owns no bytes, so the packet is kept alive until the comparison below is done.
    std::span<const uint8_t> got;
    ASSERT_EQ(readPacket(keys, packet, header, got), PacketCheck::Ok);
    EXPECT_EQ(header.type, MessageType::Inputs);
    EXPECT_EQ(header.sender, 3);
    EXPECT_EQ(header.sequence, 42u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), payload);
    // One byte over the limit gives an empty packet instead of a shortened payload.
    EXPECT_TRUE(
        writePacket(keys, MessageType::Inputs, 3, 1, std::vector<uint8_t>(kMaxPayloadSize + 1))
            .empty());
}

// The edits do not recompute the MAC, so an edit to any covered byte would also fail there. The
// expected reasons therefore fix the order of the checks: size, protocol, version and session are
// reported ahead of the MAC, and the type is judged only after it.
TEST(NetPacket, RefusesEachWrongDatagramForItsReason) {
    const SessionKeys keys = testKeys(7, 0x1122334455667788ull);
    const std::vector<uint8_t> good =
        writePacket(keys, MessageType::Lobby, 0, 9, std::vector<uint8_t>(20, 0x5A));
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        Edit edit;
        PacketCheck expected;
    };
    // The offsets follow the header layout: protocol from 0, version at 4, type at 5, sender at 6,
    // and bytes 12, 16 and 24 inside the session id, the sequence and the length. A changed layout
    // needs new offsets here. The type edit expects BadMac because an altered type is caught
    // before anyone asks whether it is known.
    const std::vector<Case> cases = {
        {"empty", [](auto& p) { p.clear(); }, PacketCheck::WrongSize},
        {"cut short", [](auto& p) { p.resize(p.size() - 1); }, PacketCheck::WrongSize},
        {"cut to the header", [](auto& p) { p.resize(kPacketHeaderSize); }, PacketCheck::WrongSize},
        {"a byte too many", [](auto& p) { p.push_back(0); }, PacketCheck::WrongSize},
        {"too long", [](auto& p) { p.resize(kMaxPacketSize + 1); }, PacketCheck::WrongSize},
        {"length field lies", [](auto& p) { p[24] ^= 1; }, PacketCheck::WrongSize},
        {"another protocol", [](auto& p) { p[0] = 'X'; }, PacketCheck::NotOurs},
        {"another version", [](auto& p) { p[4] = kProtocolVersion + 1; },
         PacketCheck::WrongVersion},
        {"another session", [](auto& p) { p[12] ^= 0x80; }, PacketCheck::WrongSession},
        {"sender changed", [](auto& p) { p[6] = 2; }, PacketCheck::BadMac},
        {"sequence changed", [](auto& p) { p[16] ^= 1; }, PacketCheck::BadMac},
        {"payload changed", [](auto& p) { p[kPacketHeaderSize + 3] ^= 0x10; }, PacketCheck::BadMac},
        {"MAC changed", [](auto& p) { p.back() ^= 1; }, PacketCheck::BadMac},
        {"type changed", [](auto& p) { p[5] = 1; }, PacketCheck::BadMac},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so edits do not add up.
        std::vector<uint8_t> p = good;
        c.edit(p);
        PacketHeader header;
        std::span<const uint8_t> payload;
        EXPECT_EQ(readPacket(keys, p, header, payload), c.expected) << c.what;
    }
    // Authentic but unknown to this version.
    const std::vector<uint8_t> unknown =
        writePacket(keys, static_cast<MessageType>(77), 0, 1, std::vector<uint8_t>(4));
    // This packet carries a correct MAC for its type, which is how it gets as far as the type
    // check.
    PacketHeader header;
    std::span<const uint8_t> payload;
    EXPECT_EQ(readPacket(keys, unknown, header, payload), PacketCheck::UnknownType);
    // The same session id under another key: a forger who guessed the id.
    EXPECT_EQ(readPacket(testKeys(8, keys.sessionId), good, header, payload), PacketCheck::BadMac);
}

TEST(NetPacket, ReplayWindowTakesEachSequenceOnce) {
    ReplayWindow w;
    struct Step {
        uint64_t sequence;
        bool taken;
    };
    // One window sees the whole list, so the order matters. It reaches 63 below the highest number
    // taken: after 69, number 6 is still accepted, and after 200, number 137 is accepted but 136
    // is refused although it never came before, because it is 64 behind. Zero is refused from the
    // start. Late numbers inside the window, such as 3 after 5, are taken once.
    const std::vector<Step> steps = {
        {0, false},  {1, true},   {1, false},   {5, true},   {3, true},    {3, false},
        {2, true},   {5, false},  {69, true},   {5, false},  {6, true},    {68, true},
        {200, true}, {137, true}, {136, false}, {199, true}, {200, false},
    };
    for (const Step& s : steps)
        EXPECT_EQ(w.accept(s.sequence), s.taken) << "sequence " << s.sequence;
}

// The values differ from field to field, so two swapped fields would show in the comparison.
// RefusesFieldsOutOfRange counts its byte offsets on this message having three have entries and
// its block right after them; a change here moves those offsets.
Inputs sampleInputs() {
    Inputs m;
    m.executed = 1234;
    m.have = {1240, 1238, 1236};
    InputBlock b;
    b.player = 2;
    b.first = 1230;
    // Six records from 1230 cover ticks 1230 to 1235. Only the fourth asks for the pause, and the
    // compressions go through the first four allowed values and start again.
    for (int i = 0; i < 6; ++i) {
        StepRecord r;
        r.input.fill(static_cast<uint8_t>(i * 17));
        r.control = {i == 3, kCompressions[static_cast<size_t>(i % 4)]};
        b.records.push_back(r);
    }
    m.blocks = {b};
    m.hashes = {{1200, 0xDEADBEEFCAFEF00Dull}, {1240, 42}};
    m.departures = {{1, 900, DepartureReason::TimedOut}};
    return m;
}

TEST(NetMessages, EveryMessageReadsBackAsWritten) {
    // The players' slots may have gaps, as 0, 2, 5 do, and a name may be empty.
    const std::vector<Message> messages = {
        Hello{0x0102030405060708ull, "vtrnative 1.0", 11, 22, "Viper"},
        Accept{99, 3, GameMode::HeadToHead, "M05", "vtrnative 1.0", 11, 22},
        Refuse{99, RefuseReason::DifferentData},
        Lobby{123456789, GameMode::Coop, {{0, 0, "Host"}, {2, 1, "Two"}, {5, 0, ""}}},
        LobbyAck{123456789},
        Start{4, GameMode::HeadToHead, {{0, 0, "Host"}, {1, 1, "One"}}},
        sampleInputs(),
        Leave{},
        End{EndReason::Desync, 4000},
    };
    for (const Message& m : messages) {
        const std::vector<uint8_t> payload = encodeMessage(m);
        // The payload does not name its own type, so the decoder has to be told it, as the packet
        // header would.
        const std::optional<Message> back = decodeMessage(messageType(m), payload);
        ASSERT_TRUE(back) << "type " << static_cast<int>(messageType(m));
        EXPECT_TRUE(*back == m) << "type " << static_cast<int>(messageType(m));
        // Every byte counts: one left over or one missing spoils the message.
        std::vector<uint8_t> longer = payload;
        longer.push_back(0);
        EXPECT_FALSE(decodeMessage(messageType(m), longer));
        // A message without fields has an empty payload and no byte to take away.
        if (!payload.empty()) {
            EXPECT_FALSE(
                decodeMessage(messageType(m), std::span(payload).first(payload.size() - 1)));
        }
    }
}

TEST(NetMessages, RefusesFieldsOutOfRange) {
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        Message message;
        Edit edit;
    };
    // The lambdas below write at fixed places in this message's encoding.
    const Inputs inputs = sampleInputs();
    // Offsets into the Inputs payload: executed(4) count(1) have(3*4) blocks(1), then the block.
    const size_t block = 4 + 1 + 12 + 1;
    // The block starts at 18, with the player in one byte, the first tick in four and the record
    // count in one, so the count is at 23 and the first record, led by its control byte, at 24.
    const size_t firstRecord = block + 1 + 4 + 1;
    // Each edit breaks one field and leaves the length alone, so the refusal comes from the value.
    // In the Lobby cases a player named "a" takes four bytes: slot, side, name length and the
    // letter. The second player's slot is therefore at 14, and setting it to 0 repeats the first
    // player's slot; slots have to rise.
    const std::vector<Case> cases = {
        {"no have entries", inputs, [](auto& p) { p[4] = 0; }},
        {"nine have entries", inputs, [](auto& p) { p[4] = 9; }},
        {"block of player 8", inputs, [&](auto& p) { p[block] = 8; }},
        {"more records than sent", inputs, [&](auto& p) { p[block + 5] = 200; }},
        {"unknown control bits", inputs, [&](auto& p) { p[firstRecord] = 0x08; }},
        {"a name with a control character", Hello{1, "v", 0, 0, "ab"},
         [](auto& p) { p.back() = 0x07; }},
        {"a slot 0 accept", Accept{1, 1, GameMode::Coop, "M", "v", 0, 0},
         [](auto& p) { p[8] = 0; }},
        {"an unknown mode", Accept{1, 1, GameMode::Coop, "M", "v", 0, 0},
         [](auto& p) { p[9] = 2; }},
        {"an unknown refusal", Refuse{1, RefuseReason::Full}, [](auto& p) { p[8] = 9; }},
        {"players out of order", Lobby{1, GameMode::Coop, {{0, 0, "a"}, {3, 0, "b"}}},
         [](auto& p) { p[8 + 1 + 1 + 4] = 0; }},
        {"a side 2", Lobby{1, GameMode::Coop, {{0, 0, "a"}}},
         [](auto& p) { p[8 + 1 + 1 + 1] = 2; }},
        {"no input delay", Start{3, GameMode::Coop, {{0, 0, "a"}}}, [](auto& p) { p[0] = 0; }},
        {"an unknown end", End{EndReason::HostLeft, 0}, [](auto& p) { p[0] = 0; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p = encodeMessage(c.message);
        // The untouched message must decode first, or a refusal afterwards would prove nothing
        // about the edit.
        ASSERT_TRUE(decodeMessage(messageType(c.message), p)) << c.what;
        c.edit(p);
        EXPECT_FALSE(decodeMessage(messageType(c.message), p)) << c.what;
    }
}

TEST(NetJoinCode, GeneratedCodesReadBackAndTypingVariantsMatch) {
    const std::optional<std::string> code = generateJoinCode();
    ASSERT_TRUE(code);
    // The extra character is the dash between the two groups of five.
    EXPECT_EQ(code->size(), kJoinCodeLength + 1);
    EXPECT_EQ((*code)[5], '-');
    EXPECT_TRUE(normalizeJoinCode(*code));
    // Rests on chance: two random codes could be equal, but a repeat is far too rare to matter.
    EXPECT_NE(*code, *generateJoinCode());

    struct Case {
        const char* typed;
        const char* letters;  // null: not a code
    };
    const std::vector<Case> cases = {
        {"ABCDE-12345", "ABCDE12345"},
        {"abcde12345", "ABCDE12345"},
        {" abcde - 12345 ", "ABCDE12345"},
        {"OIL00-ABCDE", "01100ABCDE"},
        {"ABCDE-1234", nullptr},
        {"ABCDE-123456", nullptr},
        {"ABCDE-1234U", nullptr},
        {"ABCDE_12345", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> got = normalizeJoinCode(c.typed);
        if (c.letters) {
            ASSERT_TRUE(got) << c.typed;
            EXPECT_EQ(*got, c.letters) << c.typed;
        } else {
            EXPECT_FALSE(got) << c.typed;
        }
    }
    // The second argument is the same for all three, so only the code can make the keys differ.
    const auto a = deriveSessionKeys("ABCDE-12345", 1000);
    const auto b = deriveSessionKeys("abcde12345", 1000);
    const auto c = deriveSessionKeys("ABCDE-12346", 1000);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->macKey, b->macKey);
    EXPECT_EQ(a->sessionId, b->sessionId);
    // One changed character changes both the MAC key and the session id.
    EXPECT_NE(a->macKey, c->macKey);
    EXPECT_NE(a->sessionId, c->sessionId);
    // Text that is not a code yields no keys at all.
    EXPECT_FALSE(deriveSessionKeys("ABCD", 1000));
}

}  // namespace
}  // namespace vtr::net

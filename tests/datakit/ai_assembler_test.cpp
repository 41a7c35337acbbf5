// The AI assembler and disassembler: every operand form to its bytes, the listing reassembles to
// the same bytes, and bad sources are refused with the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datakit/ai_assembler.h"

namespace {

// Copies each chunk to its own offset in a zero-filled image, so bytes that no chunk covers read
// as 0. The size must reach at least the end of the furthest chunk, because the copy does no
// bounds check.
std::vector<uint8_t> flat(const datakit::AiProgram& p, uint32_t size) {
    std::vector<uint8_t> image(size, 0);
    for (const auto& c : p.chunks)
        for (size_t i = 0; i < c.bytes.size(); ++i)
            image[c.offset + i] = c.bytes[i];
    return image;
}

TEST(AiAssembler, FormsGiveTheirBytes) {
    const char* source = R"(
.equ FIVE 5
.org 0x10
start:  JMP next          ; n = 0
next:   CALL start        ; back one: n = -1
        JCLR 0x40, start
        JSET 1, far
        LD0 -2
        LDR R2, 0xBEEF
        DEC R3
        ADD R1, R2
        SHL R0, 16
        CMP R3, R0
        STF R1, 280
        LDF R0, 0x0100
        RND R1, 0x00FF
        AGL R2
        FLAGS 0xFF, 4
        WPSET FIVE
        ROUTE
        OP9
        OP200 1, 2, 3
        .word far
        RET
far:    END
)";
    datakit::AiProgram p;
    std::string error;
    ASSERT_TRUE(datakit::assembleAi(source, p, error)) << error;
    ASSERT_EQ(p.chunks.size(), 1u);
    // Each instruction and each .word takes 4 bytes, and 21 of them stand between .org 0x10 and
    // far, which puts far at 0x64.
    EXPECT_EQ(p.labels.at("far"), 0x10u + 4 * 21);
    // One opcode byte, then three operand bytes, high byte first: STF's 280 is 1, 24. The .word is
    // the exception, stored low byte first as 0x64, 0, 0, 0. A jump forward over d instructions
    // holds d - 1 and a jump back holds -d: JSET is 18 before far and stores 17, while JCLR is two
    // after start and stores 0xFFFE.
    const std::vector<uint8_t> expect = {
        1,  0,    0,    0,    2,    0xFF, 0xFF, 0xFF, 5,    0x40, 0xFF, 0xFE, 6,    1,  0,
        17, 7,    0xFF, 0xFF, 0xFE, 8,    2,    0xBE, 0xEF, 18,   3,    0,    0,    22, 1,
        2,  0,    23,   0,    16,   0,    28,   3,    0,    0,    10,   1,    1,    24, 21,
        0,  1,    0,    19,   1,    0,    0xFF, 30,   2,    0,    0,    4,    0xFF, 4,  0,
        13, 5,    0,    0,    11,   0,    0,    0,    9,    0,    0,    0,    200,  1,  2,
        3,  0x64, 0,    0,    0,    3,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(p.chunks[0].bytes, expect);
}

TEST(AiAssembler, ListingReassemblesToTheSameBytes) {
    const char* source = R"(
.org 0x100
a:      LDR R1, 3
b:      DEC R1
        JCLR 0x40, b
        JGE a
        ATTACK
        RADIO 2
        JMP a
.org 0x200
        CALL 0x100
        RET
)";
    datakit::AiProgram p;
    std::string error;
    ASSERT_TRUE(datakit::assembleAi(source, p, error)) << error;
    const std::vector<uint8_t> image = flat(p, 0x400);
    // Only 0x200 is given as a start, so the block at 0x100 gets into the listing through the
    // CALL. If calls were not followed, the comparison of that block below would fail.
    const std::string listing = datakit::disassembleReachable(image, {{0x200, "from here"}});
    EXPECT_NE(listing.find("from here:"), std::string::npos);
    EXPECT_NE(listing.find("C_26028"), std::string::npos) << listing;
    EXPECT_NE(listing.find("RADIO 2"), std::string::npos) << listing;
    // Each listed instruction reassembles in place.
    std::string again;
    for (size_t at = 0; at < listing.size();) {
        const size_t end = listing.find('\n', at);
        const std::string l = listing.substr(at, end - at);
        at = end + 1;
        // Keeps only instruction lines, which are indented; label lines such as "from here:" are
        // dropped, so the kept text has to assemble without them.
        if (l.size() < 20 || l[0] != ' ')
            continue;
        // Columns 2 to 6 hold the hex address and column 22 starts the instruction text. Giving
        // each line its own .org puts it back at its listed address, so relative jumps get the
        // same distances whatever order the lines come in.
        again += ".org 0x" + l.substr(2, 5) + "\n" + l.substr(22) + "\n";
    }
    datakit::AiProgram q;
    ASSERT_TRUE(datakit::assembleAi(again, q, error)) << error << "\n" << again;
    const std::vector<uint8_t> image2 = flat(q, 0x400);
    // Seven instructions from 0x100 end at 0x11C, and the two at 0x200 end at 0x208.
    EXPECT_EQ(std::vector<uint8_t>(image2.begin() + 0x100, image2.begin() + 0x11C),
              std::vector<uint8_t>(image.begin() + 0x100, image.begin() + 0x11C));
    EXPECT_EQ(std::vector<uint8_t>(image2.begin() + 0x200, image2.begin() + 0x208),
              std::vector<uint8_t>(image.begin() + 0x200, image.begin() + 0x208));
}

TEST(AiAssembler, NumbersAreDecimalOrHex) {
    // A leading zero is a zero digit, not an octal prefix; hex needs its 0x.
    const struct {
        const char* text;
        int64_t value;
    } good[] = {{"10", 10},      {"010", 10},   {"08", 8},    {"0009", 9},
                {"0", 0},        {"00", 0},     {"0x10", 16}, {"0X1f", 31},
                {"0x00FF", 255}, {"-010", -10}, {"+07", 7},   {"-0x10", -16}};
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        datakit::AiProgram p;
        std::string error;
        ASSERT_TRUE(datakit::assembleAi(std::string(".org 0\nLD0 ") + c.text + "\n", p, error))
            << error;
        // LD0 keeps the low 24 bits of the two's complement value, so -10 becomes FF FF F6 after
        // the opcode 7.
        const uint32_t v = static_cast<uint32_t>(c.value);
        EXPECT_EQ(p.chunks.at(0).bytes,
                  (std::vector<uint8_t>{7, static_cast<uint8_t>(v >> 16),
                                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}));
    }
    // Refused are a prefix or sign without digits, stray letters, a binary prefix, and 2 to the
    // power 32 in both notations, the first value too large for 32 bits.
    for (const char* bad : {"0x", "1a", "0x1g", "08x", "0b1", "-", "4294967296", "0x100000000"}) {
        datakit::AiProgram p;
        std::string error;
        EXPECT_FALSE(datakit::assembleAi(std::string(".org 0\nLD0 ") + bad + "\n", p, error))
            << bad;
    }
}

TEST(AiAssembler, BadSourcesNameTheLine) {
    // The messages are compared whole, so a change of wording in the assembler must be made here
    // too. Lines count from 1, and an overlap or repeated label is reported at the second
    // occurrence, not the first.
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"JMP a\n", "line 1: code before .org"},
        {".org 0\nFLY\n", "line 2: unknown mnemonic FLY"},
        {".org 0\nx: JMP x\n", "line 2: jump target x is not another instruction"},
        {".org 0\nLDR R4, 1\n", "line 2: register expected, got R4"},
        {".org 0\nLDR R0, 70000\n", "line 2: value does not fit 16 bits"},
        {".org 0\nJMP nowhere\n", "line 2: unknown value nowhere"},
        {".org 0\nEND\n.org 0\nEND\n", "line 4: overlaps earlier code"},
        {".org 0\na: END\na: END\n", "line 3: bad or repeated label a"},
        {".org 0\nDEC\n", "line 2: DEC takes 1 operands"},
    };
    for (const auto& c : cases) {
        datakit::AiProgram p;
        std::string error;
        EXPECT_FALSE(datakit::assembleAi(c.source, p, error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

}  // namespace

/*
 * Feeds short hand-assembled programs to AiMachine::run and checks the registers, flags, program
 * counter and returned count. A recording host stands behind the machine and takes the opcodes
 * that the machine passes on. A table covers single instructions and compare-and-jump pairs;
 * separate tests cover nested calls, the pending address, the budget and the opcode names. The
 * registers passed in carry the state and are changed in place, so a second run with the same
 * object goes on where the first stopped.
 */
#include "sim/ai/ai_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::AiMachine;
using sim::AiRegisters;

using Instr = std::array<uint8_t, 4>;

// Records the instructions it is handed; opcode 200 ends the run, 201 sets the overflow bit.
struct RecordingHost : sim::AiHost {
    std::vector<uint8_t> seen;
    bool nativeOp(uint8_t op, const Instr&, AiRegisters& g) override {
        seen.push_back(op);
        if (op == 200)
            return false;
        if (op == 201)
            g.flags |= sim::kFlagOverflow;
        // The machine leaves pc to the host for these opcodes: without this step the same
        // instruction would be fetched again until the budget ran out. Opcode 200 returns earlier,
        // so its run ends with pc still on it.
        g.pc += 4;
        return true;
    }
    int32_t reserved() override { return 0; }
};

// Lays the instructions end to end, so the one with index i starts at byte 4 * i. The pc values in
// the tests are such byte offsets, while jump operands count whole instructions.
std::vector<uint8_t> program(std::initializer_list<Instr> code) {
    std::vector<uint8_t> bytes;
    for (const Instr& i : code)
        bytes.insert(bytes.end(), i.begin(), i.end());
    return bytes;
}

constexpr Instr kEnd{0, 0, 0, 0};

struct Case {
    std::string name;
    std::vector<uint8_t> code;
    AiRegisters in;
    int32_t budget;
    AiRegisters out;
    // Executed instructions with END included, or one more than those executed when budget or
    // image runs out: a lone LD0 gives 2, a budget of 6 used up gives 7.
    int32_t result;
};

// Sets the first two registers and zeroes the others. flags comes before pc and both are uint32_t,
// so swapped arguments still compile.
AiRegisters regs(uint32_t r0, uint32_t r1, uint32_t flags, uint32_t pc, uint32_t link = 0) {
    AiRegisters g;
    g.r = {r0, r1, 0, 0};
    g.flags = flags;
    g.pc = pc;
    g.link = link;
    return g;
}

// Flag bits in the expected values: 0x01 carry or borrow, 0x40 zero, 0x80 sign, 0x400 overflow.
// DEC of 0 borrows and turns negative, hence 0x81. CMP drops an old overflow bit and sets none
// itself, even for 0x80000000 against 1, so the JGE rows get that bit from host opcode 201. JGE
// jumps when sign and overflow agree: 0x81 falls through, 0x481 jumps.
TEST(AiMachine, InstructionsGiveTheirRegistersAndFlags) {
    // Jump operands are not symmetric: zero and up count from the next instruction, negative ones
    // from the jump itself. At offset 0, operand 0 leads to 4 and 1 to 8; at offset 4, -1 leads to
    // 0. END moves pc past itself, so with two ENDs after a jump at 0 the final pc tells the
    // branches apart: 12 when taken, 8 when not.
    const std::vector<Case> cases = {
        {"END advances and ends", program({kEnd}), regs(0, 0, 0, 0), 256, regs(0, 0, 0, 4), 1},
        {"LD0 sign-extends 24 bits", program({{7, 0xFF, 0xFF, 0xFE}, kEnd}), regs(0, 0, 0, 0), 256,
         regs(0xFFFFFFFE, 0, 0, 8), 2},
        {"LDR zero-extends into R[b1 & 3]", program({{8, 5, 0xFF, 0xFF}, kEnd}), regs(0, 0, 0, 0),
         256, regs(0, 0xFFFF, 0, 8), 2},
        {"DEC of 0", program({{18, 0, 0, 0}, kEnd}), regs(0, 0, 0, 0), 256,
         regs(0xFFFFFFFF, 0, 0x81, 8), 2},
        {"DEC of 1", program({{18, 0, 0, 0}, kEnd}), regs(1, 0, 0, 0), 256, regs(0, 0, 0x40, 8), 2},
        {"DEC of 5 keeps no old flag", program({{18, 0, 0, 0}, kEnd}), regs(5, 0, 0x401, 0), 256,
         regs(4, 0, 0, 8), 2},
        {"ADD with carry out", program({{22, 0, 1, 0}, kEnd}), regs(0xFFFFFFFF, 1, 0, 0), 256,
         regs(0, 1, 0x41, 8), 2},
        {"ADD to a negative sum", program({{22, 0, 1, 0}, kEnd}), regs(0x7FFFFFFF, 1, 0, 0), 256,
         regs(0x80000000, 1, 0x80, 8), 2},
        {"SHL by 4 carries bit 28", program({{23, 0, 4, 0}, kEnd}), regs(0x10000001, 0, 0, 0), 256,
         regs(0x00000010, 0, 0x01, 8), 2},
        {"SHL with b2 = 32 shifts by 0, carry from bit 0", program({{23, 0, 32, 0}, kEnd}),
         regs(3, 0, 0, 0), 256, regs(3, 0, 0x01, 8), 2},
        {"SHL by 0 has no carry", program({{23, 0, 0, 0}, kEnd}), regs(1, 0, 0x41, 0), 256,
         regs(1, 0, 0, 8), 2},
        {"CMP 1 with 2", program({{28, 0, 1, 0}, kEnd}), regs(1, 2, 0x400, 0), 256,
         regs(1, 2, 0x81, 8), 2},
        {"CMP equal", program({{28, 0, 1, 0}, kEnd}), regs(7, 7, 0, 0), 256, regs(7, 7, 0x40, 8),
         2},
        {"CMP signed and unsigned differ", program({{28, 0, 1, 0}, kEnd}),
         regs(0x80000000, 1, 0, 0), 256, regs(0x80000000, 1, 0, 8), 2},
        {"FLAGS with b2 = 0 clears all", program({{4, 0, 0, 0}, kEnd}), regs(0, 0, 0xFFFF, 0), 256,
         regs(0, 0, 0, 8), 2},
        {"FLAGS keeps bits 8..15 where b2 has ones", program({{4, 0xFF, 0x04, 0}, kEnd}),
         regs(0, 0, 0xFFFF, 0), 256, regs(0, 0, 0x400, 8), 2},
        {"JMP 0 is the next instruction", program({{1, 0, 0, 0}, kEnd}), regs(0, 0, 0, 0), 256,
         regs(0, 0, 0, 8), 2},
        {"JMP +1 skips one", program({{1, 0, 0, 1}, {7, 0, 0, 9}, kEnd}), regs(0, 0, 0, 0), 256,
         regs(0, 0, 0, 12), 2},
        {"JMP -1 re-executes the previous instruction until the budget ends",
         program({{18, 0, 0, 0}, {1, 0xFF, 0xFF, 0xFF}}), regs(10, 0, 0, 0), 6, regs(7, 0, 0, 0),
         7},
        {"CALL stores its own offset, RET resumes after it",
         program({{2, 0, 0, 1}, kEnd, {7, 0, 0, 3}, {3, 0, 0, 0}}), regs(0, 0, 0, 0), 256,
         regs(3, 0, 0, 8, 0), 4},
        {"JCLR jumps on clear bits", program({{5, 0x01, 0, 1}, kEnd, kEnd}), regs(0, 0, 0x40, 0),
         256, regs(0, 0, 0x40, 12), 2},
        {"JCLR falls through on set bits", program({{5, 0x40, 0, 1}, kEnd, kEnd}),
         regs(0, 0, 0x40, 0), 256, regs(0, 0, 0x40, 8), 2},
        {"JSET jumps back with a negative simm16", program({kEnd, {6, 0x01, 0xFF, 0xFF}}),
         regs(0, 0, 0x01, 4), 256, regs(0, 0, 0x01, 4), 2},
        {"JSET tests only the low byte", program({{6, 0x00, 0, 1}, kEnd, kEnd}),
         regs(0, 0, 0x400, 0), 256, regs(0, 0, 0x400, 8), 2},
        {"JGE after CMP 1, 2 does not jump", program({{28, 0, 1, 0}, {29, 0, 0, 1}, kEnd, kEnd}),
         regs(1, 2, 0, 0), 256, regs(1, 2, 0x81, 12), 3},
        {"JGE jumps when the host set the overflow bit",
         program({{28, 0, 1, 0}, {201, 0, 0, 0}, {29, 0, 0, 1}, kEnd, kEnd}), regs(1, 2, 0, 0), 256,
         regs(1, 2, 0x481, 20), 4},
        {"JGE jumps with both bits clear", program({{29, 0, 0, 1}, kEnd, kEnd}), regs(0, 0, 0, 0),
         256, regs(0, 0, 0, 12), 2},
        // Compares whose sign and carry differ tell the bit a jump tests from its neighbours.
        {"JGE after CMP 1, -1 jumps (carry set, sign clear)",
         program({{28, 0, 1, 0}, {29, 0, 0, 1}, kEnd, kEnd}), regs(1, 0xFFFFFFFF, 0, 0), 256,
         regs(1, 0xFFFFFFFF, 0x01, 16), 3},
        {"JGE after CMP -1, 1 does not jump (sign set, carry clear)",
         program({{28, 0, 1, 0}, {29, 0, 0, 1}, kEnd, kEnd}), regs(0xFFFFFFFF, 1, 0, 0), 256,
         regs(0xFFFFFFFF, 1, 0x80, 12), 3},
        {"JGE after CMP -1, 1 jumps when the host set the overflow bit",
         program({{28, 0, 1, 0}, {201, 0, 0, 0}, {29, 0, 0, 1}, kEnd, kEnd}),
         regs(0xFFFFFFFF, 1, 0, 0), 256, regs(0xFFFFFFFF, 1, 0x480, 20), 4},
        {"JSET sign after CMP 1, -1 does not jump",
         program({{28, 0, 1, 0}, {6, 0x80, 0, 1}, kEnd, kEnd}), regs(1, 0xFFFFFFFF, 0, 0), 256,
         regs(1, 0xFFFFFFFF, 0x01, 12), 3},
        {"JSET carry after CMP 1, -1 jumps", program({{28, 0, 1, 0}, {6, 0x01, 0, 1}, kEnd, kEnd}),
         regs(1, 0xFFFFFFFF, 0, 0), 256, regs(1, 0xFFFFFFFF, 0x01, 16), 3},
        {"JSET sign after CMP -1, 1 jumps", program({{28, 0, 1, 0}, {6, 0x80, 0, 1}, kEnd, kEnd}),
         regs(0xFFFFFFFF, 1, 0, 0), 256, regs(0xFFFFFFFF, 1, 0x80, 16), 3},
        {"JSET carry after CMP -1, 1 does not jump",
         program({{28, 0, 1, 0}, {6, 0x01, 0, 1}, kEnd, kEnd}), regs(0xFFFFFFFF, 1, 0, 0), 256,
         regs(0xFFFFFFFF, 1, 0x80, 12), 3},
        {"JCLR sign after CMP 1, -1 jumps", program({{28, 0, 1, 0}, {5, 0x80, 0, 1}, kEnd, kEnd}),
         regs(1, 0xFFFFFFFF, 0, 0), 256, regs(1, 0xFFFFFFFF, 0x01, 16), 3},
        {"JCLR carry after CMP -1, 1 jumps", program({{28, 0, 1, 0}, {5, 0x01, 0, 1}, kEnd, kEnd}),
         regs(0xFFFFFFFF, 1, 0, 0), 256, regs(0xFFFFFFFF, 1, 0x80, 16), 3},
        // A mask of two bits: JSET needs any of them, JCLR none.
        {"JSET carry-or-zero after CMP 1, 2 jumps on the carry alone",
         program({{28, 0, 1, 0}, {6, 0x41, 0, 1}, kEnd, kEnd}), regs(1, 2, 0, 0), 256,
         regs(1, 2, 0x81, 16), 3},
        {"JCLR carry-or-zero after CMP 2, 2 falls through on the zero alone",
         program({{28, 0, 1, 0}, {5, 0x41, 0, 1}, kEnd, kEnd}), regs(2, 2, 0, 0), 256,
         regs(2, 2, 0x40, 12), 3},
        {"JCLR carry-or-zero after CMP 2, 1 jumps",
         program({{28, 0, 1, 0}, {5, 0x41, 0, 1}, kEnd, kEnd}), regs(2, 1, 0, 0), 256,
         regs(2, 1, 0, 16), 3},
        {"JSET sign ignores the zero bit", program({{6, 0x80, 0, 1}, kEnd, kEnd}),
         regs(0, 0, 0x40, 0), 256, regs(0, 0, 0x40, 8), 2},
        {"A budget of 0 executes nothing", program({{7, 0, 0, 1}, kEnd}), regs(0, 0, 0, 0), 0,
         regs(0, 0, 0, 0), 1},
        {"Running off the image ends the run", program({{7, 0, 0, 1}}), regs(0, 0, 0, 0), 256,
         regs(1, 0, 0, 4), 2},
        {"A pc far past the image ends at once", program({kEnd}), regs(0, 0, 0, 0xFFFFFFFC), 256,
         regs(0, 0, 0, 0xFFFFFFFC), 1},
        {"A false host result ends the run", program({{200, 0, 0, 0}, kEnd}), regs(0, 0, 0, 0), 256,
         regs(0, 0, 0, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        AiRegisters g = c.in;
        EXPECT_EQ(AiMachine::run(c.code, g, host, c.budget), c.result);
        EXPECT_EQ(g.r, c.out.r);
        EXPECT_EQ(g.flags, c.out.flags);
        EXPECT_EQ(g.pc, c.out.pc);
        // rfind from position 0 is a prefix test, so the row's name decides whether link is
        // checked. Its CALL stands at offset 0, which is the link expected after RET.
        if (c.name.rfind("CALL", 0) == 0) {
            EXPECT_EQ(g.link, 0u);
        }
    }
}

// There is one link register and no stack: the CALL at 8 replaces the 0 stored by the first, so
// the END at 4 is never reached. RET goes to link + 4 = 12 and leaves link at 8.
TEST(AiMachine, NestedCallsOverwriteTheLink) {
    // 0: CALL +1 -> 8; 8: CALL +1 -> 16; 16: RET -> 12; 12: END
    const auto code = program({{2, 0, 0, 1}, kEnd, {2, 0, 0, 1}, kEnd, {3, 0, 0, 0}});
    RecordingHost host;
    AiRegisters g;
    EXPECT_EQ(AiMachine::run(code, g, host, 256), 4);
    EXPECT_EQ(g.link, 8u);
    EXPECT_EQ(g.pc, 16u);
}

TEST(AiMachine, PendingReplacesPcAndEverythingElseGoesToTheHost) {
    std::vector<uint8_t> code = program({kEnd, kEnd});
    for (int op : {9, 10, 11, 17, 19, 20, 21, 24, 27, 30, 42, 43, 255})
        code.insert(code.end() - 4, {static_cast<uint8_t>(op), 0, 0, 0});
    RecordingHost host;
    AiRegisters g;
    g.pc = 0;
    // From pc 0 the first END would stop the run with a count of 1; the pending 4 leads past it to
    // the first inserted opcode.
    g.pending = 4;
    EXPECT_EQ(AiMachine::run(code, g, host, 256), 14);
    // The pending address is cleared once taken, so it redirects one run only.
    EXPECT_EQ(g.pending, 0u);
    EXPECT_EQ(host.seen,
              (std::vector<uint8_t>{9, 10, 11, 17, 19, 20, 21, 24, 27, 30, 42, 43, 255}));
}

TEST(AiMachine, BudgetOverrunReturnsBudgetPlusOne) {
    const auto code = program({{1, 0xFF, 0xFF, 0xFF}, {1, 0xFF, 0xFF, 0xFF}});
    RecordingHost host;
    AiRegisters g;
    g.pc = 4;
    EXPECT_EQ(AiMachine::run(code, g, host, 1), 2);
    // JMP -1 from 4 goes to 0; from 0 it wraps to the top of memory, past the image.
    AiRegisters h;
    h.pc = 4;
    EXPECT_EQ(AiMachine::run(code, h, host, 2), 3);
    EXPECT_EQ(h.pc, 0xFFFFFFFCu);
    // h still holds the wrapped pc, which lies outside the image, so nothing is executed however
    // large the budget is.
    EXPECT_EQ(AiMachine::run(code, h, host, 256), 1);
}

TEST(AiMachine, OpcodeNames) {
    // EXPECT_STREQ compares the text, where EXPECT_EQ on C strings would compare pointers. There
    // are two fallbacks: "?" for 9, and "OP?" for 43 and 255.
    EXPECT_STREQ(sim::aiOpcodeName(0), "END");
    EXPECT_STREQ(sim::aiOpcodeName(9), "?");
    EXPECT_STREQ(sim::aiOpcodeName(25), "A_25e4b");
    EXPECT_STREQ(sim::aiOpcodeName(42), "VTGT");
    EXPECT_STREQ(sim::aiOpcodeName(43), "OP?");
    EXPECT_STREQ(sim::aiOpcodeName(255), "OP?");
}

}  // namespace

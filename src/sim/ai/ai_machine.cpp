/*
 * Interprets four-byte instructions straight out of an image, working on one unit's register
 * block. The loop fetches at pc, carries out jumps, loads, arithmetic and compares itself, and
 * passes every other opcode to the host, which must move pc on its own. Conditional jumps read the
 * flags the latest flag-setting instruction left, so the order of a compare and its jump matters.
 * All progress lives in the registers, which lets a later run continue where this one stopped.
 */
#include "sim/ai/ai_machine.h"

namespace sim {
namespace {

constexpr const char* kNames[] = {
    "END",   "JMP",  "CALL",    "RET",     "FLAGS",   "JCLR",   "JSET",    "LD0",     "LDR",
    "?",     "STF",  "C_25b31", "C_25cde", "WPSET",   "TGT",    "C_25dab", "SPD",     "C_25d48",
    "DEC",   "RND",  "C_26142", "LDF",     "ADD",     "SHL",    "C_26028", "A_25e4b", "ACT",
    "RADIO", "CMP",  "JGE",     "AGL",     "C_25b9f", "LEADER", "C_25be6", "TKOFF",   "C_25c5a",
    "CLS",   "FORM", "A_26d32", "A_26d9a", "STATE",   "VMAX",   "VTGT",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kOpLastNamed + 1);

// Relative jumps count instructions; a non-negative count skips forward from the next one, a
// negative one goes back from this one, so no encoding jumps to itself.
uint32_t target(uint32_t pc, int32_t n) {
    // The multiplication is unsigned, so a negative count wraps and the addition moves back. From
    // pc 100, a count of 0 gives 104, 2 gives 112 and -1 gives 96.
    const uint32_t step = static_cast<uint32_t>(n) * 4u;
    return n >= 0 ? pc + step + 4u : pc + step;
}

int32_t simm24(const std::array<uint8_t, 4>& b) {
    const uint32_t v = (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    // Bit 23 is moved into the sign position and copied down again: bytes FF FF FE become -2.
    return static_cast<int32_t>(v << 8) >> 8;
}

uint32_t imm16(const std::array<uint8_t, 4>& b) {
    return (uint32_t{b[2]} << 8) | b[3];
}

int32_t simm16(const std::array<uint8_t, 4>& b) {
    return static_cast<int16_t>(static_cast<uint16_t>(imm16(b)));
}

uint32_t signZero(uint32_t v) {
    return ((v & 0x80000000u) ? kFlagSign : 0u) | (v == 0 ? kFlagZero : 0u);
}

}  // namespace

const char* aiOpcodeName(uint8_t opcode) {
    return opcode <= kOpLastNamed ? kNames[opcode] : "OP?";
}

int32_t AiMachine::run(std::span<const uint8_t> image, AiRegisters& g, AiHost& host,
                       int32_t budget) {
    if (budget < 0)
        budget = 0;
    if (g.pending != 0) {
        g.pc = g.pending;
        g.pending = 0;
    }
    const uint64_t size = image.size();
    int32_t i = 0;
    while (i < budget) {
        ++i;
        // The sum is 64-bit so that a pc close to 2^32 cannot wrap past the check. The failed
        // fetch is already counted in i.
        if (uint64_t{g.pc} + 4 > size)
            return i;
        const std::array<uint8_t, 4> b{image[g.pc], image[g.pc + 1], image[g.pc + 2],
                                       image[g.pc + 3]};
        uint32_t& reg = g.r[b[1] & 3u];
        switch (b[0]) {
            case kOpEnd:
                g.pc += 4;
                return i;
            case kOpJmp:
                g.pc = target(g.pc, simm24(b));
                break;
            case kOpCall:
                // There is a single link word holding the address of the CALL itself, which is why
                // RET adds 4. A nested CALL overwrites it unless the host saves it.
                g.link = g.pc;
                g.pc = target(g.pc, simm24(b));
                break;
            case kOpRet:
                g.pc = g.link + 4;
                break;
            case kOpFlags: {
                const uint32_t b1 = b[1], b2 = b[2];
                g.flags &= ((b1 & b2) | (b2 << 8)) & ~b1;
                g.pc += 4;
                break;
            }
            case kOpJclr:
                g.pc = (g.flags & b[1]) == 0 ? target(g.pc, simm16(b)) : g.pc + 4;
                break;
            case kOpJset:
                g.pc = (g.flags & b[1]) != 0 ? target(g.pc, simm16(b)) : g.pc + 4;
                break;
            case kOpLd0:
                g.r[0] = static_cast<uint32_t>(simm24(b));
                g.pc += 4;
                break;
            case kOpLdr:
                reg = imm16(b);
                g.pc += 4;
                break;
            case kOpDec: {
                const uint32_t old = reg;
                reg = old - 1;
                // Zero and carry are judged by the old value: 1 gives zero, and 0 wraps to
                // 0xFFFFFFFF with sign and carry set.
                g.flags = ((reg & 0x80000000u) ? kFlagSign : 0u) | (old == 1 ? kFlagZero : 0u) |
                          (old == 0 ? kFlagCarry : 0u);
                g.pc += 4;
                break;
            }
            case kOpAdd: {
                const uint64_t sum = uint64_t{reg} + g.r[b[2] & 3u];
                reg = static_cast<uint32_t>(sum);
                g.flags = signZero(reg) | (sum > 0xFFFFFFFFu ? kFlagCarry : 0u);
                g.pc += 4;
                break;
            }
            case kOpShl: {
                const uint32_t n = b[2] & 31u;
                const uint32_t v = reg;
                reg = v << n;
                // Carry is the last bit shifted out: with n = 1 it is bit 31. The mask keeps the
                // shift below 32 when n is 0.
                const uint32_t carry = b[2] != 0 ? (v >> ((32u - n) & 31u)) & 1u : 0u;
                g.flags = signZero(reg) | carry;
                g.pc += 4;
                break;
            }
            case kOpCmp: {
                const uint32_t a = reg, c = g.r[b[2] & 3u];
                g.flags = (static_cast<int32_t>(a - c) < 0 ? kFlagSign : 0u) |
                          (a == c ? kFlagZero : 0u) | (a < c ? kFlagCarry : 0u);
                g.pc += 4;
                break;
            }
            case kOpJge:
                g.pc = ((g.flags >> 10) & 1u) == ((g.flags >> 7) & 1u) ? target(g.pc, simm24(b))
                                                                       : g.pc + 4;
                break;
            default:
                // pc is not advanced here, so a host that returns true without moving it meets the
                // same instruction again until the budget is gone.
                if (!host.nativeOp(b[0], b, g))
                    return i;
                break;
        }
    }
    // One more than the budget tells exhaustion apart from an END on the last permitted
    // instruction: 257 against 256 for a budget of 256.
    return budget + 1;
}

}  // namespace sim

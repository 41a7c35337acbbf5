// The register machine of the legacy AI programs. Programs run unchanged out of the legacy
// image; the machine executes control flow, loads, arithmetic and compares itself and hands
// every instruction that touches the world to a host.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace sim {

// The eight words of one unit's machine state, in the order the unit record keeps them.
struct AiRegisters {
    std::array<uint32_t, 4> r{};  // R0..R3
    uint32_t link = 0;            // offset of the last CALL
    uint32_t flags = 0;
    uint32_t pc = 0;       // offset of the next instruction
    uint32_t pending = 0;  // replaces pc at the start of the next run when not 0
};

// Condition bits.
inline constexpr uint32_t kFlagCarry = 0x01;
inline constexpr uint32_t kFlagZero = 0x40;
inline constexpr uint32_t kFlagSign = 0x80;
inline constexpr uint32_t kFlagOverflow = 0x400;

// Instructions per unit per step.
inline constexpr int32_t kAiBudget = 256;

// The opcodes the machine knows by name (mnemonics of the programs' own listing).
enum AiOpcode : uint8_t {
    kOpEnd = 0,
    kOpJmp = 1,
    kOpCall = 2,
    kOpRet = 3,
    kOpFlags = 4,
    kOpJclr = 5,
    kOpJset = 6,
    kOpLd0 = 7,
    kOpLdr = 8,
    kOpUnknown9 = 9,
    kOpStf = 10,
    kOpRoute = 11,   // C_25b31
    kOpFireAt = 12,  // C_25cde
    kOpWpset = 13,
    kOpTgt = 14,
    kOpEscort = 15,  // C_25dab
    kOpSpd = 16,
    kOpLevel = 17,  // C_25d48
    kOpDec = 18,
    kOpRnd = 19,
    kOpManeuver = 20,  // C_26142
    kOpLdf = 21,
    kOpAdd = 22,
    kOpShl = 23,
    kOpAttack = 24,     // C_26028
    kOpFormation = 25,  // A_25e4b
    kOpAct = 26,
    kOpRadio = 27,
    kOpCmp = 28,
    kOpJge = 29,
    kOpAgl = 30,
    kOpTaxiHold = 31,  // C_25b9f
    kOpLeader = 32,
    kOpSteerTaxi = 33,  // C_25be6
    kOpTkoff = 34,
    kOpHeadingTurn = 35,  // C_25c5a
    kOpCls = 36,
    kOpForm = 37,
    kOpSite = 38,  // A_26d32
    kOpGun = 39,   // A_26d9a
    kOpState = 40,
    kOpVmax = 41,
    kOpVtgt = 42,
    kOpLastNamed = 42,
};

// The debug name of an opcode: the mnemonic, "OP?" above the last named one.
const char* aiOpcodeName(uint8_t opcode);

// What the machine hands its non-machine instructions to.
class AiHost {
public:
    virtual ~AiHost() = default;
    // Executes one instruction: the host advances or sets pc itself and may change any
    // register. False ends the run at once.
    virtual bool nativeOp(uint8_t opcode, const std::array<uint8_t, 4>& bytes,
                          AiRegisters& registers) = 0;
    // A slot of the legacy interface that answers 0.
    virtual int32_t reserved() = 0;
};

class AiMachine {
public:
    // Runs at most budget instructions from pc (or pending). Returns the number of instructions
    // started when the run ended by END, by the host or by running off the image, and
    // budget + 1 when the budget ran out first. A negative budget counts as 0.
    static int32_t run(std::span<const uint8_t> image, AiRegisters& registers, AiHost& host,
                       int32_t budget);
};

}  // namespace sim

/*
 * Turns AI script text into four-byte instructions at fixed image offsets, and turns such bytes
 * back into text. Assembly takes two passes: the first gives each statement an offset and collects
 * labels and constants, the second encodes the operands, so a jump may name a label further down.
 * The encoded bytes are gathered in a map ordered by offset, which exposes overlaps and is then
 * cut into contiguous chunks for the image writer. The disassembler shares the table of operand
 * layouts with the assembler, and its reachable listing follows jumps from given entry points
 * instead of reading the image straight through.
 */
#include "datakit/ai_assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "sim/ai/ai_machine.h"

namespace datakit {
namespace {

// How the three bytes after the opcode are laid out. Multi-byte operands inside an instruction are
// stored high byte first, unlike the data of .word, which is stored low byte first.
enum class Form {
    Jump24,    // JMP CALL JGE
    Branch16,  // JCLR JSET mask, target
    Value24,   // LD0
    RegImm16,  // LDR STF LDF RND
    Reg,       // DEC AGL
    RegReg,    // ADD CMP
    RegCount,  // SHL
    Bytes,     // everything else: up to three byte operands
};

// Both the encoder and the printer switch on this result, so moving an opcode to another form
// changes the accepted syntax, the bytes written and the listing together. An opcode not listed
// here, named or not, falls to Bytes.
Form formOf(uint8_t op) {
    using namespace sim;
    switch (op) {
        case kOpJmp:
        case kOpCall:
        case kOpJge:
            return Form::Jump24;
        case kOpJclr:
        case kOpJset:
            return Form::Branch16;
        case kOpLd0:
            return Form::Value24;
        case kOpLdr:
        case kOpStf:
        case kOpLdf:
        case kOpRnd:
            return Form::RegImm16;
        case kOpDec:
        case kOpAgl:
            return Form::Reg;
        case kOpAdd:
        case kOpCmp:
            return Form::RegReg;
        case kOpShl:
            return Form::RegCount;
        default:
            return Form::Bytes;
    }
}

// Friendlier names for the host operations the listing names by their addresses.
const std::map<std::string, uint8_t>& aliases() {
    static const std::map<std::string, uint8_t> kAliases = {
        {"ROUTE", sim::kOpRoute},         {"FIREAT", sim::kOpFireAt},
        {"ESCORT", sim::kOpEscort},       {"LEVEL", sim::kOpLevel},
        {"MANEUVER", sim::kOpManeuver},   {"ATTACK", sim::kOpAttack},
        {"FORMSTEP", sim::kOpFormation},  {"TAXIHOLD", sim::kOpTaxiHold},
        {"STEERTAXI", sim::kOpSteerTaxi}, {"HTURN", sim::kOpHeadingTurn},
        {"SITE", sim::kOpSite},           {"GUN", sim::kOpGun},
    };
    return kAliases;
}

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Tries the simulator's own names first, then the aliases, then "OP" with a decimal number from 0
// to 255, so an opcode without a name can still be written, for example OP200. Case does not
// matter. Returns false and leaves op alone when nothing matches.
bool opcodeOf(const std::string& word, uint8_t& op) {
    const std::string w = upper(word);
    for (int i = 0; i <= sim::kOpLastNamed; ++i) {
        // "?" is not accepted as a mnemonic, even where the name table returns it.
        if (upper(sim::aiOpcodeName(static_cast<uint8_t>(i))) == w && w != "?") {
            op = static_cast<uint8_t>(i);
            return true;
        }
    }
    if (auto it = aliases().find(w); it != aliases().end()) {
        op = it->second;
        return true;
    }
    if (w.size() > 2 && w.rfind("OP", 0) == 0) {
        char* end = nullptr;
        const long v = std::strtol(w.c_str() + 2, &end, 10);
        if (*end == 0 && v >= 0 && v <= 255) {
            op = static_cast<uint8_t>(v);
            return true;
        }
    }
    return false;
}

// One instruction or data word from the first pass. Operands stay as text because the labels they
// name may not be known yet; the line number is kept so the second pass can still report where an
// error is.
struct Statement {
    int line = 0;
    uint32_t offset = 0;
    std::string op;  // mnemonic, ".word"
    std::vector<std::string> args;
};

// Commas and white space separate alike and empty pieces are dropped, so "R0,5", "R0 5" and
// "R0,,5" all give the same two words. No returned word is empty, which the label test in
// assembleAi relies on when it looks at the last character.
std::vector<std::string> splitOperands(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Reads an optional sign and then decimal or 0x digits, and the whole string must be used up. The
// magnitude may not pass 0xFFFFFFFF, so results run from -4294967295 to 4294967295 and callers
// check their own narrower ranges. v is written only on success.
bool parseNumber(const std::string& s, int64_t& v) {
    if (s.empty())
        return false;
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    // Decimal, or hex after "0x": a leading zero is just a zero, never an octal prefix.
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (*p == 0)
        return false;
    uint64_t u = 0;
    for (; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return false;
        u = u * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so u is at most 32 bits wide before the next multiplication
        // and cannot overflow 64 bits.
        if (u > 0xFFFFFFFFull)
            return false;
    }
    v = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    return true;
}

std::string lineError(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

// On success fills the program's chunks and labels and leaves error as it was. On failure returns
// false with the first error found; chunks are then empty, but labels may already hold some
// entries. An empty source succeeds with an empty program.
bool assembleAi(std::string_view source, AiProgram& program, std::string& error) {
    program = {};
    std::map<std::string, int64_t> names;
    std::vector<Statement> statements;
    uint32_t at = 0;
    bool placed = false;
    int lineNo = 0;
    size_t pos = 0;
    // "<=" lets the last line through when it has no newline: nl is then the source size, and pos
    // moves one past it, which ends the loop.
    while (pos <= source.size()) {
        const size_t nl = std::min(source.find('\n', pos), source.size());
        std::string_view line = source.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (const size_t c = line.find(';'); c != std::string_view::npos)
            line = line.substr(0, c);
        std::vector<std::string> words = splitOperands(line);
        // A line may carry several labels before its instruction, or labels alone, which then name
        // the next statement's offset. A label must be followed by a space, comma or line end,
        // since "loop:DEC" is read as a single word.
        while (!words.empty() && words[0].back() == ':') {
            const std::string label = words[0].substr(0, words[0].size() - 1);
            // Labels and .equ constants share one table, so a label may not reuse an earlier
            // constant's name either. Names are case-sensitive, unlike mnemonics and registers.
            if (label.empty() || names.count(label)) {
                error = lineError(lineNo, "bad or repeated label " + label);
                return false;
            }
            if (!placed) {
                error = lineError(lineNo, "label before .org");
                return false;
            }
            names[label] = at;
            program.labels[label] = at;
            words.erase(words.begin());
        }
        if (words.empty())
            continue;
        const std::string op = upper(words[0]);
        std::vector<std::string> args(words.begin() + 1, words.end());
        if (op == ".ORG") {
            int64_t v = 0;
            // Only a literal number is taken here, as in .equ below: names are resolved in the
            // second pass, when offsets must already be fixed.
            if (args.size() != 1 || !parseNumber(args[0], v) || v < 0) {
                error = lineError(lineNo, ".org needs an offset");
                return false;
            }
            at = static_cast<uint32_t>(v);
            placed = true;
            continue;
        }
        if (op == ".EQU") {
            int64_t v = 0;
            if (args.size() != 2 || !parseNumber(args[1], v)) {
                error = lineError(lineNo, ".equ needs a name and a number");
                return false;
            }
            // A later .equ of the same name replaces the earlier one, and since operands are
            // resolved after the whole source is read, the last value applies to statements above
            // it too.
            names[args[0]] = v;
            continue;
        }
        if (!placed) {
            error = lineError(lineNo, "code before .org");
            return false;
        }
        statements.push_back({lineNo, at, op, args});
        // Every statement takes four bytes whatever its operands, so offsets are known before
        // anything is encoded.
        at += 4;
    }

    // A literal is tried before the name table, so a name that reads as a number, such as "10", is
    // never looked up.
    auto value = [&](const Statement& s, const std::string& a, int64_t& v) {
        if (parseNumber(a, v))
            return true;
        if (auto it = names.find(a); it != names.end()) {
            v = it->second;
            return true;
        }
        error = lineError(s.line, "unknown value " + a);
        return false;
    };
    auto reg = [&](const Statement& s, const std::string& a, uint8_t& r) {
        const std::string u = upper(a);
        if (u.size() == 2 && u[0] == 'R' && u[1] >= '0' && u[1] <= '3') {
            r = static_cast<uint8_t>(u[1] - '0');
            return true;
        }
        error = lineError(s.line, "register expected, got " + a);
        return false;
    };
    // Turns a target into the instruction count stored in a jump. Forward counts start after the
    // jump, backward ones at the jump itself: from 0x100, target 0x108 gives 8 / 4 - 1 = 1 and
    // target 0xF8 gives -8 / 4 = -2. A jump to itself is refused because no count stands for it; 0
    // already means the next instruction. decode reverses this rule, so the two must change
    // together.
    auto relative = [&](const Statement& s, const std::string& a, int64_t& n) {
        int64_t target = 0;
        if (!value(s, a, target))
            return false;
        const int64_t delta = target - int64_t{s.offset};
        if (delta % 4 != 0 || delta == 0) {
            error = lineError(s.line, "jump target " + a + " is not another instruction");
            return false;
        }
        n = delta > 0 ? delta / 4 - 1 : delta / 4;
        return true;
    };

    // Keyed by image offset, so statements may be placed in any order by .org and still come out
    // sorted.
    std::map<uint32_t, uint8_t> bytes;
    for (const Statement& s : statements) {
        // Operand bytes that a form does not use, or that the source leaves out, stay zero.
        uint8_t b[4] = {0, 0, 0, 0};
        const auto need = [&](size_t n) {
            if (s.args.size() == n)
                return true;
            error = lineError(s.line, s.op + " takes " + std::to_string(n) + " operands");
            return false;
        };
        if (s.op == ".WORD") {
            int64_t v = 0;
            if (!need(1) || !value(s, s.args[0], v))
                return false;
            // Low byte first: 0x11223344 is stored as 44 33 22 11. A negative value is stored in
            // two's complement, so -1 gives four FF bytes.
            for (int k = 0; k < 4; ++k)
                b[k] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k));
        } else {
            uint8_t op = 0;
            if (!opcodeOf(s.op, op)) {
                error = lineError(s.line, "unknown mnemonic " + s.op);
                return false;
            }
            b[0] = op;
            int64_t v = 0;
            uint8_t r = 0, r2 = 0;
            switch (formOf(op)) {
                case Form::Jump24:
                    if (!need(1) || !relative(s, s.args[0], v))
                        return false;
                    // The count is signed and must fit 24 bits. The bytes below keep its two's
                    // complement, so -2 is written as FF FF FE.
                    if (v < -0x800000 || v > 0x7FFFFF) {
                        error = lineError(s.line, "jump too far");
                        return false;
                    }
                    b[1] = static_cast<uint8_t>(v >> 16);
                    b[2] = static_cast<uint8_t>(v >> 8);
                    b[3] = static_cast<uint8_t>(v);
                    break;
                case Form::Branch16: {
                    int64_t mask = 0;
                    if (!need(2) || !value(s, s.args[0], mask) || !relative(s, s.args[1], v))
                        return false;
                    if (v < -0x8000 || v > 0x7FFF || mask < 0 || mask > 255) {
                        error = lineError(s.line, "branch too far or mask out of range");
                        return false;
                    }
                    b[1] = static_cast<uint8_t>(mask);
                    b[2] = static_cast<uint8_t>(v >> 8);
                    b[3] = static_cast<uint8_t>(v);
                    break;
                }
                case Form::Value24:
                    if (!need(1) || !value(s, s.args[0], v))
                        return false;
                    if (v < -0x800000 || v > 0x7FFFFF) {
                        error = lineError(s.line, "value does not fit 24 bits");
                        return false;
                    }
                    b[1] = static_cast<uint8_t>(v >> 16);
                    b[2] = static_cast<uint8_t>(v >> 8);
                    b[3] = static_cast<uint8_t>(v);
                    break;
                case Form::RegImm16:
                    if (!need(2) || !reg(s, s.args[0], r) || !value(s, s.args[1], v))
                        return false;
                    // Unlike the 24-bit value of LD0, this operand is unsigned, so a negative
                    // number is an error rather than being wrapped.
                    if (v < 0 || v > 0xFFFF) {
                        error = lineError(s.line, "value does not fit 16 bits");
                        return false;
                    }
                    b[1] = r;
                    b[2] = static_cast<uint8_t>(v >> 8);
                    b[3] = static_cast<uint8_t>(v);
                    break;
                case Form::Reg:
                    if (!need(1) || !reg(s, s.args[0], r))
                        return false;
                    b[1] = r;
                    break;
                case Form::RegReg:
                    if (!need(2) || !reg(s, s.args[0], r) || !reg(s, s.args[1], r2))
                        return false;
                    b[1] = r;
                    b[2] = r2;
                    break;
                case Form::RegCount:
                    if (!need(2) || !reg(s, s.args[0], r) || !value(s, s.args[1], v))
                        return false;
                    if (v < 0 || v > 255) {
                        error = lineError(s.line, "shift count out of range");
                        return false;
                    }
                    b[1] = r;
                    b[2] = static_cast<uint8_t>(v);
                    break;
                case Form::Bytes:
                    if (s.args.size() > 3) {
                        error = lineError(s.line, s.op + " takes at most three byte operands");
                        return false;
                    }
                    for (size_t k = 0; k < s.args.size(); ++k) {
                        if (!value(s, s.args[k], v))
                            return false;
                        if (v < 0 || v > 255) {
                            error = lineError(s.line, "byte operand out of range");
                            return false;
                        }
                        b[k + 1] = static_cast<uint8_t>(v);
                    }
                    break;
            }
        }
        for (uint32_t k = 0; k < 4; ++k) {
            // emplace does not replace an existing key, so two .org blocks that share even one
            // byte are caught here and reported at the statement that comes later in the source.
            if (!bytes.emplace(s.offset + k, b[k]).second) {
                error = lineError(s.line, "overlaps earlier code");
                return false;
            }
        }
    }
    for (const auto& [offset, byte] : bytes) {
        // A new chunk starts only at a gap. Blocks that touch are joined even if they came from
        // separate .org lines: eight bytes at 0x100 and four at 0x108 make one chunk of twelve.
        if (program.chunks.empty() ||
            program.chunks.back().offset + program.chunks.back().bytes.size() != offset)
            program.chunks.push_back({offset, {}});
        program.chunks.back().bytes.push_back(byte);
    }
    return true;
}

void putAiProgram(ImageWriter& image, const AiProgram& program) {
    for (const AiProgram::Chunk& c : program.chunks)
        image.putBytes(c.offset, c.bytes);
}

namespace {

// An instruction's raw bytes with what the reachability walk needs to know about its control flow.
// target has a meaning only when jumps is set.
struct Decoded {
    uint8_t b[4] = {0, 0, 0, 0};
    bool jumps = false;  // has a relative target
    bool ends = false;   // no fall-through (JMP, RET)
    uint32_t target = 0;
};

// Reads four bytes without a bounds check; both callers first make sure that at + 4 lies within
// the image.
Decoded decode(std::span<const uint8_t> image, uint32_t at) {
    Decoded d;
    for (uint32_t k = 0; k < 4; ++k)
        d.b[k] = image[at + k];
    const uint8_t op = d.b[0];
    int32_t n = 0;
    if (op == sim::kOpJmp || op == sim::kOpCall || op == sim::kOpJge) {
        // Shifting the 24-bit count to the top of the word and back down copies its sign bit into
        // the upper byte, so FF FF FE becomes -2.
        n = static_cast<int32_t>(((uint32_t{d.b[1]} << 16) | (uint32_t{d.b[2]} << 8) | d.b[3])
                                 << 8) >>
            8;
        d.jumps = true;
    } else if (op == sim::kOpJclr || op == sim::kOpJset) {
        n = static_cast<int16_t>(static_cast<uint16_t>((d.b[2] << 8) | d.b[3]));
        d.jumps = true;
    }
    // The inverse of the assembler's rule: at 0x100, a count of 1 leads to 0x108 and -2 to 0xF8.
    // The backward case relies on unsigned wrap-around, and a corrupt count can give a target
    // outside the image, which the walk rejects by its bounds check.
    if (d.jumps)
        d.target =
            n >= 0 ? at + 4u * static_cast<uint32_t>(n) + 4u : at + 4u * static_cast<uint32_t>(n);
    // CALL, JGE and the bit branches are not ends: the instruction after them can be reached as
    // well as their target.
    d.ends = op == sim::kOpJmp || op == sim::kOpRet;
    return d;
}

// digits is a minimum width padded with zeros; a larger value is printed in full.
std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%0*X", digits, v);
    return buf;
}

}  // namespace

std::string disassembleInstruction(std::span<const uint8_t> image, uint32_t at) {
    // The sum is made in 64 bits, because an offset near the top of 32 bits would wrap and pass
    // the test.
    if (uint64_t{at} + 4 > image.size())
        return "(past the image)";
    const Decoded d = decode(image, at);
    const uint8_t op = d.b[0];
    std::string text = op <= sim::kOpLastNamed ? sim::aiOpcodeName(op) : "OP" + std::to_string(op);
    // Printed by number, a spelling that opcodeOf also reads.
    if (op == 9)
        text = "OP9";
    // Only the low two bits choose the register, so a byte of 6 prints as R2.
    const std::string r = "R" + std::to_string(d.b[1] & 3);
    const uint32_t imm = (uint32_t{d.b[2]} << 8) | d.b[3];
    switch (formOf(op)) {
        case Form::Jump24:
            return text + " 0x" + hex(d.target, 5);
        case Form::Branch16:
            return text + " 0x" + hex(d.b[1], 2) + ", 0x" + hex(d.target, 5);
        case Form::Value24: {
            const int32_t v = static_cast<int32_t>(((uint32_t{d.b[1]} << 16) | imm) << 8) >> 8;
            return text + " " + std::to_string(v);
        }
        case Form::RegImm16:
            return text + " " + r + ", " +
                   (op == sim::kOpRnd ? "0x" + hex(imm, 4) : std::to_string(imm));
        case Form::Reg:
            return text + " " + r;
        case Form::RegReg:
            return text + " " + r + ", R" + std::to_string(d.b[2] & 3);
        case Form::RegCount:
            return text + " " + r + ", " + std::to_string(d.b[2]);
        case Form::Bytes:
            break;
    }
    // Any operand bytes of these two are left out of the text, even when they are not zero.
    if (op == sim::kOpEnd || op == sim::kOpRet)
        return text;
    // Trailing zero bytes are dropped, since the assembler fills them in again: 5 0 0 prints as
    // "5", while 0 7 0 prints as "0, 7" to keep the 7 in its place.
    int last = 3;
    while (last >= 1 && d.b[last] == 0)
        --last;
    for (int k = 1; k <= last; ++k)
        text += (k == 1 ? " " : ", ") + std::to_string(d.b[k]);
    return text;
}

// Walks depth first from the entries, following each path until it ends, leaves the image or meets
// an instruction already seen, and queues jump targets on the way. The seen set makes loops in the
// code terminate, and limit caps the number of instructions listed. Entries outside the image are
// left out without a message.
std::string disassembleReachable(std::span<const uint8_t> image,
                                 const std::map<uint32_t, std::string>& entries, size_t limit) {
    std::set<uint32_t> seen;
    std::vector<uint32_t> work;
    for (const auto& [offset, name] : entries)
        work.push_back(offset);
    while (!work.empty() && seen.size() < limit) {
        uint32_t at = work.back();
        work.pop_back();
        bool lastWasEnd = false;
        while (seen.size() < limit && uint64_t{at} + 4 <= image.size() && !seen.count(at)) {
            seen.insert(at);
            const Decoded d = decode(image, at);
            if (d.jumps)
                work.push_back(d.target);
            // Two END in a row are taken for the zeros after the code.
            const bool isEnd = d.b[0] == sim::kOpEnd;
            // The second END has already been put in seen, so it is still listed before the path
            // stops. A single END does not stop the walk.
            if (d.ends || (isEnd && lastWasEnd))
                break;
            lastWasEnd = isEnd;
            at += 4;
        }
    }
    std::ostringstream out;
    uint32_t expect = 0;
    bool first = true;
    // The set is ordered, so the listing runs by address and not in the order of the walk. A blank
    // line marks each place where an instruction does not directly follow the one before.
    for (uint32_t at : seen) {
        if (!first && at != expect)
            out << '\n';
        first = false;
        expect = at + 4;
        if (auto it = entries.find(at); it != entries.end())
            out << it->second << ":\n";
        out << "  " << hex(at, 5) << "  " << hex(image[at], 2) << ' ' << hex(image[at + 1], 2)
            << ' ' << hex(image[at + 2], 2) << ' ' << hex(image[at + 3], 2) << "  "
            << disassembleInstruction(image, at) << '\n';
    }
    return out.str();
}

}  // namespace datakit

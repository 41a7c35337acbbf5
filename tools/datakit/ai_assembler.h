// A small assembler and disassembler for the legacy AI bytecode: mnemonics, registers, numbers
// and labels to four-byte instructions placed at image offsets, and back.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datakit/image_writer.h"

namespace datakit {

// Assembled code: runs of bytes at image offsets, and every label's offset.
struct AiProgram {
    struct Chunk {
        uint32_t offset = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<Chunk> chunks;
    std::map<std::string, uint32_t> labels;
};

// Source syntax, one statement a line; ";" starts a comment:
//   .org OFFSET            following code goes to this image offset
//   .equ NAME VALUE        a named number
//   .word VALUE            a 32-bit little-endian value (a label's offset, for tables)
//   NAME:                  a label at the current offset
//   MNEMONIC operands      operands separated by commas or blanks
// Operands: R0..R3, numbers (decimal, 0x hex, negative), names of .equ values and labels, and
// "label" forms for jumps. Forms:
//   JMP|CALL|JGE target     LD0 value        LDR Rn, value       DEC Rn
//   JCLR|JSET mask, target  ADD|CMP Rn, Rm   SHL Rn, count       FLAGS clear, keep
//   STF|LDF Rn, offset      RND Rn, mask     AGL Rn              RET END
//   any other mnemonic (the host's, or OPnn for a raw opcode) with up to three byte operands,
//   b1 first; WPSET n, STATE n, ACT n, RADIO n, VMAX n take n in b1.
// Returns false with a message naming the line on any error.
bool assembleAi(std::string_view source, AiProgram& program, std::string& error);

// Writes the program's chunks into the image.
void putAiProgram(ImageWriter& image, const AiProgram& program);

// One instruction as text, with the jump target as an absolute offset.
std::string disassembleInstruction(std::span<const uint8_t> image, uint32_t offset);

// The instructions reachable from the entry points, following jumps and calls (a run ends at
// JMP, RET, a second END in a row or the image end; at most limit instructions). Sorted by offset, one line each as
// "OFFSET  BYTES  TEXT", a blank line between separate runs, and "NAME:" lines before named
// offsets.
std::string disassembleReachable(std::span<const uint8_t> image,
                                 const std::map<uint32_t, std::string>& entries,
                                 size_t limit = 65536);

}  // namespace datakit

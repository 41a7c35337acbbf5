// DEFLATE decompression (stored, fixed and dynamic Huffman blocks) for the PNG reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vtr {

// Decompresses a raw DEFLATE stream up to and including its final block. Output beyond
// maxOutput bytes is an error, which bounds the memory a hostile stream can claim. False on any
// malformed or truncated stream; `out` then holds what was decoded so far.
bool inflateRaw(std::span<const uint8_t> in, size_t maxOutput, std::vector<uint8_t>& out);

}  // namespace vtr

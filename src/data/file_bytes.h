// Whole-file reads and writes for the data readers and tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {

// Reads the whole file (path in UTF-8). False when it cannot be opened or read.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& out);
// Writes the bytes to the file (path in UTF-8), replacing it. False on any failure.
bool writeFileBytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace vtr

// Whole-file reads and writes for the data readers and tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {

// The largest file any reader takes in one piece: far above a legacy archive, far below what
// would exhaust memory.
inline constexpr uint64_t kMaxReadBytes = uint64_t{1} << 30;

// Reads the whole file (path in UTF-8). Only a regular file is read (a folder, device or pipe
// is refused), at most maxBytes, in pieces, so a size the file system claims is never trusted
// for an allocation; a file that shrinks or grows while it is read is refused too. False on any
// of these and when it cannot be opened or read; out is then left as it was.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& out,
                   uint64_t maxBytes = kMaxReadBytes);
// Writes the bytes to the file (path in UTF-8), replacing it. False on any failure.
bool writeFileBytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace vtr

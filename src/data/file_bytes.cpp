#include "data/file_bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vtr {

namespace {

// Paths travel as UTF-8 through the program; on Windows a narrow path would be read in the
// ANSI code page, so go through the char8_t form.
std::filesystem::path toPath(const std::string& utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

bool readFileBytes(const std::string& path, std::vector<uint8_t>& out, uint64_t maxBytes) {
    const std::filesystem::path fsPath = toPath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fsPath, ec) || ec)
        return false;
    const uintmax_t claimed = std::filesystem::file_size(fsPath, ec);
    if (ec || claimed > maxBytes)
        return false;
    std::ifstream in(fsPath, std::ios::binary);
    if (!in)
        return false;

    // Grow with what actually arrives rather than with what the size claimed. The pieces stop
    // at the claimed size and the read past it asks for one byte, so a file that keeps its size
    // is read into the one reservation without the vector growing (and copying) at its end.
    constexpr size_t kPiece = size_t{1} << 20;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(std::min<uintmax_t>(claimed + 1, 64 * kPiece)));
    for (;;) {
        const size_t have = bytes.size();
        if (have > maxBytes)
            return false;
        const uint64_t piece = have < claimed ? std::min<uint64_t>(kPiece, claimed - have)
                               : have == claimed ? 1
                                                 : kPiece;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece, maxBytes + 1 - have));
        bytes.resize(have + want);
        in.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(want));
        const std::streamsize got = in.gcount();
        bytes.resize(have + static_cast<size_t>(got));
        if (in.bad())
            return false;
        if (in.eof())
            break;
        if (got == 0)
            return false;
    }
    if (bytes.size() > maxBytes || bytes.size() != claimed)
        return false;
    out = std::move(bytes);
    return true;
}

bool writeFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream outFile(toPath(path), std::ios::binary | std::ios::trunc);
    if (!outFile)
        return false;
    if (!bytes.empty()) {
        outFile.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
    }
    // Flushing first brings a failed buffered write into the stream state that is returned.
    outFile.flush();
    return static_cast<bool>(outFile);
}

}  // namespace vtr

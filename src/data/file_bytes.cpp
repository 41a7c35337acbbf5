#include "data/file_bytes.h"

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

bool readFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(toPath(path), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0)
        return false;
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(end));
    if (!bytes.empty() &&
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(end))) {
        return false;
    }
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
    outFile.flush();
    return static_cast<bool>(outFile);
}

}  // namespace vtr

// The legacy resource archive ("RESOURCE.RES"), read whole; members are looked up by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vtr {

// A member's bytes inside the loaded archive; {nullptr, 0} when absent. Valid while the archive
// lives (for the game: the whole run).
struct MemberView {
    const uint8_t* data = nullptr;
    size_t size = 0;
    explicit operator bool() const { return data != nullptr; }
    std::span<const uint8_t> span() const { return {data, size}; }
};

using ArchiveKey = std::array<uint8_t, 4>;  // byte k of a stored name is XORed with key[k % 4]

class ResourceArchive {
public:
    // Reads the file and enters its members. The name key is detected from the archive itself;
    // keyHint, when given, is tried first. True when the magic matches and at least one usable
    // member was entered.
    bool open(const std::string& path, std::optional<ArchiveKey> keyHint = std::nullopt);
    // The same on bytes already in memory (tests, tools).
    bool openBytes(std::vector<uint8_t> bytes, std::optional<ArchiveKey> keyHint = std::nullopt);

    MemberView find(std::string_view name) const;  // any case
    // Member names longer than suffix that end with it, suffix cut off, sorted bytewise.
    std::vector<std::string> namesEndingWith(std::string_view suffix) const;

    // The key the names were read with (after a successful open).
    ArchiveKey key() const { return key_; }
    size_t memberCount() const { return members_.size(); }
    // The whole archive as read (what a flight recording's archive hash is taken of).
    std::span<const uint8_t> bytes() const { return bytes_; }

    // Finds the key from the stored names: for each key byte, the majority of the stored bytes
    // at the padding positions of names shorter than 12 characters; accepted only when every
    // name then decodes to printable ASCII. Empty when no key fits.
    static std::optional<ArchiveKey> detectKey(std::span<const uint8_t> archiveBytes);

private:
    struct Entry {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    std::vector<uint8_t> bytes_;
    std::unordered_map<std::string, Entry> members_;
    ArchiveKey key_{};
};

}  // namespace vtr

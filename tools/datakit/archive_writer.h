// Writes resource archives ("RESOURCE.RES" layout) with a chosen name key, including the broken
// directory entries that readers must survive.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace datakit {

class ArchiveWriter {
public:
    using Key = std::array<uint8_t, 4>;

    // The reader finds a key from the zero padding of short names; an archive whose names all
    // cover some key position cannot show that key byte, so the default is the one the reader
    // falls back to. Tests of scrambling choose a key (or pass it to the reader as its hint).
    explicit ArchiveWriter(Key key = {0, 0, 0, 0}) : key_(key) {}

    // A member with its bytes; names longer than 12 characters are cut to 12.
    ArchiveWriter& add(std::string_view name, std::span<const uint8_t> bytes);
    ArchiveWriter& add(std::string_view name, std::string_view text);
    // A directory entry whose position and size are written as given (no data is stored for
    // it): size 0, data past the end, wrapping sums. position is the stored field (data begins
    // 20 bytes after it).
    ArchiveWriter& addRaw(std::string_view name, uint32_t position, uint32_t size);
    // Removes every entry of that name (exact case); true when one was there.
    bool remove(std::string_view name);
    bool has(std::string_view name) const;

    // When set, the directory count field claims this many entries instead of the real number.
    void setClaimedCount(uint32_t count) {
        claimedCount_ = count;
        claimCount_ = true;
    }
    void setMagic(std::string_view magic12) { magic_ = std::string(magic12.substr(0, 12)); }
    void setKey(Key key) { key_ = key; }
    Key key() const { return key_; }

    std::vector<uint8_t> build() const;
    bool writeFile(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> bytes;
        bool raw = false;
        uint32_t position = 0;
        uint32_t size = 0;
    };
    Key key_;
    std::string magic_ = "RESOURCE2xxx";
    std::vector<Entry> entries_;
    uint32_t claimedCount_ = 0;
    bool claimCount_ = false;
};

}  // namespace datakit

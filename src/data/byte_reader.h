// Bounds-checked little-endian reads over a byte view. Every read either succeeds completely or
// fails without touching its output, so a file's claims can never move a read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vtr {

inline bool readU8(std::span<const uint8_t> bytes, size_t offset, uint8_t& out) {
    if (offset >= bytes.size())
        return false;
    out = bytes[offset];
    return true;
}

inline bool readU16LE(std::span<const uint8_t> bytes, size_t offset, uint16_t& out) {
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return false;
    out = static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    return true;
}

inline bool readU32LE(std::span<const uint8_t> bytes, size_t offset, uint32_t& out) {
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return false;
    out = static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
          (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
          (static_cast<uint32_t>(bytes[offset + 3]) << 24);
    return true;
}

inline bool readI32LE(std::span<const uint8_t> bytes, size_t offset, int32_t& out) {
    uint32_t v = 0;
    if (!readU32LE(bytes, offset, v))
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

inline bool readI16LE(std::span<const uint8_t> bytes, size_t offset, int16_t& out) {
    uint16_t v = 0;
    if (!readU16LE(bytes, offset, v))
        return false;
    out = static_cast<int16_t>(v);
    return true;
}

// A cursor over a byte view. A failed read leaves the position where it was.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes, size_t position = 0)
        : bytes_(bytes), pos_(position <= bytes.size() ? position : bytes.size()) {}

    bool u8(uint8_t& out) { return advance(readU8(bytes_, pos_, out), 1); }
    bool u16(uint16_t& out) { return advance(readU16LE(bytes_, pos_, out), 2); }
    bool i16(int16_t& out) { return advance(readI16LE(bytes_, pos_, out), 2); }
    bool u32(uint32_t& out) { return advance(readU32LE(bytes_, pos_, out), 4); }
    bool i32(int32_t& out) { return advance(readI32LE(bytes_, pos_, out), 4); }

    // A view of the next n bytes (no copy).
    bool bytes(size_t n, std::span<const uint8_t>& out) {
        if (n > remaining())
            return false;
        out = bytes_.subspan(pos_, n);
        pos_ += n;
        return true;
    }
    bool skip(size_t n) {
        if (n > remaining())
            return false;
        pos_ += n;
        return true;
    }
    // Positions up to and including the end are allowed (the end is an empty remainder).
    bool seek(size_t position) {
        if (position > bytes_.size())
            return false;
        pos_ = position;
        return true;
    }

    size_t position() const { return pos_; }
    size_t remaining() const { return bytes_.size() - pos_; }
    size_t size() const { return bytes_.size(); }
    std::span<const uint8_t> data() const { return bytes_; }

private:
    bool advance(bool ok, size_t n) {
        if (ok)
            pos_ += n;
        return ok;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

}  // namespace vtr

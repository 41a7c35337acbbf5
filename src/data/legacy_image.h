// The plain memory image of the legacy executable: tables, texts and AI programs read by offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {

class LegacyImage {
public:
    // Minimum size (exclusive) and the signature that make a file the image.
    static constexpr size_t kMinSizeExclusive = 0x8A000;
    static constexpr uint32_t kSignatureOffset = 0x50F18;

    // Reads the whole file. Once the file opens its bytes replace any earlier content, whether
    // or not the validity test passes; the result is that test.
    bool load(const std::string& path);
    // Takes the bytes as the image content (tests, tools); returns the validity test.
    bool assign(std::vector<uint8_t> bytes);
    static bool isValid(std::span<const uint8_t> bytes);

    // The bytes from offset up to the first zero byte or the end of the image; "" past the end.
    std::string textAt(uint32_t offset) const;
    // Little-endian values; reads that would pass the end of the image give 0.
    uint32_t u32At(uint32_t offset) const;
    int32_t i32At(uint32_t offset) const { return static_cast<int32_t>(u32At(offset)); }
    uint16_t u16At(uint32_t offset) const;
    uint8_t u8At(uint32_t offset) const;
    // A copy of count bytes; the part past the end of the image is zero-filled.
    std::vector<uint8_t> bytesAt(uint32_t offset, size_t count) const;

    std::span<const uint8_t> data() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace vtr

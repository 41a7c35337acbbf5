// Writes legacy executable images: a zero image of a valid size with the signature, then values
// and texts at chosen offsets. Writes past the current end grow the image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace datakit {

class ImageWriter {
public:
    // The smallest size the image reader accepts.
    static constexpr size_t kValidSize = 0x8A000 + 1;
    static constexpr uint32_t kSignatureOffset = 0x50F18;

    explicit ImageWriter(size_t size = kValidSize, bool withSignature = true);

    ImageWriter& putU8(uint32_t offset, uint8_t v);
    ImageWriter& putU16(uint32_t offset, uint16_t v);
    ImageWriter& putU32(uint32_t offset, uint32_t v);
    ImageWriter& putI32(uint32_t offset, int32_t v) {
        return putU32(offset, static_cast<uint32_t>(v));
    }
    // The text followed by one zero byte.
    ImageWriter& putText(uint32_t offset, std::string_view text);
    ImageWriter& putBytes(uint32_t offset, std::span<const uint8_t> bytes);

    // A free place for texts, handed out upwards from near the end of the valid size, so that
    // tables of text offsets can be filled without choosing addresses.
    uint32_t addText(std::string_view text);

    void resize(size_t size) { bytes_.resize(size, 0); }
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> build() const { return bytes_; }
    bool writeFile(const std::string& path) const;

private:
    void ensure(size_t end);
    std::vector<uint8_t> bytes_;
    uint32_t nextText_ = 0x80000;
};

}  // namespace datakit

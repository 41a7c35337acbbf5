/*
 * Builds an image in a growing byte buffer. Each put method first calls ensure for the end of its
 * value and then writes, so calls may come in any order and a later write replaces an earlier one.
 */
#include "datakit/image_writer.h"

#include <algorithm>

#include "data/file_bytes.h"

namespace datakit {

ImageWriter::ImageWriter(size_t size, bool withSignature) : bytes_(size, 0) {
    if (withSignature)
        putText(kSignatureOffset, "bin01.bin");
}

void ImageWriter::ensure(size_t end) {
    // Only grows the buffer, and fills the new part with zeros.
    if (bytes_.size() < end)
        bytes_.resize(end, 0);
}

ImageWriter& ImageWriter::putU8(uint32_t offset, uint8_t v) {
    // Widened before adding, so that the largest offset does not wrap to 0.
    ensure(size_t{offset} + 1);
    bytes_[offset] = v;
    return *this;
}

ImageWriter& ImageWriter::putU16(uint32_t offset, uint16_t v) {
    ensure(size_t{offset} + 2);
    bytes_[offset] = static_cast<uint8_t>(v);
    bytes_[size_t{offset} + 1] = static_cast<uint8_t>(v >> 8);
    return *this;
}

ImageWriter& ImageWriter::putU32(uint32_t offset, uint32_t v) {
    ensure(size_t{offset} + 4);
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (size_t i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
}

ImageWriter& ImageWriter::putText(uint32_t offset, std::string_view text) {
    ensure(size_t{offset} + text.size() + 1);
    std::copy(text.begin(), text.end(), bytes_.begin() + offset);
    bytes_[offset + text.size()] = 0;
    return *this;
}

ImageWriter& ImageWriter::putBytes(uint32_t offset, std::span<const uint8_t> bytes) {
    ensure(size_t{offset} + bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + offset);
    return *this;
}

uint32_t ImageWriter::addText(std::string_view text) {
    const uint32_t at = nextText_;
    putText(at, text);
    // Counts the ending zero too: "DAY" at 0x80000 puts the next text at 0x80004.
    nextText_ += static_cast<uint32_t>(text.size() + 1);
    return at;
}

bool ImageWriter::writeFile(const std::string& path) const {
    return vtr::writeFileBytes(path, bytes_);
}

}  // namespace datakit

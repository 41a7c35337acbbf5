/*
 * Holds the bytes of one file and serves bounds-checked reads from them by offset. load and assign
 * both replace the content first and test it afterwards, so the readers work even on an image that
 * failed the test.
 */
#include "data/legacy_image.h"

#include <algorithm>
#include <cstring>

#include "data/byte_reader.h"
#include "data/file_bytes.h"

namespace vtr {

namespace {
constexpr char kSignature[] = "bin01.bin";
// The terminating zero is left out, so 9 characters are compared and the byte behind them may be
// anything.
constexpr size_t kSignatureLength = sizeof(kSignature) - 1;
}  // namespace

bool LegacyImage::load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes))
        return false;
    return assign(std::move(bytes));
}

bool LegacyImage::assign(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    return isValid(bytes_);
}

bool LegacyImage::isValid(std::span<const uint8_t> bytes) {
    if (bytes.size() <= kMinSizeExclusive)
        return false;
    // The size test above keeps this subtraction from wrapping, because kSignatureOffset lies
    // below kMinSizeExclusive.
    if (bytes.size() - kSignatureOffset < kSignatureLength)
        return false;
    return std::memcmp(bytes.data() + kSignatureOffset, kSignature, kSignatureLength) == 0;
}

std::string LegacyImage::textAt(uint32_t offset) const {
    if (offset >= bytes_.size())
        return {};
    const auto begin = bytes_.begin() + offset;
    const auto end = std::find(begin, bytes_.end(), uint8_t{0});
    return std::string(begin, end);
}

uint32_t LegacyImage::u32At(uint32_t offset) const {
    uint32_t v = 0;
    return readU32LE(bytes_, offset, v) ? v : 0;
}

uint16_t LegacyImage::u16At(uint32_t offset) const {
    uint16_t v = 0;
    return readU16LE(bytes_, offset, v) ? v : 0;
}

uint8_t LegacyImage::u8At(uint32_t offset) const {
    return offset < bytes_.size() ? bytes_[offset] : 0;
}

std::vector<uint8_t> LegacyImage::bytesAt(uint32_t offset, size_t count) const {
    std::vector<uint8_t> out(count, 0);
    if (offset < bytes_.size()) {
        // With 10 bytes loaded, offset 8 and count 4, two bytes are copied and two stay zero.
        const size_t n = std::min(count, bytes_.size() - offset);
        std::copy_n(bytes_.begin() + offset, n, out.begin());
    }
    return out;
}

}  // namespace vtr

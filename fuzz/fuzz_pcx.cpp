// PCX decoding of any bytes: the picture is exactly width × height whatever the file claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/byte_reader.h"
#include "data/indexed_image.h"

namespace {

// The reader pads a short file's picture with zeros up to its own bound of 64 MiB; a claim
// between a full-screen picture's megabyte and that bound takes the same path as a small one,
// only slower.
constexpr uint64_t kMaxPaddedBytes = uint64_t{1} << 20;
constexpr uint64_t kReaderBound = uint64_t{1} << 26;

bool claimsCheapPicture(std::span<const uint8_t> bytes) {
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0, bytesPerLine = 0;
    if (!vtr::readU16LE(bytes, 4, xmin) || !vtr::readU16LE(bytes, 6, ymin) ||
        !vtr::readU16LE(bytes, 8, xmax) || !vtr::readU16LE(bytes, 10, ymax) ||
        !vtr::readU16LE(bytes, 66, bytesPerLine))
        return true;
    const int64_t height = int64_t{ymax} - ymin + 1;
    const uint64_t claimed = height > 0 ? static_cast<uint64_t>(height) * bytesPerLine : 0;
    return claimed <= kMaxPaddedBytes || claimed > kReaderBound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (!claimsCheapPicture(bytes))
        return 0;
    vtr::IndexedImage img;
    if (vtr::decodePcx(bytes, img)) {
        if (img.width <= 0 || img.height <= 0 ||
            img.pixels.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height)) {
            std::abort();
        }
    }
    return 0;
}

// The picture readers on arbitrary bytes: PNG (with its inflate), true-colour BMP, and the raw
// inflate with a small output bound (its first buffer is as large as the bound allows, so a
// larger one would cost each run a fresh megabyte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "media/inflate.h"
#include "media/png.h"

constexpr size_t kRawBound = 1 << 15;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    vtr::RgbaImage image;
    if (vtr::decodePng(bytes, image) || vtr::decodeTrueColourBmp(bytes, image)) {
        // A picture that decoded must have exactly its pixels.
        if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
            std::abort();
    }
    std::vector<uint8_t> out;
    vtr::inflateRaw(bytes, kRawBound, out);
    if (out.size() > kRawBound)
        std::abort();
    return 0;
}

// 8-bit BMP decoding of any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/indexed_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::IndexedImage img;
    if (vtr::decodeBmp(std::span<const uint8_t>(data, size), img)) {
        if (img.width < 0 || img.height < 0 ||
            img.pixels.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height)) {
            std::abort();
        }
    }
    return 0;
}

// BMP decoding of any bytes: the 8-bit font pictures and the cloud picture with its colour table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/indexed_image.h"
#include "media/png.h"
#include "render/sky.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    vtr::IndexedImage img;
    if (vtr::decodeBmp(bytes, img)) {
        if (img.width < 0 || img.height < 0 ||
            img.pixels.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height)) {
            std::abort();
        }
    }
    vtr::RgbaImage cloud;
    if (vtr::decodeCloudBmp(bytes, cloud)) {
        if (cloud.width <= 0 || cloud.height <= 0 ||
            cloud.rgba.size() !=
                static_cast<size_t>(cloud.width) * static_cast<size_t>(cloud.height) * 4) {
            std::abort();
        }
    }
    return 0;
}

/*
 * Makes height pictures by asking a sample function for each pixel, row by row. The PCX and flat
 * forms both go through heightImage, so they share its layout and palette.
 */
#include "datakit/height_writer.h"

#include "datakit/picture_writer.h"

namespace datakit {

vtr::IndexedImage heightImage(const std::function<uint8_t(int, int)>& sample, int width,
                              int height) {
    vtr::IndexedImage img;
    img.width = width;
    img.height = height;
    // Pixels are stored row after row: at width 512, row 2, column 3 is pixel 1027. The sample
    // function must not be empty.
    img.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            img.pixels[static_cast<size_t>(r) * static_cast<size_t>(width) +
                       static_cast<size_t>(c)] = sample(r, c);
    // A grey ramp, so the picture also looks like a height map.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            img.palette[static_cast<size_t>(3 * i + k)] = static_cast<uint8_t>(i);
    return img;
}

std::vector<uint8_t> heightPcx(const std::function<uint8_t(int, int)>& sample, int width,
                               int height) {
    return encodePcx(heightImage(sample, width, height));
}

std::vector<uint8_t> flatHeightPcx(uint8_t value, int width, int height) {
    // The value is captured by copy and the cell position ignored.
    return heightPcx([value](int, int) { return value; }, width, height);
}

}  // namespace datakit

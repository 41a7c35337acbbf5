// Encodes 8-bit palette pictures as PCX and BMP files.
#pragma once

#include <cstdint>
#include <vector>

#include "data/indexed_image.h"

namespace datakit {

// PCX version 5, 8 bits, one plane. Rows are padded to an even byte count as the format asks
// (so odd widths get a bytes-per-line of width + 1). With rle, runs are encoded (and every byte
// of 0xC0 or above goes out as a run of one); the palette trailer (12 + 768 bytes) is optional.
std::vector<uint8_t> encodePcx(const vtr::IndexedImage& image, bool rle = true,
                               bool withPalette = true);

// Uncompressed 8-bit BMP with the image's palette as the colour table; bottom-up unless topDown
// (then the height is stored negative).
std::vector<uint8_t> encodeBmp8(const vtr::IndexedImage& image, bool topDown = false);

}  // namespace datakit

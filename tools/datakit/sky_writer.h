// Sky pictures drawn by our own code ("SKY5.BMP", "SUN01.PCX", "MOON64.PCX") and true-colour
// BMP files for the picture reader's fallback.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/indexed_image.h"

namespace datakit {

class ArchiveWriter;

// A cloud tile that repeats without a seam: soft clouds whose indices run from the clear
// blue of index 0 to white.
vtr::IndexedImage makeCloudPicture(int width, int height);
// A disc of size × size pixels: index 0 (the background, found in the top-left corner) is
// black, the disc runs from index 1 at the rim to index `rings` at the centre.
vtr::IndexedImage makeDiscPicture(int size, int rings = 8);

// Adds "SKY5.BMP" (8-bit BMP), "SUN01.PCX" (centre colour 255, 255, 191) and "MOON64.PCX"
// (4 rings, red and blue swapped: centre 191, 255, 255) to the archive.
void putSkyPictures(ArchiveWriter& archive, int cloudSize = 64, int sunSize = 32,
                    int moonSize = 64);

// An uncompressed BMP of 24 or 32 bits per pixel from RGBA rows (top row first), stored
// bottom-up unless topDown; rows padded to 4 bytes. compression is written as given (0 or 3).
std::vector<uint8_t> encodeTrueColourBmp(int width, int height, std::span<const uint8_t> rgba,
                                         int bitsPerPixel, bool topDown = false,
                                         uint32_t compression = 0);

}  // namespace datakit

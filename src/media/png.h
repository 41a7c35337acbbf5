// Picture files for replacement textures and texture dumps: PNG (with our own inflate) and, as a
// fallback, true-colour BMP. Everything works on 8-bit RGBA, rows top to bottom.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
    bool hasTransparency = false;
};

// Reads the whole file (1 byte .. 256 MiB) and tries PNG first, then true-colour BMP.
// On failure `out` is left empty.
bool readPicture(const std::string& path, RgbaImage& out);

// 8-bit, non-interlaced PNG of colour types 0, 2, 3, 4 and 6.
bool decodePng(std::span<const uint8_t> file, RgbaImage& out);

// Uncompressed 24- or 32-bit BMP (compression 0 or 3), bottom-up or top-down.
bool decodeTrueColourBmp(std::span<const uint8_t> file, RgbaImage& out);

// Colour type 6 PNG made of stored deflate blocks. Empty when the size is out of range
// (width/height < 1 or > 16384) or rgba holds fewer than width * height * 4 bytes.
std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba);

// Writes encodePng's result through a temporary file renamed over `path`; true when every byte
// was written.
bool writePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba);

}  // namespace vtr

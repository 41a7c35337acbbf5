// 8-bit palette pictures (PCX and BMP) and the 32-bit screen BMP.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vtr {

class ResourceArchive;

struct IndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;                  // width × height indices, top row first
    std::array<uint8_t, 256 * 3> palette{};       // R, G, B per index
};

// PCX: 8 bits per pixel, one plane. False on a malformed or unsupported picture.
bool decodePcx(std::span<const uint8_t> bytes, IndexedImage& out);
// Looks the member up in the archive and decodes it; the palette starts zeroed.
bool loadPcx(const ResourceArchive& archive, std::string_view name, IndexedImage& out);

// BMP: uncompressed 8-bit only; the colour table is not read (the palette stays zero).
bool decodeBmp(std::span<const uint8_t> bytes, IndexedImage& out);

// A 32-bit bottom-up BMP file of width × height pixels given as B, G, R, A bytes, bottom row
// first (the order glReadPixels returns with GL_BGRA).
std::vector<uint8_t> encodeScreenBmp(int width, int height, std::span<const uint8_t> bgraBottomUp);

}  // namespace vtr

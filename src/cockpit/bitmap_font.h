// Bitmap fonts: an 8-bit picture cut into glyphs by its marker row, with the character map of the
// legacy image.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/indexed_image.h"

namespace vtr {

class ResourceArchive;
class LegacyImage;

struct BitmapFont {
    struct Glyph {
        int x = 0;  // left column in the picture
        int w = 0;  // width in pixels
    };

    static constexpr uint32_t kCharMapOffset = 0x41543;

    int width = 0;                // picture width, also the row stride of pixels
    int height = 0;               // glyph rows (the rows above the marker row)
    std::vector<uint8_t> pixels;  // width × height indices, top row first
    std::vector<Glyph> glyphs;
    std::array<uint8_t, 256> charMap{};

    // Reads the BMP member, cuts it and takes the character map from the image. An image too
    // short for the map leaves the missing entries 0 (glyph 0).
    bool loadFromArchive(const ResourceArchive& archive, std::string_view fileName,
                         const LegacyImage& image);
    // Cuts a decoded font picture; false when it has no marker row below row 0. Leaves the
    // character map alone.
    bool cut(const IndexedImage& picture);
    // Glyph number for a character: lower case as upper case, numbers past the glyphs give 0.
    int glyphFor(uint8_t code) const;
};

}  // namespace vtr

// Font pictures of any content: the cut glyphs stay inside the picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cockpit/bitmap_font.h"
#include "data/indexed_image.h"

// Decodes the input as a picture, cuts it into glyphs and aborts when a glyph box or a character
// lookup breaks its bounds; input that fails to decode or cut is dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::IndexedImage img;
    if (!vtr::decodeBmp(std::span<const uint8_t>(data, size), img))
        return 0;
    vtr::BitmapFont font;
    if (!font.cut(img))
        return 0;
    if (font.height <= 0 || font.height >= img.height || font.glyphs.empty())
        std::abort();
    for (const auto& g : font.glyphs) {
        if (g.x < 0 || g.w <= 0 || g.x + g.w > font.width)
            std::abort();
    }
    for (size_t i = 0; i < font.charMap.size(); ++i) {
        // Arbitrary map entries, repeated from the input, test that glyphFor returns a valid index
        // for all 256 codes.
        font.charMap[i] = static_cast<uint8_t>(size > 0 ? data[i % size] : 0);
    }
    for (int c = 0; c < 256; ++c) {
        const int g = font.glyphFor(static_cast<uint8_t>(c));
        if (g < 0 || g >= static_cast<int>(font.glyphs.size()))
            std::abort();
    }
    return 0;
}

// Fonts for the cockpit tests: the datakit built-in font with its character map, and a tiny
// hand-made font whose every pixel is known.
#pragma once

#include "cockpit/bitmap_font.h"
#include "datakit/font_writer.h"

namespace cockpit_test {

inline vtr::BitmapFont builtinFont() {
    vtr::BitmapFont font;
    const datakit::FontPicture pic =
        datakit::makeFontPicture(datakit::builtinFontGlyphs(), datakit::kBuiltinFontHeight);
    font.cut(pic.picture);
    font.charMap = datakit::builtinCharMap();
    return font;
}

// Two rows. Glyph 0 (x 0, w 1) is blank; glyph 1 'A' (x 1, w 2) has ink values 3 and 9 on top
// and 2 (background) and 15 below; glyph 2 'B' (x 3, w 1) is one pixel of value 4 at the bottom.
inline vtr::BitmapFont tinyFont() {
    vtr::BitmapFont font;
    font.width = 4;
    font.height = 2;
    font.pixels = {0, 3, 9,  0,  //
                   0, 2, 15, 4};
    font.glyphs = {{0, 1}, {1, 2}, {3, 1}};
    font.charMap['A'] = 1;
    font.charMap['B'] = 2;
    font.charMap['C'] = 7;  // past the glyphs
    return font;
}

}  // namespace cockpit_test

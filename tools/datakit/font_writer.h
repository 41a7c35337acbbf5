// Font pictures as the bitmap-font cutter reads them: glyph rows on top, then a marker row whose
// runs of value 1 give each glyph's columns, optionally a second marker row for further glyphs.
// Comes with a small 5x7 font of our own drawing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/indexed_image.h"

namespace datakit {

// One glyph: rows of '#' (ink) and '.' (background), all rows of the same length.
struct FontGlyph {
    char code = 0;  // the character it draws (for the character map)
    std::vector<std::string> rows;
    int width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
};

struct FontPicture {
    vtr::IndexedImage picture;
    std::vector<std::pair<int, int>> glyphs;  // x and width of each glyph, in glyph order
    int height = 0;                           // glyph rows above the marker row
};

// Lays the glyphs out left to right with one empty column after each. The first markedInFirstRow
// glyphs (all when negative) are marked in the marker row; the rest in the row below it, which is
// how a picture's later glyphs can be placed. Ink pixels get the value ink (3 or more).
FontPicture makeFontPicture(const std::vector<FontGlyph>& glyphs, int height,
                            int markedInFirstRow = -1, uint8_t ink = 15);

// The same as an 8-bit BMP file (bottom-up unless topDown).
std::vector<uint8_t> makeFontBmp(const std::vector<FontGlyph>& glyphs, int height,
                                 int markedInFirstRow = -1, bool topDown = false);

// The built-in font: glyph 0 is the space, then digits, capitals and some punctuation; 7 rows.
const std::vector<FontGlyph>& builtinFontGlyphs();
constexpr int kBuiltinFontHeight = 7;
// Character code -> glyph number for the built-in font (unknown codes -> 0, lower case -> the
// capitals' glyphs).
std::array<uint8_t, 256> builtinCharMap();
// The built-in font as a BMP file.
std::vector<uint8_t> builtinFontBmp();

// A 3x5 font (5 rows; M, N and W wider) with the built-in font's glyph order, for the HUD font
// that is drawn at the whole layout scale, where the 5x7 font would run a long notice off the
// screen.
const std::vector<FontGlyph>& smallFontGlyphs();
constexpr int kSmallFontHeight = 5;
std::vector<uint8_t> smallFontBmp();

}  // namespace datakit

/*
 * Draws glyphs given as text art into one strip picture, with marker pixels below that show where
 * each glyph starts and ends. makeFontPicture does the layout and also returns each glyph's
 * position and width; the bitmap functions encode only its picture. The built-in character map
 * holds positions in the built-in glyph list, so map and bitmap agree only while both come from
 * that same list.
 */
#include "datakit/font_writer.h"

#include <algorithm>

#include "datakit/picture_writer.h"

namespace datakit {

// Places the glyphs from left to right in list order, on a background of index 0. The glyph art
// fills the top height rows and the markers go below it.
FontPicture makeFontPicture(const std::vector<FontGlyph>& glyphs, int height, int markedInFirstRow,
                            uint8_t ink) {
    // A negative count puts every marker in the first marker row, and so does one above the number
    // of glyphs. Zero puts them all in the second.
    const size_t firstRowCount =
        markedInFirstRow < 0 ? glyphs.size()
                             : std::min(glyphs.size(), static_cast<size_t>(markedInFirstRow));
    // The second marker row exists only when some glyph needs it, so the picture has height + 1 or
    // height + 2 rows.
    const bool secondRow = firstRowCount < glyphs.size();

    FontPicture out;
    out.height = height;
    int width = 0;
    // Each glyph is followed by one gap column, the last one included: widths 5 and 3 make a
    // picture 10 wide.
    for (const FontGlyph& g : glyphs)
        width += g.width() + 1;
    // An empty list still gives a picture one pixel wide.
    width = std::max(width, 1);
    const int rows = height + 1 + (secondRow ? 1 : 0);

    vtr::IndexedImage& pic = out.picture;
    pic.width = width;
    pic.height = rows;
    pic.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    // A grey ramp in which the index is the brightness, so ink is both the pixel value and its
    // grey level.
    for (size_t i = 0; i < 256; ++i) {
        pic.palette[3 * i] = pic.palette[3 * i + 1] = pic.palette[3 * i + 2] =
            static_cast<uint8_t>(i);
    }
    auto at = [&](int x, int y) -> uint8_t& {
        return pic
            .pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };

    int x = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const FontGlyph& g = glyphs[i];
        const int w = g.width();
        // Art rows past height are dropped, and missing ones stay background. Each row used must
        // have at least w characters, because the column lookup is not checked.
        for (int r = 0; r < height && r < static_cast<int>(g.rows.size()); ++r) {
            for (int c = 0; c < w; ++c) {
                if (g.rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#') {
                    at(x + c, r) = ink;
                }
            }
        }
        // The gap column stays 0 here as well, which keeps neighbouring markers apart: a glyph of
        // width 5 at x = 0 marks columns 0 to 4, and the next one starts at 6.
        const int markerRow = i < firstRowCount ? height : height + 1;
        for (int c = 0; c < w; ++c)
            at(x + c, markerRow) = 1;
        out.glyphs.emplace_back(x, w);
        x += w + 1;
    }
    return out;
}

std::vector<uint8_t> makeFontBmp(const std::vector<FontGlyph>& glyphs, int height,
                                 int markedInFirstRow, bool topDown) {
    // The recorded positions are dropped here, so in the bitmap only the marker rows tell where
    // the glyphs are.
    return encodeBmp8(makeFontPicture(glyphs, height, markedInFirstRow).picture, topDown);
}

// The list is built on the first call and kept, so the returned reference stays valid afterwards.
// Space has to stay first, because codes without a glyph map to index 0 and so come out blank.
// Each glyph has seven rows of equal length, while widths differ from glyph to glyph, from 1 for
// the full stop to 5 for most letters.
const std::vector<FontGlyph>& builtinFontGlyphs() {
    static const std::vector<FontGlyph> glyphs = {
        {' ', {"...", "...", "...", "...", "...", "...", "..."}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
        {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'-', {"...", "...", "...", "###", "...", "...", "..."}},
        {'.', {".", ".", ".", ".", ".", ".", "#"}},
        {',', {"..", "..", "..", "..", "..", ".#", "#."}},
        {':', {".", ".", "#", ".", "#", ".", "."}},
        {'!', {"#", "#", "#", "#", "#", ".", "#"}},
        {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
        {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
        {'(', {".#", "#.", "#.", "#.", "#.", "#.", ".#"}},
        {')', {"#.", ".#", ".#", ".#", ".#", ".#", "#."}},
        {'%', {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"}},
        {'\'', {"#", "#", ".", ".", ".", ".", "."}},
        {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
        {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
        {'~', {".....", ".....", ".#..#", "#.##.", ".....", ".....", "....."}},
    };
    return glyphs;
}

std::array<uint8_t, 256> builtinCharMap() {
    // Starts as all zeros, which leaves every code without a glyph on the space.
    std::array<uint8_t, 256> map{};
    const auto& glyphs = builtinFontGlyphs();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const auto code = static_cast<uint8_t>(glyphs[i].code);
        map[code] = static_cast<uint8_t>(i);
        // There are no lower-case glyphs, so small letters share the capitals: 'A' is at index 11,
        // after the space and ten digits, and 'a' gets 11 too.
        if (code >= 'A' && code <= 'Z')
            map[code - 'A' + 'a'] = static_cast<uint8_t>(i);
    }
    return map;
}

std::vector<uint8_t> builtinFontBmp() {
    return makeFontBmp(builtinFontGlyphs(), kBuiltinFontHeight);
}

}  // namespace datakit

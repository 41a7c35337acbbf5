/*
 * Checks how BitmapFont gets from a picture to glyph numbers. cut finds the marker row, keeps the
 * rows above it as the font's pixels and reads each glyph's position and width from the runs of
 * markers. loadFromArchive decodes a named BMP, cuts it and takes the character map from the
 * legacy image. glyphFor then turns a character code into a glyph through that map. The pictures
 * are generated by datakit or, for the cutter's rules, written out by hand.
 */
#include <gtest/gtest.h>

#include "cockpit/bitmap_font.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/font_writer.h"
#include "datakit/image_writer.h"
#include "datakit/picture_writer.h"

namespace {

using vtr::BitmapFont;

// Pairs of position and width can be compared with == and come in the order of the glyphs, so a
// wrong order fails as well.
std::vector<std::pair<int, int>> glyphList(const BitmapFont& font) {
    std::vector<std::pair<int, int>> out;
    for (const auto& g : font.glyphs)
        out.emplace_back(g.x, g.w);
    return out;
}

TEST(BitmapFont, CutsGlyphsFromBothMarkerRows) {
    const auto& glyphs = datakit::builtinFontGlyphs();
    // makeFontPicture reports where it put each glyph, and those positions are the expected result
    // for both layouts of the markers.
    for (int inFirstRow : {-1, 30}) {
        const datakit::FontPicture pic =
            datakit::makeFontPicture(glyphs, datakit::kBuiltinFontHeight, inFirstRow);
        // A BMP may store its rows from the bottom up or from the top down; the cutter must see
        // the same picture either way.
        for (bool topDown : {false, true}) {
            vtr::IndexedImage decoded;
            ASSERT_TRUE(vtr::decodeBmp(datakit::encodeBmp8(pic.picture, topDown), decoded));
            BitmapFont font;
            ASSERT_TRUE(font.cut(decoded));
            EXPECT_EQ(font.width, pic.picture.width);
            EXPECT_EQ(font.height, datakit::kBuiltinFontHeight);
            EXPECT_EQ(glyphList(font), pic.glyphs) << inFirstRow << topDown;
            ASSERT_EQ(font.pixels.size(),
                      static_cast<size_t>(font.width) * static_cast<size_t>(font.height));
            // The font's pixels must equal the first width × height pixels of the picture, which
            // leaves the marker rows out.
            EXPECT_TRUE(
                std::equal(font.pixels.begin(), font.pixels.end(), pic.picture.pixels.begin()));
        }
    }
}

TEST(BitmapFont, CutterRules) {
    // Row 0: ink; row 1: the marker with runs at 0..1 and 3..5; row 2: runs at 1 (before the
    // last glyph's end: ignored), 6 (kept) and 8..9 (kept).
    vtr::IndexedImage img;
    img.width = 10;
    img.height = 3;
    // Value 1 is the marker. Row 1 has five of them and row 2 four, so row 1 is the marker row and
    // its index, 1, is the font's height.
    img.pixels = {15, 15, 0, 15, 15, 15, 15, 0, 15, 15,  //
                  1,  1,  0, 1,  1,  1,  0,  0, 0,  0,   //
                  0,  1,  0, 0,  0,  0,  1,  0, 1,  1};
    BitmapFont font;
    ASSERT_TRUE(font.cut(img));
    EXPECT_EQ(font.height, 1);
    // Row 1 gives the first two glyphs. The second ends at 3 + 3 = 6, so row 2 adds its runs from
    // 6 on and its run at 1 is passed over.
    EXPECT_EQ(glyphList(font), (std::vector<std::pair<int, int>>{{0, 2}, {3, 3}, {6, 1}, {8, 2}}));

    // The first of two equally marked rows is the marker row.
    vtr::IndexedImage tie = img;
    // Index 20 is row 2, column 0. Had the later row won the tie, the height would be 2.
    tie.pixels[20] = 1;  // row 2 now has 5 marker pixels, as many as row 1
    BitmapFont tieFont;
    ASSERT_TRUE(tieFont.cut(tie));
    EXPECT_EQ(tieFont.height, 1);

    // Most markers in row 0, or none at all: no font.
    vtr::IndexedImage top = img;
    // Ten markers in row 0 outnumber the five in row 1, but a marker row at the top leaves no rows
    // above it for the glyphs.
    std::fill(top.pixels.begin(), top.pixels.begin() + 10, uint8_t{1});
    EXPECT_FALSE(BitmapFont().cut(top));
    vtr::IndexedImage blank = img;
    std::fill(blank.pixels.begin(), blank.pixels.end(), uint8_t{0});
    EXPECT_FALSE(BitmapFont().cut(blank));
}

TEST(BitmapFont, LoadsFromArchiveWithTheImageCharMap) {
    datakit::ArchiveWriter aw({0x31, 0x7C, 0xA5, 0x02});
    aw.add("FATFNT.BMP", datakit::builtinFontBmp()).add("NOTBMP.BMP", "BM but far too short");
    vtr::IndexedImage noMarker;
    noMarker.width = 4;
    noMarker.height = 2;
    // This picture is a valid BMP without a single marker, so it gets through decoding and fails
    // in the cutter, while NOTBMP.BMP already fails to decode.
    noMarker.pixels.assign(8, 5);
    aw.add("NOMARK.BMP", datakit::encodeBmp8(noMarker));
    vtr::ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(aw.build(), aw.key()));
    datakit::ImageWriter iw;
    iw.putBytes(BitmapFont::kCharMapOffset, datakit::builtinCharMap());
    vtr::LegacyImage image;
    ASSERT_TRUE(image.assign(iw.build()));

    BitmapFont font;
    ASSERT_TRUE(font.loadFromArchive(archive, "fatfnt.bmp", image));
    EXPECT_EQ(font.charMap, datakit::builtinCharMap());
    EXPECT_EQ(font.glyphs.size(), datakit::builtinFontGlyphs().size());
    EXPECT_FALSE(BitmapFont().loadFromArchive(archive, "ABSENT.BMP", image));
    EXPECT_FALSE(BitmapFont().loadFromArchive(archive, "NOTBMP.BMP", image));
    EXPECT_FALSE(BitmapFont().loadFromArchive(archive, "NOMARK.BMP", image));

    // An image that ends before the map: the font still loads, every code maps to glyph 0.
    vtr::LegacyImage shortImage;
    shortImage.assign(std::vector<uint8_t>(100, 7));
    BitmapFont partial;
    ASSERT_TRUE(partial.loadFromArchive(archive, "FATFNT.BMP", shortImage));
    EXPECT_EQ(partial.glyphFor('A'), 0);
}

TEST(BitmapFont, GlyphForFoldsLowerCaseAndClampsToTheGlyphs) {
    BitmapFont font;
    // Five glyphs allow the numbers 0 to 4, so the map entries 5 and 200 must come back as 0 and
    // not index past the end.
    font.glyphs.resize(5);
    font.charMap['A'] = 3;
    font.charMap['a'] = 1;  // never used: lower case goes through the capitals
    font.charMap['Z'] = 4;
    font.charMap['!'] = 5;  // one past the last glyph
    font.charMap[0xFF] = 200;
    struct Case {
        uint8_t code;
        int glyph;
    };
    // The codes '`' and '{' sit just outside 'a' to 'z' and have no map entry, so they give 0.
    // Code 0xFF checks that the top of the byte range indexes the map as 255.
    const Case cases[] = {{'A', 3}, {'a', 3}, {'z', 4}, {'!', 0}, {0xFF, 0}, {'{', 0}, {'`', 0}};
    for (const Case& c : cases)
        EXPECT_EQ(font.glyphFor(c.code), c.glyph) << int(c.code);
}

}  // namespace

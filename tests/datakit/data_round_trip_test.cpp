/*
 * Writes data with the datakit writers and reads it back with the program's own readers, so the
 * two sides must agree on every format used here: archives, program images, PCX and BMP pictures.
 * It also checks the generated font, the complete set of front-end members and the cloud tile.
 * Where a generator spreads its data over an archive and an image, both are built only after it
 * has filled the two writers, since their contents refer to the same fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "data/indexed_image.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/font_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sky_writer.h"

namespace {

TEST(ArchiveWriterRoundTrip, MembersComeBackUnderEveryKey) {
    const datakit::ArchiveWriter::Key keys[] = {{0, 0, 0, 0}, {0xFF, 0x12, 0x80, 0x7F}};
    for (const auto& key : keys) {
        datakit::ArchiveWriter w(key);
        // 3000 bytes run through all 256 values several times, so the content includes zeros and
        // bytes with the high bit set, and the size needs more than one byte.
        std::vector<uint8_t> big(3000);
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<uint8_t>(i);
        w.add("BIN01.BIN", big).add("A.WAV", "a").add("MENULOOP.MID", "MThd");
        vtr::ResourceArchive archive;
        ASSERT_TRUE(archive.openBytes(w.build()));
        // No hint was given, so this key was detected from the names; A.WAV leaves seven padding
        // bytes to work with.
        EXPECT_EQ(archive.key(), key);
        const vtr::MemberView m = archive.find("BIN01.BIN");
        ASSERT_TRUE(m);
        EXPECT_TRUE(std::equal(big.begin(), big.end(), m.data, m.data + m.size));
        EXPECT_EQ(archive.find("MENULOOP.MID").size, 4u);
        EXPECT_EQ(archive.memberCount(), 3u);
    }
}

TEST(ImageWriterRoundTrip, ValuesAndTextsAtTheirOffsets) {
    datakit::ImageWriter w;
    w.putU8(10, 0xAB).putU16(20, 0x1234).putU32(30, 0xDEADBEEF).putI32(40, -5).putText(50, "HUD");
    // addText picks the place and returns its offset. Adding two in a row shows that the second
    // does not overwrite the first or its end.
    const uint32_t text = w.addText("REGION");
    const uint32_t next = w.addText("NEXT");
    vtr::LegacyImage image;
    ASSERT_TRUE(image.assign(w.build()));
    EXPECT_EQ(image.u8At(10), 0xAB);
    EXPECT_EQ(image.u16At(20), 0x1234);
    EXPECT_EQ(image.u32At(30), 0xDEADBEEFu);
    EXPECT_EQ(image.i32At(40), -5);
    EXPECT_EQ(image.textAt(50), "HUD");
    EXPECT_EQ(image.textAt(text), "REGION");
    EXPECT_EQ(image.textAt(next), "NEXT");
}

// The left half holds 0xC5, a value that run-length form has to escape, and the right half changes
// from pixel to pixel. At width 1 the left half is empty, so the only column holds the row number.
vtr::IndexedImage picture(int w, int h) {
    vtr::IndexedImage img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Runs, bytes that need escaping, and single values.
            img.pixels.push_back(static_cast<uint8_t>(x < w / 2 ? 0xC5 : (x * 31 + y) & 0xFF));
        }
    }
    // Wraps at 256: byte 52 is 260, stored as 4. Neighbouring colour parts therefore differ.
    for (size_t i = 0; i < img.palette.size(); ++i)
        img.palette[i] = static_cast<uint8_t>(i * 5);
    return img;
}

TEST(PictureWriterRoundTrip, PcxInEveryForm) {
    // Odd widths bring in line padding. At 130 the left half is 65 equal pixels, more than the 63
    // one run can count, so it must be split.
    for (int w : {1, 7, 64, 130}) {
        const vtr::IndexedImage src = picture(w, 9);
        for (bool rle : {true, false}) {
            for (bool withPalette : {true, false}) {
                vtr::IndexedImage out;
                ASSERT_TRUE(vtr::decodePcx(datakit::encodePcx(src, rle, withPalette), out));
                EXPECT_EQ(out.width, src.width);
                EXPECT_EQ(out.height, src.height);
                EXPECT_EQ(out.pixels, src.pixels) << w << rle << withPalette;
                // Without a stored palette the decoder supplies a grey ramp, which would not equal
                // the source's colours.
                if (withPalette) {
                    EXPECT_EQ(out.palette, src.palette);
                }
            }
        }
    }
}

TEST(PictureWriterRoundTrip, Bmp8BothOrders) {
    // 13 pixels need three padding bytes to fill a 16-byte row, and five uneven rows would reveal
    // a wrong order.
    const vtr::IndexedImage src = picture(13, 5);
    for (bool topDown : {false, true}) {
        vtr::IndexedImage out;
        ASSERT_TRUE(vtr::decodeBmp(datakit::encodeBmp8(src, topDown), out));
        EXPECT_EQ(out.pixels, src.pixels);
        EXPECT_EQ(out.width, 13);
        EXPECT_EQ(out.height, 5);
    }
}

TEST(FontWriterRoundTrip, PictureHoldsGlyphsAndMarkers) {
    const auto& glyphs = datakit::builtinFontGlyphs();
    // The last argument is the number of glyphs whose markers go in the first marker row; the test
    // below splits at the same 40.
    const datakit::FontPicture font =
        datakit::makeFontPicture(glyphs, datakit::kBuiltinFontHeight, 40);
    vtr::IndexedImage decoded;
    ASSERT_TRUE(vtr::decodeBmp(datakit::encodeBmp8(font.picture), decoded));
    EXPECT_EQ(decoded.pixels, font.picture.pixels);
    ASSERT_EQ(font.glyphs.size(), glyphs.size());
    const int w = font.picture.width;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const auto [x, gw] = font.glyphs[i];
        // Two marker rows lie below the glyphs: glyphs 0 to 39 use the row at index height, the
        // rest the one after it.
        const int markerRow = i < 40 ? font.height : font.height + 1;
        // A glyph's width is shown by a stretch of 1s under it. The 0 checked after the loop ends
        // that stretch, so that two neighbours do not merge into one wide glyph.
        for (int c = 0; c < gw; ++c) {
            EXPECT_EQ(font.picture.pixels[static_cast<size_t>(markerRow * w + x + c)], 1);
        }
        EXPECT_EQ(font.picture.pixels[static_cast<size_t>(markerRow * w + x + gw)], 0);
    }
    const auto map = datakit::builtinCharMap();
    // The map turns a character code into an index in the glyph list. Lower-case letters share the
    // capital's glyph, and a code without a glyph of its own, such as 0xE9, gives index 0.
    EXPECT_EQ(glyphs[map['A']].code, 'A');
    EXPECT_EQ(map['a'], map['A']);
    EXPECT_EQ(map[0xE9], 0);
}

TEST(FrontEndFixture, WritesEveryMember) {
    datakit::ArchiveWriter archiveWriter;
    datakit::ImageWriter imageWriter;
    // One call fills both writers, so it has to come before either build().
    datakit::addFrontEndMembers(archiveWriter, imageWriter);
    vtr::ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(archiveWriter.build()));
    vtr::LegacyImage image;
    ASSERT_TRUE(image.assign(imageWriter.build()));
    // Finding the name is not enough for these lists: each member must also decode as a PCX.
    for (const auto* list : {&datakit::FrontEndFixture::screenPictureNames(),
                             &datakit::FrontEndFixture::graphicNames(),
                             &datakit::FrontEndFixture::optionalPictureNames()}) {
        for (const std::string& name : *list) {
            vtr::IndexedImage img;
            EXPECT_TRUE(vtr::loadPcx(archive, name, img)) << name;
        }
    }
    // These are checked for presence only, as loadPcx does not apply to them.
    for (const char* name :
         {"FATFNT.BMP", "SMALL640.BMP", "SMALL320.BMP", "VTR.MSN", "QM01.ORF", "C02M02.ORF"}) {
        EXPECT_TRUE(archive.find(name)) << name;
    }
    // The table holds four-byte image offsets of texts, so the read takes two steps. Byte 8 is
    // entry 2, and byte 16 in the next table is entry 4.
    EXPECT_EQ(image.textAt(image.u32At(datakit::FrontEndFixture::kRegionNameTable + 8)), "DESERT");
    EXPECT_EQ(image.textAt(image.u32At(datakit::FrontEndFixture::kTimeNameTable + 16)), "SUNSET");
    EXPECT_EQ(image.u8At(datakit::FrontEndFixture::kCharMapOffset + 'A'),
              datakit::builtinCharMap()['A']);
}

}  // namespace

// The sky repeats the cloud tile across the whole sky: it must join itself without a seam, fade
// softly, and not repeat inside itself.
TEST(SkyWriter, CloudTileIsSoftSeamlessAndIrregular) {
    const int n = 128;
    const vtr::IndexedImage c = datakit::makeCloudPicture(n, n);
    // Reads the tile as if it repeated without end. Adding n before the remainder keeps
    // coordinates down to -n valid, and column 128 reads column 0 again.
    auto at = [&](int x, int y) {
        return static_cast<int>(c.pixels[static_cast<size_t>(((y + n) % n) * n + (x + n) % n)]);
    };
    // The largest step found inside the tile and across its joint, then the counts of empty and of
    // thick cloud pixels.
    int inner = 0, seam = 0, clear = 0, dense = 0;
    long shifted = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // The larger of the changes to the right and downward neighbours. In the last column
            // or row one of them crosses the joint, so the conditional below picks seam instead of
            // inner as the variable to update.
            const int step = std::max(std::abs(at(x + 1, y) - at(x, y)),
                                      std::abs(at(x, y + 1) - at(x, y)));
            (x == n - 1 || y == n - 1 ? seam : inner) =
                std::max(x == n - 1 || y == n - 1 ? seam : inner, step);
            clear += at(x, y) == 0;
            dense += at(x, y) >= 200;
            // Compares each pixel with those 42 columns to the right and 64 rows down; a pattern
            // repeating at either distance would add little.
            shifted += std::abs(at(x + n / 3, y) - at(x, y)) + std::abs(at(x, y + n / 2) - at(x, y));
        }
    }
    // The joint may be no rougher than the roughest step inside the tile, so it cannot stand out.
    EXPECT_LE(seam, inner);
    EXPECT_LE(inner, 64);  // soft edges, no hard steps
    // Of 16384 pixels more than 1638 must be clear sky, and more than 819 must reach 200, so the
    // tile is neither overcast nor empty.
    EXPECT_GT(clear, n * n / 10);
    EXPECT_GT(dense, n * n / 20);
    // Each pixel added two differences, so dividing by 2 × n × n gives the mean change, which must
    // exceed 20 levels.
    EXPECT_GT(shifted / (2L * n * n), 20);  // a third or half a tile away looks different
    // The colour ramp starts at the sky's blue, ends near white and has no jump on the way.
    EXPECT_GT(c.palette[2], c.palette[0]);
    // The red part of the last colour. Red is the weak part at the blue end, so a high value here
    // means the ramp has really turned pale.
    EXPECT_GT(c.palette[3 * 255], 230);
    // Starting at 3 and looking back three bytes compares red with red, green with green and blue
    // with blue of the previous colour.
    for (size_t i = 3; i < 256 * 3; ++i)
        EXPECT_LE(std::abs(c.palette[i] - c.palette[i - 3]), 12) << i / 3;
}

/*
 * Checks the PCX and BMP decoders and the screen BMP encoder against exact pixels, sizes and
 * palettes. Headers written byte by byte cover PCX input that a normal writer would not produce,
 * while the datakit writers supply the archive and the 8-bit BMP files. The rejection tests start
 * from one good file and change a field or cut the end, so a refusal can be traced to that change.
 * Decoders report success as a bool and fill the image passed to them, which is why pixels are
 * compared only after an ASSERT_TRUE.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/indexed_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/picture_writer.h"

namespace {

using vtr::IndexedImage;

// The header stores the last column and row, not the size: width 3 is written as 2 at offset 8,
// and the first column and row stay 0. Sixteen-bit fields have the low byte first. No pixel data
// follows, so callers append their own.
std::vector<uint8_t> pcxHeader(int width, int height, int bytesPerLine, bool rle = true) {
    std::vector<uint8_t> h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = rle ? 1 : 0;
    h[3] = 8;
    h[8] = static_cast<uint8_t>(width - 1);
    h[9] = static_cast<uint8_t>((width - 1) >> 8);
    h[10] = static_cast<uint8_t>(height - 1);
    h[11] = static_cast<uint8_t>((height - 1) >> 8);
    h[65] = 1;
    h[66] = static_cast<uint8_t>(bytesPerLine);
    h[67] = static_cast<uint8_t>(bytesPerLine >> 8);
    return h;
}

// A marker byte 12 and then 256 three-byte colours, 769 bytes in all. The products wrap at 256:
// with seed 7, byte 37 is 259, stored as 3.
std::vector<uint8_t> paletteTrailer(uint8_t seed) {
    std::vector<uint8_t> t(769);
    t[0] = 12;
    for (size_t i = 1; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(i * seed);
    return t;
}

TEST(Pcx, OddWidthDropsTheLinePadding) {
    // 3 × 2 picture, bytes per line 4: the fourth byte of each line is padding.
    std::vector<uint8_t> f = pcxHeader(3, 2, 4, false);
    // 99 occurs in no expected pixel, so a padding byte that slips through shows up at once.
    const uint8_t data[] = {1, 2, 3, 99, 4, 5, 6, 99};
    f.insert(f.end(), std::begin(data), std::end(data));
    IndexedImage img;
    ASSERT_TRUE(vtr::decodePcx(f, img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Pcx, EmptyDataWithPaletteIsAllZeroWithThatPalette) {
    // The palette follows the header directly, with run-length encoding switched on. A decoder
    // that took the trailer for pixel data would give 12 as the first pixel instead of 0.
    std::vector<uint8_t> f = pcxHeader(4, 3, 4);
    const std::vector<uint8_t> trailer = paletteTrailer(7);
    f.insert(f.end(), trailer.begin(), trailer.end());
    IndexedImage img;
    ASSERT_TRUE(vtr::decodePcx(f, img));
    EXPECT_EQ(img.pixels, std::vector<uint8_t>(12, 0));
    // The comparison starts one byte into the trailer because the marker 12 is not part of the
    // colours.
    EXPECT_TRUE(std::equal(img.palette.begin(), img.palette.end(), trailer.begin() + 1));
}

TEST(Pcx, NoMarkerGivesGreyRampAndShortDataIsPadded) {
    std::vector<uint8_t> f = pcxHeader(2, 2, 2);
    // 9 lies below 0xC0, so it is a literal pixel even in run-length form. The file is now 129
    // bytes long, too short to hold a 769-byte palette trailer.
    f.push_back(9);  // one pixel of four
    IndexedImage img;
    ASSERT_TRUE(vtr::decodePcx(f, img));
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{9, 0, 0, 0}));
    // The two ends, the second entry and the middle stand for the whole ramp, in which colour i is
    // (i, i, i).
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(img.palette[3 * i], i);
        EXPECT_EQ(img.palette[3 * i + 1], i);
        EXPECT_EQ(img.palette[3 * i + 2], i);
    }
}

TEST(Pcx, RunBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::vector<uint8_t> pixels;
    };
    // A byte with both top bits set is a run: the low six bits are the count and the next byte is
    // the value. 0xC3 therefore repeats 7 three times, and 0xFF asks for 63 pixels where only 4
    // fit. A count of 0 still uses up its value byte, so 5 is the first pixel in the second case.
    const Case cases[] = {
        {"run of three", {0xC3, 7, 1}, {7, 7, 7, 1}},
        {"count 0 consumes its value", {0xC0, 7, 5, 6}, {5, 6, 0, 0}},
        {"run cut at the picture's end", {0xFF, 4}, {4, 4, 4, 4}},
        {"run byte last: value 0", {1, 0xC2}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // One line of four pixels, which is why each expected list has four entries, zero-filled
        // where the data runs out.
        std::vector<uint8_t> f = pcxHeader(4, 1, 4);
        f.insert(f.end(), c.data.begin(), c.data.end());
        IndexedImage img;
        ASSERT_TRUE(vtr::decodePcx(f, img)) << c.what;
        EXPECT_EQ(img.pixels, c.pixels) << c.what;
    }
    // Without the encoding flag the same bytes are plain pixels.
    std::vector<uint8_t> plain = pcxHeader(2, 1, 2, false);
    // Read as run-length data this would be a run of three sevens; with the flag off, both bytes
    // must come out unchanged.
    plain.push_back(0xC3);
    plain.push_back(7);
    IndexedImage img;
    ASSERT_TRUE(vtr::decodePcx(plain, img));
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{0xC3, 7}));
}

TEST(Pcx, RejectsBadHeaders) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Takes the bytes by value, so each case changes its own copy and the good header stays intact
    // for the next one.
    auto with = [](std::vector<uint8_t> f, size_t at, uint8_t v) {
        f[at] = v;
        return f;
    };
    // A bare header is already acceptable, since missing pixel data is padded with zeros. The
    // cases below can therefore leave the pixels out.
    const std::vector<uint8_t> good = pcxHeader(4, 4, 4);
    std::vector<uint8_t> inverted = good;  // xmin 5 > xmax 3: width -1
    inverted[4] = 5;
    std::vector<uint8_t> huge = good;  // 65536 × 1
    huge[8] = huge[9] = 0xFF;
    huge[66] = huge[67] = 0xFF;
    const Case cases[] = {
        {"empty", {}},
        {"127 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"manufacturer", with(good, 0, 11)},
        {"4 bits per pixel", with(good, 3, 4)},
        {"three planes", with(good, 65, 3)},
        {"bytes per line below width", with(good, 66, 3)},
        {"negative width", inverted},
        {"absurd width", huge},
    };
    for (const Case& c : cases) {
        IndexedImage img;
        EXPECT_FALSE(vtr::decodePcx(c.bytes, img)) << c.what;
    }
    IndexedImage img;
    // The control for the whole table: the unchanged header decodes, so the refusals above do not
    // come from the missing pixels.
    EXPECT_TRUE(vtr::decodePcx(good, img));
}

TEST(Pcx, LoadFromArchive) {
    IndexedImage src;
    src.width = 5;
    src.height = 2;
    // 200 is 0xC8, which run-length form would take for a run byte. It has to be written as a run
    // of one, 0xC1 and then 200.
    src.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 200};
    // The red part of colour 1, a distinct value that the palette comparison has to find again at
    // the same index.
    src.palette[3] = 255;
    datakit::ArchiveWriter w;
    w.add("MAIN.PCX", datakit::encodePcx(src)).add("BROKEN.PCX", "not a picture");
    vtr::ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(w.build()));
    IndexedImage img;
    // The member was added in upper case, so this also goes through the archive's case-insensitive
    // lookup.
    ASSERT_TRUE(vtr::loadPcx(archive, "main.pcx", img));
    EXPECT_EQ(img.pixels, src.pixels);
    EXPECT_EQ(img.palette, src.palette);
    // This member is found but its 13 bytes cannot hold a 128-byte header; the next name is not in
    // the archive at all. Both end in the same false.
    EXPECT_FALSE(vtr::loadPcx(archive, "BROKEN.PCX", img));
    EXPECT_FALSE(vtr::loadPcx(archive, "ABSENT.PCX", img));
}

// Values step by 7 from 3 (3, 10, 17 and so on). The largest picture used here has 15 pixels and
// ends at 101, so no value repeats and swapped rows or columns cannot go unnoticed.
IndexedImage sample(int w, int h) {
    IndexedImage img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i)
        img.pixels.push_back(static_cast<uint8_t>(i * 7 + 3));
    return img;
}

TEST(Bmp, BottomUpAndTopDownDecodeAlike) {
    // BMP rows are padded to a multiple of four bytes, so these widths need 3, 1, 0 and 3 padding
    // bytes.
    for (int w : {1, 3, 4, 5}) {
        const IndexedImage src = sample(w, 3);
        IndexedImage up, down;
        ASSERT_TRUE(vtr::decodeBmp(datakit::encodeBmp8(src, false), up)) << w;
        ASSERT_TRUE(vtr::decodeBmp(datakit::encodeBmp8(src, true), down)) << w;
        EXPECT_EQ(up.pixels, src.pixels) << w;
        EXPECT_EQ(down.pixels, src.pixels) << w;
        // A top-down BMP stores its height as a negative number; the decoded image must still
        // report a positive one.
        EXPECT_EQ(down.height, 3);
    }
}

TEST(Bmp, RejectsWhatItCannotRead) {
    const std::vector<uint8_t> good = datakit::encodeBmp8(sample(3, 2));
    // Overwrites four bytes of a copy, low byte first. A 16-bit field therefore takes its
    // neighbour with it: 24 written at offset 28 sets the bit depth and clears the two bytes after
    // it.
    auto with32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> f = good;
        for (size_t i = 0; i < 4; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The headers take 14 + 40 = 54 bytes, so 53 is one too few. The changed signature reads "CL"
    // instead of "BM". INT_MIN is a height of its own kind: negating it to get a row count does
    // not fit a 32-bit int.
    const Case cases[] = {
        {"empty", {}},
        {"53 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 53)},
        {"no BM", with32(0, 0x4D42 ^ 0x0101)},
        {"24 bits", with32(28, 24)},
        {"compressed", with32(30, 1)},
        {"negative width", with32(18, static_cast<uint32_t>(-3))},
        {"rows past the end", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"data offset past the end", with32(10, 0xFFFFFFF0u)},
        {"height INT_MIN", with32(22, 0x80000000u)},
        {"zero width with a huge height",
         [&] {
             // Two fields change here, so the second is patched by hand on top of with32. With
             // width 0 a row takes no bytes, and a check on the total row bytes alone would pass
             // for any height.
             std::vector<uint8_t> f = with32(18, 0);
             for (size_t i = 0; i < 4; ++i)
                 f[22 + i] = static_cast<uint8_t>(0x4000002Cu >> (8 * i));
             return f;
         }()},
        {"zero height", with32(22, 0)},
    };
    for (const Case& c : cases) {
        IndexedImage img;
        EXPECT_FALSE(vtr::decodeBmp(c.bytes, img)) << c.what;
    }
}

TEST(ScreenBmp, HeaderIsExact) {
    // 3 × 2 pixels of four bytes each. All 24 values differ, so a reordered row or channel fails
    // the last comparison.
    const std::vector<uint8_t> pixels = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                         13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    const std::vector<uint8_t> f = vtr::encodeScreenBmp(3, 2, pixels);
    ASSERT_EQ(f.size(), 54u + 24u);
    // Fields are put together byte by byte, low byte first, so the test does not depend on the
    // host's byte order or alignment.
    auto u16 = [&](size_t at) { return f[at] | (f[at + 1] << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    // The file size field counts the headers too: 24 + 54 = 78.
    EXPECT_EQ(u32(2), 3u * 2u * 4u + 54u);
    EXPECT_EQ(u32(6), 0u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 32);
    // The six remaining 32-bit fields, from compression to the count of important colours, are all
    // expected to be zero.
    for (size_t at = 30; at < 54; at += 4)
        EXPECT_EQ(u32(at), 0u) << at;
    // The pixels follow the headers in the order given, without flipping. A row is 12 bytes,
    // already a multiple of four, so there is no padding to skip.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), f.begin() + 54));
}

}  // namespace

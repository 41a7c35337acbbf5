/*
 * Checks the PNG reader and writer, the inflate routine, the BMP reader, and the functions that
 * read and write picture files. The PNG decode tests mainly describe a picture in a PngParts, let
 * the pngtest builder turn it into file bytes, and compare the decoded RGBA with expectedRgba,
 * which works from the same PngParts. The rejection tests feed unsupported, damaged or cut files
 * and expect false. The encoder is checked both by decoding its output and by comparing it byte
 * for byte with a file from the builder. Seeds are fixed, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "datakit/sky_writer.h"
#include "media/inflate.h"
#include "media/png.h"
#include "media/png_builder.h"

namespace {

using pngtest::Blocks;
using pngtest::PngParts;

// Pixels with both smooth runs (for matches) and noise (for literals).
std::vector<uint8_t> makePixels(size_t count, uint32_t seed) {
    // Stretches of 97 bytes take turns: one of noise, then two of a slow ramp where 13 bytes in a
    // row share a value. Bytes 0 to 96 are noise, 97 to 290 are ramp (byte 97 is 97 / 13 = 7), and
    // noise starts again at 291. A request for 97 bytes or fewer therefore gives noise alone.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = (i / 97) % 3 == 0 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i / 13);
    return v;
}

// Bytes in one packed pixel at 8 bits a sample. RGBA (6) has no case of its own and takes the
// default.
size_t bytesPerPixel(uint8_t colourType) {
    switch (colourType) {
        case 0:
        case 3:
            return 1;
        case 2:
            return 3;
        case 4:
            return 2;
        default:
            return 4;
    }
}

// The RGBA a picture must decode to, worked out independently of the decoder.
std::vector<uint8_t> expectedRgba(const PngParts& p) {
    std::vector<uint8_t> out;
    const size_t bpp = bytesPerPixel(p.colourType);
    for (size_t i = 0; i < size_t{p.width} * p.height; ++i) {
        const uint8_t* s = p.pixels.data() + i * bpp;
        // Starting from opaque white settles two cases: types without alpha keep 255, and an index
        // past the end of the palette stays white.
        uint8_t px[4] = {255, 255, 255, 255};
        switch (p.colourType) {
            case 0:
                px[0] = px[1] = px[2] = s[0];
                break;
            case 2:
                px[0] = s[0];
                px[1] = s[1];
                px[2] = s[2];
                break;
            case 3:
                // All three bytes of the entry must exist. With a 12-byte palette, index 3 passes
                // (3 * 3 + 2 = 11) and index 4 does not (14). Alpha is looked up separately,
                // because tRNS may list fewer entries than the palette.
                if (size_t{s[0]} * 3 + 2 < p.palette.size())
                    for (int c = 0; c < 3; ++c)
                        px[c] = p.palette[s[0] * 3 + c];
                if (s[0] < p.trns.size())
                    px[3] = p.trns[s[0]];
                break;
            case 4:
                px[0] = px[1] = px[2] = s[0];
                px[3] = s[1];
                break;
            default:
                for (int c = 0; c < 4; ++c)
                    px[c] = s[c];
        }
        out.insert(out.end(), px, px + 4);
    }
    return out;
}

// Sets only size, type and pixels. Filter, block kind, IDAT size, palette and tRNS keep their
// PngParts defaults until a test changes them.
PngParts picture(uint32_t w, uint32_t h, uint8_t colourType, uint32_t seed = 1) {
    PngParts p;
    p.width = w;
    p.height = h;
    p.colourType = colourType;
    p.pixels = makePixels(w * h * bytesPerPixel(colourType), seed);
    return p;
}

TEST(PngDecode, EveryFilterWithEveryBlockKind) {
    const Blocks kinds[] = {Blocks::Stored, Blocks::Fixed, Blocks::Dynamic};
    for (Blocks kind : kinds) {
        for (int filter = 0; filter <= 5; ++filter) {
            // Even uncompressed, the filtered rows take 23 * (1 + 37 * 4) = 3427 bytes, so a
            // stored stream needs at least 35 IDATs of 100 bytes. Chunk edges then fall at
            // arbitrary places in the stream, and the decoder has to join the pieces.
            PngParts p = picture(37, 23, 6, static_cast<uint32_t>(filter));
            p.blocks = kind;
            p.filterType = filter;
            p.idatSize = 100;  // the stream spread over many chunks
            vtr::RgbaImage img;
            ASSERT_TRUE(vtr::decodePng(pngtest::buildPng(p), img))
                << "blocks " << static_cast<int>(kind) << " filter " << filter;
            EXPECT_EQ(img.width, 37);
            EXPECT_EQ(img.height, 23);
            EXPECT_EQ(img.rgba, expectedRgba(p)) << "filter " << filter;
            EXPECT_TRUE(img.hasTransparency);
        }
    }
}

TEST(PngDecode, ColourTypesExpandToRgba) {
    struct Case {
        uint8_t colourType;
        bool transparent;
    };
    // Without a tRNS chunk, types 0, 2 and 3 have no source of alpha, so the flag must stay false.
    // Types 4 and 6 carry alpha in the pixels.
    const Case cases[] = {{0, false}, {2, false}, {3, false}, {4, true}, {6, true}};
    for (const Case& c : cases) {
        PngParts p = picture(19, 11, c.colourType, c.colourType);
        // Eleven rows run through the five filters at least twice, here for pixels of 1, 2, 3 and
        // 4 bytes, which is the distance the filters look back to the left.
        p.filterType = 5;
        if (c.colourType == 3) {
            // Pixel bytes can take any value, so the palette gets all 256 entries and no index
            // falls outside it.
            p.palette = makePixels(256 * 3, 7);
        }
        vtr::RgbaImage img;
        ASSERT_TRUE(vtr::decodePng(pngtest::buildPng(p), img)) << int{c.colourType};
        EXPECT_EQ(img.rgba, expectedRgba(p)) << int{c.colourType};
        EXPECT_EQ(img.hasTransparency, c.transparent) << int{c.colourType};
    }
}

TEST(PngDecode, PaletteShorterThanIndicesAndShortTransparencyList) {
    PngParts p = picture(16, 4, 3);
    // Indices repeat 0 to 7, so the first eight pixels meet every case: 0 and 1 have colour and
    // alpha, 2 and 3 colour only, 4 to 7 neither.
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = static_cast<uint8_t>(i % 8);
    p.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3};  // entries 0..3
    p.trns = {0, 128};                                          // entries 0..1
    vtr::RgbaImage img;
    ASSERT_TRUE(vtr::decodePng(pngtest::buildPng(p), img));
    EXPECT_TRUE(img.hasTransparency);
    // Indices 2 and 3 lie past the tRNS list and are opaque; 4 to 7 lie past the palette and
    // become opaque white instead of making the file fail.
    const uint8_t want[8][4] = {{10, 20, 30, 0},      {40, 50, 60, 128},    {70, 80, 90, 255},
                                {1, 2, 3, 255},       {255, 255, 255, 255}, {255, 255, 255, 255},
                                {255, 255, 255, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(img.rgba[static_cast<size_t>(i * 4 + c)], want[i][c]) << i;
}

TEST(PngDecode, TransparencyChunkOnRgbOnlySetsTheFlag) {
    PngParts p = picture(5, 5, 2);
    // For RGB, tRNS holds one colour as three 16-bit samples, not a list of alphas. The reader
    // must not apply it, so every alpha byte stays 255 although the flag is set.
    p.trns = {0, 0, 0, 0, 0, 0};
    vtr::RgbaImage img;
    ASSERT_TRUE(vtr::decodePng(pngtest::buildPng(p), img));
    EXPECT_TRUE(img.hasTransparency);
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        ASSERT_EQ(img.rgba[i], 255);
}

// A skewed byte distribution gives codes longer than the decoder's one-look-up table, and a
// long picture many dynamic blocks with matches reaching back across block edges.
TEST(PngDecode, LongCodesAndManyBlocks) {
    std::mt19937 rng(42);
    std::geometric_distribution<int> geo(0.35);
    PngParts p = picture(300, 200, 6);
    // Every fifth byte is uniform noise and the rest are mostly tiny numbers, so a few symbols are
    // very common and many are rare. The rare ones get the long codes.
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = static_cast<uint8_t>(i % 5 == 0 ? rng() : std::min(255, geo(rng)));
    const auto filtered = pngtest::filterRows(p.pixels, 1200, 200, 4, 0);
    // The filtered data is 200 * 1201 = 240200 bytes, which blocks of 20000 cut into 13, the last
    // with only 200 bytes.
    const auto stream = pngtest::deflate(filtered, Blocks::Dynamic, 20000);
    std::vector<uint8_t> raw;
    // Inflating on its own first separates a fault in the stream decoder from one in the PNG
    // layers above it. The limit equals the output size, which must be enough.
    ASSERT_TRUE(vtr::inflateRaw(stream, filtered.size(), raw));
    EXPECT_EQ(raw, filtered);
    vtr::RgbaImage img;
    ASSERT_TRUE(vtr::decodePng(pngtest::buildPng(p), img));
    EXPECT_EQ(img.rgba, expectedRgba(p));
}

// Matches shorter than eight bytes back overlap their own output; every short period must
// repeat exactly, up to the longest match.
TEST(Inflate, RepeatsOfEveryShortPeriod) {
    for (size_t period = 1; period <= 17; ++period) {
        // At most 17 bytes are asked for, so the pattern is pure noise and has no shorter period
        // built in by the ramp.
        std::vector<uint8_t> data = makePixels(period, static_cast<uint32_t>(period));
        for (size_t i = period; i < 2000; ++i)
            data.push_back(data[i - period]);
        for (Blocks kind : {Blocks::Fixed, Blocks::Dynamic}) {
            std::vector<uint8_t> out;
            ASSERT_TRUE(vtr::inflateRaw(pngtest::deflate(data, kind), data.size(), out)) << period;
            EXPECT_EQ(out, data) << "period " << period;
            // The limit is exact: the full size passes above, and one byte less must fail instead
            // of returning shortened output.
            EXPECT_FALSE(vtr::inflateRaw(pngtest::deflate(data, kind), data.size() - 1, out))
                << "output past the limit, period " << period;
        }
    }
}

TEST(PngDecode, ChunkChecksumsAndAdlerAreIgnoredLaterChunksReplaceEarlier) {
    PngParts p = picture(8, 8, 3);
    const auto filtered = pngtest::filterRows(p.pixels, 8, 8, 1, 0);
    auto z = pngtest::zlibWrap(pngtest::deflate(filtered, Blocks::Fixed), filtered);
    // The last four bytes of the zlib data are the Adler-32, so this spoils its lowest byte.
    z[z.size() - 1] ^= 0xFF;  // Adler-32
    // The first palette is all black, so using it would show up at once. The second stands after
    // the IDAT, so it only counts if pixels are expanded after the chunks have been read.
    std::vector<uint8_t> oldPalette(768, 0), palette = makePixels(768, 3);
    auto file = pngtest::assemble({{"IHDR", pngtest::ihdr(8, 8, 8, 3)},
                                   {"PLTE", oldPalette},
                                   {"IDAT", z},
                                   {"PLTE", palette},
                                   {"IEND", {}},
                                   {"tRNS", {0}}});  // after IEND: never read
    // 8 bytes of signature, 8 of length and type and 13 of data put the first CRC byte at offset
    // 29.
    file[8 + 8 + 13] ^= 0xFF;                        // IHDR's CRC
    p.palette = palette;
    vtr::RgbaImage img;
    ASSERT_TRUE(vtr::decodePng(file, img));
    EXPECT_EQ(img.rgba, expectedRgba(p));
    // Reading the tRNS behind IEND would make index 0 transparent and set this flag.
    EXPECT_FALSE(img.hasTransparency);
}

// The zlib bytes go in as given, so a test can pair a header with data that does not fit it.
std::vector<uint8_t> withHeader(std::vector<uint8_t> header, std::vector<uint8_t> zlib) {
    return pngtest::assemble({{"IHDR", header}, {"IDAT", zlib}, {"IEND", {}}});
}

TEST(PngDecode, RejectsUnsupportedAndDamagedFiles) {
    const auto rows = pngtest::filterRows(makePixels(4 * 4 * 4, 5), 16, 4, 4, 0);
    const auto good = pngtest::zlibWrap(pngtest::deflate(rows, Blocks::Dynamic), rows);
    auto badFilter = rows;
    // Filter types end at 4. The byte is changed after filterRows because that function takes 5 as
    // its own request to cycle.
    badFilter[0] = 5;
    std::vector<uint8_t> badNlen = pngtest::zlibWrap(pngtest::deflate(rows, Blocks::Stored), rows);
    // Bytes 0 and 1 are the zlib header, 2 the block header, 3 and 4 the length, 5 and 6 its
    // complement. One flipped bit makes the two disagree.
    badNlen[5] ^= 1;
    // Final fixed block: a length code with distance 1 at the very start.
    const std::vector<uint8_t> farBack = {0x78, 0x01, 0x03, 0x02, 0, 0, 0, 0, 0};
    // The low three bits of 0x07 are the final flag and block type 3, which deflate reserves.
    const std::vector<uint8_t> blockType3 = {0x78, 0x01, 0x07, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // The good data inflates to 4 * 17 = 68 bytes. Five rows would need 85 and three only 51, and
    // both mismatches must fail. The short stream is a fixed block that ends at once and yields
    // nothing.
    const std::vector<Case> cases = {
        {"16-bit", withHeader(pngtest::ihdr(4, 4, 16, 6), good)},
        {"interlaced", withHeader(pngtest::ihdr(4, 4, 8, 6, 1), good)},
        {"colour type 1", withHeader(pngtest::ihdr(4, 4, 8, 1), good)},
        {"colour type 5", withHeader(pngtest::ihdr(4, 4, 8, 5), good)},
        {"width 0", withHeader(pngtest::ihdr(0, 4, 8, 6), good)},
        {"width 16385", withHeader(pngtest::ihdr(16385, 1, 8, 6), good)},
        {"height 16385", withHeader(pngtest::ihdr(1, 16385, 8, 6), good)},
        {"more rows than data", withHeader(pngtest::ihdr(4, 5, 8, 6), good)},
        {"more data than rows", withHeader(pngtest::ihdr(4, 3, 8, 6), good)},
        {"short stream", withHeader(pngtest::ihdr(4, 4, 8, 6), {0x78, 1, 3, 0, 0})},
        {"filter 5",
         withHeader(pngtest::ihdr(4, 4, 8, 6),
                    pngtest::zlibWrap(pngtest::deflate(badFilter, Blocks::Fixed), badFilter))},
        {"stored length check", withHeader(pngtest::ihdr(4, 4, 8, 6), badNlen)},
        {"distance before start", withHeader(pngtest::ihdr(4, 4, 8, 6), farBack)},
        {"block type 3", withHeader(pngtest::ihdr(4, 4, 8, 6), blockType3)},
        {"no header", pngtest::assemble({{"IDAT", good}, {"IEND", {}}})},
        {"not a png", std::vector<uint8_t>(64, 'x')},
    };
    for (const Case& c : cases) {
        vtr::RgbaImage img;
        EXPECT_FALSE(vtr::decodePng(c.file, img)) << c.what;
        // A refused file must not leave half-decoded pixels behind.
        EXPECT_TRUE(img.rgba.empty()) << c.what;
    }
    vtr::RgbaImage img;
    // The control case: the same data under a fitting header decodes, so the header cases above
    // fail because of their headers.
    EXPECT_TRUE(vtr::decodePng(withHeader(pngtest::ihdr(4, 4, 8, 6), good), img));
}

TEST(PngDecode, EveryTruncationFailsCleanly) {
    PngParts p = picture(9, 7, 6);
    // One IDAT holds the whole stream, so each cut below leaves that chunk incomplete or absent.
    p.idatSize = 1 << 20;
    const auto file = pngtest::buildPng(p);
    // IEND is 12 bytes: length, type and CRC, with no data. The loop stops before the cut that
    // would remove exactly this chunk, so that case is not asserted.
    const size_t iend = 12;
    for (size_t n = 0; n + iend < file.size(); ++n) {
        vtr::RgbaImage img;
        EXPECT_FALSE(vtr::decodePng(std::span(file).first(n), img)) << n;
    }
    // A deflate stream cut anywhere fails too, whatever the PNG wrapper says.
    const auto rows = pngtest::filterRows(p.pixels, 36, 7, 4, 4);
    for (Blocks kind : {Blocks::Stored, Blocks::Fixed, Blocks::Dynamic}) {
        const auto stream = pngtest::deflate(rows, kind);
        // SIZE_MAX takes the output limit out of play, so only the missing end of the stream can
        // cause the failure.
        for (size_t n = 0; n < stream.size(); ++n) {
            std::vector<uint8_t> out;
            EXPECT_FALSE(vtr::inflateRaw(std::span(stream).first(n), SIZE_MAX, out)) << n;
        }
    }
}

TEST(PngWrite, RoundTripAndLayoutOf128Square) {
    // The filtered rows come to 128 * 513 = 65664 bytes, just over the 65535 a stored block can
    // hold, so the writer must split them into 65535 and 129.
    const auto rgba = makePixels(128 * 128 * 4, 9);
    const auto file = vtr::encodePng(128, 128, rgba);
    vtr::RgbaImage img;
    ASSERT_TRUE(vtr::decodePng(file, img));
    EXPECT_EQ(img.rgba, rgba);
    EXPECT_TRUE(img.hasTransparency);

    // Chunks: IHDR (13), one IDAT, IEND (0).
    ASSERT_GT(file.size(), 33u + 12u);
    // Each byte is widened before shifting; shifted as a plain int, a top byte of 0x80 or more
    // would reach the sign bit.
    auto be32 = [&](size_t at) {
        return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 |
               uint32_t{file[at + 2]} << 8 | file[at + 3];
    };
    const size_t idat = 8 + 12 + 13;
    const uint32_t idatLength = be32(idat);
    EXPECT_EQ(std::string(file.begin() + idat + 4, file.begin() + idat + 8), "IDAT");
    // The size adds up only if this IDAT is followed by nothing but the 12 bytes of IEND.
    EXPECT_EQ(idat + 12 + idatLength + 12, file.size());
    EXPECT_EQ(std::string(file.end() - 8, file.end() - 4), "IEND");
    const size_t z = idat + 8;
    EXPECT_EQ(file[z], 0x78);
    EXPECT_EQ(file[z + 1], 0x01);
    // A stored block that is not the last: length 65535, low byte first, then its complement 0.
    const uint8_t first[5] = {0, 0xFF, 0xFF, 0, 0};
    EXPECT_TRUE(std::equal(first, first + 5, file.begin() + z + 2));
    const size_t second = z + 2 + 5 + 65535;
    // The final block: 129 is 0x0081, stored as 81 00, and its complement 0xFF7E as 7E FF.
    const uint8_t last[5] = {1, 129, 0, 0x7E, 0xFF};
    EXPECT_TRUE(std::equal(last, last + 5, file.begin() + second));
    EXPECT_EQ(idatLength, 2 + 5 + 65535 + 5 + 129 + 4);
    const auto raw = pngtest::filterRows(rgba, 512, 128, 4, 0);
    // The checksum covers the rows with their filter bytes, not the bare pixels, and is stored
    // high byte first.
    EXPECT_EQ(be32(z + idatLength - 4), pngtest::adler32(raw));
    // Each chunk CRC matches a file rebuilt by the independent builder.
    EXPECT_EQ(file, pngtest::assemble({{"IHDR", pngtest::ihdr(128, 128, 8, 6)},
                                       {"IDAT", {file.begin() + z, file.begin() + z + idatLength}},
                                       {"IEND", {}}}));
    EXPECT_TRUE(vtr::encodePng(0, 4, rgba).empty());
    // 129 rows need 66048 bytes but only 65536 are given, so the writer returns an empty file.
    EXPECT_TRUE(vtr::encodePng(128, 129, rgba).empty());
}

// Gives each test its own temporary folder, named after the test, and removes it afterwards.
// TearDown also runs when an ASSERT ends the test early.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vtr_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    void put(const char* name, const std::vector<uint8_t>& bytes) const {
        // The stream is a temporary, so the file is flushed and closed when the statement ends and
        // can be read straight away. Binary mode keeps Windows from changing newline bytes.
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir_;
};

TEST_F(PictureFiles, WriteThenReadReplacesTheOldFile) {
    const auto a = makePixels(3 * 2 * 4, 1), b = makePixels(5 * 4 * 4, 2);
    ASSERT_TRUE(vtr::writePng(path("t.png"), 3, 2, a));
    ASSERT_TRUE(vtr::writePng(path("t.png"), 5, 4, b));
    vtr::RgbaImage img;
    ASSERT_TRUE(vtr::readPicture(path("t.png"), img));
    EXPECT_EQ(img.width, 5);
    EXPECT_EQ(img.rgba, b);
    // No temporary file may remain next to the finished picture.
    EXPECT_FALSE(std::filesystem::exists(path("t.png.tmp")));
    EXPECT_FALSE(vtr::writePng(path("missing/t.png"), 3, 2, a));
}

TEST_F(PictureFiles, FallsBackToBmpAndRejectsTheRest) {
    const auto rgba = makePixels(3 * 2 * 4, 4);
    put("b.bmp", datakit::encodeTrueColourBmp(3, 2, rgba, 32, true));
    put("empty.png", {});
    // The header is a PNG one but asks for 16 bits a sample, so the file must be refused, not
    // rescued by the BMP fallback.
    put("deep.png", withHeader(pngtest::ihdr(4, 4, 16, 6), {0x78, 1, 1, 0, 0, 0xFF, 0xFF}));
    vtr::RgbaImage img;
    ASSERT_TRUE(vtr::readPicture(path("b.bmp"), img));
    EXPECT_EQ(img.rgba, rgba);
    EXPECT_FALSE(vtr::readPicture(path("empty.png"), img));
    EXPECT_FALSE(vtr::readPicture(path("deep.png"), img));
    EXPECT_FALSE(vtr::readPicture(path("none.png"), img));
    // The BMP read above filled this image, so empty pixels show that a failed read clears the
    // earlier picture.
    EXPECT_TRUE(img.rgba.empty());
}

TEST(BmpDecode, TrueColourLayouts) {
    struct Case {
        int width, height, bits;
        bool topDown;
        uint32_t compression;
    };
    // BMP rows are padded to four bytes: three 24-bit pixels take 9 bytes and fill 12, five take
    // 15 and fill 16. Compression 3 is the bit-field form.
    const Case cases[] = {
        {3, 2, 24, false, 0}, {5, 3, 24, true, 0}, {3, 2, 32, false, 3}, {2, 4, 32, true, 0}};
    for (const Case& c : cases) {
        auto rgba = makePixels(static_cast<size_t>(c.width * c.height * 4), 11);
        const auto file =
            datakit::encodeTrueColourBmp(c.width, c.height, rgba, c.bits, c.topDown, c.compression);
        // 24-bit files store no alpha, so the expected picture becomes opaque.
        if (c.bits == 24)
            for (size_t i = 3; i < rgba.size(); i += 4)
                rgba[i] = 255;
        vtr::RgbaImage img;
        ASSERT_TRUE(vtr::decodeTrueColourBmp(file, img)) << c.width << "x" << c.height;
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.rgba, rgba) << c.width << "x" << c.height << " " << c.bits;
        EXPECT_EQ(img.hasTransparency, c.bits == 32);
    }
    // Opaque 32-bit pictures report no transparency; the first picture row is the last stored.
    std::vector<uint8_t> opaque = {1, 2, 3, 255, 4, 5, 6, 255};
    const auto file = datakit::encodeTrueColourBmp(1, 2, opaque, 32);
    EXPECT_EQ(file[54], 6);  // bottom row (the second picture row) stored first, blue first
    vtr::RgbaImage img;
    ASSERT_TRUE(vtr::decodeTrueColourBmp(file, img));
    EXPECT_EQ(img.rgba, opaque);
    // The flag follows the alpha values found, not the 32-bit format.
    EXPECT_FALSE(img.hasTransparency);
}

TEST(BmpDecode, RejectsWhatItCannotRead) {
    const auto rgba = makePixels(4 * 4 * 4, 12);
    const auto good = datakit::encodeTrueColourBmp(4, 4, rgba, 24);
    // Overwrites four bytes of a good file, low byte first. The offsets used are 10 for the pixel
    // offset, 18 for width, 22 for height, 28 for bits per pixel and 30 for compression.
    auto with = [&](size_t at, uint32_t v) {
        auto f = good;
        for (int i = 0; i < 4; ++i)
            f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        return f;
    };
    // The height 0x80000000 is the lowest signed value and has no positive counterpart, so
    // negating it as a top-down height would overflow. The offset 0xFFFFFFF0 would wrap if the
    // picture size were added in 32 bits.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"8 bits", with(28, 8)},
        {"rle", with(30, 1)},
        {"width 0", with(18, 0)},
        {"height 0", with(22, 0)},
        {"width 16385", with(18, 16385)},
        {"lowest height", with(22, 0x80000000u)},
        {"offset past end", with(10, 0xFFFFFFF0u)},
        {"last row missing", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 53)},
        {"not BM", with(0, 0)},
    };
    for (const auto& [what, file] : cases) {
        vtr::RgbaImage img;
        EXPECT_FALSE(vtr::decodeTrueColourBmp(file, img)) << what;
    }
}

}  // namespace

#include "cockpit/frame640.h"

#include <gtest/gtest.h>

#include "data/indexed_image.h"
#include "test_fonts.h"

namespace {

using vtr::Frame640;

TEST(Frame640, AreaIsCentredFourByThree) {
    struct {
        int w, h, x, y, aw, ah;
    } cases[] = {
        {1920, 1080, 240, 0, 1440, 1080},  // wider: full height
        {640, 480, 0, 0, 640, 480},
        {1000, 1000, 0, 125, 1000, 750},  // taller: full width
        {1, 1, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        vtr::Rect43 r = Frame640::area43(c.w, c.h);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.width, c.aw);
        EXPECT_EQ(r.height, c.ah);
    }
}

TEST(Frame640, WindowToFrame) {
    struct {
        int x, y, w, h;
        bool ok;
        int fx, fy;
    } cases[] = {
        {240, 0, 1920, 1080, true, 0, 0},
        {1680, 540, 1920, 1080, false, 640, 240},  // right edge is outside
        {1679, 1079, 1920, 1080, true, 639, 479},
        {960, 540, 1920, 1080, true, 320, 240},
        {100, 50, 1000, 1000, false, 64, -48},  // in the top bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        int fx = 0, fy = 0;
        EXPECT_EQ(Frame640::windowToFrame(c.x, c.y, c.w, c.h, fx, fy), c.ok);
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(fy, c.fy);
    }
    int fx = 0, fy = 0;
    EXPECT_FALSE(Frame640::windowToFrame(0, 0, 0, 0, fx, fy));  // empty area
}

TEST(Frame640, FillAndClippedRects) {
    Frame640 f;
    EXPECT_EQ(f.pixel(0, 0), 0u);  // starts zero-filled
    f.fill(0xFF112233u);
    EXPECT_EQ(f.pixel(639, 479), 0xFF112233u);
    f.fillRect(-10, -10, 20, 15, 7u);
    EXPECT_EQ(f.pixel(0, 0), 7u);
    EXPECT_EQ(f.pixel(9, 4), 7u);
    EXPECT_EQ(f.pixel(10, 4), 0xFF112233u);
    EXPECT_EQ(f.pixel(9, 5), 0xFF112233u);
    f.fillRect(630, 470, 0x7FFFFFFF, 0x7FFFFFFF, 9u);  // no overflow past the frame
    EXPECT_EQ(f.pixel(639, 479), 9u);
    f.fillRect(700, 10, 5, 5, 1u);  // wholly outside: nothing
    f.fillRect(5, 5, -3, 4, 1u);    // negative size: nothing
    EXPECT_EQ(f.pixel(5, 5), 0xFF112233u);
}

TEST(Frame640, LinesAndPictures) {
    Frame640 f;
    f.drawLine(0, 0, 3, 1, 5u);  // both ends drawn
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 1}, {3, 1}})
        EXPECT_EQ(f.pixel(x, y), 5u) << x << "," << y;
    EXPECT_EQ(f.pixel(2, 0), 0u);
    f.drawLine(-5, -5, 2, 2, 6u);  // only the part inside the frame
    EXPECT_EQ(f.pixel(0, 0), 6u);
    EXPECT_EQ(f.pixel(2, 2), 6u);
    f.drawLine(-2000000000, 5, 2000000000, 5, 6u);  // absurd ends: dropped, no overflow

    vtr::IndexedImage img;
    img.width = 2;
    img.height = 2;
    img.pixels = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        img.palette[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(10 * i);
        img.palette[static_cast<size_t>(i) * 3 + 1] = static_cast<uint8_t>(i);
        img.palette[static_cast<size_t>(i) * 3 + 2] = 0xEE;
    }
    f.fill(0);
    f.blitImage(img, 638, 478);
    EXPECT_EQ(f.pixel(638, 478), 0xFFEE0000u);
    EXPECT_EQ(f.pixel(639, 479), 0xFFEE031Eu);
    f.blitImage(img, 639, 479);  // three pixels fall outside
    EXPECT_EQ(f.pixel(639, 479), 0xFFEE0000u);

    f.fill(0xFF000001u);
    f.blitImageKeyed(img, 1, 0, 5, 5, 10, 10, 1);  // index 1 is the key; columns past x 1 skipped
    EXPECT_EQ(f.pixel(10, 10), 0xFF000001u);
    EXPECT_EQ(f.pixel(10, 11), 0xFFEE031Eu);
    EXPECT_EQ(f.pixel(11, 11), 0xFF000001u);
    vtr::IndexedImage lying = img;
    lying.height = 1000;  // claims more rows than it holds: not drawn at all
    f.blitImage(lying, 0, 0);
    EXPECT_EQ(f.pixel(0, 0), 0xFF000001u);

    f.fill(0x00C86432u);
    f.dimRect(-1, -1, 2, 2, 0.5f);
    EXPECT_EQ(f.pixel(0, 0), 0xFF643219u);
    EXPECT_EQ(f.pixel(1, 1), 0x00C86432u);
}

TEST(Frame640, TextColourCodesAndShades) {
    const vtr::BitmapFont font = cockpit_test::tinyFont();
    // Built-in colours at shade 7 (full) and 1 (0.55 + 0.45/7 of full).
    constexpr uint32_t kColour3 = 0xFF00C8FFu, kColour3Shade1 = 0xFF007A9Cu;
    constexpr uint32_t kColour6 = 0xFFFFC878u, kColour1 = 0xFF14A000u;
    struct Case {
        const char* text;
        uint32_t topLeft;   // ink value 3: shade 7
        uint32_t topRight;  // ink value 9: shade 1
    };
    const Case cases[] = {
        {"~3A", kColour3, kColour3Shade1},
        {"~9A", kColour6, 0},  // digits past 6 clamp to 6
        {"~0A", kColour1, 0},  // and below 1 to 1
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Frame640 f;
        f.drawText(font, 0, 0, k.text, 2, 100);
        EXPECT_EQ(f.pixel(0, 0), k.topLeft);
        if (k.topRight != 0) {
            EXPECT_EQ(f.pixel(1, 0), k.topRight);
        }
        EXPECT_EQ(f.pixel(1, 1), k.topLeft);  // ink 15: shade 7
    }
    Frame640 f;
    f.drawText(font, 0, 0, "~3AB", 1, 100);
    EXPECT_EQ(f.pixel(3, 1), kColour3);  // 'B' after the advance of 2 + 1
    f.fill(0);
    f.drawText(font, 0, 0, "A\r\nAAA", 3, 5);  // the third glyph would end past 5: stops
    EXPECT_EQ(f.pixel(3, 0), kColour3);
    EXPECT_EQ(f.pixel(6, 0), 0u);

    vtr::IndexedImage pal;
    pal.palette[31 * 3] = 1;  // colour 3 · 8 + shade 7
    pal.palette[31 * 3 + 1] = 2;
    pal.palette[31 * 3 + 2] = 3;
    f.palette = &pal;
    f.fill(0);
    f.drawText(font, 0, 0, "A", 3, 100);
    EXPECT_EQ(f.pixel(0, 0), 0xFF030201u);

    struct Width {
        const char* text;
        int width;
    };
    for (const Width& w : {Width{"A", 3}, Width{"~3AB\n", 5}, Width{"A~", 5}, Width{"", 0}})
        EXPECT_EQ(Frame640::textWidth(font, w.text), w.width) << w.text;
}

TEST(Frame640, WrapTextCarriesColours) {
    const vtr::BitmapFont font = cockpit_test::builtinFont();  // capitals 6 wide, space 4
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        int maxWidth;
        Lines lines;
    };
    const Case cases[] = {
        {"AB CD", 100, {"~2AB CD"}},
        {"AB\tCD", 100, {"~2AB CD"}},
        {"AB CD", 20, {"~2AB", "~2CD"}},
        {"~3AB CD EF", 20, {"~2~3AB", "~3CD", "~3EF"}},
        {"AB\r\n\nCD", 100, {"~2AB", "~2", "~2CD"}},
        {"ABCDEFGH", 10, {"~2ABCDEFGH"}},  // a word longer than the line stays whole
        {"", 100, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Frame640::wrapText(font, k.text, k.maxWidth), k.lines) << k.text;
}

}  // namespace

/*
 * Draws lines, circles, spans and text on small canvases and compares the set of lit pixels with
 * sets worked out by hand. A canvas has to go through begin() first, which sizes it, clears it and
 * opens the clip to the whole surface. After that the tests draw and read back through lit(),
 * which sees only where pixels are set, so colours are checked separately with pixel(). The circle
 * test takes its expected picture from drawLine and therefore leans on the line cases.
 */
#include "cockpit/canvas2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "test_fonts.h"

namespace {

using vtr::Canvas2D;
using Pixels = std::set<std::pair<int, int>>;

// A pixel counts as lit when its value is not 0, so drawing in colour 0 looks the same as
// clearing.
Pixels lit(const Canvas2D& c) {
    Pixels out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != 0)
                out.insert({x, y});
    return out;
}

// Every x is paired with every y: row({4, 5}, {1, 2}) gives the four pixels of a 2×2 block.
Pixels row(std::initializer_list<int> xs, std::initializer_list<int> ys) {
    Pixels out;
    for (int y : ys)
        for (int x : xs)
            out.insert({x, y});
    return out;
}

TEST(Canvas2D, BeginClearsAndResetsTheClip) {
    Canvas2D c;
    c.begin(4, 3);
    // Clip bounds are inclusive, so a width of 4 ends at x1 = 3.
    EXPECT_EQ(c.clip.x1, 3);
    c.setPixel(1, 1, 0x123456);
    c.clip = {1, 1, 1, 1};
    c.begin(4, 3);  // same size: cleared in place
    EXPECT_TRUE(lit(c).empty());
    EXPECT_EQ(c.clip.x0, 0);
    EXPECT_EQ(c.clip.y1, 2);
    c.setPixel(3, 2, 7);
    c.begin(5, 2);  // new size: a new, empty store
    EXPECT_EQ(c.width(), 5);
    EXPECT_EQ(c.height(), 2);
    EXPECT_TRUE(lit(c).empty());
    EXPECT_EQ(c.clip.x1, 4);
    EXPECT_EQ(c.clip.y1, 1);
    // Pixels written through the store pointer are cleared too, in every block of a wide row.
    c.begin(1000, 3);
    // The store is row by row without padding: index 2999 is x 999 of row 2, the last of the 3000
    // pixels.
    c.pixels()[2 * 1000 + 999] = 5;
    c.pixels()[0] = 5;
    c.drawLine(0, 1, 999, 1, 9, 1);
    c.begin(1000, 3);
    EXPECT_TRUE(lit(c).empty());
    c.begin(-3, 100000);  // nonsense sizes give an empty or bounded store, never a fault
    EXPECT_EQ(c.width(), 0);
    // Nothing is expected of these two calls except that they return on a canvas without columns.
    c.drawLine(0, 0, 10, 10, 1, 1);
    c.setPixel(0, 0, 1);
}

TEST(Canvas2D, LinesDashesAndSpans) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        int width;
        bool dashed;
        Pixels expected;
    };
    // A line takes one step more than its longer extent. From x 0 to 9 that is ten steps of 0.9
    // pixels, so the dashed steps 3, 6 and 9 fall at 2.7, 5.4 and 8.1 and light x 3, 5 and 8. A
    // dash lasts as many steps as the line is wide and the gap after it twice as many.
    const Case cases[] = {
        {"coincident ends", 3, 3, 3, 3, 1, false, {{3, 3}}},
        {"horizontal", 1, 2, 4, 2, 1, false, row({1, 2, 3, 4}, {2})},
        {"width 2 covers 0..1", 1, 2, 4, 2, 2, false, row({1, 2, 3, 4}, {2, 3})},
        {"width 4 covers -1..2 across a y-major line", 5, 1, 5, 3, 4, false,
         row({4, 5, 6, 7}, {1, 2, 3})},
        {"y-major diagonal",
         0,
         0,
         2,
         5,
         1,
         false,
         {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {"dashed width 1 keeps steps 0, 3, 6, 9", 0, 0, 9, 0, 1, true, row({0, 3, 5, 8}, {0})},
        {"dashed width 2 keeps steps 0-1, 6-7, 12-13", 0, 0, 15, 0, 2, true,
         row({0, 1, 6, 7, 11, 12}, {0, 1})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas2D c;
        c.begin(16, 8);
        c.drawLine(k.x0, k.y0, k.x1, k.y1, 0x00BF00, k.width, k.dashed);
        EXPECT_EQ(lit(c), k.expected);
    }
}

TEST(Canvas2D, ClipDropsWritesButClearRectIgnoresIt) {
    Canvas2D c;
    c.begin(8, 8);
    c.clip = {2, 0, 4, 7};
    c.drawLine(0, 1, 7, 1, 5, 1);
    EXPECT_EQ(lit(c), row({2, 3, 4}, {1}));
    c.setPixel(5, 1, 5);
    EXPECT_EQ(c.pixel(5, 1), 0u);
    // Far-off and non-finite ends cost nothing and write only inside.
    c.drawLine(-1.0e5f, 3, 1.0e5f, 3, 5, 1);
    EXPECT_EQ(c.pixel(3, 3), 5u);
    EXPECT_EQ(c.pixel(1, 3), 0u);
    c.drawLine(NAN, 0, 3, 3, 5, 1);
    c.drawCircle(3, 3, INFINITY, 5, 1);
    // The arguments are first x, last x, row and colour; the span is cut to x 2..4 by the clip.
    c.fillSpan(-5, 100, 4, 6);
    c.fillSpan(3, 2, 5, 6);  // backwards: nothing
    c.fillSpan(0, 7, 9, 6);  // below the surface
    // Rows 1 and 3 come from the two lines and row 4 from the span, so the NaN line and the
    // infinite circle left nothing.
    EXPECT_EQ(lit(c), row({2, 3, 4}, {1, 3, 4}));

    c.resetClip();
    c.drawLine(0, 6, 7, 6, 9, 1);
    c.clip = {0, 0, 0, 0};
    // The last two arguments are a width and a height: -2 + 5 ends before x 3, which is why (3, 6)
    // stays lit.
    c.clearRect(-2, 5, 5, 10);  // clears x 0..2 of rows 5..7 whatever the clip
    EXPECT_EQ(c.pixel(2, 6), 0u);
    EXPECT_EQ(c.pixel(3, 6), 9u);
    c.clearRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
    EXPECT_TRUE(lit(c).empty());
}

TEST(Canvas2D, CircleChordCounts) {
    // A circle is its chords drawn as lines: at least 16 of them, else int(7r).
    struct Case {
        float r;
        int chords;
    };
    // 7r gives 14 and 3 for the radii 2 and 0.5, so both are raised to 16, while radius 10 gives
    // 70.
    for (const Case& k : {Case{2.0f, 16}, Case{10.0f, 70}, Case{0.5f, 16}}) {
        SCOPED_TRACE(k.r);
        Canvas2D circle, chords;
        circle.begin(32, 32);
        chords.begin(32, 32);
        circle.drawCircle(15, 15, k.r, 1, 1);
        for (int i = 0; i < k.chords; ++i) {
            const double a0 = 2 * std::numbers::pi * i / k.chords,
                         a1 = 2 * std::numbers::pi * (i + 1) / k.chords;
            chords.drawLine(static_cast<float>(15 + k.r * std::cos(a0)),
                            static_cast<float>(15 + k.r * std::sin(a0)),
                            static_cast<float>(15 + k.r * std::cos(a1)),
                            static_cast<float>(15 + k.r * std::sin(a1)), 1, 1);
        }
        EXPECT_EQ(lit(circle), lit(chords));
        // Rounding the ends and steps to whole pixels may move a pixel off the true circle, hence
        // the tolerance of one pixel.
        for (const auto& [x, y] : lit(circle))
            EXPECT_NEAR(std::hypot(x - 15.0, y - 15.0), k.r, 1.0);
    }
}

TEST(Canvas2D, TextInkPixelSizeAndGlyphMap) {
    const vtr::BitmapFont font = cockpit_test::tinyFont();
    struct Case {
        const char* text;
        int pixelSize;
        Pixels expected;
        int width;
    };
    // Text starts at (1, 1) and each glyph has its own advance: 'A' takes 3 columns, 'B' and 'C'
    // take 2. In "CA" the 'A' therefore starts at x 3, in "AB" the 'B' at x 4.
    const Case cases[] = {
        // 'A': ink 3 and 9 on top, 15 below right; value 2 is background.
        {"A", 1, {{1, 1}, {2, 1}, {2, 2}}, 3},
        {"a", 1, {{1, 1}, {2, 1}, {2, 2}}, 3},   // lower case draws the capital
        {"CA", 1, {{3, 1}, {4, 1}, {4, 2}}, 5},  // 'C' maps past the glyphs: blank glyph 0
        {"AB", 1, {{1, 1}, {2, 1}, {2, 2}, {4, 2}}, 5},
        {"A", 2, row({1, 2, 3, 4}, {1, 2}), 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Canvas2D c;
        c.begin(12, 8);
        c.drawText(font, 1, 1, k.text, 0xFFFF00, k.pixelSize);
        Pixels expected = k.expected;
        if (k.pixelSize == 2)  // the lower-right ink pixel as a 2×2 block
            for (int y : {3, 4})
                for (int x : {3, 4})
                    expected.insert({x, y});
        EXPECT_EQ(lit(c), expected);
        EXPECT_EQ(Canvas2D::textWidth(font, k.text, k.pixelSize), k.width);
    }
    Canvas2D c;
    c.begin(3, 3);
    // Only column 0 is open, so of the three ink pixels of 'A' just the top left one is written.
    c.clip = {0, 0, 0, 2};
    c.drawText(font, 0, 0, "A", 0x010203, 1);
    EXPECT_EQ(lit(c), (Pixels{{0, 0}}));
    EXPECT_EQ(c.pixel(0, 0), 0x010203u);
}

}  // namespace

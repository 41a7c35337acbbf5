#include "cockpit/frame640.h"

#include <gtest/gtest.h>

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

}  // namespace

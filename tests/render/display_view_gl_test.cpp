// A full-screen display view on a real driver: the bezel on the letterboxed frame, the live
// symbology blended over it. Runs only with VTR_WINDOW_TESTS=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "cockpit/canvas2d.h"
#include "cockpit/displays.h"
#include "cockpit/frame640.h"
#include "headless_gl.h"
#include "sim/world.h"

namespace {

using namespace vtr;

class DisplayViewGl : public vtrtest::HeadlessGlTest {
protected:
    static constexpr int kW = 400, kH = 240;  // a 4:3 area of 320 × 240 in the middle
    void SetUp() override { open(kW, kH); }
    void open(int w, int h) {
        openWindow("display view", w, h);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(canvas_.init(gl_));
    }
    std::array<int, 3> pixel(int x, int yFromTop, int h = kH) const {
        std::array<uint8_t, 4> p{};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, h - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2]};
    }
    Canvas2D canvas_;
    Frame640 frame_;
};

TEST_F(DisplayViewGl, HorizonOverItsBezel) {
    if (IsSkipped() || HasFatalFailure())
        return;
    sim::World world;
    sim::Unit player;
    player.isPlayer = 1;
    player.pitch = 89 * std::numbers::pi / 180;  // all sky
    world.units.push_back(player);
    world.playerIndex = 0;
    IndexedImage bezel;
    bezel.width = bezel.height = 128;
    bezel.pixels.assign(128 * 128, 1);
    bezel.palette[3 + 1] = 150;  // index 1: green
    glViewport(0, 0, kW, kH);
    drawBezel(frame_, &bezel, 1);
    frame_.present(kW, kH, gl_);
    DisplayInputs in;
    in.gl = &gl_;
    drawDisplay(canvas_, kW, kH, 1, false, world, in);

    const int left = (kW - 320) / 2;
    // The glass of display 1 is (89, 68)..(230, 168) in layout units, one pixel each here.
    // The canvas blends its colours at full strength: the sky's hue, brightened.
    const auto glass = pixel(left + 120, 100);
    EXPECT_LT(glass[0], 10);
    EXPECT_NEAR(static_cast<double>(glass[1]) / glass[2], 160.0 / 192.0, 0.03);
    EXPECT_GT(glass[2], 200);
    const auto frameOfBezel = pixel(left + 60, 120);  // beside the glass: the bezel's green
    EXPECT_LT(frameOfBezel[0], 10);
    EXPECT_NEAR(frameOfBezel[1], 150, 4);
    EXPECT_EQ(pixel(5, 120), (std::array<int, 3>{0, 0, 0}));  // the letterbox stays black
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A window narrower than 4:3 letterboxes the frame above and below; the symbology follows it,
// so the horizon's sky spans the bezel's glass and nothing of the bezel around it.
class NarrowDisplayViewGl : public DisplayViewGl {
protected:
    static constexpr int kNarrowW = 300, kNarrowH = 400;  // the 4:3 area is 300 × 225
    void SetUp() override { open(kNarrowW, kNarrowH); }
};

TEST_F(NarrowDisplayViewGl, HorizonSkyCoversExactlyTheGlass) {
    if (IsSkipped() || HasFatalFailure())
        return;
    sim::World world;
    sim::Unit player;
    player.isPlayer = 1;
    player.pitch = 89 * std::numbers::pi / 180;  // all sky
    world.units.push_back(player);
    world.playerIndex = 0;
    const DisplayInfo& d = kDisplays[1];
    IndexedImage bezel;
    bezel.width = bezel.height = 128;
    bezel.pixels.assign(128 * 128, 1);
    for (int y = d.py0; y < d.py1; ++y)
        for (int x = d.px0; x < d.px1; ++x)
            bezel.pixels[static_cast<size_t>(y) * 128 + x] = 2;
    bezel.palette[3 + 1] = 150;  // index 1: green
    bezel.palette[6] = 200;      // index 2, the glass: red
    glViewport(0, 0, kNarrowW, kNarrowH);
    drawBezel(frame_, &bezel, 1);
    frame_.present(kNarrowW, kNarrowH, gl_);
    DisplayInputs in;
    in.gl = &gl_;
    drawDisplay(canvas_, kNarrowW, kNarrowH, 1, false, world, in);

    // The glass in window pixels: frame rows 136..336 and columns 178..460 of 480 and 640.
    const double top = (kNarrowH - 225) / 2 + 136 * 225 / 480.0;
    const double bottom = (kNarrowH - 225) / 2 + 336 * 225 / 480.0;
    const double left = 178 * kNarrowW / 640.0, right = 460 * kNarrowW / 640.0;
    int x0 = kNarrowW, y0 = kNarrowH, x1 = -1, y1 = -1;
    for (int y = 0; y < kNarrowH; ++y)
        for (int x = 0; x < kNarrowW; ++x) {
            const auto p = pixel(x, y, kNarrowH);
            if (p[2] > 150 && p[0] < 40) {  // the sky
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
    EXPECT_NEAR(x0, left, 1.5);
    EXPECT_NEAR(x1, right, 1.5);
    EXPECT_NEAR(y0, top, 1.5);
    EXPECT_NEAR(y1, bottom, 1.5);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

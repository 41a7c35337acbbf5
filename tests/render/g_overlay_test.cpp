// The G overlay's levels frame by frame, and its pixels on a real driver.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "headless_gl.h"
#include "render/g_overlay.h"

namespace {

using namespace vtr;

constexpr double kFrame = 1.0 / 40.0;

GLoadInput at(double g) {
    GLoadInput in;
    in.gLoad = g;
    return in;
}

TEST(GOverlayTest, LevelsBuildAndRecoverFrameByFrame) {
    struct Case {
        const char* what;
        double g;
        double blackoutPerSecond, redoutPerSecond;  // from a start of 0.5 each
    };
    const Case cases[] = {
        {"6 g", 6, 0.35, -0.7},          {"4 g", 4, -0.45, -0.7},
        {"9 g", 9, 0.35 * 4, -0.7},      {"-2 g", -2, -0.45, 0.9},
        {"-3 g", -3, -0.45, 1.5},        {"1 g", 1, -0.45, -0.7},
        {"5 g exactly", 5, -0.45, -0.7}, {"-0.5 g exactly", -0.5, -0.45, -0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GOverlay o;
        o.setLevels(0.5f, 0.5f);
        for (int frame = 1; frame <= 10; ++frame) {
            o.update(kFrame, at(c.g));
            EXPECT_NEAR(o.blackout(), 0.5 + c.blackoutPerSecond * kFrame * frame, 1e-5) << frame;
            EXPECT_NEAR(o.redout(), 0.5 + c.redoutPerSecond * kFrame * frame, 1e-5) << frame;
        }
    }
}

TEST(GOverlayTest, SustainedLoadsSaturateAndRecover) {
    GOverlay o;
    // +9 g: 1.4 per second reaches full blackout after 29 frames of 1/40 s.
    int frames = 0;
    while (o.blackout() < 1.0f && frames < 100) {
        o.update(kFrame, at(9));
        ++frames;
    }
    EXPECT_EQ(frames, 29);
    o.update(kFrame, at(9));
    EXPECT_FLOAT_EQ(o.blackout(), 1.0f);
    EXPECT_FLOAT_EQ(o.redout(), 0.0f);
    // Back at 1 g: 0.45 per second, so about 2.2 s to clear, and nothing is drawn below 0.01.
    frames = 0;
    while (o.visible() && frames < 200) {
        o.update(kFrame, at(1));
        ++frames;
    }
    EXPECT_EQ(frames, 88);
    EXPECT_LT(o.blackout(), GOverlay::kDrawThreshold);

    // −3 g then level flight.
    o.clear();
    for (int i = 0; i < 40; ++i)
        o.update(kFrame, at(-3));
    EXPECT_NEAR(o.redout(), 1.0, 1e-6);  // 1.5 per second saturates within the second
    for (int i = 0; i < 20; ++i)
        o.update(kFrame, at(1));
    EXPECT_NEAR(o.redout(), 1.0 - 0.7 * 0.5, 1e-5);
}

TEST(GOverlayTest, LoadCountsAsOneWhenGroundedCrashedOrPausedAndTheTestVariableForces) {
    for (int which = 0; which < 3; ++which) {
        GOverlay o;
        o.setLevels(0.5f, 0.5f);
        GLoadInput in = at(9);
        (which == 0 ? in.onGround : which == 1 ? in.crashed : in.paused) = true;
        o.update(0.5, in);  // the frame time is clamped to 0.25 s
        EXPECT_NEAR(o.blackout(), 0.5 - 0.45 * 0.25, 1e-6) << which;
        EXPECT_NEAR(o.redout(), 0.5 - 0.7 * 0.25, 1e-6) << which;
    }
    struct Forced {
        double f;
        float black, red;
    };
    for (const Forced& f : {Forced{0.6, 0.6f, 0}, Forced{-0.3, 0, 0.3f}, Forced{4, 1, 0},
                            Forced{-7, 0, 1}, Forced{0, 0, 0}}) {
        GOverlay o;
        GLoadInput in = at(9);
        in.forced = f.f;
        o.update(kFrame, in);
        EXPECT_FLOAT_EQ(o.blackout(), f.black) << f.f;
        EXPECT_FLOAT_EQ(o.redout(), f.red) << f.f;
    }
    // A broken load factor counts as level flight rather than poisoning the levels.
    GOverlay o;
    o.update(kFrame, at(std::nan("")));
    EXPECT_FLOAT_EQ(o.blackout(), 0);
    EXPECT_FLOAT_EQ(o.redout(), 0);
}

TEST(GOverlayTest, TestVariableReadsLikeAtof) {
    EXPECT_EQ(parseGTest(std::nullopt), std::nullopt);
    EXPECT_EQ(parseGTest(std::string("0.75")), 0.75);
    EXPECT_EQ(parseGTest(std::string("-0.5x")), -0.5);
    EXPECT_EQ(parseGTest(std::string("abc")), 0.0);
    EXPECT_EQ(parseGTest(std::string("")), 0.0);
    EXPECT_EQ(parseGTest(std::string("inf")), 0.0);
}

class GOverlayGl : public vtrtest::HeadlessGlTest {
protected:
    static constexpr int kW = 200, kH = 150;
    void SetUp() override {
        openWindow("g overlay", kW, kH);
        if (IsSkipped() || HasFatalFailure())
            return;
        glViewport(0, 0, kW, kH);
    }
    // The picture: mid grey, then the overlay.
    void drawWith(GOverlay& o) {
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        o.draw(gl_);
    }
    std::array<int, 3> pixel(int x, int y) const {
        std::array<uint8_t, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2]};
    }
};

TEST_F(GOverlayGl, TunnelDarkensTheEdgeFirstAndTheVeilReddens) {
    if (IsSkipped() || HasFatalFailure())
        return;
    GOverlay o;
    o.setLevels(0.005f, 0.005f);  // below the threshold: nothing drawn
    drawWith(o);
    EXPECT_EQ(pixel(1, 1), (std::array<int, 3>{128, 128, 128}));

    o.setLevels(0.5f, 0);
    drawWith(o);
    const auto centre = pixel(kW / 2, kH / 2);
    const auto corner = pixel(1, 1);
    // Centre: only the overall darkening of 0.9 · 0.25; corner: deep in the tunnel.
    EXPECT_NEAR(centre[0], 128 * (1 - 0.225), 3);
    EXPECT_LT(corner[0], 10);
    EXPECT_EQ(corner[0], corner[2]);

    o.setLevels(0, 0.8f);
    drawWith(o);
    const auto red = pixel(kW / 2, kH / 2);
    const auto redEdge = pixel(1, kH / 2);
    EXPECT_GT(red[0], red[1] + 60);
    EXPECT_LT(redEdge[1], red[1]);  // more opaque toward the edge
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

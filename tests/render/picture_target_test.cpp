#include "render/picture_target.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/headless_gl.h"

namespace {

// The picture is as many lines high as chosen and as wide as the window's shape makes it; the
// window's own resolution when that is not fewer lines.
TEST(PictureSize, LinesInTheWindowsShape) {
    const struct {
        int windowW, windowH, lines, w, h;
    } cases[] = {{1280, 720, 240, 427, 240}, {1280, 720, 300, 533, 300}, {640, 480, 240, 320, 240},
                 {1280, 720, 480, 853, 480}, {1280, 720, 0, 1280, 720},  {640, 480, 480, 640, 480},
                 {400, 300, 480, 400, 300},  {1, 1000, 240, 1, 240}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        vtr::pictureSize(c.windowW, c.windowH, c.lines, w, h);
        EXPECT_EQ(w, c.w) << c.windowW << "x" << c.windowH << " at " << c.lines;
        EXPECT_EQ(h, c.h) << c.windowW << "x" << c.windowH << " at " << c.lines;
    }
}

class PictureTargetGl : public vtrtest::HeadlessGlTest {};

// A small picture reaches the window scaled up: each of its pixels a block of window pixels.
TEST_F(PictureTargetGl, ScalesThePictureUpToTheWindow) {
    openWindow("picture target", 640, 480);
    if (IsSkipped() || HasFatalFailure())
        return;
    vtr::platform::Window* w = window_.get();
    ASSERT_TRUE(gl_.loadFramebuffers([w](const char* name) { return w->glProcAddress(name); }));
    vtr::PictureTarget target;
    ASSERT_TRUE(target.begin(gl_, 4, 3));
    glViewport(0, 0, 4, 3);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(2, 0, 2, 3);  // the right half blue
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    target.end(gl_, 640, 480, false);

    std::vector<uint8_t> rgba(640 * 480 * 4);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const auto at = [&rgba](int x, int y) { return &rgba[(static_cast<size_t>(y) * 640 + x) * 4]; };
    for (int y : {0, 240, 479}) {
        EXPECT_EQ(at(0, y)[0], 255);
        EXPECT_EQ(at(319, y)[0], 255);
        EXPECT_EQ(at(319, y)[2], 0);
        EXPECT_EQ(at(320, y)[2], 255);
        EXPECT_EQ(at(639, y)[2], 255);
    }
    // The same size again reuses the picture; the window is current afterwards.
    EXPECT_TRUE(target.begin(gl_, 4, 3));
    target.end(gl_, 640, 480, true);
    target.release(gl_);
    EXPECT_EQ(target.width(), 0);
}

}  // namespace

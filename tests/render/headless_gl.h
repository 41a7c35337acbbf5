// A window with a real GL 3.3 core context for the GL tests (Mesa's software GL through SDL's
// offscreen driver on Linux, WGL under Wine). They run only with VTR_WINDOW_TESTS=1, because a
// machine may have no display or driver at all.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "render/gl_functions.h"

namespace vtrtest {

class HeadlessGlTest : public ::testing::Test {
protected:
    // Skips the test unless VTR_WINDOW_TESTS=1; otherwise opens the window and loads the entry
    // points. Callers return when IsSkipped() or HasFatalFailure().
    void openWindow(const char* title, int width, int height) {
        const char* on = std::getenv("VTR_WINDOW_TESTS");
        if (on == nullptr || std::string(on) != "1") {
            GTEST_SKIP() << "set VTR_WINDOW_TESTS=1 to run the GL tests";
        }
        platform_ = vtr::platform::createPlatform();
        window_ = platform_->createWindow();
        std::string error;
        ASSERT_TRUE(window_->create(title, width, height, &listener_, error)) << error;
        vtr::platform::Window* w = window_.get();
        ASSERT_TRUE(gl_.load([w](const char* name) { return w->glProcAddress(name); }));
    }

    vtr::platform::WindowListener listener_;
    std::unique_ptr<vtr::platform::Platform> platform_;
    std::unique_ptr<vtr::platform::Window> window_;
    vtr::GlFunctions gl_;
};

}  // namespace vtrtest

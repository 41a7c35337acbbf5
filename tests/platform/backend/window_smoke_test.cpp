// The real backend gives a visible window with an OpenGL 3.3 core context.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/backend/window_test_gate.h"

#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace vtr::platform {
namespace {

std::unique_ptr<Platform> makeBackend() {
#ifdef _WIN32
    return createWin32Platform();
#else
    return createSdlPlatform();
#endif
}

// The sizes start at -1, which no window reports, so a match shows that create itself called
// onSize.
struct SizeListener : WindowListener {
    int width = -1, height = -1;
    void onSize(int w, int h) override {
        width = w;
        height = h;
    }
};

using GetString = const unsigned char* (*)(unsigned);
using GetIntegerv = void (*)(unsigned, int*);
// OpenGL's own numbers, written out because the test includes no GL header.
constexpr unsigned kGlVersion = 0x1F02, kGlRenderer = 0x1F01;
constexpr unsigned kGlContextProfileMask = 0x9126, kGlCoreProfileBit = 0x1;

TEST(BackendWindow, GivesAnOpenGl33CoreContextAtTheRequestedSize) {
    // The skip returns from the function it stands in, so the macro must be used directly in the
    // test body.
    VTR_REQUIRE_WINDOW_TESTS();
    auto platform = makeBackend();
    auto window = platform->createWindow();
    SizeListener listener;
    std::string error;
    // The title holds an en dash in UTF-8, so it also exercises text outside ASCII.
    ASSERT_TRUE(window->create("VTR \xE2\x80\x93 native rebuild", 1280, 720, &listener, error))
        << error;
    EXPECT_EQ(window->clientWidth(), 1280);
    EXPECT_EQ(window->clientHeight(), 720);
    EXPECT_EQ(listener.width, 1280);
    EXPECT_EQ(listener.height, 720);

    auto getString = reinterpret_cast<GetString>(window->glProcAddress("glGetString"));
    auto getIntegerv = reinterpret_cast<GetIntegerv>(window->glProcAddress("glGetIntegerv"));
    ASSERT_NE(getString, nullptr);
    ASSERT_NE(getIntegerv, nullptr);
    const char* version = reinterpret_cast<const char*>(getString(kGlVersion));
    // glGetString gives null when no context is current, so this also checks that create left one
    // current.
    ASSERT_NE(version, nullptr);
    const char* renderer = reinterpret_cast<const char*>(getString(kGlRenderer));
    std::printf("GL %s on %s\n", version, renderer != nullptr ? renderer : "?");
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(version, "%d.%d", &major, &minor), 2) << version;
    // 3.3 becomes 33 and 4.6 becomes 46, while 3.2 stays below the bound.
    EXPECT_GE(major * 10 + minor, 33) << version;
    int profile = 0;
    getIntegerv(kGlContextProfileMask, &profile);
    EXPECT_NE(profile & kGlCoreProfileBit, 0) << "profile mask " << profile;
    EXPECT_NE(window->glProcAddress("glCreateShader"), nullptr);

    window->setSwapInterval(1);
    window->pumpMessages();
    window->swapBuffers();

    // A backend may decline fullscreen; the checks below then do not apply.
    const bool fullscreen = window->setFullscreen(true);
    std::printf("fullscreen toggle %s\n", fullscreen ? "works" : "is not offered");
    if (fullscreen) {
        EXPECT_TRUE(window->isFullscreen());
        // Asking for the state the window already has returns false.
        EXPECT_FALSE(window->setFullscreen(true));
        window->pumpMessages();
        EXPECT_TRUE(window->setFullscreen(false));
        EXPECT_FALSE(window->isFullscreen());
    }
    window->pumpMessages();
}

}  // namespace
}  // namespace vtr::platform

#include "render/frame_rate.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMs = 1'000'000;

TEST(FrameRate, FramesOverAtLeastASecondAfterTheFirstSwap) {
    vtr::FrameRate rate;
    uint64_t t = 5'000 * kMs;
    // The first swap only opens the window.
    EXPECT_FALSE(rate.frameShown(t));
    EXPECT_EQ(rate.text(), "");
    int ready = 0;
    for (int i = 0; i < 99; ++i)
        ready += rate.frameShown(t += 10 * kMs) ? 1 : 0;
    EXPECT_EQ(ready, 0);  // 990 ms: the window is still open
    EXPECT_TRUE(rate.frameShown(t += 10 * kMs));
    EXPECT_DOUBLE_EQ(rate.framesPerSecond(), 100.0);
    EXPECT_EQ(rate.text(), "100.0 fps 10.0 ms");
    // The next window counts from there: 8 frames of 125 ms.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(rate.frameShown(t += 125 * kMs));
    EXPECT_TRUE(rate.frameShown(t += 125 * kMs));
    EXPECT_EQ(rate.text(), "8.0 fps 125.0 ms");
}

TEST(FrameRate, ALoadBetweenFramesIsNotCounted) {
    vtr::FrameRate rate;
    uint64_t t = 0;
    rate.frameShown(t);
    rate.frameShown(t += 30 * kMs);
    // A mission load of three seconds, then frames of 50 ms.
    rate.restart();
    t += 3'000 * kMs;
    EXPECT_FALSE(rate.frameShown(t));
    bool ready = false;
    for (int i = 0; i < 20; ++i)
        ready = rate.frameShown(t += 50 * kMs);
    EXPECT_TRUE(ready);
    EXPECT_DOUBLE_EQ(rate.framesPerSecond(), 20.0);
}

TEST(FrameRate, ReportLine) {
    EXPECT_EQ(vtr::fpsReportLine(vtr::framesPerSecond(12, 1'000'000'000)), "fps 12.00\n");
    EXPECT_EQ(vtr::fpsReportLine(vtr::framesPerSecond(0, 5)), "fps 0.00\n");
    EXPECT_DOUBLE_EQ(vtr::framesPerSecond(3, 0), 0.0);
}

}  // namespace

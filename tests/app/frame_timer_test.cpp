#include "app/frame_timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vtr::FrameTimer;

struct FrameRun {
    std::vector<int> steps;
    std::vector<double> alphas;
};

// Frames whose clock readings are the exact nanoseconds of k / fps seconds, so rounding of the
// clock never drifts against the step length.
FrameRun runFrames(int fps, int frames, int compression, bool paused = false) {
    uint64_t now = 0;
    FrameTimer timer([&now] { return now; });
    FrameRun r;
    for (int k = 1; k <= frames; ++k) {
        now = static_cast<uint64_t>(k) * 1000000000ull / static_cast<uint64_t>(fps);
        int64_t elapsed = timer.beginIteration(640, 480);
        r.steps.push_back(timer.runSteps(
            FrameTimer::frameSeconds(elapsed), paused, false, [&] { return compression; }, [] {}));
        r.alphas.push_back(timer.alpha());
        timer.endIteration();
    }
    return r;
}

TEST(FrameTimer, StepsPerFrameAtSteadyRates) {
    struct Case {
        int fps, compression, perFrame;
    } cases[] = {{40, 1, 1}, {30, 6, 8}, {20, 1, 2}, {10, 4, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps x" << c.compression);
        FrameRun r = runFrames(c.fps, 30, c.compression);
        int total = 0;
        for (int s : r.steps) {
            EXPECT_NEAR(s, c.perFrame, 1);  // a rounding remainder may shift one step
            total += s;
        }
        EXPECT_NEAR(total, 30 * c.perFrame, 1);
    }
}

TEST(FrameTimer, At120FpsAlphaCyclesThroughThirds) {
    FrameRun r = runFrames(120, 30, 1);
    int total = 0;
    for (size_t i = 0; i < r.steps.size(); ++i) {
        total += r.steps[i];
        // Each alpha is the remainder after the whole steps: k/3 of a step, modulo one step.
        double expected = static_cast<double>((i + 1) % 3) / 3.0;
        double a = r.alphas[i];
        double off = std::min(std::abs(a - expected), std::abs(a - expected - 1.0));
        EXPECT_LT(off, 1e-6) << "frame " << i << " alpha " << a;
    }
    EXPECT_NEAR(total, 10, 1);
}

TEST(FrameTimer, StallIsClampedAndPauseRunsNothing) {
    uint64_t now = 0;
    FrameTimer timer([&now] { return now; });
    now = 1000000000;  // a one-second stall
    auto one = [] { return 1; };
    EXPECT_EQ(timer.runSteps(FrameTimer::frameSeconds(timer.beginIteration(800, 600)), false, false,
                             one, [] {}),
              10);
    EXPECT_EQ(timer.runSteps(0.1, true, false, one, [] {}), 0);
    EXPECT_EQ(timer.alpha(), 1.0);
}

TEST(FrameTimer, LowerCompressionMidFrameHitsTheCapAndDropsTheBacklog) {
    FrameTimer timer([] { return uint64_t{0}; });
    int compression = 6;
    int steps = 0;
    int run = timer.runSteps(
        0.25, false, false, [&] { return compression; },
        [&] {
            ++steps;
            compression = 1;  // a key in the step sets normal speed
        });
    EXPECT_EQ(run, 20);
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(timer.accumulator(), 0.0);
    EXPECT_EQ(timer.alpha(), 0.0);
}

TEST(FrameTimer, MinimisedWindowDoesNotCountItsTime) {
    uint64_t now = 0;
    FrameTimer timer([&now] { return now; });
    now = 5000000000;
    EXPECT_EQ(timer.beginIteration(0, 0), -1);
    now += 10000000;  // the loop gap after restoring
    EXPECT_EQ(timer.beginIteration(1280, 720), 10000000);
}

}  // namespace

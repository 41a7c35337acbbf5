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

// A fake clock that the pacer's sleeps move on, each overrunning by a set amount as a loaded
// system's sleeps do.
struct SleepClock {
    uint64_t now = 0;
    uint64_t overrunNs = 0;
    std::vector<int> sleeps;
    vtr::FramePacer pacer{[this] { return now; },
                          [this](int ms) {
                              sleeps.push_back(ms);
                              now += static_cast<uint64_t>(ms) * 1'000'000 + overrunNs;
                          }};
    // Frames that each take workNs before the pacer waits; returns the time they took in all.
    uint64_t frames(int count, int cap, uint64_t workNs) {
        const uint64_t start = now;
        for (int k = 0; k < count; ++k) {
            now += workNs;
            pacer.wait(cap);
        }
        return now - start;
    }
};

// The cap holds the rate by sleeping whole milliseconds, whatever the frames cost and however
// the sleeps overrun, and a cap of 0 does not wait.
TEST(FramePacer, HoldsTheCapBySleeping) {
    const struct {
        int cap;
        uint64_t workNs, overrunNs;
    } cases[] = {{60, 2'000'000, 0},
                 {60, 100'000, 900'000},
                 {144, 3'000'000, 300'000},
                 {30, 10'000'000, 50'000},
                 {60, 16'000'000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cap << " fps, work " << c.workNs);
        SleepClock clock;
        clock.overrunNs = c.overrunNs;
        const uint64_t took = clock.frames(c.cap * 2, c.cap, c.workNs);
        // Two seconds' worth of frames take two seconds, give or take one frame.
        const double seconds = static_cast<double>(took) / 1e9;
        EXPECT_NEAR(seconds, 2.0, 1.0 / c.cap);
        for (int ms : clock.sleeps)
            EXPECT_GE(ms, 1);
    }
    SleepClock uncapped;
    EXPECT_EQ(uncapped.frames(100, 0, 1'000'000), 100'000'000u);
    EXPECT_TRUE(uncapped.sleeps.empty());
}

// A frame later than a whole period does not make the next ones hurry to catch up; a frame
// just late is made up on the grid.
TEST(FramePacer, LateFramesStartTheGridAnew) {
    SleepClock clock;
    clock.frames(10, 50, 1'000'000);  // 20 ms a frame
    clock.now += 200'000'000;         // a long stall (a load)
    clock.pacer.wait(50);
    const uint64_t before = clock.now;
    clock.frames(5, 50, 1'000'000);
    EXPECT_NEAR(static_cast<double>(clock.now - before) / 1e6, 100.0, 1.0);

    SleepClock slow;
    slow.frames(1, 50, 0);
    const uint64_t start = slow.now;
    slow.frames(1, 50, 25'000'000);  // 5 ms late
    slow.frames(1, 50, 1'000'000);   // waits only to the grid
    EXPECT_NEAR(static_cast<double>(slow.now - start) / 1e6, 40.0, 1.0);
}

// A clock that stands still while sleeping cannot hang the loop.
TEST(FramePacer, StandingClockDoesNotHang) {
    int sleeps = 0;
    vtr::FramePacer pacer([] { return uint64_t{5}; }, [&sleeps](int) { ++sleeps; });
    pacer.wait(60);
    pacer.wait(60);
    EXPECT_LE(sleeps, 2);
}

// An idle menu frame is shown once; a change, a new window size, a lost picture or the refresh
// interval shows it again.
TEST(RepeatedFrames, ShowsOnlyWhatChanged) {
    vtr::RepeatedFrames frames;
    std::vector<uint32_t> pixels(640 * 480, 0xFF102030u);
    uint64_t t = 0;
    EXPECT_TRUE(frames.mustShow(pixels, 1280, 720, t));
    EXPECT_FALSE(frames.mustShow(pixels, 1280, 720, t += 16'000'000));
    EXPECT_FALSE(frames.mustShow(pixels, 1280, 720, t += 16'000'000));
    EXPECT_FALSE(frames.idle(t));
    EXPECT_FALSE(frames.mustShow(pixels, 1280, 720, t += vtr::RepeatedFrames::kIdleAfterNs));
    EXPECT_TRUE(frames.idle(t));
    pixels[640 * 479 + 639] ^= 1;  // the last pixel: the cursor in the corner
    EXPECT_TRUE(frames.mustShow(pixels, 1280, 720, t += 16'000'000));
    EXPECT_FALSE(frames.idle(t));
    EXPECT_FALSE(frames.mustShow(pixels, 1280, 720, t += 16'000'000));
    EXPECT_TRUE(frames.mustShow(pixels, 1920, 1080, t += 16'000'000));
    frames.invalidate();
    EXPECT_TRUE(frames.mustShow(pixels, 1920, 1080, t += 16'000'000));
    EXPECT_FALSE(frames.mustShow(pixels, 1920, 1080, t += 16'000'000));
    EXPECT_TRUE(frames.mustShow(pixels, 1920, 1080, t += vtr::RepeatedFrames::kRefreshNs));
    // Shown again for the refresh, but the picture has not changed: still idle.
    EXPECT_TRUE(frames.idle(t));
}

}  // namespace

// The fixed-step arithmetic of the flight loop: real time in, whole 0.025 s steps out, and the
// interpolation factor for the frame drawn after them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace vtr {

class FrameTimer {
public:
    static constexpr double kStepSeconds = 0.025;
    static constexpr double kMaxFrameSeconds = 0.25;
    static constexpr int kStepCapPerCompression = 20;

    using Clock = std::function<uint64_t()>;  // steady nanoseconds

    explicit FrameTimer(Clock clock) : clock_(std::move(clock)) { last_ = now_ = clock_(); }

    // Start of a loop iteration: reads the clock. A window without a size (minimised) runs
    // nothing: the caller sleeps and continues, and the gap is not counted later.
    // Returns the nanoseconds since the last iteration, or -1 when minimised.
    int64_t beginIteration(int clientWidth, int clientHeight);
    // End of an iteration: the next elapsed time counts from this iteration's clock reading.
    void endIteration() { last_ = now_; }
    // After a long pause in the loop (a mission load, a video): count from now.
    void restart() { last_ = now_ = clock_(); }

    // The frame time used by the simulation: elapsed seconds, at most 0.25.
    static double frameSeconds(int64_t elapsedNs);

    // Runs the steps of one flight frame. compression is read again after every step (a key in
    // a step may change it). Returns the number of steps run.
    int runSteps(double dt, bool paused, bool testRun, const std::function<int()>& compression,
                 const std::function<void()>& step);

    double alpha() const { return alpha_; }
    double accumulator() const { return accumulator_; }
    void clearAccumulator() { accumulator_ = 0.0; }

private:
    Clock clock_;
    uint64_t last_ = 0;
    uint64_t now_ = 0;
    double accumulator_ = 0.0;
    double alpha_ = 1.0;
};

// Keeps the loop at no more than a given number of frames a second by sleeping until the next
// frame is due, where nothing else paces it (no vertical sync: a software or virtual display, a
// driver with sync off, sync switched off). Frames are due on a fixed grid, so a sleep that
// ends early or late is made up by the next one; a frame later than one whole period starts the
// grid anew rather than hurrying to catch up.
class FramePacer {
public:
    using Clock = std::function<uint64_t()>;  // steady nanoseconds
    using Sleep = std::function<void(int milliseconds)>;

    FramePacer(Clock clock, Sleep sleep) : clock_(std::move(clock)), sleep_(std::move(sleep)) {}

    // After a frame: waits until the next one is due at cap frames a second (cap < 1: at once).
    // Returns the nanoseconds waited.
    uint64_t wait(int cap);
    // After a long pause in the loop (a load, a video): the next frame is due a period from now.
    void restart() { due_ = 0; }

private:
    Clock clock_;
    Sleep sleep_;
    uint64_t due_ = 0;  // when the current frame may end; 0: not yet known
};

// Tells whether a 640x480 menu frame differs from the one last shown, so that an idle menu is not
// sent to the display again and again. A frame is shown anyway when the window's size changed,
// after invalidate() (the window's content was lost or something else was drawn over it), and at
// least once every refresh interval, in case the system lost the picture without saying so.
class RepeatedFrames {
public:
    static constexpr uint64_t kRefreshNs = 5'000'000'000;

    // True when the frame must be shown; it then counts as the one shown.
    bool mustShow(std::span<const uint32_t> pixels, int windowWidth, int windowHeight,
                  uint64_t nowNs);
    void invalidate() { valid_ = false; }
    // True when the frames shown have had the same picture for a while (a menu nobody uses).
    bool idle(uint64_t nowNs) const { return valid_ && nowNs - changedAt_ >= kIdleAfterNs; }
    static constexpr uint64_t kIdleAfterNs = 500'000'000;

private:
    std::vector<uint32_t> shown_;
    int width_ = 0;
    int height_ = 0;
    uint64_t shownAt_ = 0;
    uint64_t changedAt_ = 0;
    bool valid_ = false;
};

}  // namespace vtr

// The fixed-step arithmetic of the flight loop: real time in, whole 0.025 s steps out, and the
// interpolation factor for the frame drawn after them.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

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

}  // namespace vtr

#include "app/frame_timer.h"

#include <algorithm>

namespace vtr {

int64_t FrameTimer::beginIteration(int clientWidth, int clientHeight) {
    now_ = clock_();
    if (clientWidth < 1 || clientHeight < 1) {
        last_ = now_;
        return -1;
    }
    // A clock that went backwards counts as no time.
    return now_ >= last_ ? static_cast<int64_t>(now_ - last_) : 0;
}

double FrameTimer::frameSeconds(int64_t elapsedNs) {
    if (elapsedNs <= 0) {
        return 0.0;
    }
    return std::min(static_cast<double>(elapsedNs) / 1e9, kMaxFrameSeconds);
}

int FrameTimer::runSteps(double dt, bool paused, bool testRun,
                         const std::function<int()>& compression,
                         const std::function<void()>& step) {
    int steps = 0;
    if (!paused) {
        int n = compression();
        accumulator_ += n * dt;
        while (accumulator_ >= kStepSeconds && steps < kStepCapPerCompression * n) {
            step();
            ++steps;
            accumulator_ -= kStepSeconds;
            n = compression();
        }
        // A frame that hit the cap drops the rest of its backlog rather than falling behind.
        if (steps == kStepCapPerCompression * n) {
            accumulator_ = 0.0;
        }
    }
    alpha_ = (paused || testRun) ? 1.0 : std::clamp(accumulator_ / kStepSeconds, 0.0, 1.0);
    return steps;
}

}  // namespace vtr

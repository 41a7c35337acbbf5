#include "app/frame_timer.h"

#include <algorithm>
#include <cstring>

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

uint64_t FramePacer::wait(int cap) {
    if (cap < 1) {
        due_ = 0;
        return 0;
    }
    const uint64_t period = 1'000'000'000ull / static_cast<uint64_t>(cap);
    const uint64_t start = clock_();
    uint64_t now = start;
    due_ = due_ == 0 ? now + period : due_ + period;
    if (now >= due_) {
        // Later than the grid: this frame took longer than a period; count from now.
        if (now - due_ >= period)
            due_ = now;
        return 0;
    }
    // Whole milliseconds only: the rest of a millisecond is left to the next frame's sleep
    // rather than spun away.
    while (due_ > now && due_ - now >= 1'000'000) {
        sleep_(static_cast<int>((due_ - now) / 1'000'000));
        const uint64_t after = clock_();
        if (after <= now)
            break;  // a clock that stands still cannot be waited on
        now = after;
    }
    return now - start;
}

bool RepeatedFrames::mustShow(std::span<const uint32_t> pixels, int windowWidth, int windowHeight,
                              uint64_t nowNs) {
    const bool same = valid_ && windowWidth == width_ && windowHeight == height_ &&
                      nowNs - shownAt_ < kRefreshNs && shown_.size() == pixels.size() &&
                      std::memcmp(shown_.data(), pixels.data(), pixels.size_bytes()) == 0;
    if (same)
        return false;
    const bool changed = !valid_ || windowWidth != width_ || windowHeight != height_ ||
                         shown_.size() != pixels.size() ||
                         std::memcmp(shown_.data(), pixels.data(), pixels.size_bytes()) != 0;
    if (changed)
        changedAt_ = nowNs;
    shown_.assign(pixels.begin(), pixels.end());
    width_ = windowWidth;
    height_ = windowHeight;
    shownAt_ = nowNs;
    valid_ = true;
    return true;
}

}  // namespace vtr

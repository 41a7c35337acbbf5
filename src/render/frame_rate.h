// The frame rate the program reaches: frames shown per second, from the moments of the swaps.
#pragma once

#include <cstdint>
#include <string>

namespace vtr {

class FrameRate {
public:
    static constexpr uint64_t kWindowNanoseconds = 1'000'000'000;

    // A frame was shown at nowNs (a steady clock). True when a window of at least one second
    // has closed and its figures are new.
    bool frameShown(uint64_t nowNs);
    // Forgets the window (after a load or a video, whose wait is not a frame's).
    void restart() { started_ = false; }

    // Of the last closed window; 0 before one has closed.
    double framesPerSecond() const { return fps_; }
    double millisecondsPerFrame() const { return fps_ > 0 ? 1000.0 / fps_ : 0.0; }
    // "30.2 fps 33.1 ms", or empty before the first window has closed.
    std::string text() const;

private:
    bool started_ = false;
    uint64_t windowStart_ = 0;
    int frames_ = 0;
    double fps_ = 0;
};

// Frames per second of count frames drawn in the given nanoseconds (0 when none were timed).
double framesPerSecond(int count, uint64_t nanoseconds);
// The self-test reports' line: "fps 12.34\n".
std::string fpsReportLine(double fps);

}  // namespace vtr

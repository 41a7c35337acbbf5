/*
 * Counts swaps over windows of at least one second and turns each closed window into a rate, which
 * text() shows until the next one closes.
 */
#include "render/frame_rate.h"

#include <cstdio>

namespace vtr {

bool FrameRate::frameShown(uint64_t nowNs) {
    if (!started_) {
        // The first swap opens the window; frames are counted from the next one on.
        started_ = true;
        windowStart_ = nowNs;
        frames_ = 0;
        return false;
    }
    ++frames_;
    const uint64_t span = nowNs - windowStart_;
    if (span < kWindowNanoseconds)
        return false;
    // The qualifier is needed: the member of the same name hides the free function. 31 frames in
    // 1.025 s give about 30.2.
    fps_ = vtr::framesPerSecond(frames_, span);
    windowStart_ = nowNs;
    frames_ = 0;
    return true;
}

std::string FrameRate::text() const {
    if (fps_ <= 0)
        return {};
    char line[48];
    std::snprintf(line, sizeof(line), "%.1f fps %.1f ms", fps_, millisecondsPerFrame());
    return line;
}

double framesPerSecond(int count, uint64_t nanoseconds) {
    if (count <= 0 || nanoseconds == 0)
        return 0;
    return static_cast<double>(count) * 1e9 / static_cast<double>(nanoseconds);
}

std::string fpsReportLine(double fps) {
    char line[32];
    std::snprintf(line, sizeof(line), "fps %.2f\n", fps);
    return line;
}

}  // namespace vtr

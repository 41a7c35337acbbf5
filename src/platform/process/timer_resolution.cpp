#include "platform/process/timer_resolution.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>

#include <mmsystem.h>
#endif

namespace vtr::platform {
namespace {
std::atomic<int> heldCount{0};
}  // namespace

TimerResolution::TimerResolution(unsigned periodMs) : period_(periodMs) {
#ifdef _WIN32
    raised_ = timeBeginPeriod(period_) == TIMERR_NOERROR;
#endif
    if (raised_)
        ++heldCount;
}

TimerResolution::~TimerResolution() {
#ifdef _WIN32
    // Every raise is matched by its own end, as the system asks.
    if (raised_)
        timeEndPeriod(period_);
#endif
    if (raised_)
        --heldCount;
}

int TimerResolution::held() {
    return heldCount.load();
}

}  // namespace vtr::platform

// While the Windows platform lives the system timer runs at 1 ms, so the music sequencer's and
// the video loop's 2 ms sleeps last about 2 ms rather than a whole 15.6 ms tick.
#include <gtest/gtest.h>

#include "platform/process/timer_resolution.h"
#include "platform/win32/win32_platform.h"

namespace vtr::platform {
namespace {

TEST(Win32Platform, HoldsTheTimerAtOneMillisecondWhileItLives) {
    const int before = TimerResolution::held();
    {
        auto platform = createWin32Platform();
        EXPECT_EQ(TimerResolution::held(), before + 1);
    }
    EXPECT_EQ(TimerResolution::held(), before);
}

}  // namespace
}  // namespace vtr::platform

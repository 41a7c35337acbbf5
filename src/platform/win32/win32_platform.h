// The Windows backend: user32 window with a WGL 3.3 core context, winmm joystick, XInput loaded at
// run time, the performance counter.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace vtr::platform {

// The same object createPlatform() gives when this backend is linked.
std::unique_ptr<Platform> createWin32Platform();

}  // namespace vtr::platform

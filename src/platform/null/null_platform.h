// A platform without window, sound or devices: every device request fails the way it does on a
// machine that has none, so the core runs unchanged without a display.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace vtr::platform {

// The same object createPlatform() gives when this backend is linked; callable by name so that a
// program holding another backend can still make one.
std::unique_ptr<Platform> createNullPlatform();

}  // namespace vtr::platform

// The SDL2 backend: window and GL context, joysticks and pads through SDL; clock, paths and files
// through the standard library.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace vtr::platform {

// The same object createPlatform() gives when this backend is linked.
std::unique_ptr<Platform> createSdlPlatform();

}  // namespace vtr::platform

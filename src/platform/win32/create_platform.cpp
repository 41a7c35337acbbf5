// Apart from the backend so that only a program asking for createPlatform() pulls it in.
#include "platform/win32/win32_platform.h"

namespace vtr::platform {

std::unique_ptr<Platform> createPlatform() {
    return createWin32Platform();
}

}  // namespace vtr::platform

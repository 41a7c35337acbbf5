// Apart from the backend so that only a program asking for createPlatform() pulls it in.
#include "platform/null/null_platform.h"

namespace vtr::platform {

std::unique_ptr<Platform> createPlatform() {
    return createNullPlatform();
}

}  // namespace vtr::platform

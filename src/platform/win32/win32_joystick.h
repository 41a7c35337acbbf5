// The Windows multimedia joystick service (winmm).
#pragma once

#include "platform/platform.h"

namespace vtr::platform {

class Win32Joystick final : public JoystickService {
public:
    bool getCaps(uint32_t deviceId, JoystickCaps& caps) override;
    bool getPosition(uint32_t deviceId, JoystickPosition& position) override;
};

}  // namespace vtr::platform

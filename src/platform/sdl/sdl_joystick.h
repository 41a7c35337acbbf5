// The Windows joystick service on SDL2: device ids are SDL joystick indices, game controllers
// excluded (they are served as pads), and axes are reported in the 0..65535 range.
#pragma once

#include <SDL.h>

#include <array>

#include "platform/platform.h"

namespace vtr::platform {

class SdlJoystick final : public JoystickService {
public:
    SdlJoystick() = default;
    ~SdlJoystick() override;
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    bool getCaps(uint32_t deviceId, JoystickCaps& caps) override;
    bool getPosition(uint32_t deviceId, JoystickPosition& position) override;

private:
    bool start();
    SDL_Joystick* open(uint32_t deviceId);

    static constexpr uint32_t kDeviceCount = 16;
    bool started_ = false;
    bool startFailed_ = false;
    std::array<SDL_Joystick*, kDeviceCount> devices_{};
};

}  // namespace vtr::platform

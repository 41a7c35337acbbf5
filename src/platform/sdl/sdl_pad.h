// XInput pads on SDL2: game controllers take the user indices 0..3 in the order they are opened,
// and a slot freed by an unplugged pad goes to the next one, as XInput hands them out.
#pragma once

#include <SDL.h>

#include <array>

#include "platform/platform.h"

namespace vtr::platform {

inline constexpr const char* kControllerMappingsFileName = "gamecontrollerdb.txt";

// Adds the game-controller mappings of "gamecontrollerdb.txt" beside the program, once, so that
// pads SDL's own list does not know map without set-up. A missing file is no error.
void loadControllerMappings();

class SdlPad final : public PadService {
public:
    SdlPad() = default;
    ~SdlPad() override;
    SdlPad(const SdlPad&) = delete;
    SdlPad& operator=(const SdlPad&) = delete;

    bool load() override;
    bool loaded() const override { return loaded_; }
    bool getState(int userIndex, PadState& state) override;

private:
    void refreshSlots();

    bool loaded_ = false;
    std::array<SDL_GameController*, 4> slots_{};
};

}  // namespace vtr::platform

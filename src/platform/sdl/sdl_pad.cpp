/*
 * Serves SDL game controllers as XInput-style pads. After load() has started the subsystem, each
 * getState() call with a valid index first runs refreshSlots(), which matches slots_ to the
 * controllers now attached, and then converts the chosen slot's buttons, triggers and sticks.
 * loadControllerMappings() stands apart from the class because the joystick service calls it too.
 */
#include "platform/sdl/sdl_pad.h"

#include <algorithm>
#include <string>

namespace vtr::platform {
namespace {

struct ButtonMask {
    SDL_GameControllerButton button;
    uint16_t mask;
};

// The XINPUT_GAMEPAD button bits.
constexpr ButtonMask kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
    {SDL_CONTROLLER_BUTTON_START, 0x0010},
    {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
    {SDL_CONTROLLER_BUTTON_A, 0x1000},
    {SDL_CONTROLLER_BUTTON_B, 0x2000},
    {SDL_CONTROLLER_BUTTON_X, 0x4000},
    {SDL_CONTROLLER_BUTTON_Y, 0x8000},
};

int16_t axis(SDL_GameController* pad, SDL_GameControllerAxis which) {
    return SDL_GameControllerGetAxis(pad, which);
}

// SDL's stick Y grows downwards, XInput's upwards; -32768 has no positive twin.
int16_t upPositive(int16_t value) {
    return static_cast<int16_t>(std::min(32767, -static_cast<int32_t>(value)));
}

// Scales 0..32767 to 0..255, rounding down: 16384 gives 127 and 32767 gives 255. Negative readings
// are clamped to 0 first, since they would wrap in the unsigned result.
uint8_t trigger(SDL_GameController* pad, SDL_GameControllerAxis which) {
    const int32_t value = std::clamp<int32_t>(axis(pad, which), 0, 32767);
    return static_cast<uint8_t>(value * 255 / 32767);
}

}  // namespace

void loadControllerMappings() {
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the attempt, so a missing base path or file is not tried again.
    loaded = true;
    char* base = SDL_GetBasePath();
    if (base == nullptr)
        return;
    // The path is copied into a string first because the buffer from SDL_GetBasePath() belongs to
    // the caller and is freed next.
    const std::string path = std::string(base) + kControllerMappingsFileName;
    SDL_free(base);
    SDL_GameControllerAddMappingsFromFile(path.c_str());  // -1 when there is none
}

SdlPad::~SdlPad() {
    for (SDL_GameController*& pad : slots_) {
        if (pad != nullptr)
            SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    if (loaded_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlPad::load() {
    if (loaded_)
        return true;
    // A failure leaves loaded_ false, so the next call tries again; the destructor quits the
    // subsystem only after a success.
    loaded_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (loaded_)
        loadControllerMappings();
    return loaded_;
}

// Empties the slots of detached pads before looking for new ones, so a replacement can be seated
// in the same pass. Pads still attached never move: if slot 0 of two is unplugged, the other stays
// at 1 and the next pad gets 0.
void SdlPad::refreshSlots() {
    SDL_GameControllerUpdate();
    for (SDL_GameController*& pad : slots_) {
        if (pad != nullptr && SDL_GameControllerGetAttached(pad) != SDL_TRUE) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SDL_IsGameController(index) != SDL_TRUE)
            continue;
        // Device indices shift as devices come and go, so an open pad is recognised by its
        // instance id; without this check every call would seat it again.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        const bool open = std::any_of(slots_.begin(), slots_.end(), [id](SDL_GameController* p) {
            return p != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id;
        });
        if (open)
            continue;
        auto freeSlot = std::find(slots_.begin(), slots_.end(), nullptr);
        // With all four slots taken, further controllers wait until one is freed.
        if (freeSlot == slots_.end())
            return;
        *freeSlot = SDL_GameControllerOpen(index);
    }
}

bool SdlPad::getState(int userIndex, PadState& state) {
    if (!loaded_ || userIndex < 0 || userIndex >= static_cast<int>(slots_.size()))
        return false;
    refreshSlots();
    SDL_GameController* pad = slots_[static_cast<size_t>(userIndex)];
    if (pad == nullptr)
        return false;
    // Built apart and copied at the end, so the caller's state is untouched when the call fails.
    PadState result;
    // Held buttons are combined by OR: A with Start gives 0x1010.
    for (const ButtonMask& entry : kButtons) {
        if (SDL_GameControllerGetButton(pad, entry.button) != 0)
            result.buttons |= entry.mask;
    }
    result.leftTrigger = trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    result.rightTrigger = trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    result.thumbLX = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    result.thumbLY = upPositive(axis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    result.thumbRX = axis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    result.thumbRY = upPositive(axis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    state = result;
    return true;
}

}  // namespace vtr::platform

/*
 * Opens SDL joysticks on demand and reports their capabilities and current position. Both queries
 * get their handles from open(), which starts the SDL subsystems on first use and keeps each
 * handle in devices_ under its device id. getPosition() calls open() only while no handle is kept;
 * the destructor closes the handles before it gives the subsystems back.
 */
#include "platform/sdl/sdl_joystick.h"

#include <cstring>

#include "platform/sdl/sdl_pad.h"

namespace vtr::platform {
namespace {

constexpr uint32_t kAxisMax = 65535;
constexpr size_t kNameLimit = 63;

// Shifts SDL's signed range to start at zero: -32768 gives 0, a centred 0 gives 32768, and 32767
// gives 65535, which is kAxisMax.
uint32_t axisValue(SDL_Joystick* joystick, int axis) {
    return static_cast<uint32_t>(static_cast<int32_t>(SDL_JoystickGetAxis(joystick, axis)) + 32768);
}

}  // namespace

SdlJoystick::~SdlJoystick() {
    for (SDL_Joystick*& device : devices_) {
        if (device != nullptr)
            SDL_JoystickClose(device);
        device = nullptr;
    }
    if (started_)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

bool SdlJoystick::start() {
    if (started_)
        return true;
    if (startFailed_)
        return false;
    // The game-controller subsystem is what tells joysticks and pads apart, with the mappings
    // it knows (its own, SDL_GAMECONTROLLERCONFIG's and the file beside the program).
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        // A failed start is remembered, so later queries return at once instead of trying SDL
        // again.
        startFailed_ = true;
        return false;
    }
    loadControllerMappings();
    started_ = true;
    return true;
}

SDL_Joystick* SdlJoystick::open(uint32_t deviceId) {
    if (deviceId >= kDeviceCount || !start())
        return nullptr;
    SDL_Joystick*& device = devices_[deviceId];
    if (device != nullptr) {
        if (SDL_JoystickGetAttached(device) == SDL_TRUE)
            return device;
        // The handle of a detached device is closed and its index looked up afresh, so a stick
        // plugged in later can take the same id.
        SDL_JoystickClose(device);
        device = nullptr;
    }
    const int index = static_cast<int>(deviceId);
    // Ids are not packed: with a controller at index 0 and a stick at 1, id 0 fails and the stick
    // answers to id 1.
    if (index >= SDL_NumJoysticks() || SDL_IsGameController(index) == SDL_TRUE)
        return nullptr;
    device = SDL_JoystickOpen(index);
    return device;
}

bool SdlJoystick::getCaps(uint32_t deviceId, JoystickCaps& caps) {
    SDL_Joystick* device = open(deviceId);
    if (device == nullptr)
        return false;
    const int axes = SDL_JoystickNumAxes(device);
    const int buttons = SDL_JoystickNumButtons(device);
    if (axes < 2)
        return false;
    JoystickCaps result;
    result.xMax = result.yMax = result.zMax = result.rMax = result.uMax = result.vMax = kAxisMax;
    result.buttonCount = buttons > 0 ? static_cast<uint32_t>(buttons) : 0;
    // The Windows service counts axes in the order X, Y, Z (throttle), R (rudder).
    result.hasZ = axes >= 3;
    result.hasR = axes >= 4;
    result.hasU = axes >= 5;
    result.hasV = axes >= 6;
    result.hasPov = SDL_JoystickNumHats(device) > 0;
    if (const char* name = SDL_JoystickName(device)) {
        result.name.assign(name, strnlen(name, kNameLimit));
    }
    caps = result;
    return true;
}

bool SdlJoystick::getPosition(uint32_t deviceId, JoystickPosition& position) {
    if (deviceId >= kDeviceCount || devices_[deviceId] == nullptr) {
        if (open(deviceId) == nullptr)
            return false;
    }
    SDL_Joystick* device = devices_[deviceId];
    // Brings SDL's state up to date before the attached check and the readings below use it.
    SDL_JoystickUpdate();
    if (SDL_JoystickGetAttached(device) != SDL_TRUE)
        return false;
    const int axes = SDL_JoystickNumAxes(device);
    const int buttons = SDL_JoystickNumButtons(device);
    JoystickPosition result;
    result.x = axisValue(device, 0);
    result.y = axisValue(device, 1);
    result.z = axes >= 3 ? axisValue(device, 2) : 0;
    result.r = axes >= 4 ? axisValue(device, 3) : 0;
    result.u = axes >= 5 ? axisValue(device, 4) : 0;
    result.v = axes >= 6 ? axisValue(device, 5) : 0;
    // Button b sets bit b, so buttons 0 and 3 together give 9; the bound of 32 keeps the shift
    // within an unsigned int.
    for (int b = 0; b < buttons && b < 32; ++b) {
        if (SDL_JoystickGetButton(device, b) != 0)
            result.buttons |= 1u << b;
    }
    position = result;
    return true;
}

}  // namespace vtr::platform

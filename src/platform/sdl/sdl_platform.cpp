#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstring>

#include "platform/process/process_services.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_joystick.h"
#include "platform/sdl/sdl_pad.h"
#include "platform/sdl/sdl_window.h"

namespace vtr::platform {
namespace {

// A message box needs someone to close it; without a display it would wait for ever (or, with
// DISPLAY set, pop up on a desktop the run has nothing to do with).
bool messageBoxesCanShow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver == nullptr)
        return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

class SdlPlatform final : public ProcessPlatform {
public:
    std::unique_ptr<Window> createWindow() override { return std::make_unique<SdlWindow>(); }

    void showError(Window* owner, const std::string& title, const std::string& text) override {
        writeErrorLine(title, text);
        if (!messageBoxesCanShow())
            return;
        auto* sdlOwner = dynamic_cast<SdlWindow*>(owner);
        // Failure (no display at all) is fine: the text is already on standard error.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(),
                                 sdlOwner != nullptr ? sdlOwner->handle() : nullptr);
    }
    JoystickService& joystick() override { return joystick_; }
    PadService& pad() override { return pad_; }
    std::unique_ptr<WaveOutput> createWaveOutput() override {
        return createSdlWaveOutput(audioStream());
    }
    std::unique_ptr<MidiOutput> createMidiOutput() override {
        return createSdlMidiOutput(audioStream());
    }

private:
    std::shared_ptr<SdlAudioStream> audioStream() {
        if (!audio_)
            audio_ = createSdlAudioStream();
        return audio_;
    }

    std::shared_ptr<SdlAudioStream> audio_;
    SdlJoystick joystick_;
    SdlPad pad_;
};

}  // namespace

std::unique_ptr<Platform> createSdlPlatform() {
    return std::make_unique<SdlPlatform>();
}

}  // namespace vtr::platform

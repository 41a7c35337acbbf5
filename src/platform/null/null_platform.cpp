#include "platform/null/null_platform.h"

#include "platform/process/process_services.h"

namespace vtr::platform {
namespace {

class NullWindow final : public Window {
public:
    bool create(const std::string& title, int clientWidth, int clientHeight,
                WindowListener* listener, std::string& error) override {
        // createWindow() still hands out a valid object, so a caller learns of the missing display
        // only here, through false and this text.
        error = "OpenGL 3.3 is not available.";
        return false;
    }
    void* glProcAddress(const char* name) override { return nullptr; }
    bool setSwapInterval(int interval) override { return false; }
    void pumpMessages() override {}
    void swapBuffers() override {}
    int clientWidth() const override { return 0; }
    int clientHeight() const override { return 0; }
    bool isForeground() const override { return false; }
    bool setFullscreen(bool on) override { return false; }
    bool isFullscreen() const override { return false; }
    void setMouseCapture(bool captured) override {}
};

class NullJoystick final : public JoystickService {
public:
    bool getCaps(uint32_t deviceId, JoystickCaps& caps) override { return false; }
    bool getPosition(uint32_t deviceId, JoystickPosition& position) override { return false; }
};

class NullPad final : public PadService {
public:
    bool load() override { return false; }
    bool loaded() const override { return false; }
    bool getState(int userIndex, PadState& state) override { return false; }
};

class NullPlatform final : public ProcessPlatform {
public:
    std::unique_ptr<Window> createWindow() override { return std::make_unique<NullWindow>(); }
    void showError(Window* owner, const std::string& title, const std::string& text) override {
        writeErrorLine(title, text);
    }
    // The reference points into this platform object, so it must not be used after the platform is
    // destroyed.
    JoystickService& joystick() override { return joystick_; }
    PadService& pad() override { return pad_; }

private:
    NullJoystick joystick_;
    NullPad pad_;
};

}  // namespace

std::unique_ptr<Platform> createNullPlatform() {
    return std::make_unique<NullPlatform>();
}

}  // namespace vtr::platform

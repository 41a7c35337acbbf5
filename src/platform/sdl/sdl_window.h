// The program window on SDL2: an OpenGL 3.3 core context and the events translated into the
// Windows key and mouse terms the listener expects.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/platform.h"

namespace vtr::platform {

class SdlWindow final : public Window {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void configure(const WindowConfig& config) override { config_ = config; }
    bool create(const std::string& title, int clientWidth, int clientHeight,
                WindowListener* listener, std::string& error) override;
    void* glProcAddress(const char* name) override;
    bool setSwapInterval(int interval) override;
    void pumpMessages() override;
    void swapBuffers() override;
    int clientWidth() const override { return width_; }
    int clientHeight() const override { return height_; }
    int refreshRate() const override;
    bool isForeground() const override;
    bool setFullscreen(bool on) override;
    bool isFullscreen() const override { return fullscreen_; }
    void setMouseCapture(bool captured) override;

    // For message boxes owned by this window; null before create succeeded.
    SDL_Window* handle() const { return window_; }

private:
    void dispatch(const SDL_Event& event);
    void dispatchKey(const SDL_KeyboardEvent& event, bool down);
    void updateCursor();
    void release();
    // Reads the drawable's pixel size and the scale from window points to it.
    void readSize();
    void readSize(int pointsWidth, int pointsHeight);
    // A window position in points to drawable pixels.
    int pixelX(int x) const;
    int pixelY(int y) const;
    // The borderless full screen: a plain window over the display.
    bool coverDisplay();

    WindowListener* listener_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool textInput_ = false;
    bool headless_ = false;
    bool fullscreen_ = false;
    bool cursorHidden_ = false;
    // From the focus events in their order (the window flag would tell the state after the
    // whole queue).
    bool focused_ = true;
    int width_ = 0;  // drawable pixels
    int height_ = 0;
    int pointsWidth_ = 0;  // the window's size in the system's points
    int pointsHeight_ = 0;
    WindowConfig config_;
    // The windowed placement the borderless full screen restores.
    int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;
};

}  // namespace vtr::platform

// The program window on Win32: the "VTRNative" class, a WGL 3.3 core context and the window
// procedure that hands the key, character, size and mouse messages to the listener.
#pragma once

#include <windows.h>

#include <string>

#include "platform/key_message.h"
#include "platform/platform.h"

namespace vtr::platform {

class Win32Window final : public Window {
public:
    Win32Window() = default;
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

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

    // The owner of message boxes; null before create succeeded.
    HWND handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool createContext();
    void release();
    // The monitor's device name ("\\.\DISPLAY1"), empty when unknown.
    std::wstring monitorDevice() const;

    WindowListener* listener_ = nullptr;
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC context_ = nullptr;
    HMODULE openGl_ = nullptr;
    bool fullscreen_ = false;
    WINDOWPLACEMENT savedPlacement_{};
    // Shift, Ctrl and Alt as the key messages handled so far left them.
    ModifierKeys modifiers_;
    WindowConfig config_;
    // The device whose display mode an exclusive full screen changed; empty: none changed.
    std::wstring changedDevice_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vtr::platform

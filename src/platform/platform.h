// The operating-system services the rest of the program uses, in its own terms.
//
// Two backends implement these interfaces (win32/ for Windows, sdl/ for Linux and other systems),
// and null/ gives a backend without window, sound or devices for vtrsim and the tests. The
// backend in use is chosen at link time: each backend library defines createPlatform().
// Nothing outside src/platform/ includes windows.h or SDL headers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio_output.h"

namespace vtr::platform {

// A key-down or system-key-down message as the Windows keyboard gives it. The SDL backend fills
// in the PC scan code and extended flag that Windows would report for the same physical key, so
// the key tables of the program are written once, by scan code.
struct KeyEvent {
    uint32_t scanCode = 0;  // bits 16..23 of the key message parameter (set 1 make code)
    bool extended = false;  // bit 24: the extended-key flag
    bool repeat = false;    // bit 30: an auto-repeat (the key was already down)
    bool system = false;    // a system key message (Alt held, or F10)
    int virtualKey = 0;     // Windows virtual-key code (VK_RETURN = 0x0D, 'A' = 0x41, ...)
    bool shift = false;     // modifier state at the time of the message
    bool ctrl = false;
    bool alt = false;
};

// Virtual-key codes the program compares with (the Windows values).
namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
              Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
              Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
              F1 = 0x70, F4 = 0x73, F10 = 0x79, F12 = 0x7B;
}

// Receives the window's messages while Window::pumpMessages runs.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void onSize(int clientWidth, int clientHeight) {}
    virtual void onClose() {}
    // Returns true when the key was handled; false asks for the system's default handling (which
    // for Alt+F4 closes the window: the backend then calls onClose()).
    virtual bool onKeyDown(const KeyEvent& key) { return false; }
    virtual void onKeyUp(const KeyEvent& key) {}
    virtual void onChar(uint32_t code) {}
    virtual void onMouseMove(int x, int y) {}
    virtual void onMouseButton(bool down) {}
    // The window stopped being the foreground window: key-ups from now on go to another window.
    virtual void onFocusLost() {}
    // Asked before the window menu opens from the keyboard (Alt, Alt+Space): its modal loop
    // would stop the frame loop while it is open.
    virtual bool systemMenuAllowed() { return true; }
    // Asked when the cursor is over the client area: true hides the system cursor there.
    virtual bool hideCursorOverClient() { return false; }
    // The window's content was lost (uncovered, restored): the next frame must be drawn even if
    // it is the same picture.
    virtual void onExposed() {}
};

// How the window is made, beyond its client size (Window::configure, before create).
struct WindowConfig {
    int monitor = 0;       // 0: where the system puts the window; n: the n-th display
    bool highDpi = false;  // a drawable at the display's true pixel size on high-DPI displays
    bool exclusiveFullscreen = false;  // full screen by a display mode, not a borderless window
};

// The one window of the program with its OpenGL 3.3 core context.
class Window {
public:
    virtual ~Window() = default;
    // Sets how create() makes the window; without it: the system's monitor, no high-DPI
    // drawable, borderless full screen.
    virtual void configure(const WindowConfig& config) { (void)config; }
    // Creates the window (visible, client clientWidth×clientHeight, the given title in UTF-8),
    // with a double-buffered RGBA8 / depth 24 / stencil 8 pixel format and an OpenGL 3.3 core
    // context made current. On failure returns false and sets error to the text to show.
    virtual bool create(const std::string& title, int clientWidth, int clientHeight,
                        WindowListener* listener, std::string& error) = 0;
    // An OpenGL entry point of the current context, or null when the driver lacks it.
    virtual void* glProcAddress(const char* name) = 0;
    // Sets the swap interval; false when the driver offers no way to set it.
    virtual bool setSwapInterval(int interval) = 0;
    // Removes and dispatches every pending message to the listener.
    virtual void pumpMessages() = 0;
    virtual void swapBuffers() = 0;
    // The client area in pixels of the GL drawable (on a high-DPI display with a high-DPI
    // drawable, more than the window's size in the system's points); the mouse positions given
    // to the listener are in the same pixels.
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // The refresh rate of the display the window is on, in Hz; 0 when unknown.
    virtual int refreshRate() const { return 0; }
    virtual bool isForeground() const = 0;
    // Borderless window over the nearest monitor (true) or the saved windowed placement
    // (false). Returns false when nothing changed (for example the placement could not be read).
    virtual bool setFullscreen(bool on) = 0;
    virtual bool isFullscreen() const = 0;
    virtual void setMouseCapture(bool captured) = 0;
};

// Windows multimedia joystick service: one device id 0..15.
// Axes X, Y, Z, R, U, V (index 0..5) as the service numbers them; X and Y are always there.
struct JoystickCaps {
    uint32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0, rMin = 0, rMax = 0;
    uint32_t buttonCount = 0;
    bool hasZ = false, hasR = false, hasPov = false;
    std::string name;  // product name, single-byte text
    // The device is an XInput pad, which the pad service also reads (Windows lists such a pad
    // as a joystick too).
    bool xinputPad = false;
    bool hasU = false, hasV = false;
    uint32_t uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};
struct JoystickPosition {
    uint32_t x = 0, y = 0, z = 0, r = 0;
    uint32_t buttons = 0;  // bit n = button n + 1
    uint32_t u = 0, v = 0;
};
class JoystickService {
public:
    virtual ~JoystickService() = default;
    virtual bool getCaps(uint32_t deviceId, JoystickCaps& caps) = 0;
    // Reads the position with all values requested.
    virtual bool getPosition(uint32_t deviceId, JoystickPosition& position) = 0;
};

// XInput game pad state (the XINPUT_GAMEPAD fields).
struct PadState {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};
class PadService {
public:
    virtual ~PadService() = default;
    // Loads the pad library ("xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll" on Windows);
    // false when none is there, and then getState always fails.
    virtual bool load() = 0;
    virtual bool loaded() const = 0;
    // The state of the pad of user index 0..3; false when no pad answers there.
    virtual bool getState(int userIndex, PadState& state) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual std::unique_ptr<Window> createWindow() = 0;
    // A modal message box with the error icon. owner may be null (no owner window). Every
    // backend but win32 also writes "title: text" to standard error.
    virtual void showError(Window* owner, const std::string& title, const std::string& text) = 0;
    // A steady clock in nanoseconds.
    virtual uint64_t nowNanoseconds() = 0;
    virtual void sleepMilliseconds(int milliseconds) = 0;
    // Full path of the running executable (the module file name).
    virtual std::string programPath() = 0;
    virtual std::optional<std::string> environment(const char* name) = 0;
    // Replaces target with source (both in one folder) in one step, so that an interruption
    // leaves the old file or the new one.
    virtual bool replaceFile(const std::string& source, const std::string& target) = 0;
    virtual JoystickService& joystick() = 0;
    virtual PadService& pad() = 0;
    // The audio devices, not yet opened; null where the backend has none (audio stays off).
    virtual std::unique_ptr<WaveOutput> createWaveOutput() { return nullptr; }
    virtual std::unique_ptr<MidiOutput> createMidiOutput() { return nullptr; }
};

// Defined by the backend library the program links.
std::unique_ptr<Platform> createPlatform();

}  // namespace vtr::platform

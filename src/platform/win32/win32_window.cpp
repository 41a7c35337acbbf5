#include "platform/win32/win32_window.h"

#include <algorithm>
#include <cstdint>

#include "platform/key_message.h"
#include "platform/process/process_services.h"

namespace vtr::platform {
namespace {

constexpr const char* kNoOpenGl = "OpenGL 3.3 is not available.";
constexpr wchar_t kClassName[] = L"VTRNative";

constexpr int kContextMajorVersion = 0x2091;  // WGL_CONTEXT_MAJOR_VERSION_ARB
constexpr int kContextMinorVersion = 0x2092;  // WGL_CONTEXT_MINOR_VERSION_ARB
constexpr int kContextProfileMask = 0x9126;   // WGL_CONTEXT_PROFILE_MASK_ARB
constexpr int kContextCoreProfile = 0x0001;   // WGL_CONTEXT_CORE_PROFILE_BIT_ARB

using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);
using SwapIntervalExt = BOOL(WINAPI*)(int);

constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED, missing in older headers
// The same bits that make up WS_OVERLAPPEDWINDOW; setFullscreen removes them and later puts them
// back.
constexpr DWORD kFrameBits =
    WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Some drivers answer wglGetProcAddress with small sentinel values instead of null.
void* realEntryPoint(PROC proc) {
    const auto value = reinterpret_cast<intptr_t>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
        return nullptr;
    return reinterpret_cast<void*>(proc);
}

template <typename Function>
Function wglFunction(const char* name) {
    // Through the generic function type, which is what the conversion between function types
    // is defined for.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(realEntryPoint(wglGetProcAddress(name))));
}

bool keyHeld(int virtualKey) {
    // The high bit means held down; the low bit is the toggle state. GetKeyState answers for the
    // moment of the message being handled, not for the keyboard right now.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// Per-monitor DPI awareness, so that a high-DPI display shows the picture at its true pixel size
// instead of the system scaling up a blurred one. The calls are looked up at run time: older
// systems lack the newer one (and then the older system-wide awareness is the best there is).
void becomeDpiAware() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return;
    using SetContext = BOOL(WINAPI*)(HANDLE);
    using SetAware = BOOL(WINAPI*)();
    const auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (setContext != nullptr && setContext(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4))))
        return;
    const auto setAware = reinterpret_cast<SetAware>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (setAware != nullptr)
        setAware();
}

struct MonitorSearch {
    int wanted = 0;  // 1-based
    int seen = 0;
    RECT area{};
    bool found = false;
};

BOOL CALLBACK countMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* search = reinterpret_cast<MonitorSearch*>(data);
    if (++search->seen != search->wanted)
        return TRUE;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    search->found = GetMonitorInfoW(monitor, &info) != FALSE;
    search->area = info.rcWork;
    return FALSE;
}

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSW windowClass{};
    // CS_OWNDC gives the window a device context of its own, which lets dc_ be kept for the
    // window's whole life.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassW(&windowClass) != 0)
        return true;
    // The class stays registered after a window is destroyed, so a second create finds it there,
    // and that counts as success.
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Win32Window::~Win32Window() {
    release();
}

void Win32Window::release() {
    if (context_ != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
        context_ = nullptr;
    }
    if (dc_ != nullptr) {
        ReleaseDC(hwnd_, dc_);
        dc_ = nullptr;
    }
    if (hwnd_ != nullptr) {
        // No more messages reach an object that is going away.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    listener_ = nullptr;
    modifiers_.clear();
    fullscreen_ = false;
    if (!changedDevice_.empty()) {
        ChangeDisplaySettingsExW(changedDevice_.c_str(), nullptr, nullptr, 0, nullptr);
        changedDevice_.clear();
    }
}

bool Win32Window::create(const std::string& title, int clientWidth, int clientHeight,
                         WindowListener* listener, std::string& error) {
    release();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerWindowClass(instance, &Win32Window::windowProc)) {
        error = kNoOpenGl;
        return false;
    }
    if (config_.highDpi)
        becomeDpiAware();
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&outer, kWindowedStyle, FALSE);
    const int outerW = outer.right - outer.left;
    const int outerH = outer.bottom - outer.top;
    // The chosen monitor's work area, the window centred on it; else the system's position.
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (config_.monitor > 0) {
        MonitorSearch search;
        search.wanted = config_.monitor;
        EnumDisplayMonitors(nullptr, nullptr, &countMonitor, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            x = search.area.left +
                std::max(0L, (search.area.right - search.area.left - outerW) / 2);
            y = search.area.top + std::max(0L, (search.area.bottom - search.area.top - outerH) / 2);
        }
    }
    // The size message sent during creation already goes to the listener.
    listener_ = listener;
    const std::wstring wideTitle = widenUtf8(title);
    hwnd_ = CreateWindowExW(0, kClassName, wideTitle.c_str(), kWindowedStyle | WS_VISIBLE, x, y,
                            outerW, outerH, nullptr, nullptr, instance, this);
    if (hwnd_ == nullptr || !createContext()) {
        release();
        error = kNoOpenGl;
        return false;
    }
    RECT client{};
    if (GetClientRect(hwnd_, &client)) {
        width_ = client.right - client.left;
        height_ = client.bottom - client.top;
    }
    return true;
}

// On failure dc_ may remain set; create then calls release, which frees it. The temporary context
// is deleted here on each path that made one.
bool Win32Window::createContext() {
    dc_ = GetDC(hwnd_);
    if (dc_ == nullptr)
        return false;
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(dc_, &format);
    // A window's pixel format can be set only once, so the temporary context and the final one
    // share it.
    if (chosen == 0 || !SetPixelFormat(dc_, chosen, &format))
        return false;

    // The 3.3 entry point is only there once some context is current.
    const HGLRC legacy = wglCreateContext(dc_);
    if (legacy == nullptr)
        return false;
    if (!wglMakeCurrent(dc_, legacy)) {
        wglDeleteContext(legacy);
        return false;
    }
    const auto createAttribs = wglFunction<CreateContextAttribs>("wglCreateContextAttribsARB");
    HGLRC core = nullptr;
    if (createAttribs != nullptr) {
        // Name and value pairs, ended by a zero.
        const int attributes[] = {
            kContextMajorVersion, 3, kContextMinorVersion, 3, kContextProfileMask,
            kContextCoreProfile,  0};
        core = createAttribs(dc_, nullptr, attributes);
    }
    // There is no fallback to the temporary context: without 3.3 core the whole create fails.
    if (core == nullptr || !wglMakeCurrent(dc_, core)) {
        wglMakeCurrent(nullptr, nullptr);
        if (core != nullptr)
            wglDeleteContext(core);
        wglDeleteContext(legacy);
        return false;
    }
    // core is current by now, so the temporary context can go.
    wglDeleteContext(legacy);
    context_ = core;
    return true;
}

void* Win32Window::glProcAddress(const char* name) {
    if (context_ == nullptr || name == nullptr)
        return nullptr;
    // Extensions and newer GL functions are found here; the answer holds for the current context.
    if (void* entry = realEntryPoint(wglGetProcAddress(name)))
        return entry;
    // wglGetProcAddress leaves out the GL 1.1 functions, which opengl32.dll exports itself.
    if (openGl_ == nullptr)
        openGl_ = GetModuleHandleA("opengl32.dll");
    if (openGl_ == nullptr)
        return nullptr;
    return realEntryPoint(GetProcAddress(openGl_, name));
}

bool Win32Window::setSwapInterval(int interval) {
    if (context_ == nullptr)
        return false;
    const auto swapInterval = wglFunction<SwapIntervalExt>("wglSwapIntervalEXT");
    // False means either that the extension is absent or that the driver refused the interval.
    return swapInterval != nullptr && swapInterval(interval) != FALSE;
}

void Win32Window::pumpMessages() {
    MSG message;
    // Takes what is queued and returns without waiting, so the frame loop goes on when there is no
    // input.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Queues the WM_CHAR that belongs to a key press, which this same loop then delivers.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Window::swapBuffers() {
    if (dc_ != nullptr)
        SwapBuffers(dc_);
}

bool Win32Window::isForeground() const {
    return hwnd_ != nullptr && GetForegroundWindow() == hwnd_;
}

bool Win32Window::setFullscreen(bool on) {
    if (hwnd_ == nullptr || on == fullscreen_)
        return false;
    const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    if (on) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetWindowPlacement(hwnd_, &placement) ||
            !GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) {
            return false;
        }
        savedPlacement_ = placement;
        if (config_.exclusiveFullscreen) {
            // A display mode of the window's client size, where the display offers one; else
            // the borderless window over the monitor as it is.
            const std::wstring device = monitorDevice();
            DEVMODEW mode{};
            mode.dmSize = sizeof mode;
            mode.dmPelsWidth = static_cast<DWORD>(width_);
            mode.dmPelsHeight = static_cast<DWORD>(height_);
            mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
            if (!device.empty() && width_ > 0 && height_ > 0 &&
                ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, CDS_FULLSCREEN, nullptr) ==
                    DISP_CHANGE_SUCCESSFUL) {
                changedDevice_ = device;
                GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
            }
        }
        SetWindowLongW(
            hwnd_, GWL_STYLE,
            static_cast<LONG>((static_cast<DWORD>(style) & ~kFrameBits) | WS_POPUP | WS_VISIBLE));
        const RECT& area = monitor.rcMonitor;
        SetWindowPos(hwnd_, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        fullscreen_ = true;
        return true;
    }
    if (!changedDevice_.empty()) {
        ChangeDisplaySettingsExW(changedDevice_.c_str(), nullptr, nullptr, 0, nullptr);
        changedDevice_.clear();
    }
    // Back to the style the window was made with: an overlapped window is not a popup.
    SetWindowLongW(hwnd_, GWL_STYLE,
                   static_cast<LONG>((static_cast<DWORD>(style) & ~static_cast<DWORD>(WS_POPUP)) |
                                     kWindowedStyle));
    SetWindowPlacement(hwnd_, &savedPlacement_);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullscreen_ = false;
    return true;
}

std::wstring Win32Window::monitorDevice() const {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (hwnd_ == nullptr ||
        !GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info))
        return {};
    return info.szDevice;
}

int Win32Window::refreshRate() const {
    const std::wstring device = monitorDevice();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (device.empty() || !EnumDisplaySettingsW(device.c_str(), ENUM_CURRENT_SETTINGS, &mode))
        return 0;
    // 0 and 1 stand for the hardware's default rate, which the system does not tell.
    return mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0;
}

void Win32Window::setMouseCapture(bool captured) {
    if (hwnd_ == nullptr)
        return;
    if (captured) {
        // With the capture, mouse messages keep coming when the pointer leaves the window, so a
        // drag can be followed past its edge.
        SetCapture(hwnd_);
    } else {
        ReleaseCapture();
    }
}

LRESULT CALLBACK Win32Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages arrive before CreateWindowExW returns, so hwnd_ is stored here for handleMessage to
    // use.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // True for messages sent before WM_NCCREATE and for those sent after release has cleared the
    // pointer.
    if (self == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT Win32Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto bits = static_cast<uint32_t>(static_cast<uintptr_t>(lParam));
    WindowListener* listener = listener_;
    if (listener == nullptr)
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    switch (message) {
        case WM_SIZE:
            width_ = static_cast<int>(bits & 0xFFFFu);
            height_ = static_cast<int>(bits >> 16);
            listener->onSize(width_, height_);
            return 0;
        case kDpiChangedMessage: {
            // Moved to a monitor of another scale: take the size the system suggests, so the
            // window keeps its look there (the client size follows in WM_SIZE).
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            if (suggested != nullptr && !fullscreen_)
                SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                             suggested->right - suggested->left, suggested->bottom - suggested->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_PAINT:
            // The picture is drawn by the frame loop; it only has to know that it was lost.
            listener->onExposed();
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                modifiers_.clear();
                listener->onFocusLost();
            }
            break;
        case WM_KILLFOCUS:
            modifiers_.clear();
            listener->onFocusLost();
            break;
        case WM_SETFOCUS:
            // Modifiers pressed while another window had the keyboard: the key state as of this
            // message, which is in step with the queue.
            modifiers_.set(keyHeld(VK_LSHIFT), keyHeld(VK_RSHIFT), keyHeld(VK_LCONTROL),
                           keyHeld(VK_RCONTROL), keyHeld(VK_LMENU), keyHeld(VK_RMENU));
            break;
        case WM_MOUSEACTIVATE:
            // The click that activates the window only activates it: it neither presses a menu
            // button nor skips a video.
            if (LOWORD(lParam) == HTCLIENT)
                return MA_ACTIVATEANDEAT;
            break;
        case WM_CLOSE:
            // The frame loop ends and the process exits; the window is not destroyed here.
            listener->onClose();
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && listener->hideCursorOverClient()) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            modifiers_.keyMessage(bits, static_cast<int>(wParam), true);
            const KeyEvent key = keyEventFromMessage(bits, static_cast<int>(wParam),
                                                     message == WM_SYSKEYDOWN, modifiers_.shift(),
                                                     modifiers_.ctrl(), modifiers_.alt());
            // Handled keys stay away from the default handling, so F10 opens no menu.
            if (listener->onKeyDown(key))
                return 0;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            modifiers_.keyMessage(bits, static_cast<int>(wParam), false);
            listener->onKeyUp(keyEventFromMessage(bits, static_cast<int>(wParam),
                                                  message == WM_SYSKEYUP, modifiers_.shift(),
                                                  modifiers_.ctrl(), modifiers_.alt()));
            break;
        case WM_MENUCHAR:
            // Alt+Enter, Alt+W and the like name no menu item; answered here they do not beep.
            return MAKELRESULT(0, MNC_CLOSE);
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU && !listener->systemMenuAllowed())
                return 0;
            break;
        case WM_CHAR:
            listener->onChar(static_cast<uint32_t>(wParam));
            return 0;
        case WM_MOUSEMOVE:
            listener->onMouseMove(mouseXFromMessage(bits), mouseYFromMessage(bits));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            listener->onMouseMove(mouseXFromMessage(bits), mouseYFromMessage(bits));
            listener->onMouseButton(message == WM_LBUTTONDOWN);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace vtr::platform

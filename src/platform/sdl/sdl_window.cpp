#include "platform/sdl/sdl_window.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstring>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include "platform/sdl/sdl_keys.h"

namespace vtr::platform {
namespace {

constexpr const char* kNoOpenGl = "OpenGL 3.3 is not available.";

// The control characters the Windows keyboard translates these keys into; SDL's text events
// carry printable text only.
uint32_t controlCharacterFor(int virtualKey) {
    switch (virtualKey) {
        case vk::Back:
            return 0x08;
        case vk::Tab:
            return 0x09;
        case vk::Return:
            return 0x0D;
        case vk::Escape:
            return 0x1B;
        // Zero stands for "no character", and dispatchKey then sends nothing. Letters and digits
        // end here, since their text comes through SDL_TEXTINPUT.
        default:
            return 0;
    }
}

// Video and the GL library stay loaded until the process ends: the window lives that long in the
// program anyway, and unloading Mesa's driver leaves its allocations unreachable, which the leak
// checker of every test that opens a window would report.
bool startVideoOnce() {
    static const bool started = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return false;
        }
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            std::fprintf(stderr, "SDL OpenGL library: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }();
    return started;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The title as ICCCM's Latin-1 STRING: characters beyond Latin-1 become '-' for the dashes and
// '?' otherwise; a broken sequence ends the text.
std::string latin1Title(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t length = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + length > utf8.size())
            break;
        uint32_t code = length == 1 ? c : c & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        if (code <= 0xFF)
            out.push_back(static_cast<char>(code));
        else
            out.push_back(code >= 0x2010 && code <= 0x2015 ? '-' : '?');
        i += length;
    }
    return out;
}

// SDL hands the title to X through the C library's character conversion, which in the "C" locale
// every program starts in stores its UTF-8 bytes as Latin-1 (mojibake in the title bar) and sets
// no UTF-8 name at all. The two names are written here instead: the UTF-8 one that window
// managers show, and the Latin-1 one that older clients read. libX11 is SDL's own, already loaded
// by its X11 driver.
void setX11Title(SDL_Window* window, const std::string& title) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using ChangeProperty =
        int (*)(Display*, ::Window, Atom, Atom, int, int, const unsigned char*, int);
    using Flush = int (*)(Display*);
    static void* const library = SDL_LoadObject("libX11.so.6");
    if (library == nullptr)
        return;
    const auto internAtom = reinterpret_cast<InternAtom>(SDL_LoadFunction(library, "XInternAtom"));
    const auto changeProperty =
        reinterpret_cast<ChangeProperty>(SDL_LoadFunction(library, "XChangeProperty"));
    const auto flush = reinterpret_cast<Flush>(SDL_LoadFunction(library, "XFlush"));
    if (internAtom == nullptr || changeProperty == nullptr || flush == nullptr)
        return;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    auto put = [&](Atom property, Atom type, const std::string& text) {
        changeProperty(display, xwindow, property, type, 8, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int>(text.size()));
    };
    const Atom utf8 = internAtom(display, "UTF8_STRING", False);
    put(internAtom(display, "_NET_WM_NAME", False), utf8, title);
    put(XA_WM_NAME, XA_STRING, latin1Title(title));
    flush(display);
}
#endif

}  // namespace

SdlWindow::~SdlWindow() {
    release();
}

// Each handle is tested and cleared, so this works on a half-built window and when called twice.
// create relies on that for its failure paths, the destructor for a window that was never made.
void SdlWindow::release() {
    if (context_ != nullptr) {
        // The context is detached and deleted while the window it belongs to still exists.
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (textInput_) {
        SDL_StopTextInput();
        textInput_ = false;
    }
}

bool SdlWindow::create(const std::string& title, int clientWidth, int clientHeight,
                       WindowListener* listener, std::string& error) {
    release();
    if (!startVideoOnce()) {
        error = kNoOpenGl;
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    headless_ = driver != nullptr &&
                (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    // The chosen monitor, when there is such a display; else where the system puts it.
    int position = SDL_WINDOWPOS_UNDEFINED;
    if (config_.monitor > 0 && config_.monitor <= SDL_GetNumVideoDisplays())
        position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(config_.monitor - 1));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (config_.highDpi)
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(title.c_str(), position, position, clientWidth, clientHeight, flags);
    if (window_ == nullptr) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        release();
        error = kNoOpenGl;
        return false;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    setX11Title(window_, title);
#endif
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr || SDL_GL_MakeCurrent(window_, context_) != 0) {
        std::fprintf(stderr, "SDL OpenGL context: %s\n", SDL_GetError());
        release();
        error = kNoOpenGl;
        return false;
    }
    listener_ = listener;
    fullscreen_ = false;
    cursorHidden_ = false;
    // Until a focus event says otherwise: the drivers without a display send none.
    focused_ = true;
    SDL_StartTextInput();
    textInput_ = true;
    readSize();
    // Windows sends the first size message while the window is being created.
    if (listener_ != nullptr)
        listener_->onSize(width_, height_);
    return true;
}

void* SdlWindow::glProcAddress(const char* name) {
    // Entry points are looked up only while there is a context to use them with.
    if (context_ == nullptr || name == nullptr)
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

bool SdlWindow::setSwapInterval(int interval) {
    // SDL returns 0 on success; an interval the driver refuses gives false here.
    return context_ != nullptr && SDL_GL_SetSwapInterval(interval) == 0;
}

void SdlWindow::pumpMessages() {
    if (window_ == nullptr)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        dispatch(event);
    // Runs after the queue is empty, so the cursor follows the listener's state after all these
    // events, and also when no event came.
    updateCursor();
}

void SdlWindow::dispatch(const SDL_Event& event) {
    if (listener_ == nullptr)
        return;
    switch (event.type) {
        case SDL_QUIT:
            listener_->onClose();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    readSize(event.window.data1, event.window.data2);
                    listener_->onSize(width_, height_);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    listener_->onExposed();
                    break;
                // A minimised Windows window reports a zero client size, which is what stops
                // the frame loop from drawing.
                case SDL_WINDOWEVENT_MINIMIZED:
                    width_ = 0;
                    height_ = 0;
                    listener_->onSize(0, 0);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    readSize();
                    listener_->onSize(width_, height_);
                    listener_->onExposed();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    listener_->onFocusLost();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            dispatchKey(event.key, true);
            break;
        case SDL_KEYUP:
            dispatchKey(event.key, false);
            break;
        case SDL_TEXTINPUT:
            for (const char* p = event.text.text; *p != '\0'; ++p) {
                const auto byte = static_cast<unsigned char>(*p);
                if (byte < 0x80)
                    listener_->onChar(byte);
            }
            break;
        case SDL_MOUSEMOTION:
            listener_->onMouseMove(pixelX(event.motion.x), pixelY(event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The click that gives the window the keyboard back only activates it, as on
            // Windows; it neither presses a menu button nor skips a video.
            if (event.type == SDL_MOUSEBUTTONDOWN && !focused_)
                break;
            if (event.button.button == SDL_BUTTON_LEFT) {
                // The Windows button messages carry the position too.
                listener_->onMouseMove(pixelX(event.button.x), pixelY(event.button.y));
                listener_->onMouseButton(event.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        default:
            break;
    }
}

void SdlWindow::dispatchKey(const SDL_KeyboardEvent& event, bool down) {
    PcKey pc;
    if (!pcKeyFor(static_cast<int>(event.keysym.scancode), pc))
        return;
    // The modifiers the event carries: the keyboard's state when it is handled is that after
    // every event of the queue, so a chord released within one frame would lose its Ctrl.
    const auto mods = static_cast<SDL_Keymod>(event.keysym.mod);
    KeyEvent key;
    key.scanCode = pc.scanCode;
    key.extended = pc.extended;
    key.virtualKey = (mods & KMOD_NUM) != 0 ? pc.virtualKey : keypadVirtualKeyWithoutNumLock(pc);
    key.shift = (mods & KMOD_SHIFT) != 0;
    key.ctrl = (mods & KMOD_CTRL) != 0;
    key.alt = (mods & KMOD_ALT) != 0;
    key.system = key.alt || key.virtualKey == vk::F10;
    if (!down) {
        // The previous-state bit of a Windows key-up message is always set.
        key.repeat = true;
        listener_->onKeyUp(key);
        return;
    }
    key.repeat = event.repeat != 0;
    const bool handled = listener_->onKeyDown(key);
    if (!handled && key.alt && key.virtualKey == vk::F4) {
        listener_->onClose();
        return;
    }
    if (!key.alt && !key.ctrl) {
        const uint32_t control = controlCharacterFor(key.virtualKey);
        if (control != 0)
            listener_->onChar(control);
    }
}

void SdlWindow::updateCursor() {
    if (listener_ == nullptr)
        return;
    const bool hide = listener_->hideCursorOverClient();
    // SDL is called only when the answer changes, not on every pump.
    if (hide == cursorHidden_)
        return;
    cursorHidden_ = hide;
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

void SdlWindow::swapBuffers() {
    if (window_ != nullptr)
        SDL_GL_SwapWindow(window_);
}

bool SdlWindow::isForeground() const {
    if (window_ == nullptr)
        return false;
    // Without a display nothing else can take the keyboard.
    if (headless_)
        return true;
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool SdlWindow::setFullscreen(bool on) {
    if (window_ == nullptr || on == fullscreen_)
        return false;
    if (!config_.exclusiveFullscreen) {
        // A borderless window over the display, made by hand rather than by the system's
        // full-screen state: without a window manager that state changes nothing but the size
        // the system reports, and a full-screen picture would be drawn into the unchanged
        // window.
        if (on)
            return coverDisplay();
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, savedW_, savedH_);
        SDL_SetWindowPosition(window_, savedX_, savedY_);
        fullscreen_ = false;
        readSize();
        return true;
    }
    if (on) {
        // The display mode nearest the window's size.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_DisplayMode wanted{};
        wanted.w = w;
        wanted.h = h;
        SDL_DisplayMode closest{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr)
            SDL_SetWindowDisplayMode(window_, &closest);
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN : 0) != 0)
        return false;
    fullscreen_ = on;
    readSize();
    return true;
}

bool SdlWindow::coverDisplay() {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds{};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0)
        return false;
    SDL_GetWindowPosition(window_, &savedX_, &savedY_);
    SDL_GetWindowSize(window_, &savedW_, &savedH_);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != bounds.w || h != bounds.h) {
        // The window cannot be that large: stay a window rather than draw a picture that does
        // not fit.
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, savedW_, savedH_);
        SDL_SetWindowPosition(window_, savedX_, savedY_);
        readSize();
        return false;
    }
    fullscreen_ = true;
    readSize();
    return true;
}

void SdlWindow::readSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    readSize(w, h);
}

void SdlWindow::readSize(int pointsWidth, int pointsHeight) {
    // The drawable's pixels per point, from the window as it is now.
    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GL_GetDrawableSize(window_, &drawableW, &drawableH);
    pointsWidth_ = pointsWidth;
    pointsHeight_ = pointsHeight;
    width_ = pointsWidth;
    height_ = pointsHeight;
    if (windowW > 0 && windowH > 0 && drawableW > 0 && drawableH > 0) {
        width_ = static_cast<int>(static_cast<long long>(pointsWidth) * drawableW / windowW);
        height_ = static_cast<int>(static_cast<long long>(pointsHeight) * drawableH / windowH);
    }
}

int SdlWindow::pixelX(int x) const {
    // A minimised window has no drawable to scale to: its positions pass as they are.
    return pointsWidth_ > 0 && width_ > 0 && pointsWidth_ != width_
               ? static_cast<int>(static_cast<long long>(x) * width_ / pointsWidth_)
               : x;
}

int SdlWindow::pixelY(int y) const {
    return pointsHeight_ > 0 && height_ > 0 && pointsHeight_ != height_
               ? static_cast<int>(static_cast<long long>(y) * height_ / pointsHeight_)
               : y;
}

int SdlWindow::refreshRate() const {
    if (window_ == nullptr)
        return 0;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

void SdlWindow::setMouseCapture(bool captured) {
    // Not every video driver can capture; the mouse then simply stops at the window's edge.
    if (window_ != nullptr)
        SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

}  // namespace vtr::platform

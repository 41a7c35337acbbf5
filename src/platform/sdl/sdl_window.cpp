#include "platform/sdl/sdl_window.h"

#include <cstdio>
#include <cstring>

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

}  // namespace

SdlWindow::~SdlWindow() {
    release();
}

void SdlWindow::release() {
    if (context_ != nullptr) {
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

    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               clientWidth, clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        release();
        error = kNoOpenGl;
        return false;
    }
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
    SDL_GetWindowSize(window_, &width_, &height_);
    // Windows sends the first size message while the window is being created.
    if (listener_ != nullptr)
        listener_->onSize(width_, height_);
    return true;
}

void* SdlWindow::glProcAddress(const char* name) {
    if (context_ == nullptr || name == nullptr)
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

bool SdlWindow::setSwapInterval(int interval) {
    return context_ != nullptr && SDL_GL_SetSwapInterval(interval) == 0;
}

void SdlWindow::pumpMessages() {
    if (window_ == nullptr)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        dispatch(event);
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
                    width_ = event.window.data1;
                    height_ = event.window.data2;
                    listener_->onSize(width_, height_);
                    break;
                // A minimised Windows window reports a zero client size, which is what stops
                // the frame loop from drawing.
                case SDL_WINDOWEVENT_MINIMIZED:
                    width_ = 0;
                    height_ = 0;
                    listener_->onSize(0, 0);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    SDL_GetWindowSize(window_, &width_, &height_);
                    listener_->onSize(width_, height_);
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
            listener_->onMouseMove(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The click that gives the window the keyboard back only activates it, as on
            // Windows; it neither presses a menu button nor skips a video.
            if (event.type == SDL_MOUSEBUTTONDOWN && !focused_)
                break;
            if (event.button.button == SDL_BUTTON_LEFT) {
                // The Windows button messages carry the position too.
                listener_->onMouseMove(event.button.x, event.button.y);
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
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    fullscreen_ = on;
    return true;
}

void SdlWindow::setMouseCapture(bool captured) {
    // Not every video driver can capture; the mouse then simply stops at the window's edge.
    if (window_ != nullptr)
        SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

}  // namespace vtr::platform

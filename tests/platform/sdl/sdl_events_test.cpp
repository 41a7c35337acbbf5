// SDL events reach the listener in the terms of the Windows messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/window_test_gate.h"
#include "platform/sdl/sdl_platform.h"

namespace vtr::platform {
namespace {

// Turns each callback into one line of text, so that comparing a single vector checks the kind,
// the values, the number and the order of the calls at once.
struct Recorder : WindowListener {
    std::vector<std::string> log;
    // The answer onKeyDown gives the window. False means the key was not handled, which is what
    // lets Alt+F4 go on to close.
    bool handleKeys = true;
    bool hideCursor = false;
    void onSize(int w, int h) override {
        log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    void onClose() override { log.push_back("close"); }
    bool onKeyDown(const KeyEvent& k) override {
        log.push_back(describe("down", k));
        return handleKeys;
    }
    void onKeyUp(const KeyEvent& k) override { log.push_back(describe("up", k)); }
    void onChar(uint32_t c) override { log.push_back("char " + std::to_string(c)); }
    void onMouseMove(int x, int y) override {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void onMouseButton(bool down) override { log.push_back(down ? "button down" : "button up"); }
    void onFocusLost() override { log.push_back("focus lost"); }
    bool hideCursorOverClient() override { return hideCursor; }

    // The scan code is in hex with an "e" for extended, then the virtual key in hex, then the
    // flags in a fixed order: a held Up arrow gives "down 48e vk26 rep". Expected strings must
    // keep that order, so shift comes before ctrl.
    static std::string describe(const char* what, const KeyEvent& k) {
        // Eight-digit codes with every flag set would make 48 characters after "down", so nothing
        // is cut off.
        char text[96];
        std::snprintf(text, sizeof text, "%s %02X%s vk%02X%s%s%s%s%s", what, k.scanCode,
                      k.extended ? "e" : "", k.virtualKey, k.repeat ? " rep" : "",
                      k.system ? " sys" : "", k.shift ? " shift" : "", k.ctrl ? " ctrl" : "",
                      k.alt ? " alt" : "");
        return text;
    }
};

// A key event; without modifiers of its own it carries those of its step.
SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false, Uint16 mod = KMOD_NONE) {
    // Everything not set here stays zero, keysym.sym included, so the virtual keys the steps
    // expect have to be derived from the scancode. The window ID is filled in just before the
    // event is pushed.
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = code;
    event.key.keysym.mod = mod;
    return event;
}

// Unlike key events, these are pushed with window ID 0.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// The offscreen driver adds no events of its own, so the listener sees exactly what was pushed,
// and nothing but this program can hold the keyboard.
bool offscreenDriver() {
    // Unset, or set to anything else, counts as no, and the tests that need the driver are then
    // skipped.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::string(driver) == "offscreen";
}

// One row of the table: its events are queued together and handled by a single pumpMessages call.
struct Step {
    const char* name;
    std::vector<SDL_Event> events;
    // Given to key events that have no modifiers of their own; mouse, text and window events
    // ignore it.
    SDL_Keymod mods;
    bool handleKeys;
    // The complete log of the step. An empty list means that nothing may reach the listener.
    std::vector<std::string> expected;
};

// All steps run on one window, so its size and focus carry over from one to the next. The check
// after the loop relies on this: no step after the minimising one may change the client size.
TEST(SdlWindowEvents, ArriveAsTheWindowsMessagesWouldReportThem) {
    VTR_REQUIRE_WINDOW_TESTS();
    if (!offscreenDriver())
        GTEST_SKIP() << "needs SDL_VIDEODRIVER=offscreen";
    auto platform = createSdlPlatform();
    auto window = platform->createWindow();
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(window->create("VTR", 640, 480, &recorder, error)) << error;
    EXPECT_TRUE(window->isForeground());
    // Handles whatever creating the window queued, so that it cannot mix with the first step.
    // Anything logged here is cleared when the loop starts.
    window->pumpMessages();

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The two middle bytes are the UTF-8 form of one accented letter. Both are above 0x7F and are
    // dropped, which leaves 97 and 45.
    std::snprintf(text.text.text, sizeof text.text.text, "a\xC3\xA9-");
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 12;
    motion.motion.y = 34;
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 800;
    resized.window.data2 = 600;
    // The copy still carries 800 and 600, yet the step expects "size 0x0": the size reported for a
    // minimised window must not come from the event's data.
    SDL_Event minimized = resized;
    minimized.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event focusLost = resized;
    focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_Event focusGained = resized;
    focusGained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;

    // Several rows hold Windows rules that SDL does not share. A key-up counts as a repeat though
    // SDL's repeat field is 0, and F10 is a system key without Alt. Keypad 8 is vk68 with Num
    // Lock; keypad 4 without it is vk25, told from the real arrow by the missing "e". Backspace
    // and Enter must make their own characters, as SDL sends no text for them. A left button event
    // reports its position first, while the right button gives nothing, not even a move. A press
    // without focus is dropped whole, but its release still arrives.
    const Step steps[] = {
        {"arrow held",
         {key(SDL_KEYDOWN, SDL_SCANCODE_UP, true)},
         KMOD_NUM,
         true,
         {"down 48e vk26 rep"}},
        {"key up carries the previous-state bit",
         {key(SDL_KEYUP, SDL_SCANCODE_KP_8)},
         KMOD_NUM,
         true,
         {"up 48 vk68 rep"}},
        {"keypad without num lock",
         {key(SDL_KEYDOWN, SDL_SCANCODE_KP_4)},
         KMOD_NONE,
         true,
         {"down 4B vk25"}},
        {"F10 is a system key",
         {key(SDL_KEYDOWN, SDL_SCANCODE_F10)},
         KMOD_NONE,
         true,
         {"down 44 vk79 sys"}},
        {"alt+F4 unhandled closes",
         {key(SDL_KEYDOWN, SDL_SCANCODE_F4)},
         KMOD_LALT,
         false,
         {"down 3E vk73 sys alt", "close"}},
        {"alt+F4 handled stays",
         {key(SDL_KEYDOWN, SDL_SCANCODE_F4)},
         KMOD_LALT,
         true,
         {"down 3E vk73 sys alt"}},
        {"ctrl shift letter",
         {key(SDL_KEYDOWN, SDL_SCANCODE_A)},
         SDL_Keymod(KMOD_LCTRL | KMOD_RSHIFT),
         true,
         {"down 1E vk41 shift ctrl"}},
        {"backspace also types its control character",
         {key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE)},
         KMOD_NONE,
         true,
         {"down 0E vk08", "char 8"}},
        {"keypad enter",
         {key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER)},
         KMOD_NONE,
         true,
         {"down 1Ce vk0D", "char 13"}},
        {"unknown key is dropped", {key(SDL_KEYDOWN, SDL_SCANCODE_AUDIOPLAY)}, KMOD_NONE, true, {}},
        {"text: ASCII bytes only", {text}, KMOD_NONE, true, {"char 97", "char 45"}},
        {"mouse",
         {motion, mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6),
          mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8),
          mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 9, 10)},
         KMOD_NONE,
         true,
         {"move 12,34", "move 5,6", "button down", "move 9,10", "button up"}},
        {"resize and minimise",
         {resized, minimized},
         KMOD_NONE,
         true,
         {"size 800x600", "size 0x0"}},
        // Pressed and released within one frame: the keyboard's state when the queue is
        // handled has no Ctrl any more, each event still has it.
        {"ctrl+P in one frame",
         {key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, false, KMOD_LCTRL),
          key(SDL_KEYDOWN, SDL_SCANCODE_P, false, KMOD_LCTRL),
          key(SDL_KEYUP, SDL_SCANCODE_P, false, KMOD_LCTRL),
          key(SDL_KEYUP, SDL_SCANCODE_LCTRL, false, KMOD_NONE)},
         KMOD_NONE,
         true,
         {"down 1D vk11 ctrl", "down 19 vk50 ctrl", "up 19 vk50 rep ctrl", "up 1D vk11 rep"}},
        {"the click that activates the window is no click",
         {focusLost, mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6),
          mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 9, 10), focusGained,
          mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 8)},
         KMOD_NONE,
         true,
         {"focus lost", "move 9,10", "button up", "move 7,8", "button down"}},
        {"focus lost", {focusLost}, KMOD_NONE, true, {"focus lost"}},
        {"quit", {quit}, KMOD_NONE, true, {"close"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        recorder.log.clear();
        recorder.handleKeys = step.handleKeys;
        // The events carry their modifiers; the keyboard's own state is not theirs.
        SDL_SetModState(KMOD_NONE);
        // A copy, because the window ID and the modifiers are written into it and the table is
        // const.
        for (SDL_Event event : step.events) {
            if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
                event.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
                // Modifiers an event brings along win over the step's. The last key-up of the
                // ctrl+P step has none and gets the step's KMOD_NONE, so it is logged without
                // ctrl.
                if (event.key.keysym.mod == KMOD_NONE)
                    event.key.keysym.mod = static_cast<Uint16>(step.mods);
            }
            // SDL returns 0 when an event filter swallows the event and a negative value on
            // failure, so just 1 means it was queued.
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        window->pumpMessages();
        EXPECT_EQ(recorder.log, step.expected);
    }
    EXPECT_EQ(window->clientWidth(), 0);  // minimised last

    // No event is pushed for these checks, so pumpMessages itself has to ask the listener about
    // the cursor. SDL_QUERY reads the cursor state without changing it.
    recorder.hideCursor = true;
    window->pumpMessages();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    recorder.hideCursor = false;
    window->pumpMessages();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(SdlPlatform, ErrorBoxWithoutDisplayOnlyWritesStandardError) {
    VTR_REQUIRE_WINDOW_TESTS();
    if (!offscreenDriver())
        GTEST_SKIP() << "needs SDL_VIDEODRIVER=offscreen";
    auto platform = createSdlPlatform();
    auto window = platform->createWindow();
    WindowListener listener;
    std::string error;
    ASSERT_TRUE(window->create("VTR", 320, 200, &listener, error)) << error;
    // Returning at all is the point: nobody could close a box here.
    testing::internal::CaptureStderr();
    // Capturing starts right before this call, so output from creating the window is not part of
    // the comparison. The expected text is the title, a colon and the message, ended by one
    // newline.
    platform->showError(window.get(), "VTR", "Missing SMALL640/SMALL320.BMP");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VTR: Missing SMALL640/SMALL320.BMP\n");
}

// The borderless full screen covers the display with the window itself, whatever a window
// manager does or fails to do, and leaving it gives the window its size back.
TEST(SdlWindowFullscreen, CoversTheDisplayAndComesBack) {
    // The offscreen driver is not required here, so this can also run on a real display. That is
    // why the expected size is asked from SDL instead of being written down.
    VTR_REQUIRE_WINDOW_TESTS();
    auto platform = createSdlPlatform();
    auto window = platform->createWindow();
    WindowListener listener;
    std::string error;
    ASSERT_TRUE(window->create("VTR", 640, 480, &listener, error)) << error;
    SDL_Rect bounds{};
    // These are the bounds of the display the window is on. With several displays their x and y
    // need not be 0, so the position is checked as well as the size.
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(SDL_GL_GetCurrentWindow()), &bounds),
              0);
    ASSERT_TRUE(window->setFullscreen(true));
    // The events the change has queued are handled before anything is checked.
    window->pumpMessages();
    EXPECT_TRUE(window->isFullscreen());
    int x = -1, y = -1, w = 0, h = 0;
    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(x, bounds.x);
    EXPECT_EQ(y, bounds.y);
    EXPECT_EQ(w, bounds.w);
    EXPECT_EQ(h, bounds.h);
    // SDL's own window size was checked above; this is the size the window object reports, and the
    // two must agree.
    EXPECT_EQ(window->clientWidth(), bounds.w);
    EXPECT_EQ(window->clientHeight(), bounds.h);
    ASSERT_TRUE(window->setFullscreen(false));
    window->pumpMessages();
    EXPECT_FALSE(window->isFullscreen());
    // The client size given to create, not the display's, has to be back.
    EXPECT_EQ(window->clientWidth(), 640);
    EXPECT_EQ(window->clientHeight(), 480);
}

}  // namespace
}  // namespace vtr::platform

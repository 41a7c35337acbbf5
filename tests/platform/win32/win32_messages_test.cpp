// The window procedure hands messages to the listener as the frame loop expects them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/backend/window_test_gate.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_window.h"

namespace vtr::platform {
namespace {

// Turns each callback into one line of text, so a test compares content and order together: a
// button press must give "move -10,20" and then "button down", the position first.
struct Recorder : WindowListener {
    std::vector<std::string> log;
    // What onKeyDown answers. The alt+F4 case sets it to false and the key goes on to become a
    // "close"; in the F10 case it is true and nothing follows the key.
    bool handleKeys = true;
    void onSize(int w, int h) override {
        log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    void onClose() override { log.push_back("close"); }
    bool onKeyDown(const KeyEvent& k) override {
        char text[80];
        // Scan code and virtual key are both printed in hexadecimal, so VK_UP is vk26 and VK_F10
        // is vk79.
        std::snprintf(text, sizeof text, "down %02X%s vk%02X%s%s%s%s%s", k.scanCode,
                      k.extended ? "e" : "", k.virtualKey, k.repeat ? " rep" : "",
                      k.system ? " sys" : "", k.shift ? " shift" : "", k.ctrl ? " ctrl" : "",
                      k.alt ? " alt" : "");
        log.push_back(text);
        return handleKeys;
    }
    void onChar(uint32_t c) override { log.push_back("char " + std::to_string(c)); }
    void onMouseMove(int x, int y) override {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void onMouseButton(bool down) override { log.push_back(down ? "button down" : "button up"); }
    void onFocusLost() override { log.push_back("focus lost"); }
    bool systemMenuAllowed() override {
        // The question is logged as well as answered, so the alt+space case shows that it was put
        // to the listener at all.
        log.push_back("menu asked");
        return false;
    }
};

// One message and what it must cause: result is what the window procedure returns to Windows,
// expected the whole log. An empty list means the listener hears nothing.
struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool handleKeys;
    LRESULT result;
    std::vector<std::string> expected;
};

TEST(Win32WindowMessages, ReachTheListener) {
    VTR_REQUIRE_WINDOW_TESTS();
    auto platform = createWin32Platform();
    auto window = platform->createWindow();
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(window->create("VTR", 640, 480, &recorder, error)) << error;
    // The cast is on a reference, so it throws std::bad_cast if the platform made another kind of
    // window.
    const HWND hwnd = dynamic_cast<Win32Window&>(*window).handle();
    // Handles what creating the window left in the queue, so that it cannot turn up in the first
    // case's log.
    window->pumpMessages();

    // A key's lParam holds the scan code in bits 16 to 23, the extended flag in bit 24 and the
    // earlier state in bit 30: 0x41480001 gives 48, "e" and " rep". For the mouse the low word is
    // x and the high word y, both signed: in 0x0014FFF6, FFF6 is -10 and 0014 is 20.
    const Case cases[] = {
        {"size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600), true, 0, {"size 800x600"}},
        {"close only tells", WM_CLOSE, 0, 0, true, 0, {"close"}},
        {"arrow held", WM_KEYDOWN, VK_UP, 0x41480001, true, 0, {"down 48e vk26 rep"}},
        {"handled F10 goes no further",
         WM_SYSKEYDOWN,
         VK_F10,
         0x00440001,
         true,
         0,
         {"down 44 vk79 sys"}},
        {"unhandled alt+F4 closes",
         WM_SYSKEYDOWN,
         VK_F4,
         0x203E0001,
         false,
         0,
         {"down 3E vk73 sys", "close"}},
        {"character", WM_CHAR, 'A', 0x001E0001, true, 0, {"char 65"}},
        {"mouse left of a captured window",
         WM_LBUTTONDOWN,
         MK_LBUTTON,
         static_cast<LPARAM>(static_cast<uint32_t>(0x0014FFF6u)),
         true,
         0,
         {"move -10,20", "button down"}},
        {"button up", WM_LBUTTONUP, 0, MAKELPARAM(3, 4), true, 0, {"move 3,4", "button up"}},
        {"deactivated", WM_ACTIVATE, WA_INACTIVE, 0, true, 0, {"focus lost"}},
        {"focus gone", WM_KILLFOCUS, 0, 0, true, 0, {"focus lost"}},
        {"alt+enter's character names no menu: no beep",
         WM_MENUCHAR,
         MAKEWPARAM('\r', MF_SYSMENU),
         0,
         true,
         MAKELRESULT(0, MNC_CLOSE),
         {}},
        {"the click that activates the window is eaten",
         WM_MOUSEACTIVATE,
         0,
         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN),
         true,
         MA_ACTIVATEANDEAT,
         {}},
        {"alt+space opens no window menu in flight",
         WM_SYSCOMMAND,
         SC_KEYMENU,
         ' ',
         true,
         0,
         {"menu asked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.log.clear();
        recorder.handleKeys = c.handleKeys;
        // SendMessageW calls the window procedure directly and hands back its result. The pump
        // after it handles anything that was posted meanwhile, so it is logged under this case and
        // not the next.
        EXPECT_EQ(SendMessageW(hwnd, c.message, c.wParam, c.lParam), c.result);
        window->pumpMessages();
        EXPECT_EQ(recorder.log, c.expected);
    }
    EXPECT_TRUE(IsWindow(hwnd));  // closing is the frame loop's decision

    // Ctrl+P pressed and released before the messages are handled: P still carries its Ctrl
    // (posted messages leave the keyboard's state as it is, as one frame's queue finds it).
    recorder.log.clear();
    recorder.handleKeys = true;
    PostMessageW(hwnd, WM_KEYDOWN, VK_CONTROL, 0x001D0001);
    PostMessageW(hwnd, WM_KEYDOWN, 'P', 0x00190001);
    PostMessageW(hwnd, WM_KEYUP, 'P', static_cast<LPARAM>(0xC0190001u));
    PostMessageW(hwnd, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC01D0001u));
    // Ctrl's release stands before this P in the queue, so this one must come without ctrl.
    PostMessageW(hwnd, WM_KEYDOWN, 'P', 0x00190001);
    window->pumpMessages();
    std::vector<std::string> keys;
    for (const std::string& entry : recorder.log) {
        // With a start position of 0, rfind can match only at the beginning: a test for the
        // prefix.
        if (entry.rfind("down", 0) == 0)
            keys.push_back(entry);  // not the characters the keys translate into
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"down 1D vk11 ctrl", "down 19 vk50 ctrl", "down 19 vk50"}));
    // No call here resizes the window, which was created 640 wide; the 800 comes from the WM_SIZE
    // sent in the first case.
    EXPECT_EQ(window->clientWidth(), 800);
}

}  // namespace
}  // namespace vtr::platform

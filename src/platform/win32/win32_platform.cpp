/*
 * Bundles the Windows services into one platform object. The joystick and pad services are
 * members, so the references handed out last only as long as the platform, while windows and audio
 * outputs are made anew for each call and belong to the caller. The clock scales the performance
 * counter by a frequency read once in the constructor.
 */
#include "platform/win32/win32_platform.h"

#include <windows.h>

#include "platform/process/process_services.h"
#include "platform/process/timer_resolution.h"
#include "platform/win32/win32_audio.h"
#include "platform/win32/win32_joystick.h"
#include "platform/win32/win32_pad.h"
#include "platform/win32/win32_window.h"

namespace vtr::platform {
namespace {

class Win32Platform final : public ProcessPlatform {
public:
    Win32Platform() {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        // Never 0, because nowNanoseconds divides by it.
        frequency_ = frequency.QuadPart > 0 ? static_cast<uint64_t>(frequency.QuadPart) : 1;
    }

    std::unique_ptr<Window> createWindow() override { return std::make_unique<Win32Window>(); }

    void showError(Window* owner, const std::string& title, const std::string& text) override {
        // A null owner or another kind of window gives null here, and the box then opens without
        // an owner.
        auto* win32Owner = dynamic_cast<Win32Window*>(owner);
        MessageBoxW(win32Owner != nullptr ? win32Owner->handle() : nullptr, widenUtf8(text).c_str(),
                    widenUtf8(title).c_str(), MB_ICONERROR | MB_OK);
    }

    uint64_t nowNanoseconds() override {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        // At 10,000,000 ticks a second, 25,000,003 ticks give 2 whole seconds plus 5,000,003
        // ticks, or 2,500,000,300 ns.
        const auto ticks = static_cast<uint64_t>(counter.QuadPart);
        // Split so that ticks × 10^9 cannot overflow after a long uptime.
        return ticks / frequency_ * 1000000000ull + ticks % frequency_ * 1000000000ull / frequency_;
    }

    void sleepMilliseconds(int milliseconds) override {
        // A negative value cast to DWORD would become a huge wait, and -1 would be INFINITE, so it
        // counts as 0.
        Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
    }
    JoystickService& joystick() override { return joystick_; }
    PadService& pad() override { return pad_; }
    std::unique_ptr<WaveOutput> createWaveOutput() override { return createWin32WaveOutput(); }
    std::unique_ptr<MidiOutput> createMidiOutput() override { return createWin32MidiOutput(); }

private:
    // 1 ms timer ticks while the program runs: the sequencer's and the videos' 2 ms sleeps.
    TimerResolution timerResolution_;
    uint64_t frequency_ = 1;
    Win32Joystick joystick_;
    Win32Pad pad_;
};

}  // namespace

std::unique_ptr<Platform> createWin32Platform() {
    return std::make_unique<Win32Platform>();
}

}  // namespace vtr::platform

// A Platform for the shell's tests: no window system, a hand-driven clock, scripted devices and
// a record of every message box.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vtrtest {

namespace platform = vtr::platform;

struct ShownError {
    // True when the box was given an owner window; only that fact is kept, so the record stays
    // usable after the window is gone.
    bool owned = false;
    std::string title;
    std::string text;
};

class FakeJoystick : public platform::JoystickService {
public:
    // An id missing from this map acts as an unplugged device: both getCaps() and getPosition()
    // then return false and leave their output untouched.
    std::map<uint32_t, platform::JoystickCaps> devices;  // id -> capabilities
    platform::JoystickPosition position;
    // Makes reads fail while getCaps() still succeeds, as for a device that is known but stops
    // answering.
    bool failPosition = false;
    int positionReads = 0;

    bool getCaps(uint32_t id, platform::JoystickCaps& caps) override {
        auto it = devices.find(id);
        if (it == devices.end())
            return false;
        caps = it->second;
        return true;
    }
    bool getPosition(uint32_t id, platform::JoystickPosition& out) override {
        // Counted before the failure check, so failed attempts are included.
        ++positionReads;
        if (failPosition || devices.find(id) == devices.end())
            return false;
        out = position;
        return true;
    }
};

class FakePad : public platform::PadService {
public:
    // Decides whether load() succeeds; set it to false to imitate a system without the pad
    // library.
    bool available = true;
    bool isLoaded = false;
    std::map<int, platform::PadState> pads;  // user index -> state

    // The assignment is intended: the result is stored for loaded() and getState() and returned at
    // once. Calling it again after changing `available` updates the state in both directions.
    bool load() override { return isLoaded = available; }
    bool loaded() const override { return isLoaded; }
    bool getState(int userIndex, platform::PadState& state) override {
        auto it = pads.find(userIndex);
        // Pads stay invisible until load() has succeeded, even if the test has already filled the
        // map.
        if (!isLoaded || it == pads.end())
            return false;
        state = it->second;
        return true;
    }
};

class FakeWindow : public platform::Window {
public:
    std::function<void*(const char*)> procs;  // null: every entry point missing
    bool createFails = false;
    std::string createError;
    int width = 1280, height = 720;
    bool foreground = true;
    bool fullscreen = false;
    int swaps = 0;

    bool create(const std::string& title, int w, int h, platform::WindowListener* l,
                std::string& error) override {
        // The listener and the title are stored before the failure check, so a test can inspect
        // them even when creation is made to fail.
        listener = l;
        if (titleSink)
            *titleSink = title;
        if (createFails) {
            error = createError;
            return false;
        }
        // A successful create() replaces any size set earlier, including one set by
        // configureWindow; a failed one keeps it.
        width = w;
        height = h;
        return true;
    }
    void* glProcAddress(const char* name) override { return procs ? procs(name) : nullptr; }
    bool setSwapInterval(int) override { return true; }
    void pumpMessages() override {
        // Counted before the callback, so a script sees 1 on its first pump and can choose its
        // actions by this number.
        ++pumps;
        if (onPump)
            onPump(*this);
    }
    void swapBuffers() override { ++swaps; }
    int clientWidth() const override { return width; }
    int clientHeight() const override { return height; }
    bool isForeground() const override { return foreground; }
    bool setFullscreen(bool on) override {
        fullscreen = on;
        return true;
    }
    bool isFullscreen() const override { return fullscreen; }
    void setMouseCapture(bool) override {}

    // Not owned. createWindow() points it at the platform's lastTitle, so the platform must still
    // exist when create() is called.
    std::string* titleSink = nullptr;  // receives the title given to create()
    // The messages of a scripted run: called at every pump with the listener given to create().
    platform::WindowListener* listener = nullptr;
    std::function<void(FakeWindow&)> onPump;
    int pumps = 0;
};

class FakePlatform : public platform::Platform {
public:
    std::string exePath = "/nowhere/bin/vtrnative";
    std::vector<ShownError> errors;
    uint64_t clockNs = 0;
    int sleptMs = 0;
    FakeJoystick joy;
    FakePad padService;
    // What the next createWindow() hands out (configured by the test before the run).
    std::function<void(FakeWindow&)> configureWindow;
    std::string lastTitle;

    std::unique_ptr<platform::Window> createWindow() override {
        auto w = std::make_unique<FakeWindow>();
        // Runs before the caller can reach create(), which is the moment to set createFails, procs
        // or onPump. The title sink is attached afterwards and replaces one set by the callback.
        if (configureWindow)
            configureWindow(*w);
        w->titleSink = &lastTitle;
        return w;
    }
    void showError(platform::Window* owner, const std::string& title,
                   const std::string& text) override {
        // The owner pointer is reduced to a yes or no here and is not kept.
        errors.push_back({owner != nullptr, title, text});
    }
    uint64_t nowNanoseconds() override { return clockNs; }
    // Adds up the requested time without moving clockNs. Code that waits for the clock to advance
    // needs the test to move it, for example from onPump.
    void sleepMilliseconds(int ms) override { sleptMs += ms; }
    std::string programPath() override { return exePath; }
    std::map<std::string, std::string> env;  // the environment variables that are set
    std::optional<std::string> environment(const char* name) override {
        const auto it = env.find(name);
        // A variable set to an empty string is still reported as set; only a missing key gives
        // nullopt.
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool replaceFile(const std::string& source, const std::string& target) override {
        std::error_code ec;
        // The error_code overload turns a failed rename into a false result instead of an
        // exception.
        std::filesystem::rename(source, target, ec);
        return !ec;
    }
    platform::JoystickService& joystick() override { return joy; }
    platform::PadService& pad() override { return padService; }
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        // Two random numbers in the name keep test processes running side by side out of each
        // other's folders.
        path_ = std::filesystem::temp_directory_path() /
                ("vtrapp_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // Failure is ignored through the error_code, because an exception leaving a destructor
        // would end the process.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace vtrtest

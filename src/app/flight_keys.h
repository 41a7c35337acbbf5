// The flight key table: one press of a key by its scan code and extended flag, with the notices
// some keys post. Escape, End and auto-repeats are settled by the dispatcher before this.
#pragma once

#include <cstdint>

#include "app/key_dispatch.h"
#include "app/shell_values.h"
#include "platform/platform.h"

namespace sim {
class World;
}

namespace vtr {

class WorldSession;

// What the keys drive beyond the World's own flight actions: the views and cameras, weapons and
// targeting, and the wingmen. Every operation does nothing until its subsystem implements it,
// except the radar switch, which has no other owner yet.
class FlightTargets {
public:
    virtual ~FlightTargets() = default;

    // Views 0..13 (8..13 are the full-screen cockpit displays).
    virtual void selectView(int view, bool showName) {}
    virtual int currentView() const { return 1; }
    // 6 for the full-screen cockpit displays.
    virtual int cameraMode() const { return 0; }
    // Look yaw, look pitch and their rates to 0.
    virtual void resetLook() {}
    // The camera places itself anew at the next frame.
    virtual void clearCameraInitialised() {}

    virtual void selectWeapon(sim::World& world, int station) {}
    virtual void nextWeapon(sim::World& world) {}
    virtual void cycleTarget(sim::World& world, int direction) {}
    virtual void cycleContact(sim::World& world, int direction) {}
    virtual void buildTargetList(sim::World& world) {}
    virtual void targetNearestNose(sim::World& world) {}
    virtual void releaseCountermeasures(sim::World& world) {}
    virtual void toggleRadar(sim::World& world);

    // Wingman commands 1..5: patrol route, formation, engage, attack my target, cover me.
    virtual void wingmanCommand(sim::World& world, int command) {}
};

// Scan codes (set 1, US positions) the flight table knows.
namespace scan {
constexpr uint32_t N1 = 0x02, N2 = 0x03, N3 = 0x04, N4 = 0x05, N5 = 0x06, N6 = 0x07, N7 = 0x08,
                   N8 = 0x09, N9 = 0x0A, N0 = 0x0B, Minus = 0x0C, Tab = 0x0F, Q = 0x10, W = 0x11,
                   E = 0x12, R = 0x13, I = 0x17, P = 0x19, LeftBracket = 0x1A, RightBracket = 0x1B,
                   Enter = 0x1C, A = 0x1E, S = 0x1F, F = 0x21, G = 0x22, H = 0x23, J = 0x24,
                   L = 0x26, Apostrophe = 0x28, X = 0x2D, C = 0x2E, N = 0x31, M = 0x32,
                   Comma = 0x33, Period = 0x34, F1 = 0x3B, F8 = 0x42, F9 = 0x43, F10 = 0x44,
                   F11 = 0x57, F12 = 0x58, Keypad7 = 0x47, Keypad9 = 0x49, Keypad4 = 0x4B,
                   Keypad5 = 0x4C, Keypad6 = 0x4D, Keypad2 = 0x50;
}

class FlightKeys final : public FlightKeyHandler {
public:
    FlightKeys(WorldSession& session, ShellValues& values, FlightTargets& targets)
        : session_(session), values_(values), targets_(targets) {}

    void onFlightKey(const platform::KeyEvent& key) override;
    void onViewerKey(const platform::KeyEvent& key) override;
    // Whether a key of the flight table acts on nothing but the picture and the shell's values
    // (its notices aside).
    static bool viewOnlyKey(const platform::KeyEvent& key);

    // "HUD BRIGHTNESS 80%" for 0.8.
    static std::string brightnessNotice(float brightness);
    // "4X TIME COMPRESSION" for 4.
    static std::string compressionNotice(int factor);

private:
    void altKey(const platform::KeyEvent& key);
    void ctrlKey(const platform::KeyEvent& key);
    void plainKey(const platform::KeyEvent& key);
    void changeBrightness(float delta);
    void setCompression(int factor);
    void notice(const std::string& text, double seconds);

    WorldSession& session_;
    ShellValues& values_;
    FlightTargets& targets_;
    // Set while a viewer's key runs: its notices go to the view-name line.
    bool viewer_ = false;
};

}  // namespace vtr

// What the shell asks of the front end each frame. The menus (MenuPort) implement it; this base
// stays on an empty screen and keeps only the options the shell itself toggles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/control_bindings.h"
#include "frontend/roster.h"
#include "frontend/settings_file.h"

namespace sim {
struct MissionOptions;
struct MissionOutcome;
}  // namespace sim

namespace vtr {

class Frame640;

class FrontEndPort {
public:
    virtual ~FrontEndPort() = default;

    // Mouse in frame coordinates (-1, -1 outside the frame) and the left button.
    virtual void setMouse(int fx, int fy, bool button) {}
    // 0 stay, 1 start the selected mission, 2 quit.
    virtual int step() { return 0; }
    virtual void draw(Frame640& frame) {}
    virtual void drawLoading(Frame640& frame) {}
    virtual int key(int virtualKey) { return 0; }
    virtual void character(uint32_t code) {}
    virtual int currentItem() const { return 0; }
    virtual std::vector<std::string> takeVideoQueue() { return {}; }
    virtual std::string selectedMissionId() const { return {}; }
    virtual const sim::MissionOptions* selectedMissionOptions() const { return nullptr; }

    // Pilot options the shell reads or sets.
    virtual bool fullscreenOption() const { return fullscreen_; }
    virtual void setFullscreenOption(bool on) { fullscreen_ = on; }
    virtual bool hdModelsOption() const { return hdModels_; }
    virtual void setHdModelsOption(bool on) { hdModels_ = on; }
    virtual int controllerOption() const { return 1; }
    // Sound effect and music volume options, 0..100.
    virtual int soundVolumeOption() const { return 100; }
    virtual int musicVolumeOption() const { return 80; }
    // Detail, view distance and G effects, pushed to their users every frame.
    virtual Options pilotOptions() const { return Options{}; }

    // The flown mission is a campaign mission chosen in the menus (it scores the campaign bonus).
    virtual bool campaignMissionFlown() const { return false; }
    // The one-shot pass-score flag for the mission about to start; reading clears it.
    virtual bool takePassScoreFlag() { return false; }
    // The mission has ended: score it and show the debriefing.
    virtual void recordResult(const sim::MissionOutcome& result) {}
    // The player's settings and key bindings (null: the defaults).
    virtual const Settings* settings() const { return nullptr; }
    virtual const KeyBindings* keyBindings() const { return nullptr; }
    // A key with its modifiers before the menus' own keys: true when it was taken whole (a
    // screen waiting for a key to bind).
    virtual bool captureKey(const KeyChord& key, bool repeat, int virtualKey) { return false; }
    // Raw controller readings, wanted while a screen waits for a button or an axis.
    virtual bool wantsControllerInput() const { return false; }
    virtual void controllerInput(const RawControllerInput& input) {}
    // The debriefing offers replaying the flight (its key and hint).
    virtual void setReplayOffered(bool offered) {}
    virtual bool debriefingShown() const { return false; }

private:
    bool fullscreen_ = false;
    bool hdModels_ = false;
};

}  // namespace vtr

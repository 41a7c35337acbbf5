// The menus behind the shell's front-end interface.
#pragma once

#include "app/front_end_port.h"
#include "frontend/front_end.h"
#include "sim/mission_types.h"

namespace vtr {

// Forwards the shell's calls to the front end's free functions and reads or writes its fields
// directly, keeping no menu state of its own beyond the mission options buffer. The FrontEnd is
// held by reference and not owned, so it must outlive this object.
class MenuPort : public FrontEndPort {
public:
    explicit MenuPort(FrontEnd& fe) : fe_(fe) {}

    void setMouse(int fx, int fy, bool button) override { frontEndMouse(fe_, fx, fy, button); }
    int step() override { return frontEndStep(fe_); }
    void draw(Frame640& frame) override { frontEndDraw(fe_, frame); }
    // The qualifier is needed: inside the class the plain name finds this one-argument member and
    // hides the free function.
    void drawLoading(Frame640& frame) override { vtr::drawLoading(fe_, frame); }
    int key(int virtualKey) override { return frontEndKey(fe_, virtualKey); }
    void character(uint32_t code) override { frontEndChar(fe_, code); }
    int currentItem() const override { return fe_.clickCounter; }
    std::vector<std::string> takeVideoQueue() override;
    std::string selectedMissionId() const override { return fe_.missionToStart; }
    const sim::MissionOptions* selectedMissionOptions() const override {
        return startOptions(fe_, options_);
    }

    bool fullscreenOption() const override { return fe_.roster.options.fullscreen; }
    // Changes the option in the roster held in memory; nothing is written to disk here.
    void setFullscreenOption(bool on) override { fe_.roster.options.fullscreen = on; }
    bool hdModelsOption() const override { return fe_.roster.options.hdModels; }
    void setHdModelsOption(bool on) override { fe_.roster.options.hdModels = on; }
    int controllerOption() const override { return fe_.roster.options.controller; }
    int soundVolumeOption() const override { return fe_.roster.options.soundVolume; }
    int musicVolumeOption() const override { return fe_.roster.options.musicVolume; }
    // Returns a copy, so a caller holding it does not see later changes made in the menus.
    Options pilotOptions() const override { return fe_.roster.options; }

    // All three conditions must hold: a quick mission does not count even if a campaign index is
    // still set, and index 0 is a valid campaign entry while a negative one means none.
    bool campaignMissionFlown() const override {
        return !fe_.quickFlag && fe_.hasSelection && fe_.campaignIndex >= 0;
    }
    bool takePassScoreFlag() override;
    void recordResult(const sim::MissionOutcome& result) override;
    const Settings* settings() const override { return &fe_.settings; }
    const KeyBindings* keyBindings() const override { return &fe_.keyBindings; }
    bool captureKey(const KeyChord& key, bool repeat, int virtualKey) override {
        return controlsCaptureKey(fe_, key, repeat, virtualKey);
    }
    bool wantsControllerInput() const override { return controlsWantController(fe_); }
    void controllerInput(const RawControllerInput& input) override {
        controlsControllerInput(fe_, input);
    }
    void setReplayOffered(bool offered) override { fe_.debrief.replayOffered = offered; }
    bool debriefingShown() const override { return fe_.screen == kScreenDebriefing; }

    FrontEnd& frontEnd() { return fe_; }

private:
    FrontEnd& fe_;
    // Working storage for selectedMissionOptions, mutable because that method is const yet hands
    // it to startOptions to fill. Treat the pointer it returns as good only until the next call,
    // which may reuse this object.
    mutable sim::MissionOptions options_;
};

}  // namespace vtr

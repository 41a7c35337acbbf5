// What the shell asks of a flown mission. The simulation side implements it over its World;
// ArchiveOnlyFlightSession stands in until then.
#pragma once

#include <string>

#include "sim/control_sample.h"
#include "sim/goals.h"

namespace sim {
struct MissionOptions;
}

namespace vtr {

class Frame640;
class ResourceArchive;

struct GoalsState {
    int required = 0;
    int done = 0;
    bool failed = false;
};

// The per-press commands that controllers share with the keyboard and that act on the world.
enum class FlightCommand {
    CycleWeapon,
    NextTarget,
    PreviousTarget,
    NearestNoseTarget,
    Countermeasures,
    Gear,
    Flaps,
    ToggleRadar,
    ToggleView12,  // view 2 when the current view is 1, else view 1 (name shown)
    ToggleAutoLevel,
};

class FlightSession {
public:
    virtual ~FlightSession() = default;

    // Mission set-up, terrain, time of day, the AI bridge when asked, world reset, taxi dump,
    // model preload and effects reset, then the per-unit model data, the camera and view 1.
    // False with the loader's text (for example "No such mission: X") on failure.
    // options: the quick-mission options record from the front end, or none.
    virtual bool startMission(const std::string& missionId, const sim::MissionOptions* options,
                              std::string& error) = 0;
    // After a crash: back to the mission's initial state.
    virtual void restart() = 0;

    // One simulation step, in order: previous poses are saved by the shell first, then this
    // runs the world step with the sample, the effects, the camera keys and the engine sound.
    virtual void savePreviousPoses() = 0;
    virtual void step(const sim::ControlSample& sample) = 0;

    // Once per flight frame after the steps: view update with the frame time and sound cues.
    virtual void frameUpdate(double dt) = 0;
    // The end-of-mission notice, once per mission (run at the start of every flight frame).
    // True when it posted the notice now.
    virtual bool checkEndNotice() { return false; }
    // The current view shows a full-screen cockpit display (camera mode 6).
    virtual bool cameraModeIsFullscreenDisplay() const = 0;
    // The display's panel picture into the frame; the shell presents it, then the symbology.
    virtual void drawDisplayPanel(Frame640& frame) = 0;
    virtual void drawDisplaySymbology(int width, int height) = 0;
    // The 3D scene at the client size with interpolation alpha, the G overlay and the HUD.
    virtual void drawScene(int width, int height, double alpha, double dt) = 0;

    virtual bool crashed() const = 0;
    virtual bool playerOnGround() const = 0;
    virtual GoalsState goals() const = 0;
    virtual void postNotice(const std::string& text, double seconds) = 0;

    virtual void command(FlightCommand command) = 0;
    virtual void setThrottle(int setting) = 0;
    // One detent up (+1) or down (-1): no sound, and the route autopilot stays on.
    virtual void throttleStep(int direction) = 0;
    virtual int throttleCommand() const = 0;

    // The mission result record as the flight stands. campaignMission: the mission was chosen
    // in the menus from a campaign.
    virtual sim::MissionOutcome missionResult(bool campaignMission) const { return {}; }
    // The front end's one-shot pass-score flag for the next mission start.
    virtual void setPassScoreFlag(bool set) {}
    // Leaving the mission, after its result record was taken.
    virtual void endMission() = 0;
};

// Knows only which missions the archive holds; flies nothing.
class ArchiveOnlyFlightSession : public FlightSession {
public:
    explicit ArchiveOnlyFlightSession(const ResourceArchive& archive) : archive_(archive) {}

    bool startMission(const std::string& missionId, const sim::MissionOptions* options,
                      std::string& error) override;
    void restart() override {}
    void savePreviousPoses() override {}
    void step(const sim::ControlSample& sample) override { lastSample_ = sample; }
    void frameUpdate(double dt) override {}
    bool cameraModeIsFullscreenDisplay() const override { return false; }
    void drawDisplayPanel(Frame640& frame) override {}
    void drawDisplaySymbology(int width, int height) override {}
    void drawScene(int width, int height, double alpha, double dt) override;
    bool crashed() const override { return false; }
    bool playerOnGround() const override { return false; }
    GoalsState goals() const override { return {}; }
    void postNotice(const std::string& text, double seconds) override { lastNotice_ = text; }
    void command(FlightCommand command) override {}
    void setThrottle(int setting) override { throttle_ = setting; }
    void throttleStep(int direction) override;
    int throttleCommand() const override { return throttle_; }
    void endMission() override {}

    const sim::ControlSample& lastSample() const { return lastSample_; }
    const std::string& lastNotice() const { return lastNotice_; }

private:
    const ResourceArchive& archive_;
    sim::ControlSample lastSample_;
    std::string lastNotice_;
    int throttle_ = 0;
};

}  // namespace vtr

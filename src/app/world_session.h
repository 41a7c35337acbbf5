// The flown mission over the simulation's World: mission start, restart after a crash, the
// simulation step with its fixed order, the end-of-mission notice and the poses the renderer
// interpolates from.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/controllers.h"
#include "app/flight_keys.h"
#include "app/flight_session.h"
#include "app/launch_options.h"
#include "app/scene_targets.h"
#include "audio/game_audio.h"
#include "cockpit/displays.h"
#include "cockpit/hud.h"
#include "render/effects.h"
#include "render/g_overlay.h"
#include "render/scene.h"
#include "selftest/self_test_flight.h"
#include "sim/world.h"

namespace vtr {

struct BitmapFont;
class Canvas2D;
class LegacyImage;
class ModelCache;
class ResourceArchive;
class SceneRenderer;
class TerrainMap;

// Unit poses before the last step, as the scene interpolates from them.
using PreviousPoses = ScenePoses;

// What draws the flight: the renderer with its model cache and the mission's terrain, and the
// HUD's canvas and fonts. Not owned. Without gl the terrain is loaded but never uploaded.
struct SceneGraphics {
    SceneRenderer* renderer = nullptr;
    ModelCache* models = nullptr;
    TerrainMap* terrain = nullptr;
    const GlFunctions* gl = nullptr;
    Canvas2D* hud = nullptr;
    const BitmapFont* small640 = nullptr;
    const BitmapFont* small320 = nullptr;
    std::string texturesFolder;  // replacement terrain tiles
    // VTR_GTEST's value when the variable is set (forces the G overlay's levels).
    std::optional<double> gTest;
};

// The self-test runs fly it as their SelfTestFlight.
class WorldSession : public FlightSession, public SelfTestFlight {
public:
    // Image offsets of the two end-of-mission texts.
    static constexpr uint32_t kGoalsDoneTextOffset = 0x222AE;
    static constexpr uint32_t kMissionFailedTextOffset = 0x22316;
    static constexpr double kEndNoticeSeconds = 10.0;

    WorldSession(const ResourceArchive& archive, const LegacyImage& image,
                 const LaunchOptions& options, ShellValues& values);

    // The views, weapons and wingmen the keys and controller buttons reach (the session's own
    // scene targets unless replaced). Not owned; must outlive the session.
    void setTargets(FlightTargets* targets) { targets_ = targets ? targets : &sceneTargets_; }
    // The keys the camera polls every step (none until set).
    void setLookKeys(std::function<LookKeys()> keys) { lookKeys_ = std::move(keys); }
    // Called at every mission load once the world is in its initial state (the taxi dump).
    void setTaxiDump(std::function<void(const sim::World&, const std::string& missionId)> dump) {
        taxiDump_ = std::move(dump);
    }
    // Without a renderer nothing is drawn and no model is preloaded.
    void setGraphics(const SceneGraphics& graphics) { graphics_ = graphics; }
    Scene& scene() override { return scene_; }
    const Scene& scene() const { return scene_; }
    Effects& effects() { return effects_; }
    GOverlay& gOverlay() { return gOverlay_; }
    DisplayTextures& displays() { return displays_; }
    // The current view's display (0..5), or -1 outside the display views.
    int currentDisplay() const;
    DisplayInputs displayInputs() const;
    const Effects& effects() const override { return effects_; }
    // The frame's input for the scene.
    SceneInput sceneInput(double alpha) const override;
    FlightTargets& targets() { return *targets_; }
    // The front end's one-shot flag (the last result reached its pass score): read and cleared
    // by the next mission start.
    void setPassScoreFlag(bool set) override { passScoreFlag_ = set; }
    // Whether the caller reads the World's events itself after every step (vtrsim, the sound
    // cues). Otherwise the step discards them, as with audio off.
    void setKeepEvents(bool keep) { keepEvents_ = keep; }
    // The audio object whose cues the flight drives (flight start, engine smoothing every step,
    // the frame's cues after the view update). Not owned; null or inactive: events are dropped.
    void setAudio(GameAudio* audio) { audio_ = audio; }

    bool startMission(const std::string& missionId, const sim::MissionOptions* options,
                      std::string& error) override;
    void restart() override;
    void savePreviousPoses() override;
    void step(const sim::ControlSample& sample) override;
    void frameUpdate(double dt) override;
    bool cameraModeIsFullscreenDisplay() const override;
    void drawDisplayPanel(Frame640& frame) override;
    void drawDisplaySymbology(int width, int height) override;
    void drawScene(int width, int height, double alpha, double dt) override;
    // The 3D picture from the camera as it stands (no camera update, no HUD); the self-test
    // pictures place the camera themselves.
    void renderScene(int width, int height, double alpha) override;
    const SceneGraphics& graphics() const { return graphics_; }
    // What the HUD of this frame is drawn from, besides the World.
    HudInputs hudInputs(int width, int height) const;
    bool crashed() const override { return world_.human.flight.crashed != 0; }
    bool playerOnGround() const override;
    GoalsState goals() const override;
    void postNotice(const std::string& text, double seconds) override {
        world_.postNotice(text, seconds);
    }
    void command(FlightCommand command) override;
    void setThrottle(int setting) override;
    void throttleStep(int direction) override;
    int throttleCommand() const override { return world_.human.flight.throttleCommand; }
    sim::MissionOutcome missionResult(bool campaignMission) const override {
        return sim::missionOutcome(world_, campaignMission);
    }
    void endMission() override {}

    // The end-of-mission notice, once per mission, when the goals are all done or the mission
    // failed. Runs at the start of every flight frame (before its steps).
    bool checkEndNotice() override;
    bool endNoticeShown() const { return endNoticeShown_; }

    // What the control sample of the next step is made from, with the session's inversion and
    // the player's ground state.
    SampleInputs sampleInputs(const HeldKeys& keys) const;

    sim::World& world() override { return world_; }
    const sim::World& world() const override { return world_; }
    const PreviousPoses& previousPoses() const { return poses_; }
    // The time-of-day preset in force: the override when not 0, else the mission's, and 1 for
    // anything outside 1..5.
    int timeOfDay() const { return timeOfDay_; }
    const std::string& missionId() const { return missionId_; }
    // Whether the last mission start added the optional units; a replay sets it for the next
    // start instead of the front end's flag.
    bool optionalUnits() const { return optionalUnits_; }
    void setOptionalUnitsForNextStart(std::optional<bool> set) { optionalOverride_ = set; }
    // The World's random generator as the last mission start found it. It is never reseeded, so
    // a flight after another in the same run starts from where that one left it; a recording
    // keeps it, and a replay gives it back for the next start.
    const std::mt19937& startGenerator() const { return startGenerator_; }
    void setGeneratorForNextStart(std::optional<std::mt19937> generator) {
        generatorOverride_ = std::move(generator);
    }

private:
    bool loadTerrain(std::string& error);
    void drawHud(int width, int height);
    void soundCues(double alpha);
    // After the 3D picture, before the HUD.
    void gOverlayFrame(double dt);
    // Before the 3D picture in the inside views: the cockpit's live screens.
    void updateDisplayTextures();
    void afterLoadOrRestart();
    void preloadModels();

    const ResourceArchive& archive_;
    const LegacyImage& image_;
    const LaunchOptions& options_;
    ShellValues& values_;
    sim::World world_;
    Scene scene_;
    Effects effects_;
    GOverlay gOverlay_;
    DisplayTextures displays_;
    SceneTargets sceneTargets_{scene_, world_};
    FlightTargets* targets_ = &sceneTargets_;
    std::function<LookKeys()> lookKeys_;
    std::function<void(const sim::World&, const std::string&)> taxiDump_;
    SceneGraphics graphics_;
    PreviousPoses poses_;
    std::string missionId_;
    int timeOfDay_ = 1;
    bool passScoreFlag_ = false;
    bool optionalUnits_ = false;
    std::optional<bool> optionalOverride_;
    std::mt19937 startGenerator_{sim::World::kRandomSeed};
    std::optional<std::mt19937> generatorOverride_;
    bool endNoticeShown_ = false;
    bool keepEvents_ = false;
    GameAudio* audio_ = nullptr;
};

}  // namespace vtr

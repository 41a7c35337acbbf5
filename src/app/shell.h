// The application shell: start-up, the window and GL context, set-up of the subsystems, the
// loop in its two modes, mission start and end, and shutdown.
#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <string>

#include "app/app_mode.h"
#include "app/controllers.h"
#include "app/display_settings.h"
#include "app/flight_replay.h"
#include "app/flight_session.h"
#include "render/frame_rate.h"
#include "app/frame_timer.h"
#include "app/front_end_port.h"
#include "app/key_dispatch.h"
#include "app/launch_options.h"
#include "app/menu_port.h"
#include "app/shell_values.h"
#include "app/startup.h"
#include "app/video_sound.h"
#include "app/world_session.h"
#include "audio/game_audio.h"
#include "cockpit/bitmap_font.h"
#include "cockpit/canvas2d.h"
#include "cockpit/frame640.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "frontend/front_end.h"
#include "media/kdv_player.h"
#include "platform/platform.h"
#include "records/flight_recorder.h"
#include "render/gl_functions.h"
#include "render/model_cache.h"
#include "render/model_gl_uploader.h"
#include "render/programs.h"
#include "render/scene_renderer.h"
#include "render/terrain_map.h"
#include "selftest/dumptex.h"
#include "selftest/self_test_context.h"

namespace vtr {

inline constexpr const char* kWindowTitle = "VTR \u2013 native rebuild";
inline constexpr int kInitialClientWidth = 1280;
inline constexpr int kInitialClientHeight = 720;
inline constexpr const char* kNoGl33Text = "OpenGL 3.3 is not available.";
inline constexpr const char* kMissingGlText = "Missing OpenGL functions.";
inline constexpr const char* kMissingSmallFontsText = "Missing SMALL640/SMALL320.BMP";

// The self-test runs see it only as their SelfTestContext.
class Shell : public platform::WindowListener,
              public KeyTargets,
              public ControllerCommands,
              private SelfTestContext {
public:
    Shell(platform::Platform& platform, LaunchOptions options);
    ~Shell() override;

    // Set before run(); the defaults stand in for parts that are not there yet.
    void setFlightSession(std::unique_ptr<FlightSession> session) { session_ = std::move(session); }
    void setFlightKeyHandler(FlightKeyHandler* handler) { flightKeyHandler_ = handler; }
    // The menus unless replaced (null: the menus again).
    void setFrontEndPort(FrontEndPort* port) { port_ = port ? port : &menuPort_; }
    // Replaces the export run's loaders (by default the shell's model cache and terrain files).
    void setDumptexHooks(DumptexHooks hooks) { dumptexHooks_ = std::move(hooks); }
    // Called once the renderer, model cache, terrain and HUD canvas exist (after set-up, before
    // any mission starts), so that the flight can draw with them.
    void setGraphicsListener(std::function<void(const SceneGraphics&)> listener) {
        graphicsListener_ = std::move(listener);
    }
    // Replaces the videos' sound track on the mixer; null: silent (videos on the wall clock).
    void setVideoSound(KdvSoundTrack* sound) { videoSound_ = sound ? sound : &silentVideo_; }

    // The whole run; returns the process exit code.
    int run();

    // State, for the flight and front-end parts and for tests.
    AppMode appMode() const { return mode_; }
    bool running() const { return running_; }
    int timeCompression() const { return values_.timeCompression; }
    void setTimeCompression(int n) { values_.timeCompression = n; }
    // Shared with the flight keys and the session.
    ShellValues& values() { return values_; }
    bool isFullscreen() const { return fullscreen_; }
    double alpha() const { return timer_.alpha(); }
    const LaunchOptions& options() const { return options_; }
    const ResourceArchive& archive() const override { return archive_; }
    const LegacyImage& image() const { return image_; }
    const std::string& programFolder() const { return startup_.programFolder; }
    const std::string& dataFolder() const { return startup_.dataFolder; }
    const GlFunctions& gl() const override { return gl_; }
    Frame640& frame() override { return frame_; }
    FrontEnd& frontEnd() override { return frontEnd_; }
    const BitmapFont& small640() const { return small640_; }
    const BitmapFont& small320() const { return small320_; }
    Controllers& controllers() { return controllers_; }
    // The audio object (open only when audioActive()).
    GameAudio& audio() { return audio_; }
    bool audioActive() const { return audioActive_; }
    // Empty until set-up has made the renderer.
    SceneGraphics graphics();
    // A key counts as held only while the window is in the foreground (test runs take their
    // keys from the script, whatever the window).
    bool keyHeld(uint32_t scanCode, bool extended) const;
    HeldKeys heldKeys() const;

    // Mission start (from the command line or the front end); false after its message box.
    bool startMission(const std::string& missionId, const sim::MissionOptions* options) override;
    // Plays a flight recording back as a flight (its mission started anew); false after its
    // message box. From the debriefing, leaving it returns there.
    bool startReplay(const std::string& path, bool fromDebriefing);
    bool replaying() const { return replay_ != nullptr; }
    // The recording of the flight being flown, and of the last one.
    const FlightRecorder& recorder() const { return recorder_; }
    // The folder the recordings go to: "recordings" beside the save file.
    std::string recordingsFolder() const;
    // Alt+Enter or the front end's option.
    void toggleFullscreen();

    // WindowListener
    void onSize(int clientWidth, int clientHeight) override;
    void onExposed() override { menuFrames_.invalidate(); }
    void onClose() override { running_ = false; }
    bool onKeyDown(const platform::KeyEvent& key) override;
    void onKeyUp(const platform::KeyEvent& key) override;
    void onChar(uint32_t code) override { dispatchChar(code, *this); }
    void onMouseMove(int x, int y) override;
    void onMouseButton(bool down) override;
    // Key-ups now go to another window: every held key counts as released.
    void onFocusLost() override {
        held_.reset();
        presses_.clear();
    }
    bool hideCursorOverClient() override { return mode_ == AppMode::FrontEnd; }
    // Not in flight, where the Alt combinations are the game's keys.
    bool systemMenuAllowed() override { return mode_ != AppMode::Flight; }

    // KeyTargets
    AppMode mode() const override { return mode_; }
    bool videoPlaying() const override { return videoPlaying_; }
    void skipVideo() override { videoSkip_ = true; }
    void toggleFullscreenByKey() override;
    bool directStart() const override { return options_.directStart; }
    void stopRunning() override { running_ = false; }
    void requestEndMission() override { endMissionRequest_ = true; }
    FlightKeyHandler* flightKeys() override { return flightKeyHandler_ ? &keyTap_ : nullptr; }
    int frontEndKey(int virtualKey) override;
    void frontEndChar(uint32_t code) override { port_->character(code); }
    void requestStart() override { startRequest_ = true; }
    bool pressBeganInMenus(const platform::KeyEvent& key) const override {
        return presses_.beganInMenus(key);
    }
    const KeyBindings* keyBindings() const override { return port_->keyBindings(); }
    bool captureKey(const platform::KeyEvent& key) override {
        return port_->captureKey(keyChordOf(key), key.repeat, key.virtualKey);
    }

    // ControllerCommands (those that act on the World are recorded, and kept from a replay's)
    void cycleWeapon() override { worldCommand(FlightCommand::CycleWeapon); }
    void nextTarget() override { worldCommand(FlightCommand::NextTarget); }
    void previousTarget() override { worldCommand(FlightCommand::PreviousTarget); }
    void nearestNoseTarget() override { worldCommand(FlightCommand::NearestNoseTarget); }
    void countermeasures() override { worldCommand(FlightCommand::Countermeasures); }
    void gear() override { worldCommand(FlightCommand::Gear); }
    void flaps() override { worldCommand(FlightCommand::Flaps); }
    void toggleRadar() override { worldCommand(FlightCommand::ToggleRadar); }
    void toggleView12() override { session_->command(FlightCommand::ToggleView12); }
    void toggleAutoLevel() override { worldCommand(FlightCommand::ToggleAutoLevel); }
    void togglePause() override { values_.paused = !values_.paused; }
    void setThrottle(int setting) override;
    void throttleStep(int direction) override;
    bool paused() const override { return values_.paused; }
    bool playerCrashed() const override { return session_->crashed(); }
    // A button's key command goes the way of the flight's keys (recorded as a key).
    void keyCommand(const platform::KeyEvent& key) override { keyTap_.onFlightKey(key); }

private:
    // The flight keys on their way to the flight's handler: recorded in a flight, and in a
    // replay only those that change the view.
    class KeyTap final : public FlightKeyHandler {
    public:
        explicit KeyTap(Shell& shell) : shell_(shell) {}
        void onFlightKey(const platform::KeyEvent& key) override;

    private:
        Shell& shell_;
    };
    void worldCommand(FlightCommand command);
    void replayStep();
    void endReplay();
    // The recording of the flight just started, into the recordings folder.
    void beginRecording(const sim::MissionOptions* missionOptions);
    uint64_t archiveHash();
    RecordingStore recordingStore();
    // vtrnative.cfg's display settings with the command line's on top, read before the window
    // is made (the front end's set-up reads the file again for the rest).
    void loadDisplaySettings();
    // The display settings in force to the renderer, the textures and the swap interval (they
    // change on the options screens).
    void applyDisplaySettings();
    // The frames a second the loop keeps at most just now.
    int frameCap() const;
    int createWindowAndContext();
    int setUp();
    int normalRun();
    void loop();
    void flightFrame(int64_t elapsedNs);
    // The full-screen display of a display view, else the 3D picture with its overlay and HUD.
    void drawFlightPicture(double alpha, double dt);
    void frontEndFrame();
    void runStep();
    void postEndNoticeIfDue();
    void setUpGraphics();
    void applyHdModels();
    // The pilot options to the mixer, the sky and the G overlay, every loop iteration.
    void pushOptions();
    // The mission's result to the debriefing; back to the menus.
    void leaveMission();
    // Plays the videos in order; with stopOnSkip an interrupted one ends the list. False when
    // one was interrupted.
    bool playVideos(const std::vector<std::string>& names, bool stopOnSkip);
    class VideoHost;

    // SelfTestContext (the shell's public parts that the runs use are above)
    platform::Platform& platform() override { return platform_; }
    const SelfTestOptions& testOptions() const override { return options_; }
    const std::string& namedMission() const override { return options_.missionId; }
    std::string programFile(const std::string& name) const override;
    const std::string& texturesPath() const override { return exportTexturesFolder_; }
    int clientWidth() const override { return clientWidth_; }
    int clientHeight() const override { return clientHeight_; }
    void pumpMessages() override { window_->pumpMessages(); }
    void swapBuffers() override { window_->swapBuffers(); }
    SceneRenderer* renderer() override { return renderer_.get(); }
    const DumptexHooks& dumptexHooks() const override { return dumptexHooks_; }
    SelfTestFlight* flight() override { return dynamic_cast<WorldSession*>(session_.get()); }
    void drawFlightFrame() override;
    std::string selectedMissionId() const override { return port_->selectedMissionId(); }
    bool startSelectedMission() override;
    bool flying() const override { return mode_ == AppMode::Flight; }
    void flyStep(const sim::ControlSample& sample) override;
    sim::MissionOutcome flownResult() const override;
    void endFlownMission(const sim::MissionOutcome& result) override;
    bool playTestVideo(const std::string& name, double& seconds) override;
    // After each swap of a menu or flight frame: the start-up trace and the frame rate.
    void frameShown();

    platform::Platform& platform_;
    LaunchOptions options_;
    StartupTrace trace_;
    FrameRate frameRate_;
    StartupResult startup_;
    Controllers controllers_;
    ResourceArchive archive_;
    LegacyImage image_;
    std::unique_ptr<platform::Window> window_;
    GlFunctions gl_;
    StartupPrograms programs_;
    Frame640 frame_;
    FrontEnd frontEnd_;
    BitmapFont small640_;
    BitmapFont small320_;
    std::unique_ptr<FlightSession> session_;
    FlightKeyHandler* flightKeyHandler_ = nullptr;
    MenuPort menuPort_{frontEnd_};
    FrontEndPort* port_ = &menuPort_;
    DumptexHooks dumptexHooks_;
    std::function<void(const SceneGraphics&)> graphicsListener_;
    std::string texturesFolder_;
    // Where --dumptex exports: beside the reports, which an installed copy keeps per user.
    std::string exportTexturesFolder_;
    std::unique_ptr<GlModelUploader> modelUploader_;
    std::unique_ptr<ModelCache> models_;
    std::unique_ptr<SceneRenderer> renderer_;
    TerrainMap terrain_;
    Canvas2D hud_;
    GameAudio audio_;
    // The videos' sound goes to the mixer while audio is active.
    KdvSoundTrack silentVideo_;
    MixerVideoSound mixerVideo_{audio_.mixer(), false};
    KdvSoundTrack* videoSound_ = &mixerVideo_;
    FrameTimer timer_;
    FramePacer pacer_;
    // An idle menu's frame is not sent to the display again.
    RepeatedFrames menuFrames_;
    DisplayConfig display_;
    int refreshRate_ = 0;  // of the window's display; 0: unknown

    bool running_ = true;
    AppMode mode_ = AppMode::FrontEnd;
    ShellValues values_;
    bool endMissionRequest_ = false;
    int clientWidth_ = kInitialClientWidth;
    int clientHeight_ = kInitialClientHeight;
    bool fullscreen_ = false;
    int mouseX_ = 0;
    int mouseY_ = 0;
    bool mouseButton_ = false;
    bool mousePressed_ = false;  // pressed since the last front-end frame
    bool startRequest_ = false;
    bool replayRequest_ = false;
    bool appliedHdModels_ = false;
    int lastSelection_ = 0;
    bool audioActive_ = false;
    bool videoPlaying_ = false;
    KeyPresses presses_;
    bool videoSkip_ = false;
    std::bitset<512> held_;  // scan code + 256 × extended flag
    KeyTap keyTap_{*this};
    // Game flights are recorded; the self-test runs are not.
    bool recordFlights_ = false;
    FlightRecorder recorder_{recordingStore()};
    std::optional<uint64_t> archiveHash_;
    std::unique_ptr<FlightReplay> replay_;
    bool replayFromDebriefing_ = false;
    // The launch options a replay replaced, given back when it ends.
    LaunchOptions beforeReplay_;
};

}  // namespace vtr

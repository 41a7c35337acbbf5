/*
 * Takes the program from start-up to exit: run() loads the archive and image, makes the window and
 * GL objects, then hands over to one self-test or to normalRun(). There loop() pumps messages,
 * pushes the options and gives each iteration to flightFrame() or frontEndFrame(), as mode_ says.
 * Requests to start, replay or end a mission are left as flags by the input callbacks and acted on
 * inside the next frame. Input that changes the World goes through recorder_ and then session_,
 * and is dropped while replay_ is set, so a new control has to take the same route to be
 * replayable.
 */
#include "app/shell.h"

#include <cstdlib>

#include <fstream>
#include <sstream>

#include "app/control_settings.h"
#include "app/data_location.h"
#include "app/video_playback.h"
#include "data/file_bytes.h"
#include "platform/process/process_services.h"
#include "records/world_hash.h"
#include "render/terrain_files.h"
#include "render/time_of_day.h"
#include "selftest/self_tests.h"

namespace vtr {

namespace {

// Only the low eight bits of the scan code count, so the result lies between 0 and 511 and fits
// the 512 bits of held_. Scan code 0x1C gives 28 for the plain key and 284 for the extended one.
size_t heldIndex(uint32_t scanCode, bool extended) {
    return (scanCode & 0xFFu) + (extended ? 256u : 0u);
}

}  // namespace

// The timer and the pacer take their clock and sleep as functions over the same platform. It is
// held by reference throughout, so it must outlive the shell.
Shell::Shell(platform::Platform& platform, LaunchOptions options)
    : platform_(platform),
      options_(std::move(options)),
      trace_(platform.environment(StartupTrace::kVariable).value_or("")),
      controllers_(platform),
      timer_([&platform] { return platform.nowNanoseconds(); }),
      pacer_([&platform] { return platform.nowNanoseconds(); },
             [&platform](int milliseconds) { platform.sleepMilliseconds(milliseconds); }) {}

Shell::~Shell() = default;

// Without a window there is no focus to lose, so the key state alone decides.
bool Shell::keyHeld(uint32_t scanCode, bool extended) const {
    const bool foreground = !window_ || window_->isForeground();
    if (!foreground && !options_.testRun)
        return false;
    return held_.test(heldIndex(scanCode, extended));
}

// The bindings are fetched from the port at each call, so a key rebound in the menus counts from
// the next sample. Going through keyHeld() applies its foreground rule to the bound keys too.
HeldKeys Shell::heldKeys() const {
    return heldKeysFrom(port_->keyBindings(), [this](uint32_t scanCode, bool extended) {
        return keyHeld(scanCode, extended);
    });
}

// The exit code is the start-up's own when it does not proceed, 1 for a refused recording, the
// code of a failed window or set-up step, or else the result of the self-test or the normal run.
int Shell::run() {
    trace_.mark("shell entered");
    startup_ = runStartup(platform_, options_, controllers_, archive_, image_);
    trace_.mark("archive and image");
    if (!startup_.proceed) {
        return startup_.exitCode;
    }
    if (!options_.replayFile.empty()) {
        // A recording that cannot play here is refused before any window opens.
        std::vector<uint8_t> bytes;
        std::string error;
        // Opened here only as a check: the object ends with this block, and startReplay() reads
        // the file again once the session and window are there.
        auto replay = std::make_unique<FlightReplay>();
        if (!readFileBytes(options_.replayFile, bytes))
            error = replayUnreadableText(options_.replayFile);
        else
            replay->open(options_.replayFile, std::move(bytes), archiveHash(),
                         fnv1a64(image_.data()), error);
        // A failed read and a refusal by open() both leave their words in error, so an empty text
        // means the recording can play.
        if (!error.empty()) {
            platform_.showError(nullptr, kMessageTitle, error);
            return 1;
        }
    }
    // From here on session_ is not null, which the rest of the shell relies on when it calls it
    // unchecked.
    if (!session_) {
        session_ = std::make_unique<ArchiveOnlyFlightSession>(archive_);
    }
    loadDisplaySettings();
    const SelfTestRun* test = askedSelfTestRun(options_);
    // A test that needs no window skips setUp() as well, so window_, renderer_ and models_ stay
    // null throughout its run.
    if (!test || test->needsWindow) {
        if (int code = createWindowAndContext(); code != 0) {
            return code;
        }
        if (int code = setUp(); code != 0) {
            return code;
        }
    }
    trace_.mark("set-up done");
    if (test) {
        return test->run(*this);
    }
    // The other scripted self-test runs are not built: their options fall through to a normal
    // run.
    return normalRun();
}

void Shell::loadDisplaySettings() {
    // The window is made before the front end reads the settings file (setUpSettings, which
    // reports its bad lines once), so the display's settings are read here first, quietly.
    Settings& settings = frontEnd_.settings;
    defineControlSettings(settings);
    defineDisplaySettings(settings);
    const std::string path = settingsFilePath(saveFolderFor(startup_.programFolder));
    std::vector<std::string> problems;
    loadSettingsFile(settings, path, problems);
    // Applied after the file is loaded, so that a launch option wins over the saved value before
    // display_ is worked out.
    applySettingOverrides(settings, options_);
    display_ = displayConfig(settings);
}

// Runs once in setUp() and then in each loop iteration, so the costly parts are guarded by a
// comparison with the state in force. display_ is replaced last because the swap interval is
// compared with its old value.
void Shell::applyDisplaySettings() {
    const DisplayConfig now = displayConfig(frontEnd_.settings);
    if (renderer_)
        renderer_->setPictureOptions({now.pictureLines, now.linearUpscale, now.shadows});
    values_.hudWide = now.hudWide;
    if (window_ && now.vsync != display_.vsync)
        window_->setSwapInterval(now.vsync ? 1 : 0);
    // The comparison is with the uploader's own state. display_ was already filled before the
    // uploader existed, so comparing with it could miss the setting on the first call.
    if (modelUploader_ && now.lowTextures != modelUploader_->lowDetail()) {
        modelUploader_->setLowDetail(now.lowTextures);
        terrain_.setLowDetail(now.lowTextures);
        if (models_)
            models_->reuploadTextures();
        // The rebuild keeps the smoothing the tiles have now; only the detail changes. A terrain
        // not yet uploaded has no tile array to replace.
        if (terrain_.uploaded())
            terrain_.rebuildTileArray(gl_, terrain_.smoothTextures());
    }
    display_ = now;
}

// A paused flight is capped like a menu, but only a menu can count as idle, because menuFrames_
// follows the menu pictures alone.
int Shell::frameCap() const {
    const bool menus = mode_ != AppMode::Flight;
    // An idle menu's next frame only has to follow the player's first touch soon enough.
    return frameCapFor(display_, refreshRate_, menus || values_.paused,
                       menus && menuFrames_.idle(platform_.nowNanoseconds()));
}

// Returns 0, or 1 after a message box. The order is fixed: the configuration goes in before
// create(), and the GL functions can be looked up only once create() has made the context.
int Shell::createWindowAndContext() {
    window_ = platform_.createWindow();
    std::string error;
    if (window_) {
        platform::WindowConfig config;
        config.monitor = display_.monitor;
        config.highDpi = display_.highDpi;
        config.exclusiveFullscreen = display_.exclusiveFullscreen;
        window_->configure(config);
    }
    // No window at all and a failed create() share this branch. In the first case error is still
    // empty, so the general OpenGL text is shown. Dropping window_ keeps a half-made window from
    // passing the null tests elsewhere.
    if (!window_ || !window_->create(kWindowTitle, display_.width, display_.height, this, error)) {
        platform_.showError(nullptr, kMessageTitle, error.empty() ? kNoGl33Text : error);
        window_.reset();
        return 1;
    }
    clientWidth_ = window_->clientWidth();
    clientHeight_ = window_->clientHeight();
    trace_.mark("window and GL context");
    platform::Window* window = window_.get();
    if (!gl_.load([window](const char* name) { return window->glProcAddress(name); })) {
        platform_.showError(window, kMessageTitle, kMissingGlText);
        return 1;
    }
    // Unlike load() above, these two calls have no result tested here, so start-up goes on after
    // them either way.
    gl_.loadFramebuffers([window](const char* name) { return window->glProcAddress(name); });
    gl_.loadOptional([window](const char* name) { return window->glProcAddress(name); });
    // A program that does not build is a broken installation: show the driver's words and end.
    platform::Platform& platform = platform_;
    // Has to be in place before buildStartupPrograms() below. std::exit() does not unwind the
    // stack, so nothing after a failed program runs and local objects are not destroyed.
    gl_.shaderFailure = [&platform](const std::string& caption, const std::string& log) {
        platform.showError(nullptr, caption, log);
        std::exit(1);
    };
    // Frames are paced by the display's refresh unless the player turned that off; where
    // nothing paces them the loop's frame cap does.
    window_->setSwapInterval(display_.vsync ? 1 : 0);
    refreshRate_ = window_->refreshRate();
    trace_.mark("GL entry points");
    buildStartupPrograms(gl_, programs_);
    trace_.mark("shader programs");
    return 0;
}

// Needs the context and programs from createWindowAndContext(). The renderer, uploader and model
// cache come before applyDisplaySettings(), which passes settings to them, and setUpGraphics() is
// last because it hands their addresses out.
int Shell::setUp() {
    // Workers follow the cores the process may use, not the machine's count.
    setTerrainLayerThreads(platform::usableCores());
    renderer_ = std::make_unique<SceneRenderer>(gl_, programs_);
    renderer_->setUpSky(archive_);
    hud_.init(gl_, programs_.canvas);
    trace_.mark("renderer, sky and HUD");
    // Audio: the mixer opens here, but not in the scripted self-test runs (the sound test renders
    // the mixer without a device); with audio off every sound call is skipped.
    audioActive_ = !options_.testRun && !options_.videoTest && audio_.open(archive_, platform_);
    // The flag carries the outcome of open(), so audio that fails to open is treated like audio
    // left off for a test run.
    mixerVideo_.setAudioActive(audioActive_);
    trace_.mark("audio open");
    texturesFolder_ = texturesFolder(startup_.programFolder);
    exportTexturesFolder_ = texturesFolder(startup_.outputFolder);
    modelUploader_ = std::make_unique<GlModelUploader>(gl_);
    models_ = std::make_unique<ModelCache>(archive_, modelUploader_.get());
    models_->setTextureSettings(TextureSettings{texturesFolder_, false});

    std::string error;
    if (!frontEndSetUp(frontEnd_, archive_, image_, startup_.programFolder, error)) {
        platform_.showError(window_.get(), kMessageTitle, error);
        return 1;
    }
    setUpSettings(frontEnd_, options_);
    // The front end's settings are complete only after setUpSettings(). startMission() configures
    // the controllers again, since the player may have changed them by then.
    controllers_.configure(controllerSettingsFrom(frontEnd_.settings));
    trace_.mark("front end");
    if (!small640_.loadFromArchive(archive_, "SMALL640.BMP", image_) ||
        !small320_.loadFromArchive(archive_, "SMALL320.BMP", image_)) {
        platform_.showError(window_.get(), kMessageTitle, kMissingSmallFontsText);
        return 1;
    }
    // Noted here so that the first menu frame finds the option already applied and does not send
    // the textures again.
    appliedHdModels_ = port_->hdModelsOption();
    models_->setSmoothTextures(appliedHdModels_);
    applyDisplaySettings();
    setUpGraphics();
    return 0;
}

// The pointers lead to objects the shell keeps owning, so the result must not be used after the
// shell is gone.
SceneGraphics Shell::graphics() {
    SceneGraphics g;
    if (!renderer_) {
        return g;
    }
    g.renderer = renderer_.get();
    g.models = models_.get();
    g.terrain = &terrain_;
    g.gl = &gl_;
    g.hud = &hud_;
    g.small640 = &small640_;
    g.small320 = &small320_;
    g.texturesFolder = texturesFolder_;
    g.gTest = parseGTest(platform_.environment(kGTestVariable));
    return g;
}

void Shell::setUpGraphics() {
    // Hooks from a caller are kept as they are: with even one of the three set, none of the
    // defaults is filled in.
    if (!dumptexHooks_.setExportMode && !dumptexHooks_.loadModel &&
        !dumptexHooks_.exportTerrainSet) {
        // The hooks keep plain pointers. They stay good because the shell owns both objects and
        // makes models_ only once, in setUp().
        ModelCache* models = models_.get();
        const ResourceArchive* archive = &archive_;
        dumptexHooks_.setExportMode = [models](bool on) { models->setExportMode(on); };
        dumptexHooks_.loadModel = [models](const std::string& name) {
            return models->load(name, -1) != nullptr;
        };
        dumptexHooks_.exportTerrainSet = [archive](int set, const std::string& folder) {
            return exportTerrainSet(*archive, set, folder);
        };
    }
    if (graphicsListener_) {
        graphicsListener_(graphics());
    }
}

// The option is noted even when there is no model cache, so frontEndFrame() does not find the same
// difference again in the next frame. Models and terrain tiles get the same smoothing, but the
// tiles only if they are already uploaded.
void Shell::applyHdModels() {
    appliedHdModels_ = port_->hdModelsOption();
    if (models_ && models_->smoothTextures() != appliedHdModels_) {
        models_->setSmoothTextures(appliedHdModels_);
        if (terrain_.uploaded()) {
            terrain_.rebuildTileArray(gl_, appliedHdModels_);
        }
    }
}

// The name is resolved in the output folder, which start-up keeps apart from the program folder.
std::string Shell::programFile(const std::string& name) const {
    return fileInFolder(startup_.outputFolder, name);
}

// The self-tests draw with no elapsed time and an alpha of 1, where flightFrame() passes the
// timer's values.
void Shell::drawFlightFrame() {
    session_->frameUpdate(0.0);
    drawFlightPicture(1.0, 0.0);
}

bool Shell::startSelectedMission() {
    return startMission(port_->selectedMissionId(), port_->selectedMissionOptions());
}

// Does what runStep() does with a sample, but takes it from the caller and records nothing. The
// poses must be saved before the step, or the previous and current ones would be the same.
void Shell::flyStep(const sim::ControlSample& sample) {
    session_->savePreviousPoses();
    session_->step(sample);
}

sim::MissionOutcome Shell::flownResult() const {
    return session_->missionResult(port_->campaignMissionFlown());
}

// The caller has to fetch the result through flownResult() beforehand, because the mission is
// ended first here.
void Shell::endFlownMission(const sim::MissionOutcome& result) {
    session_->endMission();
    port_->recordResult(result);
    mode_ = AppMode::FrontEnd;
}

// A replay file takes precedence over a direct start, and that over the menus. If the flight asked
// for cannot start, the run ends with 1 before the loop is entered.
int Shell::normalRun() {
    const bool intro = !options_.directStart && !options_.skipIntro && !options_.flowTest &&
                       !options_.soundTest && !options_.testRun;
    if (intro) {
        // The loop pushes the volumes only from its first iteration on; the intro's sound track
        // already plays at the saved effects volume.
        audio_.setVolumeOptions(port_->soundVolumeOption(), port_->musicVolumeOption());
        playVideos(kIntroVideos, true);
    }
    if (!options_.replayFile.empty()) {
        if (!startReplay(options_.replayFile, false)) {
            return 1;
        }
    } else if (options_.directStart) {
        recordFlights_ = true;
        if (!startMission(options_.missionId, nullptr)) {
            return 1;
        }
    } else {
        recordFlights_ = true;
        if (audioActive_) {
            audio_.menuMusic();
        }
    }
    // The intro and the loading of a mission take time that must not count as the first frame's
    // elapsed time.
    timer_.restart();
    loop();
    // A flight left by closing the window or by its end key in a direct start.
    recorder_.finish();
    if (audioActive_) {
        audio_.shutdown();
    }
    return 0;
}

// running_ is tested again after the messages and after the frame, since either can clear it and
// nothing more should be drawn or waited for then.
void Shell::loop() {
    while (running_) {
        window_->pumpMessages();
        if (!running_) {
            break;
        }
        const int64_t elapsed = timer_.beginIteration(clientWidth_, clientHeight_);
        // A negative value means no frame this time round. The short sleep keeps the loop from
        // spinning while messages are still pumped.
        if (elapsed < 0) {
            platform_.sleepMilliseconds(10);
            continue;
        }
        pushOptions();
        if (mode_ == AppMode::Flight) {
            flightFrame(elapsed);
        } else {
            frontEndFrame();
        }
        if (!running_) {
            break;
        }
        timer_.endIteration();
        // Sleeping, not spinning, where no vertical sync holds the loop back.
        pacer_.wait(frameCap());
    }
}

// The options are polled, so the menus need not announce a change; applyDisplaySettings() sorts
// out which of the costly ones really changed.
void Shell::pushOptions() {
    audio_.setVolumeOptions(port_->soundVolumeOption(), port_->musicVolumeOption());
    const Options o = port_->pilotOptions();
    values_.gEffects = o.gEffects;
    if (renderer_) {
        applySkySettings(renderer_->sky(), o.highDetail, o.viewDistance);
    }
    applyDisplaySettings();
}

void Shell::leaveMission() {
    // A replay leaves by its own way, so the flight it repeats is not entered in the pilot's
    // results a second time.
    if (replay_) {
        endReplay();
        return;
    }
    recorder_.finish();
    // The result must be read while the mission still exists, so before endMission().
    const sim::MissionOutcome result = session_->missionResult(port_->campaignMissionFlown());
    session_->endMission();
    port_->recordResult(result);
    port_->setReplayOffered(!recorder_.lastPath().empty());
    if (audioActive_) {
        audio_.menuMusic();
    }
    mode_ = AppMode::FrontEnd;
}

void Shell::postEndNoticeIfDue() {
    // A replay posts it where the recording says.
    if (replay_)
        return;
    // The recording notes the notice between two steps, since flightFrame() calls this before it
    // runs them.
    if (session_->checkEndNotice())
        recorder_.endNotice();
}

// One simulation step; the timer may call it several times in a frame or not at all. The controls
// are sampled afresh for each step.
void Shell::runStep() {
    if (replay_) {
        replayStep();
        return;
    }
    session_->savePreviousPoses();
    SampleInputs in;
    in.keys = heldKeys();
    in.inverted = values_.invertedElevator;
    in.playerOnGround = session_->playerOnGround();
    in.joystick = &controllers_.joystick();
    in.pad = &controllers_.padInfo();
    in.controllerOption = port_->controllerOption();
    in.testRun = options_.testRun;
    in.foreground = window_->isForeground();
    const sim::ControlSample sample = sampleControls(in);
    session_->step(sample);
    // Comes after the step, so the World handed over is the one this sample led to. A session of
    // another kind has no World to record, hence the cast.
    if (recorder_.active())
        if (const auto* flight = dynamic_cast<const WorldSession*>(session_.get()))
            recorder_.step(sample, flight->world());
}

void Shell::replayStep() {
    auto* flight = dynamic_cast<WorldSession*>(session_.get());
    if (!flight || replay_->ended())
        return;
    // Noted before the step so that the message is written once. If the first divergence turns up
    // in step 500, this is false there and the line is written; from step 501 on it is true.
    const bool diverged = replay_->divergedAt().has_value();
    if (!replay_->step(*flight)) {
        const std::string note = replay_->endNote();
        if (!note.empty())
            platform::writeErrorLine("vtrnative", replay_->path() + ": " + note);
    }
    if (!diverged && replay_->divergedAt())
        platform::writeErrorLine("vtrnative", replayDivergedText(*replay_->divergedAt()));
}

// Everything that can refuse the recording is checked before any state changes, so a bad file
// leaves the options and the current recording as they were.
bool Shell::startReplay(const std::string& path, bool fromDebriefing) {
    auto* flight = dynamic_cast<WorldSession*>(session_.get());
    std::vector<uint8_t> bytes;
    std::string error;
    auto replay = std::make_unique<FlightReplay>();
    if (!flight || !readFileBytes(path, bytes))
        error = replayUnreadableText(path);
    else
        replay->open(path, std::move(bytes), archiveHash(), fnv1a64(image_.data()), error);
    if (!error.empty()) {
        platform_.showError(window_.get(), kMessageTitle, error);
        return false;
    }
    recorder_.finish();
    // The reference stays valid when replay is moved below, because only the pointer changes hands
    // and the object stays where it is.
    const RecordingHeader& header = replay->header();
    beforeReplay_ = options_;
    options_.timeOfDayOverride = header.timeOfDayOverride;
    options_.useAiBridge = header.aiVm;
    // Must be set before startMission(), which looks at replay_ to leave the pass-score flag alone
    // and to start no recording.
    replay_ = std::move(replay);
    replayFromDebriefing_ = fromDebriefing;
    // Both values apply to the next start, so they have to be given before startMission().
    flight->setOptionalUnitsForNextStart(header.optionalUnits);
    flight->setGeneratorForNextStart(replayGenerator(header));
    const sim::MissionOptions* missionOptions =
        header.missionOptions ? &*header.missionOptions : nullptr;
    // startMission() has already shown its message. Clearing replay_ and restoring the options
    // makes the shell an ordinary one again.
    if (!startMission(header.missionId, missionOptions)) {
        replay_.reset();
        options_ = beforeReplay_;
        return false;
    }
    replay_->attach(*flight);
    return true;
}

// No result goes to the port, unlike leaveMission(). The three options put back are those that
// startReplay() and startMission() changed.
void Shell::endReplay() {
    session_->endMission();
    replay_.reset();
    options_.timeOfDayOverride = beforeReplay_.timeOfDayOverride;
    options_.useAiBridge = beforeReplay_.useAiBridge;
    options_.missionId = beforeReplay_.missionId;
    if (audioActive_) {
        audio_.menuMusic();
    }
    mode_ = AppMode::FrontEnd;
}

// Called after the session has started, because the optional units and the generator are read from
// it. startReplay() gives these values back to a session, so whatever else influences a flight's
// course belongs in the header too.
void Shell::beginRecording(const sim::MissionOptions* missionOptions) {
    const auto* flight = dynamic_cast<const WorldSession*>(session_.get());
    if (!flight)
        return;
    RecordingHeader header;
    header.programVersion = "vtrnative";
    header.missionId = options_.missionId;
    header.archiveHash = archiveHash();
    header.imageHash = fnv1a64(image_.data());
    header.timeOfDayOverride = options_.timeOfDayOverride;
    header.aiVm = options_.useAiBridge;
    header.optionalUnits = flight->optionalUnits();
    header.generator = recordedGenerator(flight->startGenerator());
    if (missionOptions)
        header.missionOptions = *missionOptions;
    header.hudBrightness = values_.hudBrightness;
    header.invertedElevator = values_.invertedElevator;
    recorder_.begin(header, recordingsFolder());
}

// A save path of saves/pilot.dat gives the recordings folder inside saves. A path without a
// separator falls back on the program folder, and an empty folder becomes the current one, because
// a bare leading slash would name the root.
std::string Shell::recordingsFolder() const {
    const std::string& save = frontEnd_.savePath;
    const size_t slash = save.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? startup_.programFolder : save.substr(0, slash);
    return (folder.empty() ? std::string(".") : folder) + "/" + kRecordingsFolderName;
}

// Hashes the whole archive on the first request and keeps the value, so the archive must not
// change after that.
uint64_t Shell::archiveHash() {
    if (!archiveHash_)
        archiveHash_ = fnv1a64(archive_.bytes());
    return *archiveHash_;
}

// Runs while the shell is still being constructed, as recorder_'s initialiser. Only the this
// pointer is captured, and platform_ is already bound because it is declared first.
RecordingStore Shell::recordingStore() {
    RecordingStore store;
    store.write = [](const std::string& path, std::span<const uint8_t> bytes) {
        return platform::writeFileDurably(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    // The new bytes go to a temporary file that then replaces the old one, so a failed write
    // leaves the existing recording untouched.
    store.rewrite = [this](const std::string& path, std::span<const uint8_t> bytes) {
        const std::string temporary = platform::temporaryPathFor(path);
        if (!writeFileBytes(temporary, bytes))
            return false;
        if (platform_.replaceFile(temporary, path))
            return true;
        platform::removeFile(temporary);
        return false;
    };
    store.list = [](const std::string& folder) { return platform::filesInFolder(folder); };
    store.remove = [](const std::string& path) { return platform::removeFile(path); };
    store.makeFolder = [](const std::string& folder) { return platform::makeFolder(folder); };
    store.timeStamp = [] { return platform::localTimeStamp(); };
    store.warn = [](const std::string& text) { platform::writeErrorLine("vtrnative", text); };
    return store;
}

void Shell::KeyTap::onFlightKey(const platform::KeyEvent& key) {
    FlightKeyHandler* handler = shell_.flightKeyHandler_;
    if (!handler)
        return;
    // The flight's own keys come from the recording during a replay, so a live key goes only to
    // the viewer's handler and is not recorded.
    if (shell_.replay_) {
        handler->onViewerKey(key);
        return;
    }
    // Recorded before it is handled, so the key stands in the recording ahead of whatever it sets
    // off.
    if (shell_.recorder_.active())
        shell_.recorder_.key(recordedKey(key));
    handler->onFlightKey(key);
}

void Shell::worldCommand(FlightCommand command) {
    if (replay_)
        return;
    // The recording stores the enumerator's number, so renumbering FlightCommand changes what
    // existing recordings mean.
    recorder_.command(static_cast<int32_t>(command));
    session_->command(command);
}

void Shell::setThrottle(int setting) {
    if (replay_)
        return;
    recorder_.throttle(setting);
    session_->setThrottle(setting);
}

int Shell::frontEndKey(int virtualKey) {
    // R on the debriefing replays the flight just flown.
    if ((virtualKey == 'R' || virtualKey == 'r') && port_->debriefingShown() &&
        !recorder_.lastPath().empty()) {
        // Only a flag is set: frontEndFrame() starts the replay after the menus' step, not in the
        // middle of a key message.
        replayRequest_ = true;
        return 0;
    }
    return port_->key(virtualKey);
}

void Shell::flightFrame(int64_t elapsedNs) {
    if (!options_.testRun) {
        const bool foreground = window_->isForeground();
        if (controllers_.joystick().present) {
            controllers_.joystickFrame(foreground, *this);
        }
        if (controllers_.padInfo().libraryLoaded) {
            controllers_.padFrame(foreground, *this);
        }
    }
    // Ending the mission here, between frames, means no step is under way while the session takes
    // it down. This frame then draws nothing.
    if (endMissionRequest_) {
        endMissionRequest_ = false;
        leaveMission();
        return;
    }
    const double dt = FrameTimer::frameSeconds(elapsedNs);
    postEndNoticeIfDue();
    // Time compression is passed as a function, so the timer can read the current factor and not a
    // copy from the start of the frame.
    timer_.runSteps(
        dt, values_.paused, options_.testRun, [this] { return values_.timeCompression; },
        [this] { runStep(); });
    if (replay_ && replay_->ended()) {
        // On the view-name line, kept up every frame: the World stays the recorded one.
        if (auto* flight = dynamic_cast<WorldSession*>(session_.get()))
            flight->scene().showViewName(kReplayEndedText);
    }
    session_->frameUpdate(dt);
    drawFlightPicture(timer_.alpha(), dt);
    window_->swapBuffers();
    // The display now holds a flight picture, so the next menu frame must be shown even if it
    // equals the last menu picture.
    menuFrames_.invalidate();
    frameShown();
}

void Shell::drawFlightPicture(double alpha, double dt) {
    // A crash brings back the 3D scene even when a display view was selected. In the display
    // branch the symbology comes after present(), which would otherwise cover it.
    if (session_->cameraModeIsFullscreenDisplay() && !session_->crashed()) {
        session_->drawDisplayPanel(frame_);
        frame_.present(clientWidth_, clientHeight_, gl_);
        session_->drawDisplaySymbology(clientWidth_, clientHeight_);
    } else {
        session_->drawScene(clientWidth_, clientHeight_, alpha, dt);
    }
}

void Shell::frameShown() {
    trace_.frameShown();
    // Frames are counted only with the option on; a false result means there is no new figure to
    // publish yet.
    if (!options_.showFrameRate || !frameRate_.frameShown(platform_.nowNanoseconds()))
        return;
    values_.frameRateText = frameRate_.text();
    platform::writeErrorLine("vtrnative", values_.frameRateText);
}

void Shell::frontEndFrame() {
    int fx = -1;
    int fy = -1;
    if (!Frame640::windowToFrame(mouseX_, mouseY_, clientWidth_, clientHeight_, fx, fy)) {
        // Both coordinates are reset together, so the menus see either a point in the picture or
        // -1, -1 for none.
        fx = fy = -1;
    }
    // A press released within the same frame still counts as one frame held, so that a quick
    // click on a slow frame is not lost.
    port_->setMouse(fx, fy, mouseButton_ || mousePressed_);
    mousePressed_ = false;
    if (port_->fullscreenOption() != fullscreen_) {
        toggleFullscreen();
    }
    if (port_->hdModelsOption() != appliedHdModels_) {
        applyHdModels();
    }
    if (port_->wantsControllerInput()) {
        port_->controllerInput(controllers_.rawInput());
    }
    // A result of 2 ends the program, 1 starts the selected mission, and other values go on to the
    // drawing below.
    const int result = port_->step();
    if (port_->currentItem() != lastSelection_) {
        lastSelection_ = port_->currentItem();
        audio_.playClick();
    }
    if (result == 2) {
        running_ = false;
        return;
    }
    std::vector<std::string> videos = port_->takeVideoQueue();
    if (!videos.empty()) {
        playVideos(videos, true);
        if (audioActive_) {
            audio_.menuMusic();
        }
        // The playing time must not count as a frame, and the display still holds the last video
        // picture, so the timer, the repeated-frame check and the frame rate all start afresh.
        timer_.restart();
        menuFrames_.invalidate();
        frameRate_.restart();
        return;
    }
    if (replayRequest_) {
        replayRequest_ = false;
        // A recording that cannot play leaves the debriefing where it is, after its message.
        startReplay(recorder_.lastPath(), true);
        return;
    }
    if (result == 1 || startRequest_) {
        startRequest_ = false;
        // A mission that cannot start ends the program after its message, whereas a replay that
        // cannot start leaves the menus running.
        if (!startMission(port_->selectedMissionId(), port_->selectedMissionOptions())) {
            running_ = false;
            return;
        }
        return;
    }
    port_->draw(frame_);
    // A menu nobody touches is the same picture frame after frame: it stays on the display.
    const std::span<const uint32_t> pixels(
        frame_.pixels(), static_cast<size_t>(Frame640::kWidth) * Frame640::kHeight);
    // The menu is drawn into frame_ each time, but an unchanged one is not swapped and so does not
    // count in the frame rate; the loop's pacer still sets the pace.
    if (!menuFrames_.mustShow(pixels, clientWidth_, clientHeight_, platform_.nowNanoseconds()))
        return;
    frame_.present(clientWidth_, clientHeight_, gl_);
    window_->swapBuffers();
    frameShown();
}

bool Shell::startMission(const std::string& missionId, const sim::MissionOptions* missionOptions) {
    // Set before the session starts because beginRecording() takes the mission's name from here.
    options_.missionId = missionId;
    // The controller settings as the CONTROLS screen left them.
    if (const Settings* settings = port_->settings()) {
        controllers_.configure(controllerSettingsFrom(*settings));
    }
    if (!options_.directStart && window_) {
        port_->drawLoading(frame_);
        frame_.present(clientWidth_, clientHeight_, gl_);
        window_->swapBuffers();
        menuFrames_.invalidate();
    }
    if (options_.forceHdModels) {
        // Goes through the port because applyHdModels() reads the option from there.
        port_->setHdModelsOption(true);
    }
    applyHdModels();
    // A replay's optional units come from its recording; the front end keeps its flag.
    session_->setPassScoreFlag(!replay_ && !options_.directStart && port_->takePassScoreFlag());
    std::string error;
    if (!session_->startMission(missionId, missionOptions, error)) {
        platform_.showError(window_.get(), kMessageTitle, error);
        return false;
    }
    if (recordFlights_ && !replay_) {
        beginRecording(missionOptions);
    }
    // The session has reset pause, time compression and the end notice.
    endMissionRequest_ = false;
    // Reached only on success, so a failed start leaves the shell in the mode it was in.
    mode_ = AppMode::Flight;
    // The flight audio starts here.
    timer_.restart();
    frameRate_.restart();
    // Loading can take seconds; without this and the restart above, that time could turn into a
    // burst of catch-up steps.
    timer_.clearAccumulator();
    return true;
}

// The flag follows the window: it changes only if the switch succeeded.
void Shell::toggleFullscreen() {
    if (window_ && window_->setFullscreen(!fullscreen_)) {
        fullscreen_ = !fullscreen_;
    }
    menuFrames_.invalidate();
}

void Shell::toggleFullscreenByKey() {
    toggleFullscreen();
    // Writes the real state back to the option. Otherwise the next menu frame would find the two
    // different and switch straight back.
    port_->setFullscreenOption(fullscreen_);
}

// The step is recorded, not the setting it leads to, so a replay reaches the same throttle only
// from the same setting before it.
void Shell::throttleStep(int direction) {
    if (replay_)
        return;
    recorder_.throttleStep(direction);
    session_->throttleStep(direction);
}

void Shell::onSize(int clientWidth, int clientHeight) {
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
}

bool Shell::onKeyDown(const platform::KeyEvent& key) {
    held_.set(heldIndex(key.scanCode, key.extended));
    // Noted before the dispatch, which may change the mode: a press belongs to the place where it
    // began.
    presses_.down(key, mode_ == AppMode::FrontEnd && !videoPlaying_);
    return dispatchKeyDown(key, *this);
}

void Shell::onKeyUp(const platform::KeyEvent& key) {
    held_.reset(heldIndex(key.scanCode, key.extended));
    presses_.up(key);
}

void Shell::onMouseMove(int x, int y) {
    if (videoPlaying_) {
        return;
    }
    mouseX_ = x;
    mouseY_ = y;
}

void Shell::onMouseButton(bool down) {
    if (videoPlaying_) {
        if (down) {
            videoSkip_ = true;
        }
        return;
    }
    mouseButton_ = down;
    mousePressed_ = mousePressed_ || down;
    if (window_) {
        // Capturing the mouse while the button is down lets the release arrive even when the
        // pointer has left the window.
        window_->setMouseCapture(down);
    }
}

}  // namespace vtr

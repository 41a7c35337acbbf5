#include "app/shell.h"

#include <algorithm>
#include <cstdlib>

#include <fstream>
#include <sstream>

#include "app/ai_test_runs.h"
#include "app/data_location.h"
#include "app/flight_selftests.h"
#include "app/fxtest.h"
#include "app/menutest.h"
#include "app/report_file.h"
#include "app/shadowtest.h"
#include "app/soundtest.h"
#include "app/topdown.h"
#include "app/video_playback.h"
#include "app/viewtest.h"
#include "app/world_hash.h"
#include "data/file_bytes.h"
#include "data/indexed_image.h"
#include "platform/process/process_services.h"
#include "render/gl_core.h"
#include "render/screen_capture.h"
#include "render/terrain_files.h"
#include "render/time_of_day.h"

namespace vtr {

namespace {

// Scan codes (set 1) of the keys read when a control sample is made.
constexpr uint32_t kScanUp = 0x48, kScanDown = 0x50, kScanLeft = 0x4B, kScanRight = 0x4D;
constexpr uint32_t kScanPageDown = 0x51, kScanDelete = 0x53;
constexpr uint32_t kScanSpace = 0x39, kScanB = 0x30, kScanCtrl = 0x1D, kScanAlt = 0x38;

size_t heldIndex(uint32_t scanCode, bool extended) {
    return (scanCode & 0xFFu) + (extended ? 256u : 0u);
}

}  // namespace

Shell::Shell(platform::Platform& platform, LaunchOptions options)
    : platform_(platform),
      options_(std::move(options)),
      trace_(platform.environment(StartupTrace::kVariable).value_or("")),
      controllers_(platform),
      timer_([&platform] { return platform.nowNanoseconds(); }) {}

Shell::~Shell() = default;

bool Shell::keyHeld(uint32_t scanCode, bool extended) const {
    const bool foreground = !window_ || window_->isForeground();
    if (!foreground && !options_.testRun)
        return false;
    return held_.test(heldIndex(scanCode, extended));
}

HeldKeys Shell::heldKeys() const {
    HeldKeys k;
    // The dedicated arrow and navigation keys carry the extended flag.
    k.up = keyHeld(kScanUp, true);
    k.down = keyHeld(kScanDown, true);
    k.left = keyHeld(kScanLeft, true);
    k.right = keyHeld(kScanRight, true);
    k.pageDown = keyHeld(kScanPageDown, true);
    k.del = keyHeld(kScanDelete, true);
    k.space = keyHeld(kScanSpace, false);
    k.b = keyHeld(kScanB, false);
    k.ctrl = keyHeld(kScanCtrl, false) || keyHeld(kScanCtrl, true);
    k.alt = keyHeld(kScanAlt, false) || keyHeld(kScanAlt, true);
    return k;
}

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
        auto replay = std::make_unique<FlightReplay>();
        if (!readFileBytes(options_.replayFile, bytes))
            error = replayUnreadableText(options_.replayFile);
        else
            replay->open(options_.replayFile, std::move(bytes), archiveHash(),
                         fnv1a64(image_.data()), error);
        if (!error.empty()) {
            platform_.showError(nullptr, kMessageTitle, error);
            return 1;
        }
    }
    if (!session_) {
        session_ = std::make_unique<ArchiveOnlyFlightSession>(archive_);
    }
    if (int code = createWindowAndContext(); code != 0) {
        return code;
    }
    if (int code = setUp(); code != 0) {
        return code;
    }
    trace_.mark("set-up done");
    if (options_.dumpTextures) {
        return runDumptex(platform_, archive_, startup_.programFolder, dumptexHooks_);
    }
    if (options_.viewTest) {
        return runViewTest();
    }
    if (options_.fxTest) {
        return runFxTest();
    }
    if (options_.shadowTest) {
        return runShadowTest();
    }
    if (options_.topDown) {
        return runTopDown();
    }
    if (options_.soundTest) {
        return runSoundTest();
    }
    if (options_.videoTest) {
        return runVideoTest();
    }
    if (options_.autoTest || options_.gearTest || options_.ilsTest || options_.ejectTest ||
        options_.wingTest || options_.createTest) {
        return runFlightSelfTests();
    }
    if (options_.menuTest) {
        return runMenuTest();
    }
    if (options_.flowTest) {
        return runFlowTest();
    }
    if (options_.aiVmTest || options_.aiFlight) {
        auto* session = dynamic_cast<WorldSession*>(session_.get());
        const std::string mission = viewTestMission(options_.missionId, frontEnd_);
        if (!session || !startMission(mission, nullptr))
            return 1;
        const std::string text = options_.aiVmTest ? runAiVmTest(*session) : runAiFlight(*session);
        const char* name = options_.aiVmTest ? kAiVmTestReportName : kAiFlightReportName;
        return writeFileReplacing(
                   platform_, fileInFolder(startup_.programFolder, name),
                   std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
                   ? 0
                   : 1;
    }
    // The other scripted self-test runs are not built: their options fall through to a normal
    // run.
    return normalRun();
}

int Shell::createWindowAndContext() {
    window_ = platform_.createWindow();
    std::string error;
    if (!window_ ||
        !window_->create(kWindowTitle, kInitialClientWidth, kInitialClientHeight, this, error)) {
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
    gl_.loadOptional([window](const char* name) { return window->glProcAddress(name); });
    // A program that does not build is a broken installation: show the driver's words and end.
    platform::Platform& platform = platform_;
    gl_.shaderFailure = [&platform](const std::string& caption, const std::string& log) {
        platform.showError(nullptr, caption, log);
        std::exit(1);
    };
    window_->setSwapInterval(1);
    trace_.mark("GL entry points");
    buildStartupPrograms(gl_, programs_);
    trace_.mark("shader programs");
    return 0;
}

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
    mixerVideo_.setAudioActive(audioActive_);
    trace_.mark("audio open");
    texturesFolder_ = texturesFolder(startup_.programFolder);
    modelUploader_ = std::make_unique<GlModelUploader>(gl_);
    models_ = std::make_unique<ModelCache>(archive_, modelUploader_.get());
    models_->setTextureSettings(TextureSettings{texturesFolder_, false});

    std::string error;
    if (!frontEndSetUp(frontEnd_, archive_, image_, startup_.programFolder, error)) {
        platform_.showError(window_.get(), kMessageTitle, error);
        return 1;
    }
    trace_.mark("front end");
    if (!small640_.loadFromArchive(archive_, "SMALL640.BMP", image_) ||
        !small320_.loadFromArchive(archive_, "SMALL320.BMP", image_)) {
        platform_.showError(window_.get(), kMessageTitle, kMissingSmallFontsText);
        return 1;
    }
    appliedHdModels_ = port_->hdModelsOption();
    models_->setSmoothTextures(appliedHdModels_);
    setUpGraphics();
    return 0;
}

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
    if (!dumptexHooks_.setExportMode && !dumptexHooks_.loadModel &&
        !dumptexHooks_.exportTerrainSet) {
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

void Shell::applyHdModels() {
    appliedHdModels_ = port_->hdModelsOption();
    if (models_ && models_->smoothTextures() != appliedHdModels_) {
        models_->setSmoothTextures(appliedHdModels_);
        if (terrain_.uploaded()) {
            terrain_.rebuildTileArray(gl_, appliedHdModels_);
        }
    }
}

bool Shell::capturePicture(const std::string& fileName) {
    platform::Platform& platform = platform_;
    const FileWriter write = [&platform](const std::string& path, const std::vector<uint8_t>& b) {
        return writeFileReplacing(platform, path, b);
    };
    return writeScreenBmp(fileInFolder(startup_.programFolder, fileName), clientWidth_,
                          clientHeight_, gl_, write);
}

int Shell::runViewTest() {
    auto* session = dynamic_cast<WorldSession*>(session_.get());
    const std::string mission = viewTestMission(options_.missionId, frontEnd_);
    if (!session || !startMission(mission, nullptr)) {
        return 1;
    }
    int frames = 0;
    uint64_t drawing = 0;
    const std::vector<ViewTestShot> shots =
        takeViewTestShots(*session, [&, this, session](const std::string& file) {
            window_->pumpMessages();
            const uint64_t start = platform_.nowNanoseconds();
            session->frameUpdate(0.0);
            drawFlightPicture(1.0, 0.0);
            // The picture read back waits for the frame to be drawn; the swap is part of it.
            const bool saved = capturePicture(file);
            window_->swapBuffers();
            drawing += platform_.nowNanoseconds() - start;
            ++frames;
            return saved;
        });
    const std::string report =
        viewTestReport(shots) + fpsReportLine(framesPerSecond(frames, drawing));
    if (!writeFileReplacing(
            platform_, fileInFolder(startup_.programFolder, kViewTestReportName),
            std::span(reinterpret_cast<const uint8_t*>(report.data()), report.size()))) {
        return 1;
    }
    return 0;
}

int Shell::runFxTest() {
    auto* session = dynamic_cast<WorldSession*>(session_.get());
    const std::string mission = viewTestMission(options_.missionId, frontEnd_);
    if (!session || !startMission(mission, nullptr)) {
        return 1;
    }
    const std::vector<FxTestShot> shots =
        takeFxTestShots(*session, [this, session](const std::string& file) {
            window_->pumpMessages();
            session->renderScene(clientWidth_, clientHeight_, 1.0);
            const bool saved = capturePicture(file);
            window_->swapBuffers();
            return saved;
        });
    const std::string report = fxTestReport(*session, shots);
    if (!writeFileReplacing(
            platform_, fileInFolder(startup_.programFolder, kFxTestReportName),
            std::span(reinterpret_cast<const uint8_t*>(report.data()), report.size()))) {
        return 1;
    }
    return 0;
}

int Shell::runShadowTest() {
    auto* session = dynamic_cast<WorldSession*>(session_.get());
    const std::string mission = viewTestMission(options_.missionId, frontEnd_);
    if (!session || !renderer_ || !startMission(mission, nullptr)) {
        return 1;
    }
    const ShadowDraw draw = [this, session](const std::array<float, 3>& sun, bool shadows) {
        SkyState& sky = renderer_->sky();
        const SkyState kept = sky;
        sky.sunDirection = sun;
        if (!shadows)
            sky.shadowOpacity = 0;
        window_->pumpMessages();
        session->renderScene(clientWidth_, clientHeight_, 1.0);
        ScreenPicture picture;
        if (clientWidth_ > 0 && clientHeight_ > 0) {
            picture.width = clientWidth_;
            picture.height = clientHeight_;
            picture.bgra.resize(static_cast<size_t>(clientWidth_) * clientHeight_ * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, clientWidth_, clientHeight_, GL_BGRA, GL_UNSIGNED_BYTE,
                         picture.bgra.data());
        }
        window_->swapBuffers();
        sky = kept;
        return picture;
    };
    const ShadowSave save = [this](const std::string& file, const ScreenPicture& picture) {
        const std::vector<uint8_t> bytes =
            encodeScreenBmp(picture.width, picture.height, picture.bgra);
        return !bytes.empty() &&
               writeFileReplacing(platform_, fileInFolder(startup_.programFolder, file), bytes);
    };
    const std::vector<ShadowTestShot> shots = takeShadowTestShots(*session, draw, save);
    const std::string report = shadowTestReport(shots);
    if (!writeFileReplacing(
            platform_, fileInFolder(startup_.programFolder, kShadowTestReportName),
            std::span(reinterpret_cast<const uint8_t*>(report.data()), report.size()))) {
        return 1;
    }
    return shadowTestPassed(shots) ? 0 : 1;
}

int Shell::runTopDown() {
    auto* session = dynamic_cast<WorldSession*>(session_.get());
    if (!session || !startMission(options_.missionId, nullptr)) {
        return 1;
    }
    Scene& scene = session->scene();
    scene.selectView(session->world(), kTopDownView, false, {});
    placeTopDownCamera(scene.camera(), session->world(), session->sceneInput(1.0).ground,
                       options_.topDownHeight);
    window_->pumpMessages();
    session->renderScene(clientWidth_, clientHeight_, 1.0);
    const bool saved = capturePicture(kTopDownPictureName);
    window_->swapBuffers();
    return saved ? 0 : 1;
}

int Shell::runFlightSelfTests() {
    auto* session = dynamic_cast<WorldSession*>(session_.get());
    if (!session)
        return 1;
    std::vector<FlightSelfTest> tests;
    if (options_.autoTest) {
        tests.assign(std::begin(kAllFlightSelfTests), std::end(kAllFlightSelfTests));
    } else {
        if (options_.gearTest)
            tests.push_back(FlightSelfTest::Gear);
        if (options_.ilsTest)
            tests.push_back(FlightSelfTest::Ils);
        if (options_.ejectTest)
            tests.push_back(FlightSelfTest::Eject);
        if (options_.wingTest)
            tests.push_back(FlightSelfTest::Wing);
        if (options_.createTest)
            tests.push_back(FlightSelfTest::Create);
    }
    std::vector<std::string> quick;
    for (const MissionEntry& m : frontEnd_.quickMissions)
        quick.push_back(m.missionId);
    std::vector<std::pair<FlightSelfTest, SelfTestResult>> runs;
    bool wrote = true;
    for (const FlightSelfTest t : tests) {
        // A named mission is flown by every test; else each takes its default.
        std::vector<std::string> missions;
        const std::string named =
            options_.createTest || options_.autoTest ? std::string() : options_.missionId;
        if (t == FlightSelfTest::Create) {
            missions.push_back(options_.createTest ? options_.missionId : "QMC01");
        } else if (!named.empty()) {
            missions.push_back(named);
        } else {
            missions = quick;
        }
        window_->pumpMessages();
        SelfTestResult r = runFlightSelfTest(t, *session, missions);
        const std::string text = r.report();
        wrote = writeFileReplacing(
                    platform_, fileInFolder(startup_.programFolder, selfTestReportName(t)),
                    std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) &&
                wrote;
        runs.emplace_back(t, std::move(r));
    }
    if (options_.autoTest) {
        const std::string text = autoTestReport(runs);
        wrote = writeFileReplacing(
                    platform_, fileInFolder(startup_.programFolder, kAutoTestReportName),
                    std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) &&
                wrote;
    }
    const bool passed =
        std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r.second.passed(); });
    return wrote && passed ? 0 : 1;
}

int Shell::runSoundTest() {
    const SoundTestResult r = runSoundTestScript(archive_);
    const auto* text = reinterpret_cast<const uint8_t*>(r.report.data());
    const bool wrote =
        writeFileReplacing(platform_, fileInFolder(startup_.programFolder, kSoundTestWaveName),
                           r.wave) &&
        writeFileReplacing(platform_, fileInFolder(startup_.programFolder, kSoundTestReportName),
                           std::span(text, r.report.size()));
    return wrote ? 0 : 1;
}

int Shell::runMenuTest() {
    std::vector<MenuTestShot> shots;
    bool ok = true;
    for (int n = 0; n < kMenuTestPictures; ++n) {
        window_->pumpMessages();
        prepareMenuTestPicture(frontEnd_, n);
        drawMenuTestPicture(frontEnd_, frame_, n);
        frame_.present(clientWidth_, clientHeight_, gl_);
        window_->swapBuffers();
        const MenuTestShot shot = menuTestShot(n);
        if (writeFileReplacing(platform_, fileInFolder(startup_.programFolder, shot.file),
                               frameBmp(frame_))) {
            shots.push_back(shot);
        } else {
            ok = false;
        }
    }
    const std::string report = menuTestReport(shots);
    ok = writeFileReplacing(
             platform_, fileInFolder(startup_.programFolder, kMenuTestReportName),
             std::span(reinterpret_cast<const uint8_t*>(report.data()), report.size())) &&
         ok;
    return ok ? 0 : 1;
}

int Shell::runFlowTest() {
    ReportFile report(platform_, fileInFolder(startup_.programFolder, kFlowTestReportName));
    FrontEnd& fe = frontEnd_;
    // A fresh roster in a save file of its own: the player's pilots are not touched.
    fe.roster = Roster{};
    fe.savePath = fileInFolder(startup_.programFolder, kFlowTestSaveName);
    bool ok = true;
    auto check = [&](bool passed, const std::string& text) {
        report.print("%s %s\n", passed ? "ok" : "FAILED", text.c_str());
        ok = ok && passed;
        return passed;
    };
    auto mission = [&fe] {
        return fe.hasSelection ? fe.selectedMission.missionId : std::string("none");
    };

    frontEndAction(fe, 2);
    for (char c : std::string("flow test"))
        vtr::frontEndChar(fe, static_cast<uint8_t>(c));
    frontEndAction(fe, 30);
    const PilotSlot& pilot = fe.roster.slots[0];
    check(holdsPilot(pilot) && pilot.name == "FLOW TEST" && fe.roster.currentPilot == 0,
          "new pilot \"" + pilot.name + "\" in slot 0, campaign " +
              std::to_string(pilot.campaign + 1));
    if (!check(fe.screen == kScreenBriefing && fe.campaignIndex == 0,
               "briefing of the first campaign mission " + mission())) {
        report.commit();
        return 1;
    }
    frontEndAction(fe, 50);
    const bool start = frontEndStep(fe) == kStartMission;
    const std::string id = port_->selectedMissionId();
    if (!check(start && startMission(id, port_->selectedMissionOptions()),
               "mission " + id + " started")) {
        report.commit();
        return 1;
    }
    constexpr int kSteps = 80;
    for (int k = 0; k < kSteps; ++k) {
        session_->savePreviousPoses();
        session_->step(sim::ControlSample{});
    }
    check(mode_ == AppMode::Flight, "flew " + std::to_string(kSteps) + " steps");
    const sim::MissionOutcome result =
        flowTestOutcome(session_->missionResult(port_->campaignMissionFlown()));
    session_->endMission();
    port_->recordResult(result);
    mode_ = AppMode::FrontEnd;
    check(fe.screen == kScreenDebriefing, "mission ended with the scripted outcome: score " +
                                              std::to_string(result.score) + ", pass score " +
                                              std::to_string(passScore(0, 0)));
    for (const ScreenText& t : debriefingTexts(fe.debrief.result))
        report.print("   debriefing: %s\n", t.text.c_str());
    frontEndDraw(fe, frame_);
    frame_.present(clientWidth_, clientHeight_, gl_);
    window_->swapBuffers();
    frontEndAction(fe, 90);
    check(fe.screen == kScreenBriefing && fe.roster.slots[0].mission == 1,
          "continue: the pilot is at mission " + std::to_string(fe.roster.slots[0].mission + 1) +
              ", briefing of " + mission());

    std::ifstream saved(fe.savePath, std::ios::binary);
    std::stringstream lines;
    lines << saved.rdbuf();
    check(saved.good() && lines.str().find("pilot 0 0 1 0 0 FLOW_TEST") != std::string::npos,
          "saved to " + std::string(kFlowTestSaveName) + ":");
    std::string line;
    while (std::getline(lines, line))
        report.print("   %s\n", line.c_str());
    return report.commit() && ok ? 0 : 1;
}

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
    timer_.restart();
    loop();
    // A flight left by closing the window or by its end key in a direct start.
    recorder_.finish();
    if (audioActive_) {
        audio_.shutdown();
    }
    return 0;
}

void Shell::loop() {
    while (running_) {
        window_->pumpMessages();
        if (!running_) {
            break;
        }
        const int64_t elapsed = timer_.beginIteration(clientWidth_, clientHeight_);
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
    }
}

void Shell::pushOptions() {
    audio_.setVolumeOptions(port_->soundVolumeOption(), port_->musicVolumeOption());
    const Options o = port_->pilotOptions();
    values_.gEffects = o.gEffects;
    if (renderer_) {
        applySkySettings(renderer_->sky(), o.highDetail, o.viewDistance);
    }
}

void Shell::leaveMission() {
    if (replay_) {
        endReplay();
        return;
    }
    recorder_.finish();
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
    if (session_->checkEndNotice())
        recorder_.endNotice();
}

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
    if (recorder_.active())
        if (const auto* flight = dynamic_cast<const WorldSession*>(session_.get()))
            recorder_.step(sample, flight->world());
}

void Shell::replayStep() {
    auto* flight = dynamic_cast<WorldSession*>(session_.get());
    if (!flight || replay_->ended())
        return;
    const bool diverged = replay_->divergedAt().has_value();
    if (!replay_->step(*flight)) {
        const std::string note = replay_->endNote();
        if (!note.empty())
            platform::writeErrorLine("vtrnative", replay_->path() + ": " + note);
    }
    if (!diverged && replay_->divergedAt())
        platform::writeErrorLine("vtrnative", replayDivergedText(*replay_->divergedAt()));
}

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
    const RecordingHeader& header = replay->header();
    beforeReplay_ = options_;
    options_.timeOfDayOverride = header.timeOfDayOverride;
    options_.useAiBridge = header.aiVm;
    replay_ = std::move(replay);
    replayFromDebriefing_ = fromDebriefing;
    flight->setOptionalUnitsForNextStart(header.optionalUnits);
    const sim::MissionOptions* missionOptions =
        header.missionOptions ? &*header.missionOptions : nullptr;
    if (!startMission(header.missionId, missionOptions)) {
        replay_.reset();
        options_ = beforeReplay_;
        return false;
    }
    replay_->attach(*flight);
    return true;
}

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
    if (missionOptions)
        header.missionOptions = *missionOptions;
    header.hudBrightness = values_.hudBrightness;
    header.invertedElevator = values_.invertedElevator;
    recorder_.begin(header, recordingsFolder());
}

std::string Shell::recordingsFolder() const {
    const std::string& save = frontEnd_.savePath;
    const size_t slash = save.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? startup_.programFolder : save.substr(0, slash);
    return (folder.empty() ? std::string(".") : folder) + "/" + kRecordingsFolderName;
}

uint64_t Shell::archiveHash() {
    if (!archiveHash_)
        archiveHash_ = fnv1a64(archive_.bytes());
    return *archiveHash_;
}

RecordingStore Shell::recordingStore() {
    RecordingStore store;
    store.write = [](const std::string& path, std::span<const uint8_t> bytes) {
        return platform::writeFileDurably(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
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
    if (shell_.replay_) {
        handler->onViewerKey(key);
        return;
    }
    if (shell_.recorder_.active())
        shell_.recorder_.key(recordedKey(key));
    handler->onFlightKey(key);
}

void Shell::worldCommand(FlightCommand command) {
    if (replay_)
        return;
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
    if (endMissionRequest_) {
        endMissionRequest_ = false;
        leaveMission();
        return;
    }
    const double dt = FrameTimer::frameSeconds(elapsedNs);
    postEndNoticeIfDue();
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
    frameShown();
}

void Shell::drawFlightPicture(double alpha, double dt) {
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
    if (!options_.showFrameRate || !frameRate_.frameShown(platform_.nowNanoseconds()))
        return;
    values_.frameRateText = frameRate_.text();
    platform::writeErrorLine("vtrnative", values_.frameRateText);
}

void Shell::frontEndFrame() {
    int fx = -1;
    int fy = -1;
    if (!Frame640::windowToFrame(mouseX_, mouseY_, clientWidth_, clientHeight_, fx, fy)) {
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
        timer_.restart();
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
        if (!startMission(port_->selectedMissionId(), port_->selectedMissionOptions())) {
            running_ = false;
            return;
        }
        return;
    }
    port_->draw(frame_);
    frame_.present(clientWidth_, clientHeight_, gl_);
    window_->swapBuffers();
    frameShown();
}

bool Shell::startMission(const std::string& missionId, const sim::MissionOptions* missionOptions) {
    options_.missionId = missionId;
    if (!options_.directStart && window_) {
        port_->drawLoading(frame_);
        frame_.present(clientWidth_, clientHeight_, gl_);
        window_->swapBuffers();
    }
    if (options_.forceHdModels) {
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
    mode_ = AppMode::Flight;
    // The flight audio starts here.
    timer_.restart();
    frameRate_.restart();
    timer_.clearAccumulator();
    return true;
}

void Shell::toggleFullscreen() {
    if (window_ && window_->setFullscreen(!fullscreen_)) {
        fullscreen_ = !fullscreen_;
    }
}

void Shell::toggleFullscreenByKey() {
    toggleFullscreen();
    port_->setFullscreenOption(fullscreen_);
}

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
        window_->setMouseCapture(down);
    }
}

}  // namespace vtr

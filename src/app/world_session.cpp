#include "app/world_session.h"

#include <cmath>

#include "cockpit/canvas2d.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "render/model_cache.h"
#include "render/scene_renderer.h"
#include "render/terrain_map.h"
#include "render/time_of_day.h"
#include "sim/ai/ai_bridge.h"
#include "sim/flight_model.h"
#include "sim/torus.h"
#include "sim/undercarriage.h"

namespace vtr {
namespace {

// frameUpdate relies on this mode to know that no 3D frame will move the camera.
constexpr int kFullscreenDisplayCameraMode = 6;
constexpr int kFirstView = 1;

}  // namespace

// The four arguments are held by reference and must outlive the session. The shell values are read
// anew at each use, so a changed option takes effect without a new start.
WorldSession::WorldSession(const ResourceArchive& archive, const LegacyImage& image,
                           const LaunchOptions& options, ShellValues& values)
    : archive_(archive), image_(image), options_(options), values_(values) {}

bool WorldSession::startMission(const std::string& missionId, const sim::MissionOptions* options,
                                std::string& error) {
    missionId_ = missionId;
    // The optional objects appear only in a campaign mission flown from the menus right after a
    // result that reached its pass score; the flag is spent by this start whatever happens.
    const bool optional =
        optionalOverride_.value_or(options == nullptr && !options_.directStart && passScoreFlag_);
    passScoreFlag_ = false;
    optionalOverride_.reset();
    optionalUnits_ = optional;
    if (generatorOverride_)
        world_.rng = *generatorOverride_;
    generatorOverride_.reset();
    startGenerator_ = world_.rng;
    // The World loads the mission and its terrain heights and restarts itself.
    if (!world_.startMission(archive_, image_, missionId, options, optional, error)) {
        return false;
    }
    if (!loadTerrain(error)) {
        return false;
    }
    timeOfDay_ = chooseTimeOfDay(options_.timeOfDayOverride, world_.mission.timeOfDay);
    if (graphics_.renderer) {
        applyTimeOfDay(graphics_.renderer->sky(), timeOfDay_);
    }
    // The bridge builds its records from the restarted World at its first step; a mission with
    // more units than it can map is refused here, as it cannot be flown the way it was asked for.
    if (options_.useAiBridge && !sim::attachAiBridge(world_, &error))
        return false;
    if (taxiDump_)
        taxiDump_(world_, missionId_);
    preloadModels();
    effects_.reset();
    scene_.beginViewReset(true);
    afterLoadOrRestart();
    values_.paused = false;
    values_.timeCompression = 1;
    values_.goalsPanel = false;
    endNoticeShown_ = false;
    targets_->selectView(kFirstView, true);
    scene_.endViewReset();
    if (audio_)
        audio_->cues().flightStart(world_);
    return true;
}

void WorldSession::restart() {
    world_.restart();
    effects_.reset();
    scene_.beginViewReset(false);
    afterLoadOrRestart();
    targets_->selectView(kFirstView, false);
    scene_.endViewReset();
    // The crash left the music on its death loop with the combat and kill music shut off; the
    // restarted flight begins its sounds and music afresh, as a new start does.
    if (audio_)
        audio_->cues().flightStart(world_);
}

bool WorldSession::loadTerrain(std::string& error) {
    TerrainMap* terrain = graphics_.terrain;
    if (!terrain) {
        // Without a picture the files are still checked, so that a mission the game refuses
        // is refused here too, with the same text.
        TerrainFiles files;
        return readTerrainFiles(archive_, world_.mission.region, missionId_, files, error);
    }
    TerrainLoadOptions load;
    load.texturesFolder = graphics_.texturesFolder;
    // The terrain follows the models' texture setting (the HD models option).
    load.smoothTextures = graphics_.models ? graphics_.models->smoothTextures() : false;
    if (!terrain->load(archive_, world_.mission.region, missionId_, load, error)) {
        return false;
    }
    if (graphics_.gl) {
        terrain->upload(*graphics_.gl);
    }
    return true;
}

void WorldSession::preloadModels() {
    ModelCache* cache = graphics_.models;
    if (!cache) {
        scene_.resolveModels(world_, nullptr);
        effects_.setModels({});
        return;
    }
    // Everything a flight can show is loaded before the first frame, not during it.
    for (const sim::Unit& u : world_.units)
        cache->load(u.name, -1);
    cache->load(kPlayerModel, -1);
    // Variant 0 is the one updateDisplayTextures later asks for to put the live screens on, so it
    // is loaded here as well.
    cache->load(kPlayerModel, 0);
    for (const char* name : kWeaponModels)
        cache->load(name, -1);
    for (const char* name : {kFlareModel, kChaffModel, kExplosionModel})
        cache->load(name, -1);
    effects_.setModels(
        lookUpEffectModels([cache](const std::string& name) { return cache->load(name, -1); }));
    scene_.resolveModels(world_, [cache](const std::string& name, int variant) {
        return cache->load(name, variant);
    });
}

// The result holds pointers to the session's World, poses and effects and to the terrain, so it
// must not outlive them.
SceneInput WorldSession::sceneInput(double alpha) const {
    SceneInput in;
    in.world = &world_;
    in.poses = &poses_;
    in.alpha = alpha;
    in.effects = &effects_;
    if (const TerrainMap* t = graphics_.terrain; t && t->loaded()) {
        in.ground = [t](double x, double z) {
            // The ground repeats, so both coordinates are folded into one period. fmod keeps the
            // sign of its argument, hence the ten periods added first: x = -5 becomes 3196054.7
            // and folds to 319600.97. A point more than ten periods below zero can stay negative
            // and then gets height 0.
            constexpr double kPeriod = 319605.97;
            const double rx = std::fmod(x + 10 * kPeriod, kPeriod);
            const double rz = std::fmod(z + 10 * kPeriod, kPeriod);
            return rx >= 0 && rz >= 0 ? t->heightAt(rx, rz) : 0.0;
        };
    }
    return in;
}

// The order matters: the cues and the cockpit screens read the camera just updated, the screens
// must be ready before the picture that shows them, and the G overlay goes over the picture but
// under the HUD.
void WorldSession::drawScene(int width, int height, double alpha, double dt) {
    scene_.updateCamera(sceneInput(alpha), dt, scene_.viewNameNotice());
    soundCues(alpha);
    updateDisplayTextures();
    renderScene(width, height, alpha);
    gOverlayFrame(dt);
    drawHud(width, height);
}

int WorldSession::currentDisplay() const {
    const int d = scene_.currentView() - kFirstDisplayView;
    return d >= 0 && d < kDisplayCount ? d : -1;
}

DisplayInputs WorldSession::displayInputs() const {
    DisplayInputs in;
    in.small640 = graphics_.small640;
    in.small320 = graphics_.small320;
    in.rangeIndex = values_.radarRangeIndex;
    in.brightness = values_.hudBrightness;
    in.viewNotice = scene_.viewNotice();
    in.viewNoticeExpiry = scene_.viewNoticeExpiry();
    in.cameraClock = scene_.cameraClock();
    return in;
}

void WorldSession::drawDisplayPanel(Frame640& frame) {
    DisplayPictures& pictures = displays_.pictures();
    // The pictures are read when a display panel is first drawn, not at mission start; while
    // loaded() stays false, each call tries again.
    if (!pictures.loaded())
        pictures.load(archive_);
    const int d = currentDisplay();
    drawBezel(frame, pictures.picture(d), d);
}

void WorldSession::drawDisplaySymbology(int width, int height) {
    Canvas2D* canvas = graphics_.hud;
    if (!canvas || !canvas->initialised())
        return;
    DisplayInputs in = displayInputs();
    // displayInputs leaves gl unset. This path fills it in, while the cockpit screens get it as a
    // separate argument.
    in.gl = graphics_.gl;
    drawDisplay(*canvas, width, height, currentDisplay(), false, world_, in);
}

void WorldSession::updateDisplayTextures() {
    if (!graphics_.gl || !graphics_.models || !scene_.camera().inside)
        return;
    // Without the player's own model there is no cockpit to show them in.
    if (!graphics_.models->load(kPlayerModel, -1))
        return;
    displays_.update(*graphics_.gl, graphics_.models->loadForChange(kPlayerModel, 0), archive_,
                     world_, displayInputs());
}

void WorldSession::gOverlayFrame(double dt) {
    if (!values_.gEffects) {
        gOverlay_.clear();
        return;
    }
    GLoadInput in;
    in.gLoad = world_.human.flight.gLoad;
    in.crashed = world_.human.flight.crashed != 0;
    in.paused = values_.paused;
    in.onGround = playerOnGround();
    in.forced = graphics_.gTest;
    gOverlay_.update(dt, in);
    // Self-test pictures stay clear of the overlay unless a test asks for it.
    if (graphics_.gl && (!options_.testRun || graphics_.gTest))
        gOverlay_.draw(*graphics_.gl);
}

void WorldSession::renderScene(int width, int height, double alpha) {
    if (graphics_.renderer) {
        graphics_.renderer->render(scene_, sceneInput(alpha), graphics_.terrain, width, height);
    }
}

HudInputs WorldSession::hudInputs(int width, int height) const {
    HudInputs in;
    in.width = width;
    in.height = height;
    in.small640 = graphics_.small640;
    in.small320 = graphics_.small320;
    in.brightness = values_.hudBrightness;
    in.wide = values_.hudWide;
    in.goalsPanel = values_.goalsPanel;
    in.paused = values_.paused;
    in.cameraMode = scene_.mode();
    in.viewNotice = scene_.viewNotice();
    in.viewNoticeExpiry = scene_.viewNoticeExpiry();
    in.cameraClock = scene_.cameraClock();
    in.cameraForward = scene_.camera().forward;
    in.cameraUp = scene_.camera().up;
    in.gl = graphics_.gl;
    return in;
}

void WorldSession::drawHud(int width, int height) {
    Canvas2D* canvas = graphics_.hud;
    if (!canvas || !canvas->initialised() || !graphics_.small640 || !graphics_.small320) {
        return;
    }
    HudInputs in = hudInputs(width, height);
    if (values_.frameRateText.empty()) {
        vtr::drawHud(*canvas, world_, in);
        return;
    }
    // The frame rate goes into the HUD's own canvas before it is shown: no second overlay.
    const GlFunctions* gl = in.gl;
    in.gl = nullptr;
    vtr::drawHud(*canvas, world_, in);
    constexpr uint32_t kFrameRateColour = 0xFFFF00;
    canvas->drawText(*graphics_.small640, 8, 8, values_.frameRateText, kFrameRateColour, 1);
    if (gl)
        canvas->present(*gl);
}

// Saving the fresh poses as the previous ones keeps the first frame from sliding units in from
// where they stood before.
void WorldSession::afterLoadOrRestart() {
    // The units keep the hit size of the mission load; the scene frames them by their model's
    // radius, which it holds itself.
    savePreviousPoses();
    targets_->clearCameraInitialised();
}

void WorldSession::savePreviousPoses() {
    if (poses_.units.size() != world_.units.size())
        poses_.units.resize(world_.units.size());
    for (size_t i = 0; i < world_.units.size(); ++i) {
        const sim::Unit& u = world_.units[i];
        poses_.units[i] = {u.x, u.y, u.z, u.heading, u.pitch, u.roll};
    }
    const sim::PlayerFlight& f = world_.human.flight;
    poses_.playerAxes = {f.forward.x, f.forward.y, f.forward.z, f.up.x, f.up.y, f.up.z};
}

void WorldSession::step(const sim::ControlSample& sample) {
    world_.step(sample);
    effects_.step(world_);
    scene_.lookControls(lookKeys_ ? lookKeys_() : LookKeys{});
    // With audio on the events must outlast the step, because soundCues runs once a frame and not
    // once a step.
    if (audio_ && audio_->active())
        audio_->cues().engineSmoothing(world_);
    else if (!keepEvents_)
        world_.events.clear();
}

void WorldSession::frameUpdate(double dt) {
    // The 3D frame places its camera itself with the frame's alpha; a full-screen display
    // still needs the fall-backs (a lost target, the crash) to run.
    if (cameraModeIsFullscreenDisplay()) {
        // Alpha 1 takes the positions of the latest step, as no 3D frame supplies a value here.
        scene_.updateCamera(sceneInput(1.0), dt, scene_.viewNameNotice());
        soundCues(1.0);
    }
}

void WorldSession::soundCues(double alpha) {
    if (!audio_ || !audio_->active()) {
        if (!keepEvents_)
            world_.events.clear();
        return;
    }
    const CameraState& camera = scene_.camera();
    CueView view;
    // The camera stands in metres, the cues work in the World's units.
    view.cameraWu = camera.position / kMetresPerWu;
    view.forward = camera.forward;
    view.up = camera.up;
    view.inside = isInsideMode(scene_.mode());
    if (const sim::Unit* p = world_.player()) {
        const sim::V3 now = sim::World::position(*p);
        view.playerWu = now;
        const auto i = static_cast<size_t>(world_.playerIndex);
        if (i < poses_.units.size()) {
            const sim::V3 before{poses_.units[i][0], poses_.units[i][1], poses_.units[i][2]};
            // The wrapped difference goes the short way across the map's edge, so the sound does
            // not sweep over the whole map there. With 100 before, 104 now and alpha 0.25 the
            // player is heard at 101.
            view.playerWu = before + sim::wrappedDifference(before, now) * alpha;
        }
    }
    view.paused = values_.paused;
    const GoalsState g = goals();
    view.goalsDone = g.required > 0 && g.done >= g.required && !g.failed;
    audio_->cues().frame(world_, view);
}

bool WorldSession::checkEndNotice() {
    if (endNoticeShown_)
        return false;
    const GoalsState g = goals();
    // Without the test for required > 0, a mission with no primary goals (0 of 0) would count as
    // won at once. soundCues applies the same rule, so the two must change together.
    const bool allDone = g.required > 0 && g.done >= g.required && !g.failed;
    if (!allDone && !g.failed)
        return false;
    endNoticeShown_ = true;
    world_.postNotice(image_.textAt(g.failed ? kMissionFailedTextOffset : kGoalsDoneTextOffset),
                      kEndNoticeSeconds);
    return true;
}

bool WorldSession::cameraModeIsFullscreenDisplay() const {
    return targets_->cameraMode() == kFullscreenDisplayCameraMode;
}

bool WorldSession::playerOnGround() const {
    // With no player unit the answer is false, as if in the air.
    const sim::Unit* p = world_.player();
    return p && p->onGround;
}

GoalsState WorldSession::goals() const {
    // Primary goals decide the end of the mission; a failure goal or a crash fails it.
    GoalsState g;
    g.required = world_.counters.goalsRequired[0];
    g.done = world_.counters.goalsDone[0];
    g.failed = world_.counters.goalsDone[3] > 0 || world_.human.flight.crashed != 0;
    return g;
}

void WorldSession::command(FlightCommand command) {
    // Weapons, targets and views go through the replaceable targets object; gear, flaps and
    // auto-level act on the World directly.
    FlightTargets& t = *targets_;
    switch (command) {
        case FlightCommand::CycleWeapon:
            t.nextWeapon(world_);
            break;
        case FlightCommand::NextTarget:
            t.cycleTarget(world_, 1);
            break;
        case FlightCommand::PreviousTarget:
            t.cycleTarget(world_, -1);
            break;
        case FlightCommand::NearestNoseTarget:
            t.targetNearestNose(world_);
            break;
        case FlightCommand::Countermeasures:
            t.releaseCountermeasures(world_);
            break;
        case FlightCommand::Gear:
            sim::toggleGear(world_);
            break;
        case FlightCommand::Flaps:
            sim::toggleFlaps(world_);
            break;
        case FlightCommand::ToggleRadar:
            t.toggleRadar(world_);
            break;
        case FlightCommand::ToggleView12:
            // Any view other than 1 leads back to 1: from 1 to 2, from 2 to 1, and from 5 also to
            // 1.
            t.selectView(t.currentView() == 1 ? 2 : 1, true);
            break;
        case FlightCommand::ToggleAutoLevel:
            sim::toggleAutoLevel(world_);
            break;
    }
}

void WorldSession::setThrottle(int setting) {
    sim::setThrottle(world_, setting);
}

void WorldSession::throttleStep(int direction) {
    sim::throttleStep(world_, direction);
}

SampleInputs WorldSession::sampleInputs(const HeldKeys& keys) const {
    SampleInputs in;
    in.keys = keys;
    in.inverted = values_.invertedElevator;
    in.playerOnGround = playerOnGround();
    return in;
}

}  // namespace vtr

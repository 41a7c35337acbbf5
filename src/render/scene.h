// The scene of a flight on the CPU: the views and their camera, the targets they follow, the
// interpolated poses of every moving object, the player's part poses and the list of model
// instances to draw, in the order they are drawn. No GL here: SceneRenderer draws the list.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/camera.h"
#include "render/model.h"
#include "render/model_draw.h"
#include "render/views.h"
#include "sim/world.h"

namespace vtr {

class Effects;

// Unit poses before the last step (position and heading, pitch, roll) and the player's axes.
struct ScenePoses {
    std::vector<std::array<double, 6>> units;  // x, y, z, heading, pitch, roll
    std::array<double, 6> playerAxes{};        // forward x, y, z, up x, y, z
};

// The model of a name and variant, null when it does not load.
using ModelLookup = std::function<const Model*(const std::string& name, int variant)>;

// Model names the scene draws besides the units.
inline constexpr const char* kPlayerModel = "VTR";
inline constexpr std::array<const char*, 6> kWeaponModels = {"BULLET", "SIDEWIND", "AMRAAM",
                                                             "JDAM",   "AMRAAM",   "SIDEWIND"};
inline constexpr const char* kBulletModel = "BULLET";
inline constexpr const char* kFlareModel = "FLARE";
inline constexpr const char* kChaffModel = "CHAFF";
inline constexpr const char* kExplosionModel = "EX1";
inline constexpr const char* kPilotModelEarly = "PAR_H00A";
inline constexpr const char* kPilotModelLate = "PAR_H00B";

const std::unordered_set<std::string>& wheelParts();    // "WHEEL1".."WHEEL10", "MWEEL1".."MWEEL10"
const std::unordered_set<std::string>& cockpitParts();  // "VTRHUD"

inline constexpr int kPartPoseSlots = 18;
using PartPoseTable = std::array<PartPose, kPartPoseSlots>;
// The player's control surfaces, gear, speed brake and bay doors from the flight state.
PartPoseTable playerPartPoses(const sim::World& world);

// One model instance of the frame (the renderer turns it into its draw item).
struct SceneItem {
    const Model* model = nullptr;
    sim::V3 position{0, 0, 0};  // metres, absolute drawing coordinates (nearest copy)
    Mat3 rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1;
    float startTime = 0;
    const std::unordered_set<std::string>* hiddenParts = nullptr;
    bool polygonOffset = false;
    const PartPoseTable* partPoses = nullptr;
    int frame = -1;
    float shadowHeight = kNoShadow;
};

// What a frame is made from.
struct SceneInput {
    const sim::World* world = nullptr;
    const ScenePoses* poses = nullptr;
    double alpha = 1.0;
    // Terrain height in metres; the World's own height field when empty.
    GroundQuery ground;
    // Appends its debris, wrecks, smoke and craters to the draw list when set.
    const Effects* effects = nullptr;
};

// Ground height in metres of the World's height field at a point in metres.
double worldGroundMetres(const sim::World& world, double xMetres, double zMetres);

class Scene {
public:
    using Announce = ViewSelector::Announce;

    // Selects a view (keys, controller, camera fall-backs); true when it changed.
    bool selectView(const sim::World& world, int view, bool announce, const Announce& show);
    // A mission start puts view 1 on its first sub-view; a restart puts view 1 back without
    // turning it to its other sub-view. Between begin and end the keys' selectView(1, …) call
    // lands as a fresh selection; end selects view 1 quietly if nobody did.
    void beginViewReset(bool firstSubView);
    void endViewReset();
    void clearCameraInitialised() { views_.camera().initialised = false; }
    void resetLook();

    // Every simulation step.
    void lookControls(const LookKeys& keys) { vtr::lookControls(views_.camera(), mode(), keys); }
    // Every displayed frame, before drawing; advances the camera clock by dt.
    void updateCamera(const SceneInput& in, double dt, const Announce& show);
    // The view-name notice: the name, shown until 10 s of camera clock from now. The camera
    // clock runs on frame time, so the notice also times out while the game is paused.
    void showViewName(const std::string& name);
    const std::string& viewNotice() const { return viewNotice_; }
    double viewNoticeExpiry() const { return viewNoticeExpiry_; }
    double cameraClock() const { return cameraClock_; }
    // The announcement that shows the name as the view-name notice.
    Announce viewNameNotice() {
        return [this](const std::string& name) { showViewName(name); };
    }
    // Model ids of the units, resolved once per mission (units never change order).
    void resolveModels(const sim::World& world, const ModelLookup& lookup);
    // The frame's instances in drawing order: units, player, missiles, pilot, bullets,
    // countermeasures, explosions, effects.
    void buildDrawList(const SceneInput& in, std::vector<SceneItem>& out);
    // The cockpit interior at the player's interpolated pose, or nothing.
    std::optional<SceneItem> cockpitItem(const SceneInput& in) const;
    // In an inside view other than the full view, with the player not crashed.
    bool wantsCockpit(const sim::World& world) const;

    std::optional<CameraTarget> findTarget(const SceneInput& in, ViewTarget kind) const;
    bool hasTarget(const sim::World& world, ViewTarget kind) const;

    int currentView() const { return views_.current(); }
    int mode() const { return views_.mode(); }
    const ViewSelector& views() const { return views_; }
    const CameraState& camera() const { return views_.camera(); }
    CameraState& camera() { return views_.camera(); }
    sim::V3 cameraWu() const { return views_.camera().position / kMetresPerWu; }
    const PartPoseTable& partPoses() const { return poses_; }

private:
    Pose unitPose(const SceneInput& in, size_t index) const;
    // A unit's size for the cameras: its model's radius (the unit's own without a model).
    double unitSize(const sim::World& world, size_t index) const;
    void playerAxes(const SceneInput& in, sim::V3& forward, sim::V3& up) const;
    sim::V3 placed(const sim::V3& positionWu) const;
    double groundAt(const SceneInput& in, const sim::V3& metres) const;
    const Model* model(const std::string& name, int variant = -1);

    ViewSelector views_;
    PartPoseTable poses_{};
    ModelLookup lookup_;
    std::vector<const Model*> unitModels_;
    bool resetPending_ = false;
    std::string viewNotice_;
    double viewNoticeExpiry_ = 0;
    double cameraClock_ = 0;
};

}  // namespace vtr

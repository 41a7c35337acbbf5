/*
 * Turns the simulated world into a camera placement and a list of model instances for one frame.
 * resolveModels keeps one model pointer per unit, updateCamera moves the camera to the target of
 * the selected view, and buildDrawList and cockpitItem then place objects relative to that camera,
 * so the camera has to be updated first. Where poses of the previous step are given, units and the
 * player's axes are blended towards the current step by in.alpha. World positions are in wu, while
 * cameras and draw items work in metres.
 */
#include "render/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/effects.h"
#include "sim/torus.h"

namespace vtr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPeriodMetres = 319605.97;
constexpr double kShadowReach = 4000.0;     // metres above the ground
constexpr double kOnGroundLift = 0.35;      // metres
constexpr double kPilotEarlySeconds = 2.0;  // the opening canopy, then the full one
constexpr double kPilotSize = 2.0;

std::unordered_set<std::string> makeWheelParts() {
    std::unordered_set<std::string> v;
    for (int i = 1; i <= 10; ++i)
        v.insert("WHEEL" + std::to_string(i));
    for (int i = 1; i <= 10; ++i)
        v.insert("MWEEL" + std::to_string(i));
    return v;
}

bool pilotInAir(const sim::World& w) {
    return w.human.flight.parachuteActive != 0;
}

// validUnit is tested first, so callers may pass an index that refers to no unit, such as the -1
// from wingmanIndex.
bool liveUnit(const sim::World& w, int32_t i) {
    return w.validUnit(i) && !w.units[i].destroyed;
}

// Takes the first living aircraft in unit order that follows the player. The playerIndex test
// keeps a leader of -1 from matching when there is no player.
int32_t wingmanIndex(const sim::World& w) {
    for (size_t i = 0; i < w.units.size(); ++i) {
        const sim::Unit& u = w.units[i];
        if (u.category == sim::kCategoryAircraft && !u.destroyed && w.playerIndex >= 0 &&
            u.leader == w.playerIndex)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Searches from the back, so of several live missiles the one latest in the list is followed. The
// result points into w.missiles and must not be kept once that list changes.
const sim::Missile* playerMissile(const sim::World& w) {
    for (auto it = w.missiles.rbegin(); it != w.missiles.rend(); ++it) {
        if (!it->dead && w.playerIndex >= 0 && it->owner == w.playerIndex)
            return &*it;
    }
    return nullptr;
}

// Starts from 0, so the result is never positive: a model whose parts all lie above its origin
// counts as reaching down to the origin.
float lowestOf(const Model& m) {
    float lowest = 0;
    for (const auto& [name, y] : m.lowestY)
        lowest = std::min(lowest, y);
    return lowest;
}

}  // namespace

const std::unordered_set<std::string>& wheelParts() {
    // Draw items hold a pointer to this set, so it is built once and lives until the program ends.
    static const std::unordered_set<std::string> parts = makeWheelParts();
    return parts;
}

const std::unordered_set<std::string>& cockpitParts() {
    static const std::unordered_set<std::string> parts = {"VTRHUD"};
    return parts;
}

// Slots are addressed by number and those not set here keep the default pose. Paired slots take
// opposite signs so that the two sides mirror each other, as with r in slots 1 and 2.
PartPoseTable playerPartPoses(const sim::World& world) {
    const sim::PlayerFlight& f = world.human.flight;
    const float r = static_cast<float>(f.stickX * kPi / 1024);
    const float p = static_cast<float>(f.stickY * kPi / 2048);
    const float fa = static_cast<float>(f.flapsPosition * 15 * kPi / 4096);
    const float fb = static_cast<float>(f.flapsPosition * 5 * kPi / 4096);
    // A gear position of 64 gives 64π/128, a quarter turn, and from that value on gearUp hides the
    // three gear slots.
    const float g = static_cast<float>(f.gearPosition * kPi / 128);
    const float s = static_cast<float>(f.airBrakePosition * 35 * kPi / 4096);
    const float d = static_cast<float>(world.human.bayDoor * kPi / 64);
    const bool gearUp = f.gearPosition >= 64;
    const bool bayShut = world.human.bayDoor == 0;
    PartPoseTable t{};
    t[1] = {0, -r, -r / 4, false};
    t[2] = {0, r, -r / 4, false};
    t[3] = {0, fa, fb, false};
    t[4] = {0, fa, -fb, false};
    t[5] = {0, -p, 0, false};
    // 25600 / 256 = 100 still hides the part, 25856 / 256 = 101 shows it.
    t[8].hidden = f.throttleActual / 256 <= 100;  // the flame shows only on afterburner
    t[9] = {0, g, 0, gearUp};
    t[10] = {0, 0, g, gearUp};
    t[11] = {0, 0, -g, gearUp};
    t[12] = {0, -s, 0, f.airBrakePosition == 0};
    t[13] = {0, 0, 0, bayShut};
    t[14] = {0, 0, -d, bayShut};
    t[15] = {0, 0, d, bayShut};
    // Slot 17 is the counterpart of slots 13 to 15: it shows with the doors at 0 and disappears as
    // soon as they begin to open, when the other three appear.
    t[17] = {0, 0, 0, world.human.bayDoor > 0};
    return t;
}

double worldGroundMetres(const sim::World& world, double xMetres, double zMetres) {
    const sim::HeightField& field = world.heights ? *world.heights : world.terrain;
    // Ten periods ahead keeps fmod's argument positive for any nearby copy.
    const double x = std::fmod(xMetres + 10 * kPeriodMetres, kPeriodMetres);
    const double z = std::fmod(zMetres + 10 * kPeriodMetres, kPeriodMetres);
    if (!(x >= 0 && z >= 0))
        return 0;  // NaN or a coordinate beyond ten periods
    return field.heightMetres(x, z);
}

// ---- Views ----

bool Scene::hasTarget(const sim::World& w, ViewTarget kind) const {
    // These conditions match the cases in which findTarget returns a target. Keep the two in step,
    // or a view could be selected that the camera then cannot follow.
    switch (kind) {
        case ViewTarget::Player:
            return pilotInAir(w) || liveUnit(w, w.playerIndex);
        case ViewTarget::Wingman:
            return wingmanIndex(w) >= 0;
        case ViewTarget::Missile:
            return playerMissile(w) != nullptr;
        case ViewTarget::Target:
            return liveUnit(w, w.human.lockedTarget);
    }
    return false;
}

bool Scene::selectView(const sim::World& world, int view, bool announce, const Announce& show) {
    resetPending_ = false;
    return views_.select(
        view, announce, [&](ViewTarget k) { return hasTarget(world, k); }, show);
}

void Scene::beginViewReset(bool firstSubView) {
    views_.detach(firstSubView);
    resetPending_ = true;
}

void Scene::endViewReset() {
    if (views_.detached()) {
        views_.select(
            kCockpitView, false, [](ViewTarget) { return true; }, nullptr);
    }
    resetPending_ = false;
}

void Scene::resetLook() {
    CameraState& c = views_.camera();
    c.lookYaw = c.lookPitch = c.yawRate = c.pitchRate = 0;
}

// ---- Poses ----

Pose Scene::unitPose(const SceneInput& in, size_t index) const {
    const sim::Unit& u = in.world->units[index];
    const Pose current{{u.x, u.y, u.z}, u.heading, u.pitch, u.roll};
    // Without stored poses, or for a unit beyond the stored list, there is nothing to blend from
    // and the current pose is used unblended.
    if (!in.poses || index >= in.poses->units.size())
        return current;
    const auto& p = in.poses->units[index];
    return interpolatePose({{p[0], p[1], p[2]}, p[3], p[4], p[5]}, current, in.alpha);
}

void Scene::playerAxes(const SceneInput& in, sim::V3& forward, sim::V3& up) const {
    const sim::PlayerFlight& f = in.world->human.flight;
    // Both branches start from the flight's own axes; only the second blends them with those
    // stored before the last step.
    if (!in.poses) {
        forward = sim::normalize(f.forward);
        up = sim::normalize(f.up);
        return;
    }
    const auto& a = in.poses->playerAxes;
    forward = interpolateAxis({a[0], a[1], a[2]}, f.forward, in.alpha);
    up = interpolateAxis({a[3], a[4], a[5]}, f.up, in.alpha);
}

double Scene::unitSize(const sim::World& w, size_t index) const {
    // The cameras frame a unit by its model's size; its hit size is the simulation's own.
    if (index < unitModels_.size() && unitModels_[index])
        return unitModels_[index]->radius;
    return w.units[index].radius;
}

std::optional<CameraTarget> Scene::findTarget(const SceneInput& in, ViewTarget kind) const {
    const sim::World& w = *in.world;
    // Yields nothing for a missing or destroyed unit, so the callers below can pass an index
    // unchecked.
    auto ofUnit = [&](int32_t i) -> std::optional<CameraTarget> {
        if (!liveUnit(w, i))
            return std::nullopt;
        const Pose p = unitPose(in, static_cast<size_t>(i));
        return CameraTarget{
            p.position, p.heading, p.pitch, p.roll, unitSize(w, static_cast<size_t>(i)), false};
    };
    switch (kind) {
        case ViewTarget::Player:
            // Once the parachute is active the player's target is the pilot, with level pitch and
            // roll and a fixed size, and no longer the aircraft.
            if (pilotInAir(w)) {
                return CameraTarget{w.human.flight.pilotPosition,
                                    w.human.flight.pilotHeading,
                                    0,
                                    0,
                                    kPilotSize,
                                    false};
            }
            return ofUnit(w.playerIndex);
        case ViewTarget::Wingman:
            return ofUnit(wingmanIndex(w));
        case ViewTarget::Missile:
            if (const sim::Missile* m = playerMissile(w)) {
                // The last field is true for a missile and false for the other targets.
                return CameraTarget{{m->x, m->y, m->z}, m->heading, m->pitch, 0, 1.0, true};
            }
            return std::nullopt;
        case ViewTarget::Target:
            return ofUnit(w.human.lockedTarget);
    }
    return std::nullopt;
}

// ---- Camera ----

void Scene::showViewName(const std::string& name) {
    viewNotice_ = name;
    viewNoticeExpiry_ = cameraClock_ + kViewNameSeconds;
}

void Scene::updateCamera(const SceneInput& in, double dt, const Announce& show) {
    const sim::World& w = *in.world;
    // A zero, negative or NaN dt leaves the clock where it is, so it never runs backwards.
    if (dt > 0)
        cameraClock_ += dt;
    // Closes a view reset that no selection has ended, so that a view is selected before its mode
    // and target are read below.
    if (views_.detached())
        endViewReset();
    CameraState& cam = views_.camera();
    const bool crashedInPlace = w.human.flight.crashed != 0 && w.human.flight.controlLock == 0;
    // Under the parachute, views up to kCockpitView, modes below kModeChase, padlock and display
    // give way to the full view, while the other views stay as chosen. The test passed to select
    // accepts every target, and the null announcer keeps the switch silent.
    if (pilotInAir(w)) {
        const int m = views_.mode();
        if (views_.current() <= kCockpitView || m < kModeChase || m == kModePadlock ||
            m == kModeDisplay) {
            views_.select(
                kFullView, false, [](ViewTarget) { return true; }, nullptr);
        }
    } else if (crashedInPlace) {
        if (views_.current() != kFullView) {
            views_.select(
                kFullView, false, [](ViewTarget) { return true; }, nullptr);
        }
        // After a crash the camera is placed once and then stays there. Clearing initialised
        // allows one more placement.
        if (cam.initialised)
            return;
    }
    std::optional<CameraTarget> target = findTarget(in, viewTable()[views_.current()].target);
    if (!target) {
        // The wreck or the player's unit still gives the camera a place to look from.
        if (!crashedInPlace)
            selectView(w, kCockpitView, true, show);
        target = findTarget(in, ViewTarget::Player);
        // findTarget refuses a destroyed unit. Here the player's unit is read directly, so its
        // last position can still serve.
        if (!target && w.player()) {
            const Pose p = unitPose(in, static_cast<size_t>(w.playerIndex));
            target = CameraTarget{p.position,
                                  p.heading,
                                  p.pitch,
                                  p.roll,
                                  unitSize(w, static_cast<size_t>(w.playerIndex)),
                                  false};
        }
        if (!target)
            return;
    }
    const int m = views_.mode();
    if (isInsideMode(m)) {
        sim::V3 f, u;
        playerAxes(in, f, u);
        std::optional<sim::V3> padlock;
        // The padlock position is passed only while the locked unit is alive; otherwise
        // placeInside receives a null pointer.
        if (m == kModePadlock && liveUnit(w, w.human.lockedTarget)) {
            padlock = unitPose(in, static_cast<size_t>(w.human.lockedTarget)).position;
        }
        placeInside(cam, m, *target, f, u, padlock ? &*padlock : nullptr, dt);
    } else {
        GroundQuery ground = in.ground;
        // The fallback captures w by reference, which is enough because ground is local to this
        // call.
        if (!ground)
            ground = [&w](double x, double z) { return worldGroundMetres(w, x, z); };
        placeOutside(cam, m, *target, ground);
    }
    cam.initialised = true;
}

// ---- Draw list ----

void Scene::resolveModels(const sim::World& world, const ModelLookup& lookup) {
    lookup_ = lookup;
    // The list runs parallel to world.units, with null for a unit that has no model. It is filled
    // before the early return, so its size matches even without a lookup.
    unitModels_.assign(world.units.size(), nullptr);
    if (!lookup_)
        return;
    for (size_t i = 0; i < world.units.size(); ++i) {
        unitModels_[i] = lookup_(world.units[i].name, -1);
    }
}

const Model* Scene::model(const std::string& name, int variant) {
    return lookup_ ? lookup_(name, variant) : nullptr;
}

// Adds the wrapped offset from the camera to the camera's own position, so an object just across
// the world's edge is drawn beside the camera and not a whole period away.
sim::V3 Scene::placed(const sim::V3& positionWu) const {
    const CameraState& c = views_.camera();
    return c.position + wrappedOffset(cameraWu(), positionWu) * kMetresPerWu;
}

double Scene::groundAt(const SceneInput& in, const sim::V3& metres) const {
    return in.ground ? in.ground(metres.x, metres.z)
                     : worldGroundMetres(*in.world, metres.x, metres.z);
}

bool Scene::wantsCockpit(const sim::World& world) const {
    const CameraState& c = views_.camera();
    return c.inside && views_.mode() != kModeFullView && world.human.flight.crashed == 0;
}

void Scene::buildDrawList(const SceneInput& in, std::vector<SceneItem>& out) {
    out.clear();
    const sim::World& w = *in.world;
    const CameraState& cam = views_.camera();
    poses_ = playerPartPoses(w);

    // Catches a changed number of units, since the loop below indexes both lists with i. Passing
    // lookup_ to a method that assigns it is harmless: std::function allows self-assignment.
    if (unitModels_.size() != w.units.size())
        resolveModels(w, lookup_);
    for (size_t i = 0; i < w.units.size(); ++i) {
        const sim::Unit& u = w.units[i];
        // The player's own unit is drawn further down with its axes and part poses.
        if (u.destroyed || u.isPlayer || unitModels_[i] == nullptr)
            continue;
        const Pose p = unitPose(in, i);
        SceneItem item;
        item.model = unitModels_[i];
        item.position = placed(p.position);
        item.rotation = rotationFromAngles(p.heading, p.pitch, p.roll);
        const bool scenery = u.category == sim::kCategoryScenery;
        const bool airborne = u.category == sim::kCategoryAircraft && !u.onGround;
        if (airborne)
            item.hiddenParts = &wheelParts();
        item.polygonOffset = scenery;
        if (!scenery) {
            const double ground = groundAt(in, item.position);
            if (!airborne) {
                // Lifts the model until its lowest point touches the ground: at ground 100 and
                // lowest point -1.5, y is at least 101.5. A unit already higher is left alone.
                item.position.y = std::max(item.position.y, ground - lowestOf(*item.model));
            }
            // From 4000 m above the ground upwards the item keeps its default kNoShadow. Scenery
            // never gets here and casts no shadow through this field.
            if (item.position.y - ground < kShadowReach)
                item.shadowHeight = float(ground);
        }
        out.push_back(item);
    }

    const sim::Unit* player = w.player();
    // After an ejection the unit is destroyed without the crash flag: its wreck belongs to the
    // effects, like that of any other destroyed unit.
    if (player && !player->destroyed && !cam.inside && w.human.flight.crashed == 0) {
        if (const Model* m = model(kPlayerModel, -1)) {
            sim::V3 f, u;
            playerAxes(in, f, u);
            SceneItem item;
            item.model = m;
            item.position = placed(unitPose(in, static_cast<size_t>(w.playerIndex)).position);
            if (player->onGround)
                item.position.y += kOnGroundLift;
            item.rotation = rotationFromAxes(f, u);
            // Points at the member table refilled at the top of this method, so the item is valid
            // only as long as this Scene, and shows the poses of the latest call.
            item.partPoses = &poses_;
            item.shadowHeight = static_cast<float>(groundAt(in, item.position));
            out.push_back(item);
        }
    }

    for (const sim::Missile& ms : w.missiles) {
        // The weapon number indexes kWeaponModels directly, so values outside 0 to 5 are skipped.
        if (ms.dead || ms.weapon < 0 || ms.weapon >= static_cast<int32_t>(kWeaponModels.size()))
            continue;
        if (const Model* m = model(kWeaponModels[static_cast<size_t>(ms.weapon)])) {
            SceneItem item;
            item.model = m;
            item.position = placed({ms.x, ms.y, ms.z});
            item.rotation = rotationFromAngles(ms.heading, ms.pitch, 0);
            out.push_back(item);
        }
    }

    if (pilotInAir(w)) {
        // With an ejection at 100 s, 101.9 s still gives the early model and 102 s the late one.
        const bool early = w.missionTime - w.human.flight.ejectionTime < kPilotEarlySeconds;
        if (const Model* m = model(early ? kPilotModelEarly : kPilotModelLate)) {
            SceneItem item;
            item.model = m;
            item.position = placed(w.human.flight.pilotPosition);
            item.rotation = rotationFromAngles(w.human.flight.pilotHeading, 0, 0);
            out.push_back(item);
        }
    }

    // The model is looked up once for all bullets, and not at all when there are none.
    if (const Model* m = w.bullets.empty() ? nullptr : model(kBulletModel)) {
        for (const sim::Bullet& b : w.bullets) {
            const sim::V3 d = sim::normalize({b.vx, b.vy, b.vz});
            SceneItem item;
            item.model = m;
            item.position = placed({b.x, b.y, b.z});
            // Heading and pitch come from the direction of flight: (1, 0, 0) gives heading π/2 and
            // pitch 0. Rounding can push d.y slightly past 1, where asin would return NaN, hence
            // the clamp.
            item.rotation =
                rotationFromAngles(std::atan2(d.x, d.z), std::asin(std::clamp(d.y, -1.0, 1.0)), 0);
            out.push_back(item);
        }
    }

    const Model* flare = w.countermeasures.empty() ? nullptr : model(kFlareModel);
    const Model* chaff = w.countermeasures.empty() ? nullptr : model(kChaffModel);
    for (const sim::Countermeasure& c : w.countermeasures) {
        // Type 1 is chaff and every other value is drawn as a flare. If one of the two models is
        // missing, the other is still drawn.
        const Model* m = c.type == 1 ? chaff : flare;
        if (!m)
            continue;
        SceneItem item;
        item.model = m;
        item.position = placed({c.x, c.y, c.z});
        item.rotation = rotationFacing(cam.position, item.position);
        item.startTime = c.releaseTime;
        out.push_back(item);
    }

    if (const Model* m = w.blasts.empty() ? nullptr : model(kExplosionModel)) {
        for (const sim::Blast& b : w.blasts) {
            SceneItem item;
            item.model = m;
            item.position = placed({b.x, b.y, b.z});
            // Turned towards the camera, so the item has to be positioned first.
            item.rotation = rotationFacing(cam.position, item.position);
            item.scale = b.size;
            item.startTime = b.startTime;
            out.push_back(item);
        }
    }

    if (in.effects) {
        // Hands the effects the same placing and turning rules as the items above. The callbacks
        // refer to this Scene and its camera, so they must not outlive them.
        EffectDrawContext c;
        c.place = [this](const sim::V3& wu) { return placed(wu); };
        c.facing = [&cam](const sim::V3& metres) { return rotationFacing(cam.position, metres); };
        c.angles = [](double h, double p, double r) { return rotationFromAngles(h, p, r); };
        c.wheels = &wheelParts();
        in.effects->addDrawItems(w, unitModels_, c, out);
    }
}

std::optional<SceneItem> Scene::cockpitItem(const SceneInput& in) const {
    const sim::World& w = *in.world;
    const sim::Unit* player = w.player();
    // Needs an inside camera, while buildDrawList adds the player's model only for an outside one,
    // so the two are never drawn for the same camera state.
    if (!player || !lookup_ || !wantsCockpit(w))
        return std::nullopt;
    // Asks for variant 0, where the outside view asks for -1.
    const Model* m = lookup_(kPlayerModel, 0);
    if (!m)
        return std::nullopt;
    sim::V3 f, u;
    playerAxes(in, f, u);
    SceneItem item;
    item.model = m;
    item.position = placed(unitPose(in, static_cast<size_t>(w.playerIndex)).position);
    item.rotation = rotationFromAxes(f, u);
    item.hiddenParts = &cockpitParts();
    return item;
}

}  // namespace vtr

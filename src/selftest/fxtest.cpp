#include "selftest/fxtest.h"

#include <cmath>
#include <cstdio>

#include "selftest/self_test_flight.h"
#include "sim/torus.h"
#include "sim/weapons.h"

namespace vtr {
namespace {

// Outside the player's aircraft, so that no cockpit covers the picture.
constexpr int kOutsideView = 2;
constexpr double kCameraBack = 9;  // wu from the subject, along x and z each
constexpr double kCameraUp = 4;    // wu above the subject
constexpr double kLiftForFall = 40;
// The falling wreck is seen from farther off, so that the burst in the air and the ground below
// are both in the picture.
constexpr double kFallCameraSide = 60;
constexpr double kFallAhead = 18;
constexpr double kDivePitch = -0.6;
constexpr int kTrailSteps = 30;
// The trail's cameras, in wu from the missile's head: beside it, looking at the trail just behind
// the missile, and behind it above its path, looking at the missile along the trail.
constexpr double kTrailSide = 14;
constexpr double kTrailSideBack = 14;
constexpr double kTrailLookBack = 9;
constexpr double kTrailBehind = 26;
constexpr double kTrailAbove = 2;
constexpr double kTrailBelow = 3;  // beside and a little below: the trail against the sky

enum Subject { kAircraft, kGroundUnit, kStructure, kShip };
constexpr const char* kSubjectNames[] = {"aircraft", "ground unit", "structure", "ship"};

void aimCamera(CameraState& cam, const sim::V3& eyeWu, const sim::V3& atWu) {
    cam.position = eyeWu * kMetresPerWu;
    const sim::V3 d = sim::wrappedDifference(eyeWu, atWu);
    cam.forward = sim::normalize(d);
    sim::V3 up = sim::V3{0, 1, 0} - cam.forward * cam.forward.y;
    cam.up = sim::length(up) < 1e-4 ? sim::V3{0, 0, 1} : sim::normalize(up);
    cam.initialised = true;
}

// The first live unit of each subject; a structure standing at sea level counts as a ship.
int32_t findSubject(const sim::World& w, Subject subject) {
    for (size_t i = 0; i < w.units.size(); ++i) {
        const sim::Unit& u = w.units[i];
        if (u.destroyed || u.isPlayer)
            continue;
        const bool atSea = w.groundHeight(u.x, u.z) <= 0;
        const bool match = subject == kAircraft     ? u.category == sim::kCategoryAircraft
                           : subject == kGroundUnit ? u.category == sim::kCategoryGround
                                                    : u.category == sim::kCategoryStructure &&
                                                          atSea == (subject == kShip);
        if (match)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string counts(const SelfTestFlight& s) {
    const Effects& e = s.effects();
    char line[256];
    std::snprintf(line, sizeof line,
                  "bursts %zu, thrown %zu, smoking %zu, fires %zu, smoke %zu, puffs %zu, "
                  "wrecks %zu, craters %zu, blasts %zu",
                  e.count(kParticleDebrisBurst), e.count(kParticleFlyingDebris),
                  e.count(kParticleSmokingDebris), e.count(kParticleFire), e.count(kParticleSmoke),
                  e.count(kParticlePuff), e.wrecks().size(), e.craters().size(),
                  s.world().blasts.size());
    return line;
}

void step(SelfTestFlight& session) {
    session.savePreviousPoses();
    session.step(sim::ControlSample{});
}

}  // namespace

std::string fxTestFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "fxtest_%02d.bmp", number);
    return name;
}

std::vector<FxTestShot> takeFxTestShots(SelfTestFlight& session,
                                        const std::function<bool(const std::string&)>& capture) {
    for (int i = 0; i < kFxTestLeadSteps; ++i)
        step(session);
    sim::World& w = session.world();
    Scene& scene = session.scene();
    scene.selectView(w, kOutsideView, false, {});
    std::vector<FxTestShot> shots;
    int number = 0;
    auto shoot = [&](const std::string& what, int steps) {
        FxTestShot shot{fxTestFileName(++number), what, steps, counts(session)};
        if (capture(shot.file))
            shots.push_back(std::move(shot));
    };

    // A heat-seeking missile with nothing to chase flies straight on and leaves its trail,
    // pictured from beside and then from behind.
    if (const sim::Unit* p = w.player()) {
        const sim::V3 start = sim::World::position(*p) + sim::V3{0, 40, 0};
        sim::Missile m;
        m.weapon = 1;
        m.owner = -1;
        m.x = start.x;
        m.y = start.y;
        m.z = start.z;
        m.heading = p->heading + 1.2;
        m.life = 400;
        const size_t slot = w.missiles.size();
        w.missiles.push_back(m);
        for (int s = 1; s <= kTrailSteps; ++s)
            step(session);
        // Later missiles join at the end; one that ends its flight is removed.
        if (slot < w.missiles.size() && w.missiles[slot].owner == -1 &&
            w.missiles[slot].weapon == m.weapon) {
            const sim::Missile& flying = w.missiles[slot];
            const sim::V3 head{flying.x, flying.y, flying.z};
            const sim::V3 path = sim::wrappedDifference(start, head);
            const double length = std::max(sim::length(path), 1.0);
            const sim::V3 along = path * (1.0 / length);
            const sim::V3 side = sim::normalize(sim::V3{along.z, 0, -along.x});
            const sim::V3 up{0, 1, 0};
            aimCamera(scene.camera(),
                      head - along * kTrailSideBack + side * kTrailSide - up * kTrailBelow,
                      head - along * kTrailLookBack);
            shoot("trail from beside", kTrailSteps);
            aimCamera(scene.camera(), head - along * kTrailBehind + side * 1.5 + up * kTrailAbove,
                      head);
            shoot("trail from behind", kTrailSteps);
        }
    }

    for (Subject subject : {kAircraft, kGroundUnit, kStructure, kShip}) {
        const int32_t index = findSubject(w, subject);
        if (index < 0)
            continue;
        sim::Unit& u = w.units[static_cast<size_t>(index)];
        if (subject == kAircraft) {
            // In the air, so that its wreck falls: slow and diving, so that the fall stays in the
            // picture.
            u.onGround = 0;
            u.y = w.groundHeight(u.x, u.z) + kLiftForFall;
            u.speed = 0;
            u.pitch = kDivePitch;
            u.roll = 0;
        }
        const sim::V3 at = sim::World::position(u);
        const double ground = w.groundHeight(at.x, at.z);
        if (subject == kAircraft) {
            // From the side, level with the middle of the fall, which runs ahead of the unit.
            const sim::V3 ahead{std::sin(u.heading), 0, std::cos(u.heading)};
            const sim::V3 side{ahead.z, 0, -ahead.x};
            const sim::V3 middle{at.x, ground + kLiftForFall * 0.5, at.z};
            aimCamera(scene.camera(), middle + ahead * kFallAhead + side * kFallCameraSide,
                      middle + ahead * kFallAhead);
        } else {
            aimCamera(scene.camera(),
                      {at.x - kCameraBack, std::max(at.y, ground) + kCameraUp, at.z - kCameraBack},
                      at);
        }
        sim::destroy(w, index, at, -1);
        const std::string what = std::string(kSubjectNames[subject]) + " " + u.name;
        int done = 0;
        for (int moment : kFxTestMoments) {
            for (; done < moment; ++done)
                step(session);
            shoot(what, moment);
        }
    }
    return shots;
}

std::string fxTestReport(const SelfTestFlight& session, const std::vector<FxTestShot>& shots) {
    const EffectModels& m = session.effects().models();
    const Model* present[] = {m.debris, m.trail, m.smoke, m.flames, m.flyingDebris, m.crater};
    std::string out = "models:";
    for (size_t i = 0; i < kEffectModelNames.size(); ++i)
        out += std::string(" ") + kEffectModelNames[i] + (present[i] ? " yes" : " no");
    out += "\n";
    for (const FxTestShot& s : shots)
        out += s.file + ", " + s.what + ", step " + std::to_string(s.step) + ": " + s.counts + "\n";
    return out;
}

}  // namespace vtr

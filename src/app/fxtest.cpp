/*
 * Stages visual effects in a running session, photographs them at set moments and reports what was
 * alive in each picture. takeFxTestShots lets the world run for a while, then sends a missile
 * across the view and destroys one unit of each category, stepping the simulation between
 * pictures. Its shoot lambda names the file, samples the effect counts and passes the file name to
 * the capture callback. The scenes share one session, so a later one starts with whatever the
 * earlier ones left in the world. fxTestReport turns the kept shots into text.
 */
#include "app/fxtest.h"

#include <cmath>
#include <cstdio>

#include "app/world_session.h"
#include "sim/torus.h"
#include "sim/weapons.h"

namespace vtr {
namespace {

// Outside the player's aircraft, so that no cockpit covers the picture.
constexpr int kOutsideView = 2;
constexpr double kCameraBack = 9;  // wu from the subject, along x and z each
constexpr double kCameraUp = 4;    // wu above the subject
// Added to the ground height under the aircraft before it is destroyed, in the same units as its
// y.
constexpr double kLiftForFall = 40;
constexpr const char* kCategoryNames[] = {"aircraft", "ground unit", "structure"};

// Both points are in world units; only the stored position is converted to metres, since the
// direction is normalised. The difference is the wrapped one, so a subject across the world's edge
// is still faced the short way.
void aimCamera(CameraState& cam, const sim::V3& eyeWu, const sim::V3& atWu) {
    cam.position = eyeWu * kMetresPerWu;
    const sim::V3 d = sim::wrappedDifference(eyeWu, atWu);
    cam.forward = sim::normalize(d);
    // World up minus its part along the view. Looking straight down, forward is (0,-1,0) and
    // nothing is left of it, so the z axis serves as up instead of normalising a zero vector.
    sim::V3 up = sim::V3{0, 1, 0} - cam.forward * cam.forward.y;
    cam.up = sim::length(up) < 1e-4 ? sim::V3{0, 0, 1} : sim::normalize(up);
    cam.initialised = true;
}

std::string counts(const WorldSession& s) {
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

void step(WorldSession& session) {
    // Must come before the step, or the saved poses would already be the new ones.
    session.savePreviousPoses();
    session.step(sim::ControlSample{});
}

}  // namespace

std::string fxTestFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "fxtest_%02d.bmp", number);
    return name;
}

std::vector<FxTestShot> takeFxTestShots(WorldSession& session,
                                        const std::function<bool(const std::string&)>& capture) {
    for (int i = 0; i < kFxTestLeadSteps; ++i)
        step(session);
    sim::World& w = session.world();
    Scene& scene = session.scene();
    scene.selectView(w, kOutsideView, false, {});
    std::vector<FxTestShot> shots;
    int number = 0;
    // The number advances even when the capture fails, so a failure leaves a gap: if 03 fails, the
    // next picture is still 04 and the list lacks 03. The counts are taken before the capture
    // runs.
    auto shoot = [&](const std::string& what, int steps) {
        FxTestShot shot{fxTestFileName(++number), what, steps, counts(session)};
        if (capture(shot.file))
            shots.push_back(std::move(shot));
    };

    // A heat-seeking missile with nothing to chase crosses the view and leaves its trail.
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
        w.missiles.push_back(m);
        // The camera stands 0.4 rad to one side of the player's heading and the missile flies 1.2
        // rad to the other, 1.6 rad apart, so its path runs nearly square to the line from the
        // camera to the start.
        const sim::V3 side{std::sin(p->heading - 0.4), 0, std::cos(p->heading - 0.4)};
        aimCamera(scene.camera(), start + side * 30 + sim::V3{0, 4, 0},
                  start + directionFrom(m.heading, 0) * 25);
        for (int s = 1; s <= 30; ++s)
            step(session);
        shoot("trail", 30);
    }

    for (int category = 0; category <= 2; ++category) {
        int32_t index = -1;
        // Takes the first living unit of the category other than the player; a category without
        // one is skipped and uses up no file number.
        for (size_t i = 0; i < w.units.size() && index < 0; ++i) {
            const sim::Unit& u = w.units[i];
            if (!u.destroyed && !u.isPlayer && u.category == category)
                index = static_cast<int32_t>(i);
        }
        if (index < 0)
            continue;
        sim::Unit& u = w.units[static_cast<size_t>(index)];
        if (category == sim::kCategoryAircraft) {
            // In the air, so that its wreck falls.
            u.onGround = 0;
            u.y = w.groundHeight(u.x, u.z) + kLiftForFall;
        }
        const sim::V3 at = sim::World::position(u);
        const double ground = w.groundHeight(at.x, at.z);
        // For an aircraft, aims halfway down so that the fall stays in view: at 50 over ground at
        // 10, the camera looks at 30.
        const sim::V3 look{at.x, category == 0 ? (at.y + ground) / 2 : at.y, at.z};
        const sim::V3 eye{at.x - kCameraBack, std::max(at.y, ground) + kCameraUp,
                          at.z - kCameraBack};
        aimCamera(scene.camera(), category == 0 ? eye + sim::V3{-25, 10, -25} : eye, look);
        sim::destroy(w, index, at, -1);
        const std::string what = std::string(kCategoryNames[category]) + " " + u.name;
        int done = 0;
        // Moments count steps since the destruction, and done carries over between them: 5 then 20
        // would run 5 and then 15 steps. The list must ascend, or a shot would be labelled with a
        // step already passed.
        for (int moment : kFxTestMoments) {
            for (; done < moment; ++done)
                step(session);
            shoot(what, moment);
        }
    }
    return shots;
}

std::string fxTestReport(const WorldSession& session, const std::vector<FxTestShot>& shots) {
    const EffectModels& m = session.effects().models();
    // Paired by index with kEffectModelNames, so both must keep the same order and length.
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

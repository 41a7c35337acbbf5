/*
 * Measures whether projected shadows fall away from the sun. takeShadowTestShots puts a subject
 * under a camera looking straight down and has the draw callback render it twice per sun, with and
 * without shadows. It projects the subject's ground point and a second point away from the sun
 * onto the picture, and measureShadow compares the two renders against that direction. The results
 * are collected as shots, which shadowTestReport turns into text and shadowTestPassed into one
 * verdict. Both draws of a pair must show the same unmoved scene, or other differences would count
 * as shadow.
 */
#include "selftest/shadowtest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "render/camera.h"
#include "selftest/self_test_flight.h"
#include "sim/torus.h"

namespace vtr {
namespace {

// Degrees per radian: multiply to get degrees, divide to get radians.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Outside the player's aircraft, so that it is drawn and no cockpit covers the picture.
constexpr int kOutsideView = 2;
// A pixel counts as shadowed when it is this many levels (of 255) and this share darker.
constexpr int kDarkerLevels = 6;
// Both limits must be met. They cross at a brightness of 75: a lit pixel of 50 must fall to 44 or
// less because of the six levels, and one of 100 to 92 or less because of the share.
constexpr double kDarkerShare = 0.92;
// Only the direction of the probe point matters, since its distance on the picture is divided out
// later.
constexpr double kAwayProbeMetres = 5;

// The weights add up to 1000, so the result stays within 0 to 255. The bytes are read in B, G, R
// order.
int luminance(const uint8_t* bgra) {
    return (bgra[2] * 299 + bgra[1] * 587 + bgra[0] * 114) / 1000;
}

double angleOnPicture(double dx, double dy) {
    // Picture y grows downward; the angle counts counter-clockwise from the right.
    return std::atan2(-dy, dx) * kDegrees;
}

// Gives the shorter way round, from 0 to 180. For 170 and -170 the difference is 340, which
// becomes 20.
double angleBetweenDeg(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// Prefers the scene's own ground function, when it has one, over the height taken from the world.
double groundMetres(const SelfTestFlight& session, double xMetres, double zMetres) {
    const SceneInput in = session.sceneInput(1.0);
    return in.ground ? in.ground(xMetres, zMetres)
                     : worldGroundMetres(session.world(), xMetres, zMetres);
}

// The camera-relative point on the picture, the way the scene's main pass projects it.
bool toPicture(const CameraState& cam, int width, int height, const sim::V3& metres, double& x,
               double& y) {
    // The matrices are stored by columns, so element (row, column) is at column * 4 + row.
    const Mat4 m = mat4Multiply(projectionMatrix(width, height, kMainNear, kMainFar),
                                viewMatrix(cam.forward, cam.up));
    const sim::V3 p = metres - cam.position;
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[0 * 4 + r] * p.x + m[1 * 4 + r] * p.y + m[2 * 4 + r] * p.z + m[3 * 4 + r];
    // A point at or behind the camera plane has no place on the picture, and dividing by its w
    // would give a meaningless one.
    if (clip[3] <= 1e-9)
        return false;
    x = (clip[0] / clip[3] + 1) * 0.5 * width;
    // Clip y points up and picture y down, so the top edge, at +1, becomes 0.
    y = (1 - clip[1] / clip[3]) * 0.5 * height;
    return true;
}

// Looking straight down, the up vector cannot be the world's y axis, since it would be parallel to
// the view; +z is used instead.
void lookDownAt(CameraState& cam, const sim::V3& groundPointMetres, double height) {
    cam.position = groundPointMetres + sim::V3{0, height, 0};
    cam.forward = {0, -1, 0};
    cam.up = {0, 0, 1};  // world +z at the top of the picture
    cam.initialised = true;
}

struct Subject {
    int32_t index = -1;
    std::string name;
    double cameraHeight = 0;
};

// The category loop is the outer one, so a structure is taken only after the whole list has
// yielded no live ground unit. An index of -1 means neither was found.
Subject groundSubject(const sim::World& w) {
    for (int category : {sim::kCategoryGround, sim::kCategoryStructure}) {
        for (size_t i = 0; i < w.units.size(); ++i) {
            const sim::Unit& u = w.units[i];
            if (u.destroyed || u.isPlayer || u.category != category)
                continue;
            const bool ground = category == sim::kCategoryGround;
            return {static_cast<int32_t>(i),
                    std::string(ground ? "ground unit " : "structure ") + u.name,
                    kShadowTestCameraMetres[ground ? 1 : 2]};
        }
    }
    return {};
}

}  // namespace

ShadowMeasure measureShadow(const ScreenPicture& shadowed, const ScreenPicture& plain,
                            const ShadowExpectation& e) {
    ShadowMeasure m;
    // Set before the early returns so that the report can show it even without a measurement; pass
    // stays false in those cases.
    m.expectedDeg = angleOnPicture(e.awayX, e.awayY);
    if (!shadowed.valid() || !plain.valid() || shadowed.width != plain.width ||
        shadowed.height != plain.height)
        return m;
    const int w = shadowed.width, h = shadowed.height;
    double sumX = 0, sumY = 0;
    for (int row = 0; row < h; ++row) {
        // Rows are stored from the bottom while the expectation counts from the top. In a picture
        // 480 high, row 0 has its pixel centres at 479.5 and the last row at 0.5.
        const double y = h - 1 - row + 0.5;  // bottom row first
        for (int col = 0; col < w; ++col) {
            const size_t at = (static_cast<size_t>(row) * w + col) * 4;
            const int dark = luminance(&shadowed.bgra[at]);
            const int lit = luminance(&plain.bgra[at]);
            if (lit - dark < kDarkerLevels || dark > lit * kDarkerShare)
                continue;
            const double x = col + 0.5;
            ++m.darkPixels;
            sumX += x;
            sumY += y;
            // The sign of the dot product tells the side: positive is beyond the subject's point,
            // away from the sun.
            if ((x - e.x) * e.awayX + (y - e.y) * e.awayY > 0)
                ++m.awayPixels;
        }
    }
    if (m.darkPixels == 0)
        return m;
    m.centreX = sumX / m.darkPixels;
    m.centreY = sumY / m.darkPixels;
    const double dx = m.centreX - e.x, dy = m.centreY - e.y;
    m.distance = std::hypot(dx, dy);
    m.directionDeg = angleOnPicture(dx, dy);
    // A centre less than one pixel from the subject gives no dependable direction, so it fails. So
    // does an away direction left at zero, because then no pixel is counted as away.
    m.pass = m.darkPixels >= kShadowMinPixels &&
             m.awayPixels >= kShadowMinAwayShare * m.darkPixels && m.distance >= 1 &&
             angleBetweenDeg(m.directionDeg, m.expectedDeg) <= kShadowMaxAngleDeg;
    return m;
}

// The result has length 1. Azimuth 45 with elevation 35.26 gives about 0.577 on each axis.
sim::V3 shadowTestSun(double azimuthDeg, double elevationDeg) {
    const double a = azimuthDeg / kDegrees, e = elevationDeg / kDegrees;
    return {std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)};
}

std::string shadowTestFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "shadowtest_%02d.bmp", number);
    return name;
}

std::vector<ShadowTestShot> takeShadowTestShots(SelfTestFlight& session, const ShadowDraw& draw,
                                                const ShadowSave& save) {
    sim::World& w = session.world();
    Scene& scene = session.scene();
    scene.selectView(w, kOutsideView, false, {});
    std::vector<ShadowTestShot> shots;
    int number = 0;

    // Takes one shot per azimuth with the camera held still. The number goes up for failed shots
    // too, so a file's number depends on its place in the sequence, not on earlier successes.
    auto shoot = [&](const std::string& subject, const sim::V3& groundPoint, double height) {
        CameraState& cam = scene.camera();
        lookDownAt(cam, groundPoint, height);
        for (double azimuth : kShadowTestAzimuthsDeg) {
            ShadowTestShot shot;
            shot.subject = subject;
            shot.azimuthDeg = azimuth;
            shot.sun = shadowTestSun(azimuth, kShadowTestElevationDeg);
            shot.camera = cam.position;
            shot.cameraHeight = height;
            const std::array<float, 3> sun{static_cast<float>(shot.sun.x),
                                           static_cast<float>(shot.sun.y),
                                           static_cast<float>(shot.sun.z)};
            const ScreenPicture withShadow = draw(sun, true);
            const ScreenPicture without = draw(sun, false);
            const std::string file = shadowTestFileName(++number);
            if (!withShadow.valid() || !without.valid()) {
                // Only the shadowed picture is saved; the plain one serves the comparison alone.
                shot.problem = "the scene could not be drawn";
            } else if (!save(file, withShadow)) {
                shot.problem = "the picture could not be saved";
            } else {
                shot.file = file;
                ShadowExpectation e;
                // The sun vector points toward the sun, so its negated horizontal part is the way
                // the shadow falls.
                const sim::V3 away =
                    sim::normalize(sim::V3{-shot.sun.x, 0, -shot.sun.z}) * kAwayProbeMetres;
                double ax = 0, ay = 0;
                if (toPicture(cam, withShadow.width, withShadow.height, groundPoint, e.x, e.y) &&
                    toPicture(cam, withShadow.width, withShadow.height, groundPoint + away, ax,
                              ay)) {
                    const double len = std::hypot(ax - e.x, ay - e.y);
                    if (len > 0) {
                        e.awayX = (ax - e.x) / len;
                        e.awayY = (ay - e.y) / len;
                    }
                }
                shot.measure = measureShadow(withShadow, without, e);
            }
            shots.push_back(std::move(shot));
        }
    };

    if (sim::Unit* p = w.player()) {
        // A little off the ground, so that the shadow falls clear of the aircraft.
        const double savedY = p->y;
        const sim::V3 at = sim::World::position(*p) * kMetresPerWu;
        // World positions are in world units, so the lift in metres is converted. The camera is
        // still aimed at the ground below the aircraft, and x and z do not change.
        p->y += kShadowTestLiftMetres / kMetresPerWu;
        session.savePreviousPoses();
        shoot("aircraft " + p->name, {at.x, groundMetres(session, at.x, at.z), at.z},
              kShadowTestCameraMetres[0]);
        // The exact saved height is restored instead of subtracting the lift, which could leave a
        // rounding error. The previous poses are saved again so that they follow the aircraft back
        // down before the next subject is drawn.
        p->y = savedY;
        session.savePreviousPoses();
    } else {
        ShadowTestShot missing;
        missing.subject = "aircraft";
        missing.problem = "the mission has no player aircraft";
        shots.push_back(missing);
    }

    const Subject g = groundSubject(w);
    if (g.index >= 0) {
        const sim::V3 at =
            sim::World::position(w.units[static_cast<size_t>(g.index)]) * kMetresPerWu;
        shoot(g.name, {at.x, groundMetres(session, at.x, at.z), at.z}, g.cameraHeight);
    } else {
        // A missing subject still adds a shot with its problem set, so the run cannot pass
        // unnoticed without it.
        ShadowTestShot missing;
        missing.subject = "ground unit";
        missing.problem = "the mission has no ground unit or structure";
        shots.push_back(missing);
    }
    return shots;
}

std::string shadowTestReport(const std::vector<ShadowTestShot>& shots) {
    std::string out;
    for (const ShadowTestShot& s : shots) {
        char line[512];
        // A shot without a picture has no measurement to print, so only its subject and problem
        // are given.
        if (!s.problem.empty() || s.file.empty()) {
            std::snprintf(line, sizeof line, "FAIL %s: %s\n", s.subject.c_str(), s.problem.c_str());
            out += line;
            continue;
        }
        const ShadowMeasure& m = s.measure;
        std::snprintf(line, sizeof line,
                      "%s %s: %s, sun azimuth %.0f elevation %.2f (%.3f, %.3f, %.3f), camera "
                      "%.0f m above looking down from (%.1f, %.1f, %.1f), %d pixels darker, %d "
                      "of them away from the sun, their centre %.0f px off toward %.0f deg "
                      "(expected %.0f)\n",
                      m.pass ? "PASS" : "FAIL", s.file.c_str(), s.subject.c_str(), s.azimuthDeg,
                      kShadowTestElevationDeg, s.sun.x, s.sun.y, s.sun.z, s.cameraHeight,
                      s.camera.x, s.camera.y, s.camera.z, m.darkPixels, m.awayPixels, m.distance,
                      m.directionDeg, m.expectedDeg);
        out += line;
    }
    return out;
}

bool shadowTestPassed(const std::vector<ShadowTestShot>& shots) {
    // all_of is true for an empty list, so a run without shots has to be rejected here.
    if (shots.empty())
        return false;
    return std::all_of(shots.begin(), shots.end(), [](const ShadowTestShot& s) {
        return s.problem.empty() && !s.file.empty() && s.measure.pass;
    });
}

}  // namespace vtr

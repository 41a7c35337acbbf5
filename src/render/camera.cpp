/*
 * Keeps a camera in CameraState and turns it, and the poses of drawn objects, into matrices.
 * lookControls turns held keys into look angles and a chase distance once per simulation step;
 * placeInside or placeOutside then reads these each frame and writes a position in metres with
 * forward and up axes, which viewMatrix takes. Target positions stay in wu until they are placed,
 * because wrapping round the torus works in wu.
 */
#include "render/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/torus.h"

namespace vtr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTanHalfFov = 0.46875;
constexpr double kEyeAhead = 10.8;  // metres along the aircraft's forward axis
constexpr double kEyeAbove = 2.1;   // metres along its up axis
constexpr double kChaseMaxWu = 104.0;
constexpr double kFlybyKeepWu = 375.0;
constexpr double kFlybyOffsetWu = 300.0;
// 0x30000 · π / 2^24 is about 0.0368 radian, or 2.11°.
constexpr double kFlybyAngle = 0x30000 * kLookAngleRadians;
// Both clearances are metres above the ground: 10 wu for a missile, half a wu for other targets.
constexpr double kMissileClearance = 48.768;
constexpr double kClearance = 2.4384;
constexpr double kTiny = 1e-4;

// Look angles wrap like the 32-bit counters they are; 2^32 is a whole number of turns.
int32_t wrapAdd(int32_t a, int32_t b) {
    // Signed overflow is undefined, so the sum is taken unsigned. A full turn is 2^25 units, so
    // wrapping by 2^32 drops 128 whole turns and leaves the direction unchanged.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

sim::V3 toMetres(const sim::V3& wu) {
    return wu * kMetresPerWu;
}

Mat3 columns(const sim::V3& a, const sim::V3& b, const sim::V3& c) {
    return {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z),
            static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z),
            static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

}  // namespace

Mat4 mat4Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The product a · b applies b first. Sums run in double and are rounded to float once per element.
Mat4 mat4Multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += static_cast<double>(a[k * 4 + row]) * b[c * 4 + k];
            r[c * 4 + row] = static_cast<float>(s);
        }
    }
    return r;
}

Mat4 projectionMatrix(int width, int height, double nearMetres, double farMetres) {
    const double aspect = static_cast<double>(width) / std::max(height, 1);
    const double f = 1.0 / kTanHalfFov;
    Mat4 m{};
    m[0] = static_cast<float>(f / aspect);
    m[5] = static_cast<float>(f);
    // With w = −z from m[11], this and m[14] map a depth of −near to −1 and −far to +1.
    m[10] = static_cast<float>((farMetres + nearMetres) / (nearMetres - farMetres));
    m[11] = -1.0f;
    m[14] = static_cast<float>(2.0 * farMetres * nearMetres / (nearMetres - farMetres));
    return m;
}

Mat4 viewMatrix(const sim::V3& forward, const sim::V3& up) {
    // The drawing frame mirrors x against the look-at convention; the mirror is undone by the
    // diag(−1, 1, 1, 1) on the right.
    const sim::V3 f{-forward.x, forward.y, forward.z};
    const sim::V3 u{-up.x, up.y, up.z};
    const sim::V3 s = sim::normalize(sim::cross(f, u));
    const sim::V3 t = sim::cross(s, f);
    const sim::V3 rows[3] = {s, t, -f};
    Mat4 m = mat4Identity();
    for (int r = 0; r < 3; ++r) {
        // Looking along +z with +y up, s is (−1, 0, 0), so this entry is +1 and world +x lands on
        // the right of the screen.
        m[0 * 4 + r] = static_cast<float>(-rows[r].x);
        m[1 * 4 + r] = static_cast<float>(rows[r].y);
        m[2 * 4 + r] = static_cast<float>(rows[r].z);
    }
    return m;
}

sim::V3 wrappedOffset(const sim::V3& cameraWu, const sim::V3& objectWu) {
    return sim::wrappedDifference(cameraWu, objectWu);
}

double interpolateAngle(double previous, double current, double alpha) {
    // From 350° to 10° the sum is −340 + 540 = 200, less 180 gives +20. Adding 3π rather than π
    // keeps fmod's argument positive for angles less than a turn apart.
    const double d = std::fmod(current - previous + 3.0 * kPi, 2.0 * kPi) - kPi;
    return previous + alpha * d;
}

Pose interpolatePose(const Pose& previous, const Pose& current, double alpha) {
    Pose p;
    // The step goes to the nearest copy, so x from 65535 to 1 moves by +2, not −65534. The result
    // may lie just outside the torus range.
    p.position = previous.position + wrappedOffset(previous.position, current.position) * alpha;
    p.heading = interpolateAngle(previous.heading, current.heading, alpha);
    p.pitch = interpolateAngle(previous.pitch, current.pitch, alpha);
    p.roll = interpolateAngle(previous.roll, current.roll, alpha);
    return p;
}

sim::V3 interpolateAxis(const sim::V3& previous, const sim::V3& current, double alpha) {
    return sim::normalize(previous + (current - previous) * alpha);
}

sim::V3 directionFrom(double heading, double pitch) {
    return {std::sin(heading) * std::cos(pitch), std::sin(pitch),
            std::cos(heading) * std::cos(pitch)};
}

Mat3 rotationFromAxes(const sim::V3& forward, const sim::V3& up) {
    return columns(sim::cross(forward, up), up, -forward);
}

Mat3 rotationFromAngles(double heading, double pitch, double roll) {
    const sim::V3 f = directionFrom(heading, pitch);
    // Taking up from pitch + π/2 instead of from world up keeps it defined when the nose points
    // straight up or down.
    const sim::V3 u0 = directionFrom(heading, pitch + kPi / 2);
    // Rodrigues' turn by −roll about f (u0 is perpendicular to f).
    const sim::V3 u = u0 * std::cos(roll) - sim::cross(f, u0) * std::sin(roll);
    return rotationFromAxes(f, u);
}

Mat3 rotationFacing(const sim::V3& cameraMetres, const sim::V3& objectMetres) {
    // The model's +z axis turns toward the camera in the horizontal plane only, so the model stays
    // upright however high the camera is.
    const double a = std::atan2(cameraMetres.x - objectMetres.x, cameraMetres.z - objectMetres.z);
    const double c = std::cos(a), s = std::sin(a);
    return columns({c, 0, -s}, {0, 1, 0}, {s, 0, c});
}

void resetLookFor(CameraState& camera, int mode) {
    if (mode == kModeVirtual || mode == kModePadlock) {
        camera.lookPitch = 0;
        camera.lookYaw = 0;
    } else {
        // In chase mode these angles lift the camera 14.0625° above the target and swing its line
        // of sight 28.125° off the target's heading.
        camera.lookPitch = kOutsideLookPitch;
        camera.lookYaw = kOutsideLookYaw;
    }
    camera.yawRate = 0;
    camera.pitchRate = 0;
}

void lookControls(CameraState& camera, int mode, const LookKeys& keys) {
    int32_t step = 4096;
    if (keys.ctrlOrAlt) {
        step = 0x21000;
        // A held key adds 3072 per step while the decay below takes a sixteenth, so the applied
        // rate levels off at 49152 units, about 0.53° per step.
        if (mode == kModeVirtual || mode == kModeChase || mode == kModePadlock) {
            if (keys.left)
                camera.yawRate -= 3072;
            if (keys.right)
                camera.yawRate += 3072;
            if (keys.up)
                camera.pitchRate += 3072;
            if (keys.down)
                camera.pitchRate -= 3072;
        }
    }
    camera.lookYaw = wrapAdd(camera.lookYaw, camera.yawRate);
    // A rate of 15 or less in magnitude loses nothing, since 15 / 16 is 0, so it carries on
    // unchanged until a key or resetLookFor alters it.
    camera.yawRate -= camera.yawRate / 16;  // integer division truncates toward zero
    camera.lookPitch = wrapAdd(camera.lookPitch, camera.pitchRate);
    camera.pitchRate -= camera.pitchRate / 16;
    // The limit is 70.3125° either way. The rate is not cleared at the limit, it only decays.
    camera.lookPitch = std::clamp(camera.lookPitch, -kLookPitchLimit, kLookPitchLimit);
    if (mode == kModeChase) {
        // The distance changes by 0.0625 wu per step, or 2.0625 wu with ctrlOrAlt. Its limits are
        // applied later, in placeOutside.
        const double d = step / 65536.0;
        if (keys.s)
            camera.chaseDistance -= d;
        if (keys.x)
            camera.chaseDistance += d;
    }
}

void placeInside(CameraState& camera, int mode, const CameraTarget& target, const sim::V3& forward,
                 const sim::V3& up, const sim::V3* padlockTargetWu, double dt) {
    camera.position = toMetres(target.position) + forward * kEyeAhead + up * kEyeAbove;
    sim::V3 f = forward;
    sim::V3 u = up;
    if (mode == kModeVirtual || mode == kModePadlock) {
        const double yaw = camera.lookYaw * kLookAngleRadians;
        const double p = camera.lookPitch * kLookAngleRadians;
        // With +y up and +z forward this is +x, so a positive yaw looks right.
        const sim::V3 right = sim::cross(up, forward);
        const sim::V3 f1 = forward * std::cos(yaw) + right * std::sin(yaw);
        // Pitch turns f1 and up together in their common plane, so the two results stay
        // perpendicular.
        u = sim::normalize(up * std::cos(p) - f1 * std::sin(p));
        f = f1 * std::cos(p) + up * std::sin(p);
    }
    if (mode == kModePadlock && padlockTargetWu != nullptr) {
        const sim::V3 cameraWu = camera.position / kMetresPerWu;
        const sim::V3 d = sim::normalize(wrappedOffset(cameraWu, *padlockTargetWu));
        // The first padlock frame looks straight at the target; later ones ease from the last
        // direction. These functions only read initialised, so the caller has to set it.
        const sim::V3 from = camera.initialised ? camera.forward : d;
        // At dt = 1/60 a tenth of the gap closes per frame; from dt = 1/6 up the cap makes the
        // view jump without overshooting.
        f = sim::normalize(from + (d - from) * std::min(6.0 * dt, 1.0));
        const sim::V3 perpendicular = up - f * sim::dot(up, f);
        // With the target almost along the up axis nothing usable is left of up, so the up axis
        // from the look angles stays.
        if (sim::length(perpendicular) > kTiny)
            u = sim::normalize(perpendicular);
    }
    camera.forward = f;
    camera.up = u;
}

void placeOutside(CameraState& camera, int mode, const CameraTarget& target,
                  const GroundQuery& ground) {
    sim::V3 cameraWu;
    double clearance = kClearance;
    if (mode == kModeChase) {
        // The upper limit is applied last and wins for very large targets. Storing the result back
        // lets the zoom keys act at once after a limit; a target of size 2 allows no less than 2.5
        // wu.
        const double distance =
            std::min(std::max(std::max(camera.chaseDistance, target.size + 0.5), 0.0), kChaseMaxWu);
        camera.chaseDistance = distance;
        const double h = target.heading - camera.lookYaw * kLookAngleRadians;
        const double q = -camera.lookPitch * kLookAngleRadians;
        // Taken in the target's own copy of the torus, which shows the same as any other.
        cameraWu = target.position - directionFrom(h, q) * distance;
        if (target.missile)
            clearance = kMissileClearance;
    } else {
        // The fly-by point stays fixed while the target passes. Once the target is over 375 wu
        // away, a new point is set 300 wu ahead, slightly off its path.
        if (!camera.flybyValid ||
            sim::length(wrappedOffset(target.position, camera.flybyPoint)) > kFlybyKeepWu) {
            camera.flybyPoint = target.position + directionFrom(target.heading - kFlybyAngle,
                                                                target.pitch - kFlybyAngle) *
                                                      kFlybyOffsetWu;
            camera.flybyValid = true;
        }
        // Using the copy of the point nearest the target makes the plain subtraction for f below
        // point the short way.
        cameraWu = target.position + wrappedOffset(target.position, camera.flybyPoint);
    }
    sim::V3 position = toMetres(cameraWu);
    // An empty ground query counts as height 0. The height is raised before f is computed, so the
    // camera still aims at the target.
    const double minimum = (ground ? ground(position.x, position.z) : 0.0) + clearance;
    position.y = std::max(position.y, minimum);
    camera.position = position;
    const sim::V3 targetMetres = toMetres(target.position);
    const sim::V3 f = sim::normalize(targetMetres - position);
    // This is world up without its part along f. It vanishes when looking straight up or down,
    // where +z takes over.
    const sim::V3 u = sim::V3{0, 1, 0} - f * f.y;
    camera.forward = f;
    camera.up = sim::length(u) < kTiny ? sim::V3{0, 0, 1} : sim::normalize(u);
}

}  // namespace vtr

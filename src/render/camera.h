// Camera arithmetic of the 3D picture: world units to metres, nearest copies on the torus, pose
// interpolation between two simulation steps, model rotations, the view and projection matrices,
// and the per-step look controls and per-frame camera placement of every camera mode.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "sim/vec.h"

namespace vtr {

inline constexpr double kMetresPerWu = 4.8768;
// Look angles count π / 2^24 radian per unit, so 2^24 is a half turn.
inline constexpr double kLookAngleRadians = 3.14159265358979323846 / 16777216.0;

// Column-major 4×4 and 3×3 float matrices as GL takes them.
using Mat4 = std::array<float, 16>;
using Mat3 = std::array<float, 9>;

Mat4 mat4Identity();
Mat4 mat4Multiply(const Mat4& a, const Mat4& b);
// Main pass: near 2.5 m, far 420000 m; cockpit pass: near 0.1 m, far 160 m. The vertical field of
// view is 2·atan(0.46875) and aspect = width / max(height, 1).
Mat4 projectionMatrix(int width, int height, double nearMetres, double farMetres);
inline constexpr double kMainNear = 2.5, kMainFar = 420000.0;
inline constexpr double kCockpitNear = 0.1, kCockpitFar = 160.0;
// Rotation only: everything is drawn relative to the camera.
Mat4 viewMatrix(const sim::V3& forward, const sim::V3& up);

// The offset from the camera to an object (both wu) with x and z taken into [−32768, 32768).
sim::V3 wrappedOffset(const sim::V3& cameraWu, const sim::V3& objectWu);

// A unit's pose as the renderer interpolates it (position wu, angles radians).
struct Pose {
    sim::V3 position;
    double heading = 0, pitch = 0, roll = 0;
};

// The shortest way round between two angles, then a share alpha of it.
double interpolateAngle(double previous, double current, double alpha);
Pose interpolatePose(const Pose& previous, const Pose& current, double alpha);
// normalize(lerp(previous, current, alpha)).
sim::V3 interpolateAxis(const sim::V3& previous, const sim::V3& current, double alpha);

// (sin h · cos p, sin p, cos h · cos p): heading 0 along +z, growing toward +x.
sim::V3 directionFrom(double heading, double pitch);
// Columns (f × u, u, −f) from the forward and up axes.
Mat3 rotationFromAxes(const sim::V3& forward, const sim::V3& up);
// Up is the direction at (h, p + π/2) turned about the forward axis by −roll.
Mat3 rotationFromAngles(double heading, double pitch, double roll);
// Turned about y to face the camera (flares, chaff, explosions).
Mat3 rotationFacing(const sim::V3& cameraMetres, const sim::V3& objectMetres);

// Camera modes of the sub-views.
enum CameraMode : int {
    kModeVirtual = 0,
    kModeCockpit = 1,
    kModeFullView = 2,
    kModeChase = 3,
    kModeFlyby = 4,
    kModePadlock = 5,
    kModeDisplay = 6,
};
inline bool isInsideMode(int mode) {
    return mode != kModeChase && mode != kModeFlyby;
}

struct CameraState {
    sim::V3 position{0, 0, 0};  // metres
    sim::V3 forward{0, 0, 1};
    sim::V3 up{0, 1, 0};
    // Look angles and rates in π / 2^24 radian.
    int32_t lookYaw = 0;
    int32_t lookPitch = 0;
    int32_t yawRate = 0;
    int32_t pitchRate = 0;
    double chaseDistance = 10.0;  // wu
    sim::V3 flybyPoint{0, 0, 0};  // wu
    bool flybyValid = false;
    bool inside = true;
    bool initialised = false;
};

// Keys the camera polls every simulation step.
struct LookKeys {
    bool ctrlOrAlt = false;
    bool left = false, right = false, up = false, down = false;
    bool s = false, x = false;
};

inline constexpr int32_t kLookPitchLimit = 0x640000;
inline constexpr int32_t kOutsideLookPitch = 0x140000;
inline constexpr int32_t kOutsideLookYaw = -0x280000;

// Look angles for a freshly selected view of the mode; rates are zeroed.
void resetLookFor(CameraState& camera, int mode);
void lookControls(CameraState& camera, int mode, const LookKeys& keys);

// What the camera follows this frame (position wu, angles radians, size wu).
struct CameraTarget {
    sim::V3 position;
    double heading = 0, pitch = 0, roll = 0;
    double size = 2.0;
    bool missile = false;
};

// Ground height in metres at a point in metres (any x, z).
using GroundQuery = std::function<double(double xMetres, double zMetres)>;

// Inside modes: the player's interpolated axes, eye 10.8 m ahead and 2.1 m above the target.
// padlockTargetWu is the live current target in padlock mode, or null.
void placeInside(CameraState& camera, int mode, const CameraTarget& target, const sim::V3& forward,
                 const sim::V3& up, const sim::V3* padlockTargetWu, double dt);
// Chase and fly-by modes.
void placeOutside(CameraState& camera, int mode, const CameraTarget& target,
                  const GroundQuery& ground);

}  // namespace vtr

// Camera arithmetic: matrices, torus copies, interpolation, look controls and camera placement.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/camera.h"

namespace {

using namespace vtr;
constexpr double kPi = std::numbers::pi;

// Applies the upper-left 3 × 3 part of a column-major matrix: m[0], m[4] and m[8] form the first
// row. The translation in m[12] to m[14] is left out, so this suits directions, not points.
sim::V3 rotate(const Mat4& m, const sim::V3& v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// The default tolerance allows for matrices stored in single precision; tests on pure double
// arithmetic pass a tighter one.
void expectNear(const sim::V3& a, const sim::V3& b, double eps = 1e-6) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Near and far planes affect m[10] and m[14] alone. The vertical scale is 1 / 0.46875, about
// 2.1333, and the horizontal one divides that by the aspect ratio: at 1280 × 720 it is 1.2.
TEST(Camera, ProjectionOfBothPasses) {
    struct Case {
        double nearM, farM;
        float c22, c32;
    } cases[] = {{kMainNear, kMainFar, -1.0000119f, -5.00003f},
                 {kCockpitNear, kCockpitFar, -1.0012509f, -0.2001251f}};
    for (const Case& c : cases) {
        const Mat4 m = projectionMatrix(1280, 720, c.nearM, c.farM);
        EXPECT_NEAR(m[10], c.c22, 1e-6);
        EXPECT_NEAR(m[14], c.c32, 1e-5);
        EXPECT_EQ(m[11], -1.0f);
        EXPECT_NEAR(m[5], 1 / 0.46875, 1e-6);
        EXPECT_NEAR(m[0], (1 / 0.46875) / (1280.0 / 720.0), 1e-6);
    }
    // A zero height is taken as one.
    EXPECT_NEAR(projectionMatrix(100, 0, 1, 10)[0], (1 / 0.46875) / 100.0, 1e-6);
}

TEST(Camera, ViewMatrixLooksDownMinusZWithRightToPlusX) {
    const sim::V3 f = sim::normalize({0.3, -0.2, 0.9});
    // Taking the part along f out of the world's up leaves a vector at right angles to f, which
    // viewMatrix is given as its up axis.
    const sim::V3 u = sim::normalize(sim::V3{0, 1, 0} - f * f.y);
    const Mat4 v = viewMatrix(f, u);
    expectNear(rotate(v, f), {0, 0, -1});
    expectNear(rotate(v, u), {0, 1, 0});
    // Right is up × forward, not forward × up. The matrix therefore mirrors as well as turns,
    // taking the left-handed world into the right-handed view space; swapping the operands would
    // flip the picture sideways.
    expectNear(rotate(v, sim::cross(u, f)), {1, 0, 0});
    EXPECT_EQ(v[12], 0.0f);  // no translation
}

// The world repeats every 65536 units in x and z. From 100 to 65000 is 64900 the long way, so the
// nearest copy is at 64900 - 65536 = -636. Exactly half way, 32768, counts as negative.
TEST(Camera, NearestCopyOnTheTorus) {
    struct Case {
        double camera, object, offset;
    } cases[] = {{100, 65000, -636}, {65000, 100, 636}, {0, 32768, -32768}, {10, 20, 10}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(wrappedOffset({c.camera, 0, c.camera}, {c.object, 5, c.object}).x,
                         c.offset);
        EXPECT_DOUBLE_EQ(wrappedOffset({c.camera, 0, c.camera}, {c.object, 5, c.object}).z,
                         c.offset);
    }
}

// From 3.0 to -3.0 the short way crosses π and is only 2π - 6, about 0.283. Half of that gives
// 3.1416: the result runs on past the start and is not folded back into a range.
TEST(Camera, InterpolationTakesTheShortWayRound) {
    struct Case {
        double previous, current, alpha, expected;
    } cases[] = {{3.0, -3.0, 0.5, 3.0 + (2 * kPi - 6.0) / 2},
                 {-3.0, 3.0, 0.5, -3.0 - (2 * kPi - 6.0) / 2},
                 {0.1, 0.3, 0.25, 0.15},
                 {1.0, 2.0, 1.0, 2.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(interpolateAngle(c.previous, c.current, c.alpha), c.expected, 1e-12);
    }
    // x goes from 65530 over the edge to 4, ten units forward, so the midpoint is 65535 and not
    // 32767.
    const Pose p = interpolatePose({{65530, 10, 7}, 0, 0, 0}, {{4, 20, 7}, 1, 0, 0}, 0.5);
    expectNear(p.position, {65535, 15, 7});
    EXPECT_DOUBLE_EQ(p.heading, 0.5);
    expectNear(interpolateAxis({1, 0, 0}, {0, 1, 0}, 0.5), sim::normalize({1, 1, 0}));
}

TEST(Camera, RotationsHaveNoseAlongMinusZ) {
    // Heading 90° points +x; roll turns the up axis about the nose.
    const Mat3 r = rotationFromAngles(kPi / 2, 0, kPi / 2);
    // The matrix holds its columns one after another, so elements 6 to 8 are where the model's +z
    // axis goes. The nose is the opposite of that, hence -x here for a nose along +x.
    const sim::V3 minusF{r[6], r[7], r[8]};
    const sim::V3 up{r[3], r[4], r[5]};
    expectNear(minusF, {-1, 0, 0});
    expectNear(up, {0, 0, -1}, 1e-6);
    const Mat3 facing = rotationFacing({10, 0, 0}, {0, 0, 0});
    expectNear({facing[6], facing[7], facing[8]}, {1, 0, 0});  // the +z face looks at the camera
}

// The first row shows the order within one call: the rate becomes -3072, the angle moves by all of
// it, and then the rate loses a sixteenth, 192. That is why lookYaw is -3072 while yawRate is
// already -2880. In cockpit mode the same keys do nothing, and flyby leaves the chase distance
// alone.
TEST(Camera, LookControls) {
    struct Case {
        int mode;
        LookKeys keys;
        int32_t yawRate, pitchRate;
        double chase;
    } cases[] = {
        {kModeChase, {true, true, false, true, false, false, false}, -3072 + 192, 3072 - 192, 10},
        {kModeCockpit, {true, true, false, true, false, false, false}, 0, 0, 10},
        {kModeChase, {false, false, false, false, false, true, false}, 0, 0, 10 - 0.0625},
        {kModeChase, {true, false, false, false, false, false, true}, 0, 0, 10 + 2.0625},
        {kModeFlyby, {false, false, false, false, false, false, true}, 0, 0, 10},
    };
    for (const Case& c : cases) {
        CameraState cam;
        lookControls(cam, c.mode, c.keys);
        EXPECT_EQ(cam.yawRate, c.yawRate);
        EXPECT_EQ(cam.pitchRate, c.pitchRate);
        EXPECT_EQ(cam.lookYaw, c.yawRate != 0 ? -3072 : 0);
        EXPECT_DOUBLE_EQ(cam.chaseDistance, c.chase);
    }
    CameraState cam;
    // Ten below the limit with a rate of 5000 would overshoot, so the angle has to stop at the
    // limit exactly.
    cam.lookPitch = kLookPitchLimit - 10;
    cam.pitchRate = 5000;
    // A sixteenth of -17 is -1.0625. Cut to -1 it leaves -16; rounding down, as a right shift
    // does, would take -2 and leave -15.
    cam.yawRate = -17;
    lookControls(cam, kModeVirtual, {});
    EXPECT_EQ(cam.lookPitch, kLookPitchLimit);
    EXPECT_EQ(cam.yawRate, -16);  // the decay truncates toward zero
}

// A larger target pushes the camera out: size 200 raises a stored 10 to 104 and size 30 raises it
// to 30.5, while 50 is already far enough for size 2. The negative row must end at 0.
TEST(Camera, ChaseDistanceClampsAndStaysAboveGround) {
    struct Case {
        double stored, size;
        bool missile;
        double expectedDistance, minimumY;
    } cases[] = {{10, 200, false, 104, 100 + 2.4384},
                 {10, 30, false, 30.5, 100 + 2.4384},
                 {50, 2, false, 50, 100 + 2.4384},
                 {-5, -9, true, 0, 100 + 48.768}};
    for (const Case& c : cases) {
        CameraState cam;
        cam.chaseDistance = c.stored;
        resetLookFor(cam, kModeChase);
        // The target's height is 0 while the ground function answers 100, so the camera has to be
        // lifted clear of the ground, by more for a missile.
        CameraTarget t{{1000, 0, 1000}, 0.3, 0, 0, c.size, c.missile};
        placeOutside(cam, kModeChase, t, [](double, double) { return 100.0; });
        EXPECT_DOUBLE_EQ(cam.chaseDistance, c.expectedDistance);
        EXPECT_GE(cam.position.y, c.minimumY - 1e-9);
        // Lifting the camera must not spoil its axes: forward stays a unit vector and at right
        // angles to up.
        EXPECT_NEAR(sim::length(cam.forward), 1, 1e-9);
        EXPECT_NEAR(sim::dot(cam.forward, cam.up), 0, 1e-9);
    }
}

TEST(Camera, ChaseSitsBehindAndAboveTheTarget) {
    CameraState cam;
    resetLookFor(cam, kModeChase);
    cam.lookYaw = 0;
    // Target positions are in world units and camera positions in metres, hence the factor in the
    // checks. With heading 0 the nose points along +z, so behind means a smaller z. A null ground
    // function leaves out the height check.
    placeOutside(cam, kModeChase, {{1000, 500, 1000}, 0, 0, 0, 2, false}, nullptr);
    EXPECT_LT(cam.position.z, 1000 * kMetresPerWu);
    EXPECT_GT(cam.position.y, 500 * kMetresPerWu);
    EXPECT_NEAR(cam.position.x, 1000 * kMetresPerWu, 1e-6);
}

TEST(Camera, FlybyPointIsKeptUntilTheTargetIsFarFromIt) {
    CameraState cam;
    CameraTarget t{{1000, 500, 1000}, 0, 0, 0, 2, false};
    placeOutside(cam, kModeFlyby, t, nullptr);
    ASSERT_TRUE(cam.flybyValid);
    const sim::V3 first = cam.flybyPoint;
    EXPECT_NEAR(sim::length(first - t.position), 300, 1e-9);
    t.position.z += 600;  // 300 wu beyond the point: still within 375
    placeOutside(cam, kModeFlyby, t, nullptr);
    EXPECT_EQ(cam.flybyPoint, first);
    // Another 200 puts the target about 500 from the point, beyond 375, and a new point must be
    // chosen.
    t.position.z += 200;
    placeOutside(cam, kModeFlyby, t, nullptr);
    EXPECT_NE(cam.flybyPoint, first);
}

TEST(Camera, InsideViewsSitAheadOfTheTargetAndLookAround) {
    CameraState cam;
    const CameraTarget t{{100, 50, 100}, 0, 0, 0, 2, false};
    // The eye is offset along the axes passed in, 10.8 m forward and 2.1 m up, on top of the
    // target's position converted to metres.
    placeInside(cam, kModeCockpit, t, {0, 0, 1}, {0, 1, 0}, nullptr, 0.02);
    expectNear(cam.position,
               {100 * kMetresPerWu, 50 * kMetresPerWu + 2.1, 100 * kMetresPerWu + 10.8});
    cam.lookYaw = 0x800000;  // a quarter turn to the right
    placeInside(cam, kModeVirtual, t, {0, 0, 1}, {0, 1, 0}, nullptr, 0.02);
    expectNear(cam.forward, {1, 0, 0}, 1e-9);  // toward right = up × forward
}

}  // namespace

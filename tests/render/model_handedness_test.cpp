// Which side of a model is which once it is placed and seen: a model file's +x is the right
// wing, -y the nose and +z the top, and a right roll lowers the right wing. The axis conversion,
// the placement and the view are checked together, from a camera behind the model, so that a
// mirror in any one of them shows.
#include <gtest/gtest.h>

#include <cmath>

#include "render/camera.h"
#include "render/model.h"

namespace {

using namespace vtr;

sim::V3 place(const Mat3& r, const Vec3f& local) {
    return {r[0] * local[0] + r[3] * local[1] + r[6] * local[2],
            r[1] * local[0] + r[4] * local[1] + r[7] * local[2],
            r[2] * local[0] + r[5] * local[1] + r[8] * local[2]};
}

// Normalised device coordinates of a camera-relative point (x right, y up).
sim::V3 onScreen(const CameraState& cam, const sim::V3& relative) {
    const Mat4 m = mat4Multiply(projectionMatrix(1280, 720, kMainNear, kMainFar),
                                viewMatrix(cam.forward, cam.up));
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = m[r] * relative.x + m[4 + r] * relative.y + m[8 + r] * relative.z + m[12 + r];
    return {c[0] / c[3], c[1] / c[3], c[3]};
}

TEST(ModelHandedness, FileRightWingNoseAndTopSeenFromBehind) {
    const Vec3f rightWing = toDrawingAxes(5, 0, 0), nose = toDrawingAxes(0, -5, 0),
                top = toDrawingAxes(0, 0, 5);
    for (double heading : {0.0, 1.0, 2.5, -2.0, 3.1}) {
        SCOPED_TRACE(heading);
        const Mat3 r = rotationFromAngles(heading, 0, 0);
        // 40 m behind the model, looking along its nose; the model at the origin.
        CameraState cam;
        cam.forward = directionFrom(heading, 0);
        cam.up = {0, 1, 0};
        const sim::V3 eye = cam.forward * -40.0;
        const sim::V3 centre = onScreen(cam, sim::V3{0, 0, 0} - eye);
        const sim::V3 w = onScreen(cam, place(r, rightWing) - eye);
        const sim::V3 n = onScreen(cam, place(r, nose) - eye);
        const sim::V3 t = onScreen(cam, place(r, top) - eye);
        EXPECT_NEAR(centre.x, 0, 1e-6);
        EXPECT_GT(w.x, 0.01);          // the right wing on the viewer's right
        EXPECT_GT(n.z, centre.z + 4);  // the nose farther from the camera
        EXPECT_GT(t.y, centre.y + 0.01);
        // A right roll lowers the right wing; a larger heading turns the nose to the right.
        const sim::V3 rolled = place(rotationFromAngles(heading, 0, 0.5), rightWing);
        EXPECT_LT(rolled.y, -1);
        const sim::V3 turned =
            onScreen(cam, place(rotationFromAngles(heading + 0.3, 0, 0), nose) - eye);
        EXPECT_GT(turned.x, 0.01);
    }
}

}  // namespace

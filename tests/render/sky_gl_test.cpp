// Draws the sky on a real driver (Mesa's software GL under SDL's offscreen driver). Runs only
// with VTR_WINDOW_TESTS=1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/sky_writer.h"
#include "headless_gl.h"
#include "platform/platform.h"
#include "render/programs.h"
#include "render/sky.h"

namespace {

using namespace vtr;
using Vec = std::array<float, 3>;

// Draws the sky with a known camera and compares the single pixel at the centre of the view with
// the expected colour. lookAlong builds the matrix and axes that drawSky takes, and centre clears,
// draws and reads back. The tests aim at the sun's direction or straight up, and change the time
// of day, the cloud option or the eye's height between draws. The sky state lives in the fixture
// and carries over from one check to the next, so the order of the checks matters.
constexpr int kWidth = 400, kHeight = 300;

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Needs a vector of non-zero length, since it divides by that length.
Vec normalized(const Vec& v) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
}

// A plain right-handed look-at (camera-relative, so no translation) times a perspective.
struct View {
    // Column-major as OpenGL expects: the element in column c and row r is at c * 4 + r.
    std::array<float, 16> vp{};
    Vec right{}, up{};
};
// upHint must not be parallel to forward, or the cross product is zero and cannot be normalized.
// That is why the straight-up view passes {0, 0, 1}.
View lookAlong(const Vec& forward, const Vec& upHint) {
    const Vec f = normalized(forward);
    const Vec s = normalized(cross(f, upHint));
    const Vec u = cross(s, f);
    std::array<float, 16> view{};
    for (int c = 0; c < 3; ++c) {
        view[static_cast<size_t>(c * 4 + 0)] = s[static_cast<size_t>(c)];
        view[static_cast<size_t>(c * 4 + 1)] = u[static_cast<size_t>(c)];
        view[static_cast<size_t>(c * 4 + 2)] = -f[static_cast<size_t>(c)];
    }
    view[15] = 1;
    // t is the cotangent of half the vertical angle, 1 / 0.46875 = 2.133; the width factor becomes
    // 2.133 * 300 / 400 = 1.6, which keeps the sun round.
    const float n = 2.5f, fa = 420000.0f, t = 1.0f / 0.46875f;
    std::array<float, 16> proj{};
    proj[0] = t * kHeight / kWidth;
    proj[5] = t;
    proj[10] = (fa + n) / (n - fa);
    proj[11] = -1;
    proj[14] = 2 * fa * n / (n - fa);
    View v;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            // Projection times view, in that order, so a direction is turned into camera space
            // first and projected second.
            for (int k = 0; k < 4; ++k)
                sum += proj[static_cast<size_t>(k * 4 + r)] * view[static_cast<size_t>(c * 4 + k)];
            v.vp[static_cast<size_t>(c * 4 + r)] = sum;
        }
    v.right = s;
    v.up = u;
    return v;
}

class SkyGlDraw : public vtrtest::HeadlessGlTest {
protected:
    void SetUp() override {
        openWindow("sky test", kWidth, kHeight);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(buildStartupPrograms(gl_, programs_));
        datakit::ArchiveWriter writer;
        datakit::putSkyPictures(writer, 64, 32, 32);
        ASSERT_TRUE(archive_.openBytes(writer.build()));
        setupSky(gl_, programs_.cloud, programs_.billboard, programs_.skyVertexArray, archive_,
                 sky_);
        glViewport(0, 0, kWidth, kHeight);
    }

    // Clears to the sky colour, draws the sky and returns the centre pixel.
    std::array<int, 3> centre(const View& view, const Vec& eye) {
        // Clearing to the sky colour makes it the result wherever nothing is drawn, which the "no
        // sun" and "no clouds" checks compare against.
        glClearColor(state_.sky[0], state_.sky[1], state_.sky[2], 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawSky(gl_, sky_, state_, view.vp, eye, view.right, view.up, state_.fogDistance);
        uint8_t p[4] = {};
        glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    StartupPrograms programs_;
    ResourceArchive archive_;
    SkyGl sky_;
    SkyState state_;
};

void expectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance,
                const char* what) {
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
}

// Rounds to the nearest byte, for example 0.5 * 255 = 127.5 to 128; the small tolerances absorb a
// driver that rounds differently.
std::array<int, 3> bytes(const std::array<float, 3>& c) {
    return {static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)),
            static_cast<int>(std::lround(c[2] * 255))};
}

TEST_F(SkyGlDraw, SunMoonAndCloudsWhereTheyBelong) {
    ASSERT_NE(sky_.cloudTexture, 0u);
    ASSERT_NE(sky_.sunTexture, 0u);
    ASSERT_NE(sky_.moonTexture, 0u);
    const View atSun = lookAlong(sunDirection(), {0, 1, 0});
    // The disc picture's centre colour: ring 8 of 8.
    const std::array<int, 3> sunCentre = {255, 255, 191};

    applyTimeOfDay(state_, 1);
    expectNear(centre(atSun, {0, 0, 0}), sunCentre, 12, "sun");
    applyTimeOfDay(state_, 4);
    state_.cloudsOn = false;  // the layer would fill that part of the view
    expectNear(centre(atSun, {0, 0, 0}), bytes(state_.sky), 2, "no sun when overcast");
    // Switched back on for the cloud checks further down, which use the same state.
    state_.cloudsOn = true;
    applyTimeOfDay(state_, 2);
    // The moon is drawn as it is, without the night transform.
    const std::array<int, 3> moonCentre = {191, 255, 255};
    expectNear(centre(atSun, {0, 0, 0}), moonCentre, 12, "moon");

    // Straight up, under a part of the cloud tile that is all palette index 0 (90, 140, 220).
    const View up = lookAlong({0, 1, 0}, {0, 0, 1});
    // The half texels aim at the middle of a texel, (16 + 0.5) / 64 of a tile along x, so that
    // filtering does not mix in a neighbour's colour.
    const Vec underBlue = {16.5f / 64 * kCloudTileMetres, 0, 0.5f / 64 * kCloudTileMetres};
    applyTimeOfDay(state_, 1);
    expectNear(centre(up, underBlue), {90, 140, 220}, 3, "clouds by day");
    applyTimeOfDay(state_, 2);
    // Unlike the moon, the cloud colour does go through the night transform, so the expected value
    // is the day colour transformed.
    expectNear(centre(up, underBlue),
               bytes(timeOfDayTransform(state_, {90 / 255.0f, 140 / 255.0f, 220 / 255.0f})), 3,
               "clouds at night");
    // Same spot of the tile as before, so only the eye's height of 9710 can make the layer vanish.
    const Vec nearLayer = {underBlue[0], 9710, underBlue[2]};
    expectNear(centre(up, nearLayer), bytes(state_.sky), 2, "too close to the layer");
    state_.cloudsOn = false;
    expectNear(centre(up, underBlue), bytes(state_.sky), 2, "clouds option off");
    // GL keeps an error flag until it is read, so this one call also covers the earlier draws.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace

// A fixture jet uploaded and drawn by a real driver (Mesa under SDL's offscreen driver), with its
// shadow. Runs only with VTR_WINDOW_TESTS=1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "headless_gl.h"
#include "model_fixture.h"
#include "platform/platform.h"
#include "render/model_cache.h"
#include "render/model_draw.h"
#include "render/model_gl_uploader.h"
#include "render/programs.h"

namespace {

using namespace vtr;

constexpr int kW = 320, kH = 240;

std::array<float, 16> frustum90(float aspect, float nearZ, float farZ) {
    std::array<float, 16> m{};
    m[0] = 1.0f / aspect;
    m[5] = 1.0f;
    m[10] = (farZ + nearZ) / (nearZ - farZ);
    m[11] = -1.0f;
    m[14] = 2.0f * farZ * nearZ / (nearZ - farZ);
    return m;
}

class ModelGl : public vtrtest::HeadlessGlTest {
protected:
    void SetUp() override {
        openWindow("model test", kW, kH);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(buildStartupPrograms(gl_, programs_));

        datakit::ArchiveWriter writer;
        writer.add("JET.PAK", datakit::writeModelPackage(datakit::smallJetPackage()));
        ASSERT_TRUE(modeltest::openArchive(writer, archive_));
    }

    std::array<uint8_t, 4> pixel(int x, int y) {  // y from the bottom
        std::array<uint8_t, 4> p{};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    StartupPrograms programs_;
    ResourceArchive archive_;
};

TEST_F(ModelGl, JetAndItsShadowAppearWhereTheyShould) {
    GlModelUploader uploader(gl_);
    ModelCache cache(archive_, &uploader);
    const Model* jet = cache.load("JET");
    ASSERT_NE(jet, nullptr);
    ASSERT_NE(jet->parts[0].vertexArray, 0u);

    glViewport(0, 0, kW, kH);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);

    ModelPassParams pass;
    pass.viewProjection = frustum90(static_cast<float>(kW) / kH, 1.0f, 1000.0f);
    pass.fog = 1e7f;
    pass.sky = {0.2f, 0.4f, 0.6f};
    ModelRenderer renderer(gl_, programs_.model);
    renderer.beginPass(pass);

    // Turned a quarter about y so the body lies across the picture, 8 m above the eye, 40 m out.
    DrawItem item;
    item.model = jet;
    item.position = {0, 8, -40};
    item.rotation = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    item.scale = 4;
    item.shadowHeight = -8;
    const Vec3f eye{0, 0, 0};
    renderer.drawItem(item, eye, kPassSolid, 0);
    renderer.drawShadow(item, eye, {{0, 1, 0}, 0.5f});
    renderer.drawItem(item, eye, kPassModulating, 0);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);

    // The body's side faces away from the fixed light: grey 150 at the ambient 0.55.
    const auto body = pixel(kW / 2 + 40, kH / 2 + 20);
    EXPECT_NEAR(body[0], 82, 2);
    EXPECT_NEAR(body[1], 82, 2);
    EXPECT_NEAR(body[2], 82, 2);
    const auto shadow = pixel(kW / 2, kH / 2 - 24);
    // Darkened once by half, although front and back faces cover the same pixel.
    EXPECT_NEAR(shadow[0], 26, 2);
    EXPECT_NEAR(shadow[1], 51, 2);
    EXPECT_NEAR(shadow[2], 77, 2);
    const auto sky = pixel(4, 4);
    EXPECT_NEAR(sky[2], 153, 1);

    // Hidden by its pose, the body leaves the sky behind.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const PartPose poses[3] = {{0, 0, 0, true}, {}, {}};
    item.partPoses = poses;
    renderer.beginPass(pass);
    renderer.drawItem(item, eye, kPassSolid, 0);
    EXPECT_NEAR(pixel(kW / 2 + 40, kH / 2 + 20)[0], 51, 1);
}

}  // namespace

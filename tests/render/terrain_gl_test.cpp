// Uploads a fixture terrain to a real driver (Mesa's software GL under SDL's offscreen driver)
// and draws it from above. Runs only with VTR_WINDOW_TESTS=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "headless_gl.h"
#include "platform/platform.h"
#include "render/programs.h"
#include "render/terrain_map.h"
#include "terrain_fixture.h"

namespace {

using namespace vtr;

class TerrainGl : public vtrtest::HeadlessGlTest {
protected:
    void SetUp() override {
        openWindow("terrain test", 200, 200);
        if (IsSkipped() || HasFatalFailure())
            return;
        gl_.shaderFailure = [this](const std::string& caption, const std::string& log) {
            failures_.push_back(caption + ": " + log);
        };
    }

    std::vector<std::string> failures_;
};

// Looking straight down from 1000 m above the ground: screen x = world x, screen up = world z,
// 1000 m either side of the centre.
TerrainDrawParams topDown(double x, double z) {
    TerrainDrawParams p;
    const float n = 1.0f, f = 10000.0f;
    const float a = (f + n) / (f - n), b = 2 * f * n / (f - n);
    // Column-major: clip = (x, z, -a*y - b, -y) for camera-relative (x, y, z).
    p.viewProjection = {1, 0, 0, 0, 0, 0, -a, -1, 0, 1, 0, 0, 0, 0, -b, 0};
    p.eyeX = x;
    p.eyeY = 1000.0 + 4 * 10 * 4.8768;  // the fixture ground is height value 10
    p.eyeZ = z;
    p.fog = 1e7f;
    return p;
}

TEST_F(TerrainGl, FixtureTerrainIsDrawnWithTileColourAndShading) {
    terrain_test::TerrainFixture f;
    // Every tile one colour; tile 0 shows through every cell.
    f.tileSet.index = [](int, int, int) { return uint8_t{1}; };
    f.tileSet.palette[3] = 200;
    f.tileSet.palette[4] = 40;
    f.tileSet.palette[5] = 0;
    f.depth = datakit::flatHeightPcx(10);
    f.shadow = datakit::shadingPcx([](int, int) { return uint8_t{100}; }, 16, 16);
    const ResourceArchive archive = f.archive();
    terrain_test::TempFolder textures;
    TerrainMap map;
    std::string error;
    ASSERT_TRUE(map.load(archive, terrain_test::kSet, terrain_test::kMission,
                         {textures.str(), false, true}, error))
        << error;

    StartupPrograms programs;
    ASSERT_TRUE(buildStartupPrograms(gl_, programs));
    map.upload(gl_);
    ASSERT_TRUE(map.uploaded());
    EXPECT_EQ(map.glObjects().indexCount, 1572864);
    EXPECT_EQ(map.tileLayerSize(), 256);

    glViewport(0, 0, 200, 200);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Near a corner of the map, so several copies are drawn and must join.
    map.draw(gl_, programs.terrain, topDown(100.0, 100.0));
    std::vector<uint8_t> pixels(200 * 200 * 4);
    glReadPixels(0, 0, 200, 200, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_TRUE(failures_.empty());
    for (auto [x, y] : {std::pair{100, 100}, {5, 5}, {195, 195}, {50, 150}}) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * 200 + x) * 4];
        EXPECT_NEAR(p[0], 200, 2) << x << "," << y;
        EXPECT_NEAR(p[1], 40, 2) << x << "," << y;
        EXPECT_NEAR(p[2], 0, 2) << x << "," << y;
    }
}

}  // namespace

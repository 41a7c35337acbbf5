// The whole 3D frame on a real driver (Mesa's software GL under SDL's offscreen driver): a
// fixture terrain, sky and model drawn by SceneRenderer, checked the way a person would look at
// it. Runs only with VTR_WINDOW_TESTS=1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/displays.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/model_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sky_writer.h"
#include "datakit/terrain_writer.h"
#include "headless_gl.h"
#include "platform/platform.h"
#include "render/effects.h"
#include "render/model_cache.h"
#include "render/model_gl_uploader.h"
#include "render/programs.h"
#include "render/scene_renderer.h"
#include "render/terrain_map.h"

namespace {

using namespace vtr;

constexpr int kW = 320;
constexpr int kH = 240;
constexpr double kEyeX = 1000.0, kEyeZ = 1000.0;  // metres
constexpr double kEyeAboveGround = 30.0;

using Rgb = std::array<int, 3>;

class ScenePicture : public vtrtest::HeadlessGlTest {
protected:
    void SetUp() override {
        openWindow("scene test", kW, kH);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(buildStartupPrograms(gl_, programs_));

        datakit::ArchiveWriter writer;
        writer.add("BIN03.BIN", datakit::tileSetBin(datakit::defaultTileSet()));
        writer.add("M01.REF", datakit::cellMapRef([](int r, int c) { return (r + c) & 127; },
                                                  [](int, int) { return 0; }));
        writer.add("DEPTH03.PCX", datakit::flatHeightPcx(10));
        writer.add("SHADOW03.PCX", datakit::shadingPcx([](int, int) { return 100; }, 64, 64));
        datakit::ModelMaterialDef red;
        red.red = 220;
        red.green = 30;
        red.blue = 30;
        red.flags = 0x80;  // unlit: the colour as it stands
        datakit::ModelPackageDef box;
        box.variants.push_back({0, {datakit::boxMesh("BOX", 10, 10, 10, red)}});
        writer.add("BOX.PAK", datakit::writeModelPackage(box));
        // Flames of plain unlit yellow, and a cockpit that is one box round the eye showing the
        // horizon display's bezel (dark red) on every face.
        datakit::ModelMaterialDef yellow = red;
        yellow.green = 220;
        datakit::ModelPackageDef flames;
        flames.variants.push_back({0, {datakit::boxMesh("FIRE", 3, 3, 3, yellow)}});
        writer.add("FLAMES.PAK", datakit::writeModelPackage(flames));
        // Ground paint: a white slab 195 m square and 0.05 m thick; a red box to stand just
        // above it.
        datakit::ModelMaterialDef white = red;
        white.green = white.blue = 220;
        datakit::ModelPackageDef paint;
        paint.variants.push_back({0, {datakit::boxMesh("PAINT", 20, 20, 0.005, white)}});
        writer.add("PAINT.PAK", datakit::writeModelPackage(paint));
        datakit::ModelPackageDef plate;
        plate.variants.push_back({0, {datakit::boxMesh("PLATE", 1.5, 1, 0.2, red)}});
        writer.add("PLATE.PAK", datakit::writeModelPackage(plate));
        datakit::ModelMaterialDef screen;
        screen.texture = "VTRTOPLT.PCX";
        screen.flags = 0x80;
        datakit::ModelPackageDef cockpit;
        // One screen 3 wu ahead of the eye (the nose is at file −y), 2 wu square, the whole
        // picture on it.
        datakit::ModelMeshDef quad;
        quad.name = "SCREEN";
        quad.radius = datakit::fixedWu(4);
        quad.materials = {screen};
        using datakit::fixedWu;
        for (const auto& [x, z, u, v] :
             {std::array<double, 4>{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}})
            quad.vertices.push_back({fixedWu(x), fixedWu(-3), fixedWu(z), fixedWu(u), fixedWu(v)});
        quad.normals = {{0, 32768, 0}};
        quad.faces = {{0, {0, 1, 2}, {0, 0, 0}}, {0, {0, 2, 3}, {0, 0, 0}}};
        cockpit.variants.push_back({0, {quad}});
        cockpit.variants.push_back({12, {datakit::boxMesh("BODY", 1, 1, 1, red)}});
        writer.add("VTR.PAK", datakit::writeModelPackage(cockpit));
        IndexedImage bezel;
        bezel.width = bezel.height = kDisplayTextureSize;
        bezel.pixels.assign(static_cast<size_t>(bezel.width) * bezel.height, 1);
        bezel.palette[3] = 120;  // index 1: dark red
        writer.add("VTRTOPLT.PCX", datakit::encodePcx(bezel));
        datakit::putSkyPictures(writer);
        ASSERT_TRUE(archive_.openBytes(writer.build()));

        TerrainLoadOptions load;
        std::string error;
        ASSERT_TRUE(terrain_.load(archive_, 3, "M01", load, error)) << error;
        terrain_.upload(gl_);
        uploader_ = std::make_unique<GlModelUploader>(gl_);
        models_ = std::make_unique<ModelCache>(archive_, uploader_.get());
        renderer_ = std::make_unique<SceneRenderer>(gl_, programs_);
        renderer_->setUpSky(archive_);
        // Clouds off unless a test turns them on: the sky is then the plain clear colour.
        applySkySettings(renderer_->sky(), false, 100);

        ground_ = terrain_.heightAt(kEyeX, kEyeZ);
        // The player's jet stands at the eye; it has no model here, so nothing of it is drawn.
        sim::Unit player;
        player.name = "VTR";
        player.isPlayer = 1;
        player.x = kEyeX / kMetresPerWu;
        player.z = kEyeZ / kMetresPerWu;
        world_.units.push_back(player);
        world_.playerIndex = 0;
    }

    // A box on the ground 300 m ahead of the eye (the eye looks along +z).
    void addBoxAhead() {
        sim::Unit box;
        box.name = "BOX";
        box.category = 1;
        box.x = kEyeX / kMetresPerWu;
        box.z = (kEyeZ + 300.0) / kMetresPerWu;
        box.y = ground_ / kMetresPerWu;
        world_.units.push_back(box);
    }

    sim::Unit& addUnit(const char* name, int category, double aheadMetres,
                       double aboveGroundMetres) {
        sim::Unit u;
        u.name = name;
        u.category = category;
        u.x = kEyeX / kMetresPerWu;
        u.z = (kEyeZ + aheadMetres) / kMetresPerWu;
        u.y = (ground_ + aboveGroundMetres) / kMetresPerWu;
        world_.units.push_back(u);
        return world_.units.back();
    }

    void draw(const Effects* effects = nullptr) {
        drawFrom({kEyeX, ground_ + kEyeAboveGround, kEyeZ}, {0, 0, 1}, effects);
    }

    void drawFrom(const sim::V3& eye, const sim::V3& forward, const Effects* effects = nullptr) {
        scene_.resolveModels(world_, [this](const std::string& name, int variant) {
            return models_->load(name, variant);
        });
        CameraState& cam = scene_.camera();
        cam.position = eye;
        cam.forward = sim::normalize(forward);
        cam.up = sim::normalize(sim::V3{0, 1, 0} - cam.forward * cam.forward.y);
        SceneInput in;
        in.world = &world_;
        in.poses = &poses_;
        in.effects = effects;
        const TerrainMap* t = &terrain_;
        in.ground = [t](double x, double z) { return t->heightAt(x, z); };
        renderer_->render(scene_, in, &terrain_, kW, kH);
    }

    // Pixels of the frame for which the test holds.
    template <typename Test>
    int count(Test test) {
        std::vector<uint8_t> p(static_cast<size_t>(kW) * kH * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            n += test(Rgb{p[i], p[i + 1], p[i + 2]}) ? 1 : 0;
        return n;
    }

    Rgb pixel(int x, int yFromTop) {
        std::array<uint8_t, 4> p{};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kH - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2]};
    }

    static int distance(const Rgb& a, const Rgb& b) {
        int d = 0;
        for (size_t i = 0; i < 3; ++i)
            d = std::max(d, std::abs(a[i] - b[i]));
        return d;
    }

    StartupPrograms programs_;
    ResourceArchive archive_;
    TerrainMap terrain_;
    std::unique_ptr<GlModelUploader> uploader_;
    std::unique_ptr<ModelCache> models_;
    std::unique_ptr<SceneRenderer> renderer_;
    sim::World world_;
    ScenePoses poses_;
    Scene scene_;
    double ground_ = 0;
};

TEST_F(ScenePicture, SkyAboveAndTerrainBelowTheHorizonAtEveryTimeOfDay) {
    struct Case {
        int timeOfDay;
        Rgb sky;
    };
    const Case cases[] = {{1, {188, 213, 233}}, {2, {14, 14, 27}}, {5, {213, 138, 105}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeOfDay);
        applyTimeOfDay(renderer_->sky(), c.timeOfDay);
        draw();
        EXPECT_LE(distance(pixel(kW / 2, 2), c.sky), 2);
        // Straight below the horizon lies the ground, not the fog-coloured sky.
        EXPECT_GT(distance(pixel(kW / 2, kH - 3), c.sky), 12);
    }
}

TEST_F(ScenePicture, CloudLayerCoversTheTopOfTheSkyWhenSwitchedOn) {
    applyTimeOfDay(renderer_->sky(), 1);
    draw();
    const Rgb clear = pixel(kW / 2, 2);
    applySkySettings(renderer_->sky(), true, 100);
    draw();
    EXPECT_GT(distance(pixel(kW / 2, 2), clear), 8);
}

TEST_F(ScenePicture, ModelIsDrawnWhereItStandsAndNowhereElse) {
    applyTimeOfDay(renderer_->sky(), 1);
    draw();
    const Rgb emptyCentre = pixel(kW / 2, kH / 2);
    const Rgb emptyCorner = pixel(4, kH - 4);
    addBoxAhead();
    draw();
    const Rgb centre = pixel(kW / 2, kH / 2);
    EXPECT_GT(distance(centre, emptyCentre), 40);
    EXPECT_GT(centre[0], centre[1] + 80);  // the box's red
    EXPECT_LE(distance(pixel(4, kH - 4), emptyCorner), 2);
}

// Paint lying flat on the ground (scenery, drawn with polygon offset) covers the terrain it lies
// on, and stays behind a model standing just above it, seen low over the ground as the chase and
// fly-by cameras see a jet's wheels on its runway.
TEST_F(ScenePicture, GroundPaintCoversTheTerrainAndStaysBehindAModelJustAboveIt) {
    applyTimeOfDay(renderer_->sky(), 1);
    renderer_->sky().shadowOpacity = 0;  // only the paint and the model
    auto red = [](const Rgb& c) { return c[0] > c[1] + 80 && c[0] > c[2] + 80; };
    auto paint = [](const Rgb& c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    // The paint's top face exactly in the flat terrain's plane.
    addUnit("PAINT", sim::kCategoryScenery, 60, -0.005 * kMetresPerWu);
    const double eyeHeight = 2, ahead = 30;
    const sim::V3 eye{kEyeX, ground_ + eyeHeight, kEyeZ};
    const sim::V3 forward{0, -1, ahead};
    drawFrom(eye, forward);
    std::vector<uint8_t> p(static_cast<size_t>(kW) * kH * 4);
    auto read = [&] {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    };
    auto at = [&](int x, int yFromTop) {
        const size_t i = (static_cast<size_t>(kH - 1 - yFromTop) * kW + x) * 4;
        return Rgb{p[i], p[i + 1], p[i + 2]};
    };
    read();
    int ground = 0;
    for (int y = kH / 2; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ground += paint(at(x, y)) ? 0 : 1;
    EXPECT_EQ(ground, 0) << "terrain pixels through the paint";

    // A red box 1.95 m tall whose underside is 5 cm above the paint.
    constexpr double kHalfHeight = 0.2 * kMetresPerWu;
    addUnit("PLATE", sim::kCategoryGround, ahead, kHalfHeight + 0.05);
    drawFrom(eye, forward);
    read();
    // Rows of the box's front face (4.88 m nearer than its centre) in the middle column.
    const double f = kH / 2 / 0.46875;  // pixels per unit of tangent
    const double nearZ = ahead - 1 * kMetresPerWu;
    const double pitch = std::atan2(1.0, ahead);
    auto row = [&](double height) {
        const double a = std::atan2(height - eyeHeight, nearZ) + pitch;
        return kH / 2 - std::tan(a) * f;
    };
    const int top = static_cast<int>(std::ceil(row(0.05 + 2 * kHalfHeight)));
    const int bottom = static_cast<int>(std::floor(row(0.05)));
    ASSERT_GT(bottom - top, 15);
    int paintOnBox = 0;
    for (int y = top + 1; y < bottom; ++y)
        paintOnBox += red(at(kW / 2, y)) ? 0 : 1;
    EXPECT_EQ(paintOnBox, 0) << "of the rows " << top << ".." << bottom;
}

// The map repeats: where one copy's last row of the grid meets the next copy's first, the ground
// joins without a crack of sky, at the map's east edge and at its west edge (eye positions with
// fractions of a millimetre that float rounding treats differently).
TEST_F(ScenePicture, NeighbouringMapCopiesJoinWithoutCracks) {
    applyTimeOfDay(renderer_->sky(), 1);
    draw();
    const Rgb sky = pixel(kW / 2, 2);
    auto skyColour = [&](const Rgb& c) { return distance(c, sky) <= 2; };
    int cracks = 0;
    for (const double x :
         {kTerrainPeriodMetres - 20.0123, kTerrainPeriodMetres - 7.3377, 20.0123, 7.3377, 151.4441})
        for (const double towardEdge : {1.0, -1.0})
            for (const double across : {0.0, 0.4, -0.9}) {
                drawFrom({x, ground_ + 3.1, kEyeZ + 0.0037}, {towardEdge, -0.25, across});
                // Everything below the middle is ground.
                std::vector<uint8_t> p(static_cast<size_t>(kW) * kH * 4);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, kW, kH / 2, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
                for (size_t i = 0; i < static_cast<size_t>(kW) * (kH / 2) * 4; i += 4)
                    cracks += skyColour(Rgb{p[i], p[i + 1], p[i + 2]}) ? 1 : 0;
            }
    EXPECT_EQ(cracks, 0);
}

TEST_F(ScenePicture, DestroyedUnitBurnsWhereItStood) {
    applyTimeOfDay(renderer_->sky(), 1);
    addBoxAhead();
    Effects effects;
    effects.setModels(
        lookUpEffectModels([this](const std::string& n) { return models_->load(n, -1); }));
    ASSERT_NE(effects.models().flames, nullptr);
    world_.units[1].destroyed = 1;
    world_.wrecks.push_back({1, 0, -1});
    for (int i = 0; i < 5; ++i)
        effects.step(world_);
    EXPECT_EQ(effects.count(kParticleFire), 1u);
    auto flame = [](const Rgb& c) { return c[0] > 150 && c[1] > 150 && c[2] < 80; };
    draw(&effects);
    EXPECT_GT(count(flame), 20);
    draw();
    EXPECT_EQ(count(flame), 0);  // without the effects nothing burns
}

TEST_F(ScenePicture, CockpitScreensShowTheLiveDisplay) {
    applyTimeOfDay(renderer_->sky(), 1);
    sim::Unit& player = world_.units[0];
    player.y = (ground_ + kEyeAboveGround) / kMetresPerWu;
    player.pitch = 89 * std::acos(-1.0) / 180;  // the horizon display is all sky
    Model* cockpit = models_->loadForChange("VTR", 0);
    ASSERT_NE(cockpit, nullptr);
    auto sky = [](const Rgb& c) { return c[2] > c[0] + 80 && c[1] > c[0] + 60; };
    auto bezel = [](const Rgb& c) { return c[0] > 60 && c[1] < 30 && c[2] < 30; };
    draw();
    EXPECT_EQ(count(sky), 0);
    EXPECT_GT(count(bezel), kW * kH / 4);

    DisplayTextures displays;
    displays.update(gl_, cockpit, archive_, world_, DisplayInputs{});
    EXPECT_EQ(displays.partsAssigned(), 1u);
    EXPECT_NE(displays.texture(1), 0u);
    EXPECT_EQ(displays.texture(0), 0u);  // no picture, no texture
    draw();
    EXPECT_GT(count(sky), kW * kH / 8);
    EXPECT_GT(count(bezel), kW * kH / 8);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

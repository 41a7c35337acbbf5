// The demo data folder: it loads as the game loads it, every mission flies, every model and
// terrain set reads, and it comes out byte for byte the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cockpit/bitmap_font.h"
#include "cockpit/canvas2d.h"
#include "cockpit/hud_layout.h"
#include "cockpit/hud_text.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/model_writer.h"
#include "demodata/demo_folder.h"
#include "demodata/demo_missions.h"
#include "demodata/demo_models.h"
#include "demodata/demo_terrain.h"
#include "media/kdv_decoder.h"
#include "render/model_package.h"
#include "render/terrain_map.h"
#include "sim/world.h"
#include "vtrsim/vtrsim_fixture.h"
#include "vtrsim_runner.h"

namespace {

namespace fs = std::filesystem;

class DemoFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(
            fs::temp_directory_path() /
            ("vtr_demodata_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())));
        std::string error;
        ASSERT_TRUE(demodata::writeDemoFolder(dir_->string(), error)) << error;
        archive_ = new vtr::ResourceArchive;
        ASSERT_TRUE(archive_->open((*dir_ / "RESOURCE.RES").string()));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(*dir_, ec);
        delete archive_;
        delete dir_;
    }
    static std::string res() { return (*dir_ / "RESOURCE.RES").string(); }

    static fs::path* dir_;
    static vtr::ResourceArchive* archive_;
};

fs::path* DemoFolder::dir_ = nullptr;
vtr::ResourceArchive* DemoFolder::archive_ = nullptr;

TEST_F(DemoFolder, ImageIsValidAndArchiveKeyIsFound) {
    vtr::LegacyImage image;
    EXPECT_TRUE(image.load((*dir_ / "extracted" / "VTR_decrypted.bin").string()));
    EXPECT_EQ(archive_->key(), demodata::kDemoArchiveKey);
    for (uint8_t b : demodata::kDemoArchiveKey)
        EXPECT_NE(b, 0);
}

// The longest notice, the takeoff hint, fits across the window in the HUD font chosen for it,
// at the common window sizes of both shapes.
TEST_F(DemoFolder, TakeoffNoticeFitsTheWindow) {
    vtr::LegacyImage image;
    ASSERT_TRUE(image.load((*dir_ / "extracted" / "VTR_decrypted.bin").string()));
    vtr::BitmapFont small640, small320;
    ASSERT_TRUE(small640.loadFromArchive(*archive_, "SMALL640.BMP", image));
    ASSERT_TRUE(small320.loadFromArchive(*archive_, "SMALL320.BMP", image));
    const std::string text = vtr::displayText(sim::World::kTakeoffNotice);
    const int sizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},
                            {1280, 1024}, {1366, 768},  {1600, 900},  {1920, 1080},
                            {2560, 1440}, {3840, 2160}, {1920, 1200}, {1280, 960}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const vtr::HudFontChoice font = vtr::chooseHudFont(h / 240.0);
        const int width =
            vtr::Canvas2D::textWidth(font.small640 ? small640 : small320, text, font.pixelSize);
        EXPECT_LE(width, w);
    }
}

// The take-off of the flight notes on the demo's first quick mission, with its terrain, its
// airfield and its other aircraft: off the runway near 190 knots, gear up, climbing.
TEST_F(DemoFolder, TheScriptedTakeoffFliesOnTheFirstQuickMission) {
    const fs::path script = *dir_ / "takeoff.txt";
    std::ofstream(script) << "1 press Minus\n535 hold Down\n550 release Down\n600 press G\n";
    std::ostringstream out, err;
    ASSERT_EQ(vtr::runVtrsim({"--res", res(), "--script", script.string(), "--steps", "1200",
                              "--every", "1", "DM01"},
                             out, err),
              0)
        << err.str();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const std::vector<vtrsimtest::StateView> s = vtrsimtest::states(lines);
    ASSERT_EQ(s.size(), 1200u);
    EXPECT_EQ(s[0].player("onGround"), 1);
    EXPECT_NEAR(s[534].player("knots"), 190, 10);
    const int64_t airborne = vtrsimtest::noticeStep(lines, "Airborne! G: retract the gear");
    EXPECT_GT(airborne, 535);
    EXPECT_LT(airborne, 575);
    EXPECT_EQ(s[700].player("gearPosition"), 64);
    EXPECT_GT((s[1199].player("y") - s[0].player("y")) * 16, 1000);
    EXPECT_GT(s[1199].player("knots"), s[700].player("knots"));
    EXPECT_EQ(s[1199].player("crashed"), 0);
}

// Every mission, quick, campaign and editor, flies 2000 steps; every unit it places has a model.
TEST_F(DemoFolder, EveryMissionFliesWithModelsForAllUnits) {
    const std::vector<std::string> missions = demodata::demoMissions().all();
    ASSERT_GE(demodata::demoMissions().quick.size(), 6u);
    ASSERT_EQ(demodata::demoMissions().campaigns.size(), 5u);
    for (const std::string& id : missions) {
        std::ostringstream out, err;
        const int code =
            vtr::runVtrsim({"--res", res(), "--steps", "2000", "--every", "0", id}, out, err);
        EXPECT_EQ(code, 0) << id << ": " << err.str();
        EXPECT_TRUE(err.str().empty()) << id << ": " << err.str();
        const std::string first = out.str().substr(0, out.str().find('\n'));
        // Every "name" in the mission line is a unit's type name.
        for (size_t at = first.find("\"name\":\""); at != std::string::npos;
             at = first.find("\"name\":\"", at + 1)) {
            const size_t start = at + 8;
            const std::string name = first.substr(start, first.find('"', start) - start);
            EXPECT_TRUE(archive_->find(name + ".PAK")) << id << " uses " << name;
        }
    }
}

TEST_F(DemoFolder, EveryModelPackageParsesInBothVariantChoices) {
    const std::vector<std::string> names = archive_->namesEndingWith(".PAK");
    EXPECT_EQ(names.size(), demodata::demoModelNames().size());
    for (const std::string& name : demodata::demoModelNames()) {
        const vtr::MemberView m = archive_->find(name + ".PAK");
        ASSERT_TRUE(m) << name;
        for (int variant : {-1, 0}) {
            vtr::PackageVariant v;
            std::string error;
            ASSERT_TRUE(vtr::parseModelPackage(m.span(), variant, v, &error))
                << name << ": " << error;
            ASSERT_FALSE(v.meshes.empty()) << name;
            for (const vtr::PackageMesh& mesh : v.meshes)
                for (const vtr::PackageFace& f : mesh.faces)
                    EXPECT_LT(f.material, mesh.materials.size()) << name;
        }
    }
    // The player's jet: the cockpit as variant 0, the animated external model of 18 parts.
    vtr::PackageVariant external, cockpit;
    ASSERT_TRUE(vtr::parseModelPackage(archive_->find("VTR.PAK").span(), -1, external));
    ASSERT_TRUE(vtr::parseModelPackage(archive_->find("VTR.PAK").span(), 0, cockpit));
    EXPECT_EQ(external.meshes.size(), 18u);
    bool hud = false;
    for (const vtr::PackageMesh& mesh : cockpit.meshes)
        hud = hud || mesh.name == "VTRHUD";
    EXPECT_TRUE(hud);
}

// Each region's terrain loads for a mission flown there, and its runways lie on flat ground.
TEST_F(DemoFolder, EveryTerrainSetLoadsWithFlatAirfields) {
    const char* missionOfSet[4] = {"DM01", "DM02", "DM03", "DM04"};
    for (const demodata::RegionLayout& region : demodata::demoRegions()) {
        vtr::TerrainMap terrain;
        std::string error;
        EXPECT_TRUE(terrain.load(*archive_, region.set, missionOfSet[region.set - 1], {}, error))
            << region.name << ": " << error;
        const std::vector<uint8_t> h = demodata::regionHeights(region.set);
        for (const demodata::Airfield& f : region.fields) {
            for (double dz = -demodata::kRunwayHalfLength; dz <= demodata::kRunwayHalfLength;
                 dz += 128) {
                const int r = static_cast<int>((f.z + dz) / 128) & 511,
                          c = static_cast<int>(f.x / 128) & 511;
                EXPECT_EQ(h[static_cast<size_t>(r) * 512 + static_cast<size_t>(c)],
                          region.fieldLevel)
                    << region.name;
            }
        }
    }
}

TEST_F(DemoFolder, EveryVideoPlaysToItsFrameCountWithSound) {
    // The intro, the credits and every video the debriefing queues; the intro film is long
    // enough for the video test's three pictures.
    const std::pair<const char*, int> videos[] = {
        {"ZEPH_640.KDV", 30}, {"HVTRINTR.KDV", 120}, {"HCREDITS.KDV", 60}, {"HAIR.KDV", 30},
        {"HFLY.KDV", 30},     {"HSTAR.KDV", 30},     {"HAFC.KDV", 30},     {"HPRES.KDV", 30},
        {"HEND.KDV", 45},     {"HSECRET.KDV", 45}};
    for (auto [name, frames] : videos) {
        vtr::KdvDecoder d;
        ASSERT_TRUE(d.open((*dir_ / "video" / name).string())) << name;
        EXPECT_EQ(d.frameCount(), frames) << name;
        int decoded = 0;
        while (d.decodeNextFrame())
            ++decoded;
        EXPECT_EQ(decoded, frames) << name;
        // A sound track as long as the pictures.
        EXPECT_EQ(d.leftSamples().size() * d.framesPerSecond(),
                  static_cast<size_t>(frames) * vtr::kKdvSampleRate)
            << name;
        EXPECT_EQ(d.rightSamples().size(), d.leftSamples().size()) << name;
        // No pixel is left at the 0 it started with.
        EXPECT_EQ(std::count(d.frame().begin(), d.frame().end(), 0), 0) << name;
    }
}

// The demo jet is not mirrored: file +x is the right wing, where the poses turn the right
// aileron (slot 1) and flap (slot 3), and the cockpit screens' pictures run left to right for the
// pilot, file x and texture u growing together.
TEST(DemoData, TheJetsRightWingLiesAtFilePlusX) {
    const std::vector<uint8_t> bytes =
        datakit::writeModelPackage(demodata::demoModelPackage("VTR"));
    vtr::PackageVariant external, cockpit;
    ASSERT_TRUE(vtr::parseModelPackage(bytes, -1, external));
    ASSERT_TRUE(vtr::parseModelPackage(bytes, 0, cockpit));
    ASSERT_GE(external.meshes.size(), 5u);
    for (size_t slot = 1; slot <= 4; ++slot) {
        const vtr::PackageMesh& m = external.meshes[slot];
        SCOPED_TRACE(m.name);
        const bool right = slot % 2 == 1;
        ASSERT_FALSE(m.vertices.empty());
        for (const vtr::PackageVertex& v : m.vertices)
            EXPECT_EQ(v.x > 0, right);
    }
    int screens = 0;
    for (const vtr::PackageMesh& m : cockpit.meshes) {
        if (m.name.rfind("MFD", 0) != 0)
            continue;
        ++screens;
        SCOPED_TRACE(m.name);
        for (const vtr::PackageFace& f : m.faces)
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) {
                    const vtr::PackageVertex& va = m.vertices[f.vertex[static_cast<size_t>(a)]];
                    const vtr::PackageVertex& vb = m.vertices[f.vertex[static_cast<size_t>(b)]];
                    if (va.x > vb.x) {
                        EXPECT_GT(va.u, vb.u);
                    }
                }
    }
    EXPECT_EQ(screens, 6);
}

TEST(DemoData, WritingTwiceGivesTheSameBytes) {
    datakit::ArchiveWriter a1, a2;
    datakit::ImageWriter i1, i2;
    demodata::buildDemo(a1, i1);
    demodata::buildDemo(a2, i2);
    EXPECT_TRUE(a1.build() == a2.build());
    EXPECT_TRUE(i1.build() == i2.build());
}

}  // namespace

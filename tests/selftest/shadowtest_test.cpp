// The shadow self-test: how a shadow is found and judged in a pair of pictures, the run's shots
// and report on a mission without a ground unit, and the real program on a fixture of its own
// (Mesa through SDL's offscreen driver).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/fake_platform.h"
#include "app/session_rig.h"
#include "app/shell.h"
#include "app/world_session.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "datakit/mission_writer.h"
#include "datakit/model_writer.h"
#include "platform/backend/window_test_gate.h"
#include "selftest/shadowtest.h"

#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

using namespace vtr;

constexpr uint8_t kGround = 110;

// A grey picture with an optional darker rectangle [x0, x1) × [y0, y1), y counted from the top.
ScreenPicture picture(int w, int h, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0,
                      uint8_t dark = kGround / 2) {
    ScreenPicture p;
    p.width = w;
    p.height = h;
    p.bgra.assign(static_cast<size_t>(w) * h * 4, kGround);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* px = &p.bgra[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
            px[0] = px[1] = px[2] = dark;
        }
    return p;
}

TEST(ShadowTest, MeasureFindsTheDarkerPixelsAndJudgesTheirSide) {
    const ScreenPicture plain = picture(80, 60);
    // The subject stands at (40, 30); its shadow should fall toward the picture's lower left.
    const double r = std::sqrt(0.5);
    const ShadowExpectation downLeft{40, 30, -r, r};
    struct Case {
        const char* name;
        ScreenPicture shadowed;
        bool pass;
        int dark;
    } cases[] = {
        {"away from the sun", picture(80, 60, 20, 32, 38, 50), true, 18 * 18},
        {"toward the sun", picture(80, 60, 42, 10, 60, 28), false, 18 * 18},
        {"centred on the subject", picture(80, 60, 30, 20, 50, 40), false, 20 * 20},
        {"too few pixels", picture(80, 60, 30, 40, 35, 45), false, 25},
        {"barely darker is no shadow", picture(80, 60, 20, 32, 38, 50, kGround - 3), false, 0},
        {"nothing drawn", plain, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShadowMeasure m = measureShadow(c.shadowed, plain, downLeft);
        EXPECT_EQ(m.pass, c.pass);
        EXPECT_EQ(m.darkPixels, c.dark);
        EXPECT_NEAR(m.expectedDeg, -135, 1e-9);
    }
    const ShadowMeasure away = measureShadow(cases[0].shadowed, plain, downLeft);
    EXPECT_EQ(away.awayPixels, away.darkPixels);
    EXPECT_NEAR(away.centreX, 29, 1e-9);
    EXPECT_NEAR(away.centreY, 41, 1e-9);
    EXPECT_NEAR(away.directionDeg, -135, 1e-9);
    // Pictures of different sizes are not compared.
    EXPECT_FALSE(measureShadow(picture(80, 61, 20, 32, 38, 50), plain, downLeft).pass);
}

// Without a renderer the run draws through the callback: a picture whose shadow lies where a map
// seen from above puts it (east to the right, north at the top) passes, so the run's expected
// direction follows the camera it placed.
TEST(ShadowTest, FourSunsOverTheLiftedAircraftAndAFailForTheMissingGroundUnit) {
    keystest::SessionRig rig;
    ASSERT_TRUE(rig.start());
    const double startY = rig.world().player()->y;
    std::vector<std::array<float, 3>> suns;
    const ShadowDraw draw = [&](const std::array<float, 3>& sun, bool shadows) {
        suns.push_back(sun);
        // Straight down on the aircraft, which is lifted while it is pictured.
        const CameraState& cam = rig.session->scene().camera();
        const sim::Unit& player = *rig.world().player();
        EXPECT_EQ(cam.forward.y, -1.0);
        EXPECT_NEAR(cam.position.x, player.x * kMetresPerWu, 1e-6);
        EXPECT_NEAR(cam.position.z, player.z * kMetresPerWu, 1e-6);
        EXPECT_NEAR((player.y - startY) * kMetresPerWu, kShadowTestLiftMetres, 1e-9);
        if (!shadows)
            return picture(200, 120);
        // Away from the sun: -x of the sun goes right, -z goes down.
        const int cx = 100 + static_cast<int>(std::lround(-sun[0] * 60));
        const int cy = 60 + static_cast<int>(std::lround(sun[2] * 60));
        return picture(200, 120, cx - 10, cy - 10, cx + 10, cy + 10);
    };
    std::vector<std::string> saved;
    const auto shots =
        takeShadowTestShots(*rig.session, draw, [&](const std::string& f, const ScreenPicture& p) {
            saved.push_back(f);
            return p.valid();
        });
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_EQ(saved, (std::vector<std::string>{"shadowtest_01.bmp", "shadowtest_02.bmp",
                                               "shadowtest_03.bmp", "shadowtest_04.bmp"}));
    ASSERT_EQ(suns.size(), 8u);
    for (int k = 0; k < kShadowTestSuns; ++k) {
        SCOPED_TRACE(k);
        const sim::V3 sun = shadowTestSun(kShadowTestAzimuthsDeg[k], kShadowTestElevationDeg);
        EXPECT_NEAR(suns[2 * k][0], sun.x, 1e-6);
        EXPECT_NEAR(suns[2 * k + 1][2], sun.z, 1e-6);
        EXPECT_NEAR(sun.y, 0.5773, 1e-4);
        EXPECT_TRUE(shots[static_cast<size_t>(k)].measure.pass);
        EXPECT_EQ(shots[static_cast<size_t>(k)].subject, "aircraft VTR");
    }
    EXPECT_NEAR(shadowTestSun(45, kShadowTestElevationDeg).x, 0.577, 1e-3);
    EXPECT_EQ(rig.world().player()->y, startY);  // put back

    const std::string report = shadowTestReport(shots);
    std::istringstream lines(report);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);)
        got.push_back(l);
    ASSERT_EQ(got.size(), 5u) << report;
    EXPECT_EQ(got[0].rfind("PASS shadowtest_01.bmp: aircraft VTR, sun azimuth 45 elevation 35.26 "
                           "(0.577, 0.577, 0.577), camera 60 m above looking down",
                           0),
              0u)
        << got[0];
    EXPECT_NE(got[0].find(", 400 pixels darker, 400 of them away from the sun"), std::string::npos)
        << got[0];
    EXPECT_EQ(got[4], "FAIL ground unit: the mission has no ground unit or structure");
    EXPECT_FALSE(shadowTestPassed(shots));
    EXPECT_TRUE(shadowTestPassed({shots.begin(), shots.begin() + 4}));
    EXPECT_EQ(shadowTestFileName(12), "shadowtest_12.bmp");
}

class RealWindowPlatform : public vtrtest::FakePlatform {
public:
#ifdef _WIN32
    std::unique_ptr<platform::Platform> real = platform::createWin32Platform();
#else
    std::unique_ptr<platform::Platform> real = platform::createSdlPlatform();
#endif
    std::unique_ptr<platform::Window> createWindow() override {
        return real->createWindow();
    }
};

// The real program over a mission of its own: the jet on its runway and a tank beside it.
TEST(ShadowTest, TheProgramPicturesBothSubjectsWithTheirShadowsAwayFromEverySun) {
    VTR_REQUIRE_WINDOW_TESTS();
    vtrtest::TempFolder temp;
    {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFlyableFrontEndMembers(archive, image);
        datakit::MissionWriter mission;
        mission.regionTime = datakit::FrontEndFixture::flyableQuickMissions().quick[0].regionTime;
        mission.title = "SHADOWS";
        mission.add("VTR", 32768, -16, 30000, 0, 2);
        mission.add("RUNWAY", 32768, -16, 30250, 3, 16);
        mission.add("TANK", 32790, -16, 30040, 1, 4);
        archive.remove("QM01.ORF");
        archive.add("QM01.ORF", mission.build());
        datakit::ModelPackageDef tank;
        tank.variants.push_back({0, {datakit::boxMesh("HULL", 0.5, 0.8, 0.35, {})}});
        archive.add("TANK.PAK", datakit::writeModelPackage(tank));
        ASSERT_TRUE(archive.writeFile((temp.path() / "RESOURCE.RES").string()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
    }
    RealWindowPlatform platform;
    platform.exePath = (temp.path() / "vtrnative").string();
    Shell shell(platform, parseCommandLine({"--shadowtest", "QM01"}));
    auto session = std::make_unique<WorldSession>(shell.archive(), shell.image(), shell.options(),
                                                  shell.values());
    WorldSession* flight = session.get();
    shell.setGraphicsListener([flight](const SceneGraphics& g) { flight->setGraphics(g); });
    shell.setFlightSession(std::move(session));
    const int code = shell.run();
    std::ifstream in(temp.path() / kShadowTestReportName);
    std::stringstream report;
    report << in.rdbuf();
    ASSERT_EQ(code, 0) << report.str()
                       << (platform.errors.empty() ? "" : platform.errors.front().text);
    ASSERT_TRUE(platform.errors.empty()) << platform.errors.front().text;
    std::vector<std::string> lines;
    for (std::string l; std::getline(report, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 8u) << report.str();
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k]);
        EXPECT_EQ(lines[k].rfind("PASS " + shadowTestFileName(static_cast<int>(k + 1)), 0), 0u);
        EXPECT_NE(lines[k].find(k < 4 ? "aircraft VTR" : "ground unit TANK"), std::string::npos);
        EXPECT_TRUE(
            std::filesystem::exists(temp.path() / shadowTestFileName(static_cast<int>(k + 1))));
    }
}

}  // namespace

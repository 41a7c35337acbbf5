// Builds every program on a real driver (Mesa's software GL under SDL's offscreen driver) and
// draws the 640×480 frame. Runs only with VTR_WINDOW_TESTS=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/frame640.h"
#include "headless_gl.h"
#include "platform/platform.h"
#include "render/programs.h"
#include "render/screen_capture.h"

namespace {

using namespace vtr;

// Checks that the shader programs build and expose their uniforms, that a broken source is
// reported, and that a 640×480 frame reaches the window scaled and can be read back. The fixture
// opens a 1000×600 window and routes reported shader failures into a list, which the tests then
// expect to be empty or to hold exactly one entry. GoogleTest makes a new fixture for each test,
// so failures do not carry over.
class HeadlessGl : public vtrtest::HeadlessGlTest {
protected:
    void SetUp() override {
        openWindow("gl test", 1000, 600);
        // A skip or fatal failure inside openWindow only leaves that function, so SetUp has to
        // stop here itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        gl_.shaderFailure = [this](const std::string& caption, const std::string& log) {
            failures_.push_back(caption + ": " + log);
        };
    }

    std::vector<std::string> failures_;
};

TEST_F(HeadlessGl, AllSevenProgramsBuildAndCacheTheirUniforms) {
    StartupPrograms programs;
    EXPECT_TRUE(buildStartupPrograms(gl_, programs));
    for (ProgramId id : {ProgramId::GOverlay, ProgramId::Picture}) {
        EXPECT_NE(buildProgramById(gl_, id), 0u);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures_.empty()) << failures_.front();
    EXPECT_NE(programs.skyVertexArray, 0u);
    ASSERT_EQ(programs.terrain.uniforms.size(), kTerrainUniforms.size());
    ASSERT_EQ(programs.model.uniforms.size(), kModelUniforms.size());
    for (size_t i = 0; i < kTerrainUniforms.size(); ++i) {
        EXPECT_GE(programs.terrain.uniform(i), 0) << kTerrainUniforms[i];
    }
    for (size_t i = 0; i < kModelUniforms.size(); ++i) {
        EXPECT_GE(programs.model.uniform(i), 0) << kModelUniforms[i];
    }
    EXPECT_EQ(programs.model.uniform(99), -1);
}

TEST_F(HeadlessGl, BrokenSourceReachesTheHandler) {
    EXPECT_EQ(buildProgram(gl_, "#version 330 core\nvoid main() { nonsense }", "x"), 0u);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].rfind("Shader hiba: ", 0), 0u);
}

TEST_F(HeadlessGl, FramePresentedLetterboxedAndCaptured) {
    Frame640 frame;
    frame.fill(0xFF0000FFu);  // opaque red (R is the low byte)
    frame.present(1000, 600, gl_);
    EXPECT_TRUE(failures_.empty());

    std::vector<uint8_t> written;
    auto keep = [&](const std::string&, const std::vector<uint8_t>& bytes) {
        written = bytes;
        return true;
    };
    ASSERT_TRUE(writeScreenBmp("unused.bmp", 1000, 600, gl_, keep));
    ASSERT_EQ(written.size(), 54u + 1000u * 600u * 4u);
    auto pixelAt = [&](int x, int y) {  // y from the bottom, B G R A
        // After the 54 header bytes come 4 bytes a pixel in rows of 1000: pixel (500, 300) starts
        // at 54 + 300500 * 4 = 1202054.
        const uint8_t* p = written.data() + 54 + (static_cast<size_t>(y) * 1000 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // 600 / 480 = 1.25 scales the frame to 800×600, so red fills x = 100 to 899 and each bar is
    // 100 wide.
    EXPECT_EQ(pixelAt(500, 300), (std::vector<int>{0, 0, 255}));  // inside the 800-wide area
    EXPECT_EQ(pixelAt(50, 300), (std::vector<int>{0, 0, 0}));     // left bar
    EXPECT_EQ(pixelAt(950, 10), (std::vector<int>{0, 0, 0}));     // right bar
}

}  // namespace

// The effects self-test without a window: what it pictures, in what order, and its report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session_rig.h"
#include "selftest/fxtest.h"

namespace {

using namespace vtr;

TEST(FxTest, TrailThenEveryCategoryAtItsMoments) {
    keystest::SessionRig rig;
    ASSERT_TRUE(rig.start());
    std::vector<std::string> files;
    const auto shots = takeFxTestShots(*rig.session, [&](const std::string& file) {
        files.push_back(file);
        return file != "fxtest_02.bmp";  // a picture that cannot be saved is not listed
    });
    // The rig's mission has the player and a runway (scenery): the trail from both sides and
    // nothing to destroy.
    ASSERT_EQ(files, (std::vector<std::string>{"fxtest_01.bmp", "fxtest_02.bmp"}));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].what, "trail from beside");
    const std::string report = fxTestReport(*rig.session, shots);
    EXPECT_EQ(report.rfind("models: DEBRIS no STRAIL no", 0), 0u) << report;
    EXPECT_NE(report.find("fxtest_01.bmp, trail from beside, step 30: bursts 0"),
              std::string::npos);
    EXPECT_EQ(fxTestFileName(7), "fxtest_07.bmp");
}

}  // namespace

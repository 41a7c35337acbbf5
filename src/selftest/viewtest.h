// The view self-test picture run (--viewtest): a mission flown for a while without input, then
// one picture of every view that has something to look at, and a list of what was taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vtr {

class SelfTestFlight;
struct FrontEnd;

inline constexpr int kViewTestSteps = 200;
inline constexpr int kViewTestViews = 14;  // every view with a key of its own, displays too
inline constexpr const char* kViewTestReportName = "viewtest.txt";
// The virtual cockpit looking 30 degrees down at the live displays.
inline constexpr const char* kViewTestPanelName = "viewtest_panel.bmp";
inline constexpr int32_t kViewTestPanelPitch = -0x2AAAAA;

struct ViewTestShot {
    int view = 0;
    std::string subViewName;
    std::string file;
};

// "viewtest_%02d.bmp"
std::string viewTestFileName(int view);
// The mission the run flies: the given one, else the first quick mission (empty when none).
std::string viewTestMission(const std::string& missionId, const FrontEnd& frontEnd);

// Flies the started mission kViewTestSteps steps with neutral controls, then selects each view
// 0..13 that has a target and hands its file name to capture, which draws the frame and saves
// it; then view 0 once more looking down at the cockpit's displays. A view whose capture fails is
// left out of the result.
std::vector<ViewTestShot> takeViewTestShots(SelfTestFlight& session,
                                            const std::function<bool(const std::string&)>& capture);

// One line per picture: "view, sub-view name, file".
std::string viewTestReport(const std::vector<ViewTestShot>& shots);

}  // namespace vtr

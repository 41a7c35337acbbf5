// The view self-test picture run (--viewtest): a mission flown for a while without input, then
// one picture of every view that has something to look at, and a list of what was taken.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vtr {

class WorldSession;
struct FrontEnd;

inline constexpr int kViewTestSteps = 200;
inline constexpr int kViewTestViews = 8;  // the views with a 3D picture and a key of their own
inline constexpr const char* kViewTestReportName = "viewtest.txt";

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
// 0..7 that has a target and hands its file name to capture, which draws the frame and saves
// it. A view whose capture fails is left out of the result.
std::vector<ViewTestShot> takeViewTestShots(WorldSession& session,
                                            const std::function<bool(const std::string&)>& capture);

// One line per picture: "view, sub-view name, file".
std::string viewTestReport(const std::vector<ViewTestShot>& shots);

}  // namespace vtr

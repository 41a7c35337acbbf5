// The video test run (--videotest FILE): one video played in the window with three of its frames
// saved as pictures, and a line saying whether it played to its end and how long it took.
#pragma once

#include <array>
#include <string>

namespace vtr {

inline constexpr const char* kVideoTestReportName = "videotest.txt";
// The frames the video test saves as pictures.
inline constexpr std::array<int, 3> kVideoTestFrames = {20, 60, 100};

// "video_<frame>.bmp"
std::string videoTestPictureName(int frame);
// The report line: "<name>: lejátszva végig, <seconds> s" or "... megszakítva ...".
std::string videoTestLine(const std::string& name, bool completed, double seconds);

}  // namespace vtr

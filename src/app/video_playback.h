// Where the videos are found and what the video test run writes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "media/kdv_decoder.h"

namespace vtr {

// The intro, played at start-up in this order; a key or click skips the rest.
inline const std::vector<std::string> kIntroVideos = {"VIVAVI.VIV", "ZEPH_640.KDV", "HVTRINTR.KDV"};

inline constexpr const char* kVideoTestReportName = "videotest.txt";
// The frames the video test saves as pictures.
inline constexpr std::array<int, 3> kVideoTestFrames = {20, 60, 100};

// The folders a video is looked for in, each with its trailing separator: the program folder's
// "video", then the data folder's "video" (so a data folder that carries its videos plays them
// without copying them beside the program).
std::vector<std::string> videoFolders(const std::string& programFolder,
                                      const std::string& dataFolder);

// Opens the video from the first folder that has it. A plain name also finds a file whose name
// differs only in ASCII case (legacy names are upper case; a copied folder may not be).
bool openVideo(const std::vector<std::string>& folders, const std::string& name,
               KdvDecoder& decoder);

// "video_<frame>.bmp"
std::string videoTestPictureName(int frame);
// The report line: "<name>: lejátszva végig, <seconds> s" or "... megszakítva ...".
std::string videoTestLine(const std::string& name, bool completed, double seconds);

}  // namespace vtr

// Where the videos are found.
#pragma once

#include <string>
#include <vector>

#include "media/kdv_decoder.h"

namespace vtr {

// The intro, played at start-up in this order; a key or click skips the rest.
inline const std::vector<std::string> kIntroVideos = {"VIVAVI.VIV", "ZEPH_640.KDV", "HVTRINTR.KDV"};

// The folders a video is looked for in, each with its trailing separator: the program folder's
// "video", then the data folder's "video" (so a data folder that carries its videos plays them
// without copying them beside the program).
std::vector<std::string> videoFolders(const std::string& programFolder,
                                      const std::string& dataFolder);

// Opens the video from the first folder that has it. A plain name also finds a file whose name
// differs only in ASCII case (legacy names are upper case; a copied folder may not be).
bool openVideo(const std::vector<std::string>& folders, const std::string& name,
               KdvDecoder& decoder);

}  // namespace vtr

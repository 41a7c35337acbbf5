/*
 * Formats the picture names and the report line; playing and saving are left to the caller.
 */
#include "selftest/videotest.h"

#include <cstdio>

namespace vtr {

std::string videoTestPictureName(int frame) {
    return "video_" + std::to_string(frame) + ".bmp";
}

// Seconds are rounded to two decimals: 3.456 gives "3.46".
std::string videoTestLine(const std::string& name, bool completed, double seconds) {
    char elapsed[64];
    std::snprintf(elapsed, sizeof(elapsed), "%.2f", seconds);
    return name + ": lejátszva " + (completed ? "végig" : "megszakítva") + ", " + elapsed + " s\n";
}

}  // namespace vtr

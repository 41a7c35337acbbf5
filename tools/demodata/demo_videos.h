// The demo's videos: a logo, the intro film, the credits, the five medal videos and the two
// ending videos, rendered by our own code from the demo's VTR model and drawing kit, each a few
// seconds long with a sound track of its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demodata {

// Every video as (file name, bytes), in a fixed order; the same bytes on every run.
std::vector<std::pair<std::string, std::vector<uint8_t>>> demoVideos();

// Writes them into the folder (which is created); false with the reason otherwise.
bool writeDemoVideos(const std::string& folder, std::string& error);

}  // namespace demodata

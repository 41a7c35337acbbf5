// Puts the HUD's texts into a legacy image at the offsets the HUD reads: the two mission-state
// lines, the fuel and waypoint templates, and through their pointer entries the target kinds and
// the four weapon templates. The wording is our own.
#pragma once

#include <array>
#include <string>

#include "datakit/image_writer.h"

namespace datakit {

struct HudTexts {
    std::string missionFailed = "MISSION FAILED";
    std::string missionWon = "MISSION ACCOMPLISHED";
    std::string fuel = "FUEL: #####";
    std::string waypoint = "WAYPOINT ##";
    std::string airTarget = "AIR TARGET";
    std::string otherTarget = "GROUND TARGET";
    std::array<std::string, 4> weapons = {"GUN: ###", "AIM-9X: ##", "AIM-120: ##", "JDAM: ##"};
};

// The direct texts go to their offsets; the pointed-to texts go to free text places of the image
// and their offsets into the pointer entries.
void putHudTexts(ImageWriter& image, const HudTexts& texts = {});

}  // namespace datakit

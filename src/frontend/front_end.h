// Front-end state and its set-up: the menu pictures, the menu font, the texts of the image and
// the missions of the mission list.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cockpit/bitmap_font.h"
#include "data/indexed_image.h"
#include "frontend/roster.h"
#include "frontend/save_file.h"

namespace vtr {

class ResourceArchive;
class LegacyImage;

struct MissionEntry {
    std::string missionId;       // the list's file name without its extension
    std::string name;            // the mission title, upper-cased
    std::string description;     // the briefing text of the mission file
    int region = 0;              // terrain set - 1; 0..3 select a map picture
    int timeOfDay = 0;           // 0..4
    int campaign = -1;           // -1 for quick missions
    int index = 0;               // position within its list
    std::array<int, 3> loads{};  // starting ammunition of the three weapon stations
    int fuel = 5000;             // pounds
};

// Backgrounds of screens 0..12, in screen order.
inline constexpr std::array<const char*, 13> kScreenPictureNames = {
    "MAIN.PCX",    "Q_LOGO.PCX",   "NC_LOGO.PCX",  "CC_LOGO.PCX",  "MLOGO.PCX",
    "MISSMAP.PCX", "OPT_LOGO.PCX", "PLYRSTAT.PCX", "PLYRSTAT.PCX", "MOOPTS.PCX",
    "ENEMY.PCX",   "FRIENDLY.PCX", "MED_TEST.PCX"};
// Region 0..3 maps, and the unit icon sheets.
inline constexpr std::array<const char*, 4> kMapPictureNames = {"BLUEISLD.PCX", "BLUESNOW.PCX",
                                                                "BLUEDSRT.PCX", "BLUEJNGL.PCX"};
inline constexpr std::array<const char*, 3> kIconSheetNames = {"ICONS_G.PCX", "ICONS_R.PCX",
                                                               "ICONS_B.PCX"};

struct FrontEnd {
    bool active = true;
    std::string savePath;
    // Writes the save file; the set-up gives the platform's interruption-safe writer.
    SaveWriter writeFile;
    Roster roster;  // the pilots, the options and the all-time statistics

    std::array<IndexedImage, 13> screenPictures;
    IndexedImage medalStrip;  // MSTRIP.PCX
    IndexedImage buttons;     // BUTTONS.PCX
    IndexedImage cursor;      // CURSOR.PCX
    IndexedImage loading;     // LOADING.PCX
    // Optional: a missing map or sheet only leaves its drawing out.
    std::array<IndexedImage, 4> maps;
    std::array<bool, 4> mapLoaded{};
    std::array<IndexedImage, 3> iconSheets;
    std::array<bool, 3> iconSheetLoaded{};
    BitmapFont font;  // FATFNT.BMP

    std::array<std::string, 4> regionNames;
    std::array<std::string, 5> timeOfDayNames;

    std::vector<MissionEntry> quickMissions;
    std::vector<std::vector<MissionEntry>> campaigns;
};

// Loads what the front end needs, in order; on the first failure returns false with the text
// the user is shown. programFolder has no trailing separator.
bool frontEndSetUp(FrontEnd& fe, const ResourceArchive& archive, const LegacyImage& image,
                   const std::string& programFolder, std::string& error);

}  // namespace vtr

#include "frontend/front_end.h"

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "frontend/front_end_settings.h"
#include "platform/process/process_services.h"
#include "sim/mission_list.h"

namespace vtr {

namespace {

constexpr uint32_t kRegionNameTable = 71758;
constexpr uint32_t kTimeOfDayNameTable = 71774;

std::string upperAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// A list entry whose mission file is missing or too short keeps its place in the menus under
// the list's name, with no texts.
MissionEntry makeEntry(const sim::MissionListEntry& listed, const ResourceArchive& archive) {
    MissionEntry e;
    e.missionId = listed.missionId;
    e.campaign = listed.campaign;
    e.index = listed.position;
    e.name = upperAscii(listed.missionId);
    const MemberView file = archive.find(listed.missionId + ".ORF");
    sim::MissionHeader header;
    if (file && sim::parseMissionHeader(file.span(), header)) {
        e.name = upperAscii(header.title);
        e.description = header.briefing;
        e.region = header.region;
        e.timeOfDay = header.timeOfDay;
        e.loads = header.startingAmmo;
        e.fuel = header.fuel;
    }
    return e;
}

}  // namespace

std::string savePathFor(const std::string& programFolder) {
#ifdef _WIN32
    return chooseSavePath(programFolder, true, {}, '\\');
#else
    const bool writable = platform::folderWritable(programFolder);
    return chooseSavePath(programFolder, writable,
                          writable ? std::string() : platform::userDataFolder("vtrnative"), '/');
#endif
}

bool frontEndSetUp(FrontEnd& fe, const ResourceArchive& archive, const LegacyImage& image,
                   const std::string& programFolder, std::string& error) {
    // 1. Save path. An installed copy on Linux cannot write beside itself, so its pilots live
    // in the user's data folder; Windows keeps them beside the program.
    fe.savePath = savePathFor(programFolder);
#ifdef _WIN32
    fe.olderSavePath.clear();
#else
    // Pilots saved beside the program before it could no longer be written there are read
    // from there until the user's folder has a save of its own.
    const std::string programSave = chooseSavePath(programFolder, true, {}, '/');
    fe.olderSavePath =
        programFolder.empty() || programSave == fe.savePath ? std::string() : programSave;
#endif
    fe.settingsPath = settingsPathFor(fe.savePath);
    fe.writeFile = [](const std::string& path, std::string_view content) {
        return platform::writeFileDurably(path, content);
    };
    fe.saveServices.moveAside = [](const std::string& from, const std::string& to) {
        return platform::renameWithoutReplacing(from, to);
    };
    fe.saveServices.exists = [](const std::string& path) { return platform::pathExists(path); };
    fe.saveServices.timeStamp = [] { return platform::localTimeStamp(); };
    fe.saveServices.warn = [](const std::string& text) {
        platform::writeErrorLine("vtrnative", text);
    };
    fe.saveFailed = false;

    // 2-4. Pictures the menus cannot do without.
    if (!loadPcx(archive, "MSTRIP.PCX", fe.medalStrip)) {
        error = "Missing menu image: MSTRIP.PCX";
        return false;
    }
    for (size_t i = 0; i < kScreenPictureNames.size(); ++i) {
        if (!loadPcx(archive, kScreenPictureNames[i], fe.screenPictures[i])) {
            error = std::string("Missing menu image: ") + kScreenPictureNames[i];
            return false;
        }
    }
    if (!loadPcx(archive, "BUTTONS.PCX", fe.buttons) ||
        !loadPcx(archive, "CURSOR.PCX", fe.cursor) ||
        !loadPcx(archive, "LOADING.PCX", fe.loading)) {
        error = "Missing menu graphics (BUTTONS/CURSOR/LOADING.PCX)";
        return false;
    }

    // 5. Optional pictures.
    for (size_t i = 0; i < kMapPictureNames.size(); ++i) {
        fe.mapLoaded[i] = loadPcx(archive, kMapPictureNames[i], fe.maps[i]);
    }
    for (size_t i = 0; i < kIconSheetNames.size(); ++i) {
        fe.iconSheetLoaded[i] = loadPcx(archive, kIconSheetNames[i], fe.iconSheets[i]);
    }

    // 6. Menu font.
    if (!fe.font.loadFromArchive(archive, "FATFNT.BMP", image)) {
        error = "Missing font: FATFNT.BMP";
        return false;
    }

    // 7. Names shown with every mission.
    for (size_t k = 0; k < fe.regionNames.size(); ++k) {
        fe.regionNames[k] =
            image.textAt(image.u32At(kRegionNameTable + 4 * static_cast<uint32_t>(k)));
    }
    for (size_t k = 0; k < fe.timeOfDayNames.size(); ++k) {
        fe.timeOfDayNames[k] =
            image.textAt(image.u32At(kTimeOfDayNameTable + 4 * static_cast<uint32_t>(k)));
    }

    // 8. Missions. A list too short for its own quick-mission entries is as good as missing.
    const MemberView list = archive.find("VTR.MSN");
    sim::MissionList missions;
    if (!list || !sim::parseMissionList(list.span(), missions)) {
        error = "Missing VTR.MSN";
        return false;
    }
    fe.quickMissions.clear();
    for (const sim::MissionListEntry& listed : missions.quick) {
        fe.quickMissions.push_back(makeEntry(listed, archive));
    }
    fe.campaigns.clear();
    for (const auto& campaign : missions.campaigns) {
        std::vector<MissionEntry>& entries = fe.campaigns.emplace_back();
        for (const sim::MissionListEntry& listed : campaign) {
            entries.push_back(makeEntry(listed, archive));
        }
    }

    // 9. The buttons of every screen.
    fe.buttonLists = buildButtonLists(image);
    // Our CONTROLS screen's way in, after the options screen's own buttons.
    fe.buttonLists[kScreenOptions].push_back(openControlsButton());
    fe.archive = &archive;
    fe.image = &image;

    // 10. The pilots, options and statistics; a missing or unreadable file keeps the defaults
    // (and one that was not read whole is kept aside before the first save).
    fe.roster = Roster{};
    loadRoster(fe);
    return true;
}

}  // namespace vtr

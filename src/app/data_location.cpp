/*
 * Works out where the data may lie and where output goes, purely by cutting and joining strings.
 * Nothing here looks at the disk, so a returned path may name no existing file and the caller has
 * to try it. Program folders carry no trailing separator and get one when joined, while a data
 * folder keeps its own.
 */
#include "app/data_location.h"

namespace vtr {

namespace {

constexpr const char* kArchiveName = "RESOURCE.RES";
constexpr const char* kImageName = "VTR_decrypted.bin";

size_t lastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

}  // namespace

std::string programFolderFromPath(const std::string& executablePath) {
    size_t cut = lastSeparator(executablePath);
    return cut == std::string::npos ? executablePath : executablePath.substr(0, cut);
}

std::string dataFolderFromArchivePath(const std::string& archivePath) {
    size_t cut = lastSeparator(archivePath);
    // Keeping the separator lets imageCandidates append names directly; an empty result makes
    // those names relative to the current directory.
    return cut == std::string::npos ? std::string() : archivePath.substr(0, cut + 1);
}

std::string fileInFolder(const std::string& folder, const std::string& name, char separator) {
    return folder + separator + name;
}

std::vector<std::string> resourceCandidates(const std::string& resourcePath,
                                            const std::string& programFolder, char separator) {
    std::vector<std::string> out;
    if (!resourcePath.empty()) {
        out.push_back(resourcePath);
    }
    out.push_back(fileInFolder(programFolder, kArchiveName, separator));
    std::string folder = programFolder;
    // Climbs by cutting one name at a time: "/opt/a/b" adds the archive in "/opt/a" and then in
    // "/opt".
    for (int level = 0; level < 3; ++level) {
        size_t cut = lastSeparator(folder);
        if (cut == std::string::npos) {
            break;
        }
        folder.resize(cut);
        // Cutting "/opt" leaves an empty string, so the climb ends before the root folder is
        // offered.
        if (folder.empty()) {
            break;
        }
        out.push_back(fileInFolder(folder, kArchiveName, separator));
    }
    out.push_back(kArchiveName);
    if (std::string demo = installedDemoArchive(programFolder, separator); !demo.empty()) {
        out.push_back(std::move(demo));
    }
    return out;
}

std::string installedDemoArchive(const std::string& programFolder, char separator) {
    const size_t cut = lastSeparator(programFolder);
    if (cut == std::string::npos) {
        return {};
    }
    // For a folder such as "/games" the prefix is empty, and the path still starts at the root:
    // "/share/games/...".
    const std::string prefix = programFolder.substr(0, cut);
    std::string path = prefix;
    for (const char* part : {"share", "games", "vtrnative", "demo", kArchiveName}) {
        path += separator;
        path += part;
    }
    return path;
}

std::string outputFolder(const std::string& programFolder, bool programFolderWritable,
                         const std::string& userDataFolder) {
    // With neither a writable program folder nor a user data folder, the program folder is still
    // returned, so writing there can fail.
    return programFolderWritable || userDataFolder.empty() ? programFolder : userDataFolder;
}

std::array<std::string, 2> imageCandidates(const std::string& dataFolder, char separator) {
    return {dataFolder + "extracted" + separator + kImageName, dataFolder + kImageName};
}

std::string texturesFolder(const std::string& programFolder, char separator) {
    return programFolder + separator + "textures" + separator;
}

std::string videoFolder(const std::string& programFolder, char separator) {
    return programFolder + separator + "video" + separator;
}

}  // namespace vtr

// Where the program and its data are: the program folder, the "RESOURCE.RES" candidates and the
// paths of the legacy image.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vtr {

// The separator the program adds to paths it builds. Cutting accepts both kinds everywhere.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The executable's path cut before its last separator; the whole path when it has none.
std::string programFolderFromPath(const std::string& executablePath);
// The archive path cut after its last separator (which stays); empty when it has none.
std::string dataFolderFromArchivePath(const std::string& archivePath);

// In order: resourcePath when given, the program folder, up to three of its ancestors, the bare
// name (current directory), and last the demo folder of an installed copy (below).
std::vector<std::string> resourceCandidates(const std::string& resourcePath,
                                            const std::string& programFolder,
                                            char separator = kPathSeparator);

// The demo folder an installed copy carries, beside the program's folder in the install prefix:
// PREFIX/games/vtrnative reads PREFIX/share/games/vtrnative/demo/RESOURCE.RES. Empty when the
// program folder has no parent.
std::string installedDemoArchive(const std::string& programFolder,
                                 char separator = kPathSeparator);

// The folder the program writes its reports, pictures and test saves into: the program folder,
// or the per-user data folder when the program folder cannot be written and there is one (as
// the save file does).
std::string outputFolder(const std::string& programFolder, bool programFolderWritable,
                         const std::string& userDataFolder);

// The image beside the data in "extracted", then directly beside it.
std::array<std::string, 2> imageCandidates(const std::string& dataFolder,
                                           char separator = kPathSeparator);

// Program folder + "textures" and "video", each with a trailing separator.
std::string texturesFolder(const std::string& programFolder, char separator = kPathSeparator);
std::string videoFolder(const std::string& programFolder, char separator = kPathSeparator);
// A file directly in a folder that has no trailing separator.
std::string fileInFolder(const std::string& folder, const std::string& name,
                         char separator = kPathSeparator);

}  // namespace vtr

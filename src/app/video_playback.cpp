/*
 * Finds a video on disk and opens it in the caller's decoder. videoFolders sets the search order
 * and openVideo walks it, trying the exact name in a folder before scanning that folder for
 * another spelling. Only a successful decoder open ends the search, so a file that exists but
 * fails to open doesn't stop later folders from being tried.
 */
#include "app/video_playback.h"

#include <filesystem>
#include <system_error>

#include "app/data_location.h"

namespace vtr {

namespace {

// A char8_t string makes the path read as UTF-8; plain char would use the system's narrow
// encoding, which on Windows is often a code page.
std::filesystem::path utf8Path(const std::string& s) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only a to z are shifted ('a' 97 becomes 'A' 65); the bytes of other UTF-8 characters
        // must match exactly.
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i]))
            return false;
    }
    return true;
}

// The folder's entry of that name in another case, or empty.
std::string entryInAnyCase(const std::string& folder, const std::string& name) {
    // With an error code nothing throws here: a missing folder sets ec, the loop is skipped and
    // the result is empty.
    std::error_code ec;
    std::filesystem::directory_iterator it(utf8Path(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::u8string own = it->path().filename().u8string();
        const std::string entry(reinterpret_cast<const char*>(own.data()), own.size());
        if (sameIgnoringAsciiCase(entry, name))
            return entry;
    }
    return {};
}

}  // namespace

std::vector<std::string> videoFolders(const std::string& programFolder,
                                      const std::string& dataFolder) {
    std::vector<std::string> folders = {videoFolder(programFolder)};
    const std::string data = dataFolder + "video" + kPathSeparator;
    if (data != folders.front())
        folders.push_back(data);
    return folders;
}

bool openVideo(const std::vector<std::string>& folders, const std::string& name,
               KdvDecoder& decoder) {
    // The scan compares bare file names, so a name containing a separator could never match.
    const bool plain = name.find_first_of("/\\") == std::string::npos;
    for (const std::string& folder : folders) {
        if (decoder.open(folder + name))
            return true;
        if (plain) {
            const std::string other = entryInAnyCase(folder, name);
            if (!other.empty() && other != name && decoder.open(folder + other))
                return true;
        }
    }
    return false;
}

}  // namespace vtr

#include "app/startup.h"

#include "app/data_location.h"
#include "app/joytest.h"
#include "platform/process/process_services.h"

// The build passes the key to try first; a build without it tries none.
#ifndef VTR_ARCHIVE_KEY_HINT
#define VTR_ARCHIVE_KEY_HINT 0
#endif

namespace vtr {

std::optional<ArchiveKey> archiveKeyHint(uint32_t hint) {
    if (hint == 0) {
        return std::nullopt;
    }
    return ArchiveKey{static_cast<uint8_t>(hint), static_cast<uint8_t>(hint >> 8),
                      static_cast<uint8_t>(hint >> 16), static_cast<uint8_t>(hint >> 24)};
}

StartupResult runStartup(platform::Platform& platform, const LaunchOptions& options,
                         Controllers& controllers, ResourceArchive& archive, LegacyImage& image) {
    StartupResult result;
    result.programFolder = programFolderFromPath(platform.programPath());
    // An installed copy cannot write beside itself: its reports go where its save file goes.
    const bool writable = platform::folderWritable(result.programFolder);
    result.outputFolder =
        outputFolder(result.programFolder, writable,
                     writable ? std::string() : platform::userDataFolder("vtrnative"));

    controllers.probe();
    if (options.joyTest) {
        result.exitCode = runJoytest(platform, controllers, result.outputFolder);
        return result;
    }

    const std::optional<ArchiveKey> hint =
        archiveKeyHint(static_cast<uint32_t>(VTR_ARCHIVE_KEY_HINT));
    for (const std::string& candidate :
         resourceCandidates(options.resourcePath, result.programFolder)) {
        if (archive.open(candidate, hint)) {
            result.resourcePath = candidate;
            break;
        }
    }
    if (result.resourcePath.empty()) {
        platform.showError(nullptr, kMessageTitle, kNoArchiveText);
        result.exitCode = 1;
        return result;
    }
    result.dataFolder = dataFolderFromArchivePath(result.resourcePath);

    bool imageLoaded = false;
    for (const std::string& candidate : imageCandidates(result.dataFolder)) {
        if (image.load(candidate)) {
            imageLoaded = true;
            break;
        }
    }
    if (!imageLoaded) {
        platform.showError(nullptr, kMessageTitle, kNoImageText);
        result.exitCode = 1;
        return result;
    }
    result.proceed = true;
    return result;
}

}  // namespace vtr

/*
 * Brings the process from launch to the point where a window can be made, and times that stretch
 * on request. In runStartup each step feeds the next: the program's path gives the program folder,
 * that folder helps to find the archive, and the archive's path gives the data folder where the
 * image is looked for. The opened archive and image stay in the caller's objects, while the result
 * carries the folders and the verdict. The trace stands apart and counts from a clock value taken
 * during static initialisation.
 */
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>

#include "app/data_location.h"
#include "app/joytest.h"
#include "platform/process/process_services.h"

// The build passes the key to try first; a build without it tries none.
#ifndef VTR_ARCHIVE_KEY_HINT
#define VTR_ARCHIVE_KEY_HINT 0
#endif

namespace vtr {

// Each cast keeps the low eight bits of the shifted value, so 0x04030201 becomes the bytes 1, 2,
// 3, 4.
std::optional<ArchiveKey> archiveKeyHint(uint32_t hint) {
    if (hint == 0) {
        return std::nullopt;
    }
    return ArchiveKey{static_cast<uint8_t>(hint), static_cast<uint8_t>(hint >> 8),
                      static_cast<uint8_t>(hint >> 16), static_cast<uint8_t>(hint >> 24)};
}

// Every early return leaves proceed false, so a caller must test proceed and not exitCode: a
// joystick test may end with code 0 and still must not go on to the window.
StartupResult runStartup(platform::Platform& platform, const LaunchOptions& options,
                         Controllers& controllers, ResourceArchive& archive, LegacyImage& image) {
    StartupResult result;
    result.programFolder = programFolderFromPath(platform.programPath());
    // An installed copy cannot write beside itself: its reports go where its save file goes.
    const bool writable = platform::folderWritable(result.programFolder);
    result.outputFolder =
        outputFolder(result.programFolder, writable,
                     writable ? std::string() : platform::userDataFolder("vtrnative"));

    // This comes before the archive search, so the joystick test runs without any game data.
    controllers.probe();
    if (options.joyTest) {
        result.exitCode = runJoytest(platform, controllers, result.outputFolder);
        return result;
    }

    const std::optional<ArchiveKey> hint =
        archiveKeyHint(static_cast<uint32_t>(VTR_ARCHIVE_KEY_HINT));
    // The first candidate that opens wins. resourcePath is set only then, so an empty path
    // afterwards means that none did.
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

namespace vtr {

namespace {
// Taken while the program's static objects are made, before main.
const uint64_t gProcessStart = platform::steadyNanoseconds();

double milliseconds(uint64_t ns) {
    return static_cast<double>(ns) / 1e6;
}
}  // namespace

uint64_t processStartNanoseconds() {
    return gProcessStart;
}

// last_ begins at the process start, so the first mark shows the same figure in both columns.
StartupTrace::StartupTrace(const std::string& value)
    : on_(value == "1" || value == "exit"), exitAfterFrame_(value == "exit"), last_(gProcessStart) {
    if (on_)
        std::fprintf(stderr, "startup: process start at %llu ns\n",
                     static_cast<unsigned long long>(gProcessStart));
}

void StartupTrace::mark(const char* phase) {
    if (!on_)
        return;
    // One clock reading serves both columns. With marks at 12 ms and 20 ms, the second line shows
    // 20.00 and then 8.00.
    const uint64_t now = platform::steadyNanoseconds();
    std::fprintf(stderr, "startup: %8.2f ms  %-28s %8.2f ms\n", milliseconds(now - gProcessStart),
                 phase, milliseconds(now - last_));
    last_ = now;
}

void StartupTrace::frameShown() {
    if (!on_ || shown_)
        return;
    shown_ = true;
    mark("first frame shown");
    // _Exit runs no destructors or atexit handlers and need not flush streams, so the trace is
    // flushed first.
    std::fflush(stderr);
    // A timing run ends here: nothing after the first frame is measured, and nothing is saved.
    if (exitAfterFrame_)
        std::_Exit(0);
}

}  // namespace vtr

// The start of the process before any window: controllers, the archive and the legacy image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/controllers.h"
#include "app/launch_options.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "platform/platform.h"

namespace vtr {

inline constexpr const char* kMessageTitle = "VTR";
inline constexpr const char* kNoArchiveText =
    "RESOURCE.RES not found.\nPut the program in the game folder, or specify: --res <path>";
inline constexpr const char* kNoImageText =
    "Decrypted image of the original program not found (extracted\\VTR_decrypted.bin).\n"
    "Create it with:  py tools\\vtrunpack.py";

struct StartupResult {
    bool proceed = false;  // go on to the window; otherwise end with exitCode
    int exitCode = 0;
    std::string programFolder;
    // Where reports, test pictures and test saves go (see outputFolder in data_location.h).
    std::string outputFolder;
    std::string resourcePath;  // the candidate that opened
    std::string dataFolder;
};

// The build's archive key hint (0 = none) as the archive's key bytes, byte 0 in the low bits.
std::optional<ArchiveKey> archiveKeyHint(uint32_t hint);

// Probes the controllers (the --joytest run writes its report and ends here), opens the first
// "RESOURCE.RES" candidate that opens, derives the data folder and loads the legacy image.
// Failures are shown in a message box and end with exit code 1.
StartupResult runStartup(platform::Platform& platform, const LaunchOptions& options,
                         Controllers& controllers, ResourceArchive& archive, LegacyImage& image);

}  // namespace vtr

namespace vtr {

// With VTR_STARTUP_TRACE=1, the phases from the process start to the first frame shown, on
// standard error: each line is the time since the start, then the phase's own time. The start is
// the earliest moment this program can see (its first static initialiser), so the dynamic
// loader's work before it is not counted; the first line also gives the steady clock's value in
// nanoseconds so that a caller that took the clock before starting the process can add that.
// With VTR_STARTUP_TRACE=exit the process also ends right after the first frame (timing runs).
class StartupTrace {
public:
    static constexpr const char* kVariable = "VTR_STARTUP_TRACE";

    // The variable's value: "1" or "exit" turns the trace on; anything else leaves it off.
    explicit StartupTrace(const std::string& value);
    void mark(const char* phase);
    // The first swap of a menu or flight frame; later calls print nothing.
    void frameShown();
    bool on() const { return on_; }

private:
    bool on_ = false;
    bool exitAfterFrame_ = false;
    bool shown_ = false;
    uint64_t last_ = 0;
};

// The steady clock's value at the process start as this program sees it.
uint64_t processStartNanoseconds();

}  // namespace vtr

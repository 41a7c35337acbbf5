// The kernel services every backend shares: clock, sleep, program path, environment, the
// one-step file replacement and the standard-error copy of message boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vtr::platform {

uint64_t steadyNanoseconds();
// The cores this process may run on: the affinity mask's count (sched_getaffinity on Linux,
// GetProcessAffinityMask on Windows), so that a process pinned to four cores of a larger
// machine starts four workers, not one per core of the machine. At least 1; the machine's
// count when the mask cannot be read.
int usableCores();
void sleepForMilliseconds(int milliseconds);
// Full path of the running executable; empty when the system cannot tell.
std::string executablePath();
std::optional<std::string> environmentValue(const char* name);
// Renames source over target in one step (on Windows with write-through, so the new name is on
// disk when this returns). False leaves both files as they were.
bool replaceFileInOneStep(const std::string& source, const std::string& target);
// Writes content to path through a temporary file in the same folder that is flushed to disk
// and then renamed over path (with the folder flushed after it on Linux), so that a crash or a
// power loss at any moment leaves the old file or the new one, never a part of either. False
// (and no temporary file left) on any failure.
bool writeFileDurably(const std::string& path, std::string_view content);
// A name for a temporary file beside path that no other write uses: path + ".tmp-" + process id,
// a counter of this process and random digits, so two writers of the same file (two threads, or
// two copies of the program) never write into one temporary file and rename a mix into place.
std::string temporaryPathFor(const std::string& path);
// Renames source to target unless target exists (an existing file is never replaced). False
// when nothing was renamed.
bool renameWithoutReplacing(const std::string& source, const std::string& target);
// True when something (a file, a folder, anything) is at path.
bool pathExists(const std::string& path);
// True when a file can be made in folder: probed by making one and removing it again.
bool folderWritable(const std::string& folder);
// The folder for the program's per-user data, made if missing: on Linux
// "$XDG_DATA_HOME/<program>" (an absolute XDG_DATA_HOME only) or "$HOME/.local/share/<program>";
// empty on Windows and when there is no such folder or it cannot be made.
std::string userDataFolder(const std::string& program);
// The names of the plain files in folder (no sub-folders), in no particular order; empty when
// the folder cannot be read.
std::vector<std::string> filesInFolder(const std::string& folder);
// Deletes one file; false when it is still there.
bool removeFile(const std::string& path);
// Makes the folder when it is missing (its parent must exist); true when it is there.
bool makeFolder(const std::string& folder);
// The local date and time as "YYYYMMDD-HHMMSS" ("00000000-000000" when the system cannot tell).
std::string localTimeStamp();
// "title: text\n" on standard error.
void writeErrorLine(const std::string& title, const std::string& text);
// Text (UTF-8) on standard output. A Windows program without a console of its own (the game's
// window program) writes into the console it was started from, when it has no output handle.
void writeOutputText(const std::string& text);

// The process services of a Platform, shared by the backends; each backend adds its window,
// message boxes and devices (and may replace the clock or sleep with the system's own).
class ProcessPlatform : public Platform {
public:
    uint64_t nowNanoseconds() override { return steadyNanoseconds(); }
    void sleepMilliseconds(int milliseconds) override { sleepForMilliseconds(milliseconds); }
    std::string programPath() override { return executablePath(); }
    std::optional<std::string> environment(const char* name) override {
        return environmentValue(name);
    }
    bool replaceFile(const std::string& source, const std::string& target) override {
        return replaceFileInOneStep(source, target);
    }
};

#ifdef _WIN32
// UTF-8 to UTF-16 for the wide Windows calls; invalid sequences become U+FFFD.
std::wstring widenUtf8(const std::string& text);
#endif

}  // namespace vtr::platform

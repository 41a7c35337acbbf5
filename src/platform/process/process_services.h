// The kernel services every backend shares: clock, sleep, program path, environment, the
// one-step file replacement and the standard-error copy of message boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vtr::platform {

uint64_t steadyNanoseconds();
void sleepForMilliseconds(int milliseconds);
// Full path of the running executable; empty when the system cannot tell.
std::string executablePath();
std::optional<std::string> environmentValue(const char* name);
// Renames source over target in one step (on Windows with write-through, so the new name is on
// disk when this returns). False leaves both files as they were.
bool replaceFileInOneStep(const std::string& source, const std::string& target);
// "title: text\n" on standard error.
void writeErrorLine(const std::string& title, const std::string& text);

#ifdef _WIN32
// UTF-8 to UTF-16 for the wide Windows calls; invalid sequences become U+FFFD.
std::wstring widenUtf8(const std::string& text);
#endif

}  // namespace vtr::platform

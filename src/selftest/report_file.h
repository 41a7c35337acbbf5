// Files the program writes beside itself (reports, pictures) go through a temporary file in the
// same folder that then replaces the target, so an interruption leaves the old file or the new.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "platform/platform.h"

namespace vtr {

class ReportFile {
public:
    ReportFile(platform::Platform& platform, std::string path);
    ~ReportFile();  // an uncommitted file is removed
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // printf-style text; each call is flushed, so a report cut short keeps what it had.
    void print(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void write(std::span<const uint8_t> bytes);
    // Closes the temporary file and moves it over the target. False when anything failed.
    bool commit();

private:
    platform::Platform& platform_;
    std::string path_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// The whole file at once.
bool writeFileReplacing(platform::Platform& platform, const std::string& path,
                        std::span<const uint8_t> bytes);

}  // namespace vtr

/*
 * Collects output in a temporary file and moves it over the target on commit. A failed write is
 * only remembered in failed_, so callers learn of it from commit(); without that call the
 * destructor discards everything.
 */
#include "selftest/report_file.h"

#include <cstdarg>

#include "platform/process/process_services.h"

namespace vtr {

// tempPath_ is built from path_, as the parameter has been moved from by then; this needs path_
// declared before tempPath_.
ReportFile::ReportFile(platform::Platform& platform, std::string path)
    : platform_(platform), path_(std::move(path)), tempPath_(platform::temporaryPathFor(path_)) {
    file_ = std::fopen(tempPath_.c_str(), "wb");
    failed_ = file_ == nullptr;
}

ReportFile::~ReportFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
        std::remove(tempPath_.c_str());
    }
}

void ReportFile::print(const char* format, ...) {
    if (file_ == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    if (std::vfprintf(file_, format, args) < 0) {
        failed_ = true;
    }
    va_end(args);
    if (std::fflush(file_) != 0) {
        failed_ = true;
    }
}

void ReportFile::write(std::span<const uint8_t> bytes) {
    if (file_ == nullptr || bytes.empty()) {
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
    }
}

bool ReportFile::commit() {
    if (file_ == nullptr) {
        return false;
    }
    bool ok = std::fflush(file_) == 0 && !failed_;
    // fclose stands first so that it runs even when ok is already false; the other way round, &&
    // would skip it and leave the file open.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && platform_.replaceFile(tempPath_, path_)) {
        return true;
    }
    std::remove(tempPath_.c_str());
    return false;
}

bool writeFileReplacing(platform::Platform& platform, const std::string& path,
                        std::span<const uint8_t> bytes) {
    ReportFile file(platform, path);
    file.write(bytes);
    return file.commit();
}

}  // namespace vtr

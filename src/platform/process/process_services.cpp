#include "platform/process/process_services.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vtr::platform {

uint64_t steadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

void sleepForMilliseconds(int milliseconds) {
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

#ifdef _WIN32

std::wstring widenUtf8(const std::string& text) {
    if (text.empty())
        return {};
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return {};
    const int length = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
    return wide;
}

std::string executablePath() {
    // MAX_PATH is the usual size; a longer installation path is read whole rather than cut, so
    // the data folder beside the program is still found.
    std::vector<char> buffer(260);
    while (buffer.size() <= 32768) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
        if (length == 0)
            return {};
        if (length < size)
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

bool replaceFileInOneStep(const std::string& source, const std::string& target) {
    const std::wstring from = widenUtf8(source);
    const std::wstring to = widenUtf8(target);
    if (from.empty() || to.empty())
        return false;
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

#else

std::string executablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return path.string();
}

bool replaceFileInOneStep(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty())
        return false;
    std::error_code error;
    std::filesystem::rename(source, target, error);
    return !error;
}

#endif

std::optional<std::string> environmentValue(const char* name) {
    if (name == nullptr || *name == '\0')
        return std::nullopt;
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

void writeErrorLine(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace vtr::platform

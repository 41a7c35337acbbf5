/*
 * Wraps operating system calls for time, files, environment and text output behind one set of
 * functions, with a Windows body and a POSIX body for those that differ. Paths come in as UTF-8;
 * on Windows widenUtf8 turns them into UTF-16 for the wide calls, and an empty result there stands
 * for a path that cannot be used. A durable write draws a fresh name from temporaryPathFor, fills
 * and flushes that file, closes it and only then moves it over the target. Failures come back as
 * false, an empty value or nullopt. The shared state is a seed and a counter, both behind the
 * temporary names.
 */
#include "platform/process/process_services.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vtr::platform {

// Counts from an arbitrary start and never goes backwards, so only differences between two
// readings mean anything; a change of the wall clock does not disturb it.
uint64_t steadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

int usableCores() {
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
    const int machine = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return machine;
    int count = 0;
    // Each step clears the lowest set bit, so the loop runs once per permitted core: 1011 becomes
    // 1010, then 1000, then 0, which counts 3.
    for (; process != 0; process &= process - 1)
        ++count;
    return count;
#else
    // The mask grows with the machine: ask with a larger set until it fits.
    for (int cpus = 1024; cpus <= 1 << 16; cpus *= 4) {
        // A plain cpu_set_t has a fixed size, so the set is allocated for the number of cores
        // asked about, and every way out below has to free it.
        cpu_set_t* set = CPU_ALLOC(static_cast<size_t>(cpus));
        if (set == nullptr)
            return machine;
        const size_t bytes = CPU_ALLOC_SIZE(static_cast<size_t>(cpus));
        CPU_ZERO_S(bytes, set);
        if (sched_getaffinity(0, bytes, set) == 0) {
            const int count = CPU_COUNT_S(bytes, set);
            CPU_FREE(set);
            return std::max(1, count);
        }
        CPU_FREE(set);
        // EINVAL is the kernel's answer to a set smaller than its own mask, and the only error a
        // larger set can cure. The sizes tried are 1024, 4096, 16384 and 65536.
        if (errno != EINVAL)
            return machine;
    }
    return machine;
#endif
}

void sleepForMilliseconds(int milliseconds) {
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

// The SplitMix64 step. It maps different inputs to different outputs and spreads a change in one
// bit over the whole word, so neighbouring counter values give unrelated results. The addition
// comes first because the shifts and multiplications alone would leave 0 at 0.
uint64_t mixBits(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t processId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<uint64_t>(::getpid());
#endif
}

// Differs between runs and between processes started together; a forked child keeps its
// parent's, but not its process id.
uint64_t processSeed() {
    // A static local is initialised once even when several threads arrive together, so the whole
    // process works from one seed.
    static const uint64_t seed = [] {
        // The process id goes into the upper half, where it meets the slowly changing bits of the
        // clock, so two processes started at nearly the same moment still begin apart.
        uint64_t s = steadyNanoseconds() ^ (processId() << 32);
        try {
            // Both the constructor and the reads may throw when the system has no random source,
            // so they sit inside the try together.
            std::random_device device;
            s ^= (uint64_t{device()} << 32) ^ device();
        } catch (...) {
            // No system source: the clock and the process id remain.
        }
        return mixBits(s);
    }();
    return seed;
}

std::filesystem::path toFsPath(const std::string& utf8) {
    // The char8_t string tells the path class that the bytes are UTF-8. On Windows a plain char
    // string would be read in the active code page and names outside it would come out wrong.
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

std::string temporaryPathFor(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    // Relaxed order is enough: each call needs a number of its own, but nothing else is published
    // through the counter.
    const uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
    // Within one process n alone keeps the names apart. The noise helps where process ids
    // coincide, as on two machines sharing a folder. Its low 32 bits print as exactly eight hex
    // digits.
    const uint64_t noise = mixBits(processSeed() ^ mixBits(n)) & 0xFFFFFFFFull;
    // The longest suffix is 5 characters for ".tmp-", twice 20 digits, two dashes and 8 hex
    // digits, 55 in all plus the terminator. Process 4321 on its third call gets ".tmp-4321-2-"
    // and the noise.
    char suffix[80];
    std::snprintf(suffix, sizeof suffix, ".tmp-%llu-%llu-%08llx",
                  static_cast<unsigned long long>(processId()), static_cast<unsigned long long>(n),
                  static_cast<unsigned long long>(noise));
    return path + suffix;
}

bool pathExists(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code error;
    // The link itself is examined, not what it points to, so a dangling symbolic link counts as
    // something at the path. A status that cannot be read gives false.
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(toFsPath(path), error);
    return !error && std::filesystem::exists(status);
}

#ifdef _WIN32

std::wstring widenUtf8(const std::string& text) {
    if (text.empty())
        return {};
    // The conversion takes its length as an int, so longer text is turned away before the cast
    // could wrap.
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return {};
    const int length = static_cast<int>(text.size());
    // The first call only measures and the second fills. An explicit length leaves the terminator
    // out of the count, so the string holds the text alone.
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
        // A path that does not fit is cut and reported with the full buffer size, so only a length
        // below the size proves that the whole path arrived.
        if (length < size)
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

namespace {

// Windows refuses to replace a file that another program (a reader, a second copy of the game, a
// virus scanner) holds open without delete sharing; such a hold lasts moments, so the move is
// tried again for a while before it counts as failed.
bool moveReplacing(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE)
            return true;
        // Read at once, since any later system call may overwrite the error.
        const DWORD error = GetLastError();
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION;
        if (!held || attempt >= 100)
            return false;
        // Ten waits of 1 ms and then ninety of 5 ms ask for about 460 ms in total before the move
        // is given up. The caller's thread is blocked for that time.
        Sleep(attempt < 10 ? 1 : 5);
    }
}

}  // namespace

bool replaceFileInOneStep(const std::string& source, const std::string& target) {
    const std::wstring from = widenUtf8(source);
    const std::wstring to = widenUtf8(target);
    if (from.empty() || to.empty())
        return false;
    // MoveFileExW is not given MOVEFILE_COPY_ALLOWED, so a move to another volume fails instead of
    // turning into a copy that could stop halfway.
    return moveReplacing(from, to);
}

bool writeFileDurably(const std::string& path, std::string_view content) {
    const std::wstring target = widenUtf8(path);
    if (target.empty())
        return false;
    // A name of this write's own, made new: a clash with another writer fails here rather than
    // share the file.
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Only a name already taken leads to another attempt, and each attempt draws a new name. Any
    // other error, such as a missing folder, would meet the next name too.
    for (int attempt = 0; attempt < 8 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = widenUtf8(temporaryPathFor(path));
        if (temp.empty())
            return false;
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < content.size()) {
        // WriteFile takes a 32-bit length, so large content goes out in pieces of at most 1 GiB:
        // 2.5 GiB takes three calls. Empty content skips the loop and makes an empty file.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
        DWORD written = 0;
        // A call that succeeds but writes nothing counts as a failure, otherwise the loop would
        // never end.
        ok = WriteFile(file, content.data() + done, chunk, &written, nullptr) != FALSE &&
             written > 0;
        done += written;
    }
    ok = ok && FlushFileBuffers(file) != FALSE;
    // CloseHandle stands first so that the handle is closed even after a failed write. It must be
    // closed before the move, because it was opened without any sharing and would block the
    // rename.
    ok = CloseHandle(file) != FALSE && ok;
    ok = ok && moveReplacing(temp, target);
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}

bool folderWritable(const std::string& folder) {
    const std::wstring probe = widenUtf8(folder + "\\vtrnative-probe.tmp");
    if (probe.empty())
        return false;
    // The file is marked to vanish when its handle closes, so the probe leaves nothing behind even
    // if the process ends before CloseHandle.
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // A probe that is already there counts as yes, as when another copy of the program is testing
    // the same folder at that moment.
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

std::string userDataFolder(const std::string&) {
    return {};
}

bool renameWithoutReplacing(const std::string& source, const std::string& target) {
    const std::wstring from = widenUtf8(source);
    const std::wstring to = widenUtf8(target);
    if (from.empty() || to.empty())
        return false;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

namespace {

std::string narrowUtf16(const wchar_t* text) {
    // A length of -1 makes the call read up to the terminator and count it: L"a.txt" measures 6
    // and is trimmed to 5 below. A result of 1 is an empty name and 0 is a failure, and both give
    // an empty string.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(length - 1));
    return narrow;
}

}  // namespace

std::vector<std::string> filesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    const std::wstring pattern = widenUtf8(folder + "\\*");
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileW has already delivered the first entry, so the body runs before the next one
    // is asked for. The "." and ".." entries carry the directory attribute and drop out with the
    // sub-folders.
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            std::string name = narrowUtf16(found.cFileName);
            if (!name.empty())
                names.push_back(std::move(name));
        }
    } while (FindNextFileW(find, &found) != FALSE);
    FindClose(find);
    return names;
}

// A file that was not there to begin with also gives false, as nothing was deleted.
bool removeFile(const std::string& path) {
    const std::wstring wide = widenUtf8(path);
    return !wide.empty() && DeleteFileW(wide.c_str()) != FALSE;
}

bool makeFolder(const std::string& folder) {
    const std::wstring wide = widenUtf8(folder);
    if (wide.empty())
        return false;
    // Creating first and looking afterwards means that a folder made by someone else in between
    // still counts as success. A plain file of that name gives false.
    if (CreateDirectoryW(wide.c_str(), nullptr) != FALSE)
        return true;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

#else

std::string executablePath() {
    std::error_code error;
    // The kernel keeps this link pointing at the running program, so the answer depends neither on
    // the working directory nor on how the program was called.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return path.string();
}

namespace {

bool writeAll(int fd, std::string_view content) {
    size_t done = 0;
    while (done < content.size()) {
        // write may take only part of the data, so the loop goes on from what was accepted. An
        // interruption by a signal is tried again, while a result of 0 ends in failure rather than
        // in an endless loop.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool syncFolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part, so "save.dat" syncs "." while "data/save.dat" syncs
    // "data".
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool writeFileDurably(const std::string& path, std::string_view content) {
    if (path.empty())
        return false;
    // A name of this write's own, made new: a clash with another writer fails here rather than
    // share the file.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = temporaryPathFor(path);
        // O_EXCL makes the call fail when the name exists, even as a symbolic link. The finished
        // file keeps this mode, 0644 less the umask, whatever mode the replaced file had.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // The data must be on disk before the rename. In the other order a power loss could leave the
    // final name pointing at a file whose content never arrived.
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    // close is called whatever happened before, and its result counts because some file systems
    // report a failed write only here.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is on disk only once the folder is; a failure here leaves the new file
    // in place all the same.
    syncFolderOf(path);
    return true;
}

bool folderWritable(const std::string& folder) {
    if (folder.empty())
        return false;
    // Making a real file also catches a read-only mount or a full disk quota, which permission
    // bits do not show. The name is new for each call, so two probes do not collide.
    const std::string probe = temporaryPathFor(folder + "/.vtrnative-probe");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string userDataFolder(const std::string& program) {
    std::string base;
    // A relative value is passed over, since it would move the data with the working directory.
    // With HOME set to "/home/user" and the program "demo", the second branch leads to
    // "/home/user/.local/share/demo".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    const std::string folder = base + "/" + program;
    std::error_code error;
    // Missing parents are made as well, and folders that already exist are no error. When this
    // fails for XDG_DATA_HOME, HOME is not tried instead.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        return {};
    return folder;
}

std::vector<std::string> filesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
        // stat follows symbolic links, so a link to a plain file is listed and a broken one is
        // left out. An entry that disappears between readdir and stat is skipped in the same way.
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool removeFile(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool makeFolder(const std::string& folder) {
    if (folder.empty())
        return false;
    if (::mkdir(folder.c_str(), 0755) == 0)
        return true;
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool renameWithoutReplacing(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty())
        return false;
    // A second name for the file, made only when the target is free, then the old name goes.
    if (::link(source.c_str(), target.c_str()) == 0) {
        // Should the old name stay, the file is still kept under the new one.
        ::unlink(source.c_str());
        return true;
    }
    // EEXIST means the target is taken and ENOENT that the source or the target's folder is
    // missing. A plain rename must not be tried for the first and could not help with the second.
    if (errno == EEXIST || errno == ENOENT)
        return false;
    // A file system without hard links (or a folder): a plain rename when the target is free.
    if (pathExists(target))
        return false;
    return ::rename(source.c_str(), target.c_str()) == 0;
}

bool replaceFileInOneStep(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty())
        return false;
    std::error_code error;
    // The overload with an error code reports failure without throwing. The folder is not flushed
    // here, so unlike writeFileDurably the new name may reach the disk later.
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
    // A variable that is set but empty gives an empty string, not nullopt. The value is copied
    // because a later change to the environment may invalidate getenv's pointer.
    return std::string(value);
}

std::string localTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of localtime_r,
    // and signals success with 0 instead of a pointer.
    const bool ok = localtime_s(&local, &now) == 0;
#else
    const bool ok = localtime_r(&now, &local) != nullptr;
#endif
    // The zeros stay in place when the conversion fails. Both forms are 15 characters long, so
    // stamps sort by time as plain text.
    char text[32] = "00000000-000000";
    if (ok)
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

void writeErrorLine(const std::string& title, const std::string& text) {
    // The strings are passed as arguments and not as the format, so a percent sign in a message
    // prints as it is.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

void writeOutputText(const std::string& text) {
#ifdef _WIN32
    const HANDLE own = GetStdHandle(STD_OUTPUT_HANDLE);
    // A redirected or inherited output handle skips this branch and receives the raw UTF-8 bytes
    // through stdout.
    if (own == nullptr || own == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return;
        // Attaching does not connect the C library's stdout to the console, so the console's
        // output is opened by name. WriteConsoleW takes UTF-16, which keeps the text right
        // whatever code page the console uses.
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            const std::wstring wide = widenUtf8(text);
            DWORD written = 0;
            WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                          nullptr);
            CloseHandle(console);
        }
        // Detaching puts the process back as it was, so the next call finds the same state and
        // attaches again.
        FreeConsole();
        return;
    }
#endif
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace vtr::platform

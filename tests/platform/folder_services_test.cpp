// The folder services the flight recordings use, on the system's own files (the same test runs
// under Wine for the Windows code path): listing, deleting, making a folder, the time stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/process_services.h"

#ifndef _WIN32
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace platform = vtr::platform;

// The cores a process may use are its affinity mask's, not the machine's: a thread pinned to one
// core (the mask of the calling thread is the one read on Linux) counts one.
TEST(ProcessServices, UsableCoresFollowTheAffinityMask) {
    const int all = vtr::platform::usableCores();
    EXPECT_GE(all, 1);
    EXPECT_LE(all, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
#ifndef _WIN32
    std::thread([] {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        ASSERT_EQ(sched_getaffinity(0, sizeof(mine), &mine), 0);
        std::vector<int> cpus;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &mine))
                cpus.push_back(c);
        for (size_t keep = 1; keep <= std::min<size_t>(cpus.size(), 2); ++keep) {
            cpu_set_t fewer;
            CPU_ZERO(&fewer);
            for (size_t k = 0; k < keep; ++k)
                CPU_SET(cpus[k], &fewer);
            ASSERT_EQ(sched_setaffinity(0, sizeof(fewer), &fewer), 0);
            EXPECT_EQ(vtr::platform::usableCores(), static_cast<int>(keep));
        }
    }).join();
#endif
}

TEST(FolderServices, ListRemoveAndMakeFolders) {
    // The random number keeps runs from meeting each other's files.
    const fs::path root =
        fs::temp_directory_path() / ("vtr_folders_" + std::to_string(std::random_device{}()));
    const std::string folder = (root / "recordings").string();
    EXPECT_TRUE(platform::filesInFolder(folder).empty()) << "a missing folder lists nothing";
    // Not even the root exists yet, so a service that made parents would succeed here and spoil
    // the later steps.
    ASSERT_FALSE(platform::makeFolder((root / "a" / "b").string())) << "parents are not made";
    fs::create_directories(root);
    ASSERT_TRUE(platform::makeFolder(folder));
    EXPECT_TRUE(platform::makeFolder(folder)) << "an existing folder is fine";
    for (const char* name : {"20261219-001500-DM01.vtrrec", "notes.txt"})
        std::ofstream((root / "recordings" / name).string()) << "x";
    // The subfolder must not appear in the list, which holds files only.
    fs::create_directories(root / "recordings" / "sub");

    std::vector<std::string> names = platform::filesInFolder(folder);
    // Sorting keeps the test independent of the order in which the system lists files.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"20261219-001500-DM01.vtrrec", "notes.txt"}));
    EXPECT_TRUE(platform::removeFile((root / "recordings" / "notes.txt").string()));
    // The second removal finds no file and must say so.
    EXPECT_FALSE(platform::removeFile((root / "recordings" / "notes.txt").string()));
    EXPECT_EQ(platform::filesInFolder(folder).size(), 1u);

    // A file is not a folder.
    EXPECT_FALSE(
        platform::makeFolder((root / "recordings" / "20261219-001500-DM01.vtrrec").string()));
    std::error_code ec;
    // The error_code form does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(root, ec);
}

TEST(FolderServices, LocalTimeStampIsDateDashTime) {
    const std::string stamp = platform::localTimeStamp();
    // Eight date digits, a dash at index 8 and six time digits, as in 20261219-001500.
    ASSERT_EQ(stamp.size(), 15u) << stamp;
    for (size_t i = 0; i < stamp.size(); ++i)
        EXPECT_TRUE(i == 8 ? stamp[i] == '-' : (stamp[i] >= '0' && stamp[i] <= '9')) << stamp;
    // Comparing as text works because both sides are four digits.
    EXPECT_GE(stamp.substr(0, 4), "2024");
}

// The file's bytes, or nothing when it cannot be opened at that moment (Windows refuses readers
// while a replace of the file is under way): only a file that opens can be torn.
std::optional<std::string> readIfOpen(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FolderServices, EveryTemporaryNameIsItsOwnBesideTheFile) {
    const std::string target = (fs::temp_directory_path() / "vtr_names" / "vtrnative.sav").string();
    std::set<std::string> names;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = platform::temporaryPathFor(target);
        ASSERT_EQ(name.rfind(target + ".tmp-", 0), 0u) << name;
        ASSERT_EQ(name.find_first_of("/\\", target.size()), std::string::npos) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 2000u);
#ifndef _WIN32
    // A forked copy starts from the same counter; its names are still its own.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string name = platform::temporaryPathFor(target);
        const bool fresh = names.count(name) == 0;
        _exit(write(pipeEnds[1], fresh ? "1" : "0", 1) == 1 ? 0 : 1);
    }
    close(pipeEnds[1]);
    char answer = 0;
    EXPECT_EQ(read(pipeEnds[0], &answer, 1), 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(answer, '1');
#endif
}

TEST(FolderServices, RenamingAsideNeverReplacesAFile) {
    const fs::path root =
        fs::temp_directory_path() / ("vtr_aside_" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    const fs::path from = root / "save", kept = root / "save.kept";
    std::ofstream(from) << "new";
    std::ofstream(kept) << "older";
    EXPECT_TRUE(platform::pathExists(from.string()));
    EXPECT_FALSE(platform::renameWithoutReplacing(from.string(), kept.string()));
    EXPECT_EQ(readText(kept), "older");
    EXPECT_EQ(readText(from), "new");
    const fs::path other = root / "save.kept-2";
    EXPECT_TRUE(platform::renameWithoutReplacing(from.string(), other.string()));
    EXPECT_FALSE(platform::pathExists(from.string()));
    EXPECT_EQ(readText(other), "new");
    EXPECT_FALSE(platform::renameWithoutReplacing(from.string(), (root / "x").string()))
        << "nothing to rename";
    std::error_code ec;
    fs::remove_all(root, ec);
}

// Writers of one file at once, in threads and in processes: every read sees one whole version.
TEST(FolderServices, ConcurrentDurableWritersNeverTearTheFile) {
    const fs::path root =
        fs::temp_directory_path() / ("vtr_writers_" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    const std::string path = (root / "vtrnative.sav").string();
    // Of different lengths and bytes, so that any mix of the two matches neither.
    const std::string a(96 * 1024, 'a'), b(160 * 1024, 'b');
    ASSERT_TRUE(platform::writeFileDurably(path, a));
    constexpr int kWrites = 60;
    auto writeTurns = [&](int first) {
        for (int k = 0; k < kWrites; ++k)
            platform::writeFileDurably(path, ((k + first) & 1) ? b : a);
    };
#ifndef _WIN32
    // The processes first: a fork beside running threads could copy a lock held by one.
    std::vector<pid_t> children;
    for (int p = 0; p < 3; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            writeTurns(p);
            _exit(0);
        }
        children.push_back(child);
    }
#endif
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(writeTurns, t);
    int torn = 0, reads = 0;
    std::atomic<bool> done{false};
    std::thread joiner([&] {
        for (std::thread& t : threads)
            t.join();
#ifndef _WIN32
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
        }
#endif
        done = true;
    });
    while (!done || reads < 400) {
        const std::optional<std::string> now = readIfOpen(path);
        if (!now)
            continue;
        ++reads;
        if (*now != a && *now != b)
            ++torn;
        if (done && reads >= 400)
            break;
    }
    joiner.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const std::string last = readText(path);
    EXPECT_TRUE(last == a || last == b);
    std::vector<std::string> left = platform::filesInFolder(root.string());
    EXPECT_EQ(left, std::vector<std::string>{"vtrnative.sav"}) << "no temporary file is left";
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

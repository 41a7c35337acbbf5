// A process killed while it saves must leave the old roster or the new one on disk, whole.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "frontend/roster.h"
#include "frontend/save_file.h"
#include "platform/process/process_services.h"
#include "temp_folder.h"

namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two rosters of different lengths, so a torn or partly written file matches neither.
vtr::Roster rosterA() {
    vtr::Roster r;
    r.slots[0].campaign = 0;
    r.slots[0].name = "ALPHA";
    return r;
}
vtr::Roster rosterB() {
    vtr::Roster r;
    for (int i = 0; i < vtr::kPilotSlotCount; ++i) {
        r.slots[static_cast<size_t>(i)].campaign = 3;
        r.slots[static_cast<size_t>(i)].name = "BRAVO PILOT " + std::to_string(i);
        r.slots[static_cast<size_t>(i)].career.fill(123456 + i);
    }
    r.stats.hoursFlown = 9876.5;
    return r;
}

TEST(SaveInterrupt, AKilledSaverLeavesOneWholeRoster) {
    vtrtest::TempFolder folder;
    const std::string path = (folder.path() / vtr::kSaveFileName).string();
    const vtr::SaveWriter writer = [](const std::string& p, std::string_view content) {
        return vtr::platform::writeFileDurably(p, content);
    };
    const std::string a = vtr::formatRoster(rosterA());
    const std::string b = vtr::formatRoster(rosterB());
    ASSERT_TRUE(vtr::saveRoster(rosterA(), path, writer));

    std::mt19937 rng(20261218);
    int sawA = 0, sawB = 0;
    constexpr int kRounds = 250;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Save the two rosters in turn until killed.
            const vtr::Roster rosters[2] = {rosterB(), rosterA()};
            for (unsigned k = 0;; ++k)
                vtr::saveRoster(rosters[k & 1], path, writer);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 6000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = readText(path);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        (now == a ? sawA : sawB) += 1;
    }
    // The kills fell while saves were under way, not only before the first one ended.
    EXPECT_GT(sawB, 0);
    EXPECT_GT(sawA, 0);
    // A kill may leave its own temporary file behind; the next save is not disturbed by it.
    ASSERT_TRUE(vtr::saveRoster(rosterB(), path, writer));
    EXPECT_EQ(readText(path), b);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(SaveInterrupt, AFailedWriteLeavesTheOldFile) {
    vtrtest::TempFolder folder;
    const std::string path = (folder.path() / vtr::kSaveFileName).string();
    ASSERT_TRUE(vtr::platform::writeFileDurably(path, "old"));
    // A write cut short (here by a file size limit, as a full disk would): nothing is replaced.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(vtr::platform::writeFileDurably(path, std::string(100000, 'n')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write reported success";
    EXPECT_EQ(readText(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "the cut temporary file is removed";
    EXPECT_FALSE(vtr::platform::writeFileDurably((folder.path() / "no/such/x").string(), "x"));
}

}  // namespace

#endif

// Reports and pictures written beside the program: whole or not at all, even with two writers.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/null/null_platform.h"
#include "platform/process/process_services.h"
#include "selftest/report_file.h"

namespace {

namespace fs = std::filesystem;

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

TEST(ReportFile, WritersOfOneReportAtOnceLeaveOneWholeReport) {
    const fs::path root =
        fs::temp_directory_path() / ("vtr_reports_" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    const std::string path = (root / "menutest.txt").string();
    std::unique_ptr<vtr::platform::Platform> platform = vtr::platform::createNullPlatform();
    // Two reports of different lengths and lines, printed a line at a time as the runs do.
    auto report = [](char c, int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += std::string(60, c) + "\n";
        return text;
    };
    const std::string a = report('a', 900), b = report('b', 1400);
    std::atomic<int> failedCommits{0};
    auto writeTurns = [&](int first) {
        for (int k = 0; k < 25; ++k) {
            const bool isB = ((k + first) & 1) != 0;
            vtr::ReportFile file(*platform, path);
            for (int i = 0; i < (isB ? 1400 : 900); ++i)
                file.print("%s\n", std::string(60, isB ? 'b' : 'a').c_str());
            if (!file.commit())
                ++failedCommits;
        }
    };
    ASSERT_TRUE(vtr::writeFileReplacing(*platform, path, std::vector<uint8_t>(a.begin(), a.end())));
    std::atomic<int> running{4};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            writeTurns(t);
            --running;
        });
    int torn = 0, reads = 0;
    while (running > 0) {
        const std::optional<std::string> now = readIfOpen(path);
        if (!now)
            continue;
        ++reads;
        if (*now != a && *now != b)
            ++torn;
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
#ifndef _WIN32
    // Windows may refuse a replace for as long as a reader holds the file: the commit then fails
    // and leaves the old whole report, which the checks above and below still hold to.
    EXPECT_EQ(failedCommits, 0);
#endif
    const std::string last = readText(path);
    EXPECT_TRUE(last == a || last == b) << last.size() << " bytes";
    EXPECT_EQ(vtr::platform::filesInFolder(root.string()),
              std::vector<std::string>{"menutest.txt"});

    // Every commit replaced the file with a whole report: the picture writer's form as well.
    const std::vector<uint8_t> bytes(a.begin(), a.end());
    EXPECT_TRUE(vtr::writeFileReplacing(*platform, path, bytes));
    EXPECT_EQ(readText(path), a);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

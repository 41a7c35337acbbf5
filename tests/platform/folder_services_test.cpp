// The folder services the flight recordings use, on the system's own files (the same test runs
// under Wine for the Windows code path): listing, deleting, making a folder, the time stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/process/process_services.h"

namespace {

namespace fs = std::filesystem;
namespace platform = vtr::platform;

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

}  // namespace

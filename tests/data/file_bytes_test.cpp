/*
 * Writes files into a temporary folder and checks that readFileBytes returns regular files whole,
 * and refuses anything else or anything over the limit without touching the output.
 */
#include "data/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using vtr::readFileBytes;

class FileBytes : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random suffix keeps runs that overlap from sharing a folder.
        folder_ = fs::temp_directory_path() / ("vtr_file_bytes_" + std::to_string(rd()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The error code overload keeps a failed cleanup from throwing.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string path(const char* name) const { return (folder_ / name).string(); }
    void write(const char* name, size_t size) const {
        std::ofstream out(folder_ / name, std::ios::binary);
        // The pattern makes neighbouring bytes differ, so shifted data shows up. The stream closes
        // on return, so a reader sees the full file.
        for (size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(i * 7));
    }
    fs::path folder_;
};

TEST_F(FileBytes, ReadsRegularFilesWhole) {
    // Sizes around the reader's piece size, where a short or doubled piece would show.
    for (size_t size : {size_t{0}, size_t{1}, size_t{1} << 20, (size_t{1} << 20) + 3}) {
        SCOPED_TRACE(size);
        write("f.bin", size);
        // The old contents must be replaced, not appended to; size 0 must succeed and leave the
        // vector empty.
        std::vector<uint8_t> bytes{1, 2, 3};
        ASSERT_TRUE(readFileBytes(path("f.bin"), bytes));
        ASSERT_EQ(bytes.size(), size);
        // 4099 is 3 more than a multiple of 256, so successive samples expect different values.
        for (size_t i = 0; i < size; i += 4099)
            EXPECT_EQ(bytes[i], static_cast<uint8_t>(i * 7));
    }
}

TEST_F(FileBytes, RefusesWhatIsNotAWholeRegularFileWithinTheLimit) {
    write("big.bin", 4097);
    fs::create_directories(folder_ / "folder.res");
    struct Case {
        std::string path;
        uint64_t limit;
    };
    std::vector<Case> cases = {
        {path("missing.bin"), vtr::kMaxReadBytes},
        {path("folder.res"), vtr::kMaxReadBytes},
        {path("big.bin"), 4096},
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo(path("pipe.res").c_str(), 0600), 0);
    cases.push_back({path("pipe.res"), vtr::kMaxReadBytes});  // would block a naive open
    cases.push_back({"/dev/zero", vtr::kMaxReadBytes});       // endless
    // Reading it gives no bytes, like an empty file, but it is a device and so refused.
    cases.push_back({"/dev/null", vtr::kMaxReadBytes});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> bytes{9};
        EXPECT_FALSE(readFileBytes(c.path, bytes, c.limit));
        // A refusal leaves the caller's vector as it was.
        EXPECT_EQ(bytes, std::vector<uint8_t>{9});
    }
    std::vector<uint8_t> bytes;
    // The limit is inclusive: 4097 bytes pass at 4097 and fail at 4096.
    EXPECT_TRUE(readFileBytes(path("big.bin"), bytes, 4097));
}

}  // namespace

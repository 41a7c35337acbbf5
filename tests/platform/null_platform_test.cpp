/*
 * Checks the platform that has no devices. Window, joystick and pad calls must report failure,
 * while error output, the program path, the environment, the clock and file replacement must
 * really work. Each test creates its own platform, and the file helpers serve the replacement
 * test.
 */
#include "platform/null/null_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace vtr::platform {
namespace {

namespace fs = std::filesystem;

TEST(NullPlatform, EveryDeviceFailsAsOnAMachineWithoutOne) {
    auto platform = createNullPlatform();
    auto window = platform->createWindow();
    std::string error;
    WindowListener listener;
    EXPECT_FALSE(window->create("VTR", 1280, 720, &listener, error));
    EXPECT_EQ(error, "OpenGL 3.3 is not available.");
    EXPECT_EQ(window->glProcAddress("glGetString"), nullptr);
    EXPECT_FALSE(window->setFullscreen(true));
    EXPECT_FALSE(window->isForeground());

    for (uint32_t id : {0u, 15u, 16u, 0xFFFFFFFFu}) {
        JoystickCaps caps;
        JoystickPosition position;
        EXPECT_FALSE(platform->joystick().getCaps(id, caps)) << id;
        EXPECT_FALSE(platform->joystick().getPosition(id, position)) << id;
    }
    EXPECT_FALSE(platform->pad().load());
    EXPECT_FALSE(platform->pad().loaded());
    // Indices just outside 0 to 3 must fail in the same way as those inside.
    for (int index : {-1, 0, 3, 4}) {
        PadState state;
        EXPECT_FALSE(platform->pad().getState(index, state)) << index;
    }
}

TEST(NullPlatform, ShowErrorWritesTitleAndTextToStandardError) {
    auto platform = createNullPlatform();
    testing::internal::CaptureStderr();
    platform->showError(nullptr, "VTR", "Missing VTR.MSN");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VTR: Missing VTR.MSN\n");
}

TEST(NullPlatform, ProgramPathIsThisTestProgram) {
    const fs::path path = createNullPlatform()->programPath();
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
    // The stem drops a Windows .exe ending. Renaming the test program means changing this name
    // too.
    EXPECT_EQ(path.stem().string(), "test_platform");
}

TEST(NullPlatform, EnvironmentAndClock) {
#ifdef _WIN32
    _putenv_s("VTR_PLATFORM_TEST_VALUE", "a b");
#else
    setenv("VTR_PLATFORM_TEST_VALUE", "a b", 1);
#endif
    auto platform = createNullPlatform();
    EXPECT_EQ(platform->environment("VTR_PLATFORM_TEST_VALUE"), "a b");
    // An unset variable gives nullopt, not an empty string; an empty or null name does the same.
    EXPECT_EQ(platform->environment("VTR_PLATFORM_TEST_NOT_SET"), std::nullopt);
    EXPECT_EQ(platform->environment(""), std::nullopt);
    EXPECT_EQ(platform->environment(nullptr), std::nullopt);

    const uint64_t first = platform->nowNanoseconds();
    platform->sleepMilliseconds(1);
    // Equality is allowed, so the test asks only that the clock never runs backwards, not that the
    // sleep took a set time.
    EXPECT_GE(platform->nowNanoseconds(), first);
}

// A file that cannot be opened reads as empty text, which the replacement test relies on when a
// target is absent.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(NullPlatform, ReplaceFileLeavesTheOldFileOrTheNewOne) {
    struct Case {
        const char* name;
        bool sourceExists;
        bool targetExists;
        bool replaced;
    };
    const Case cases[] = {
        {"over an old file", true, true, true},
        {"no old file yet", true, false, true},
        {"source missing", false, true, false},
    };
    const fs::path folder =
        fs::temp_directory_path() /
        (std::string("vtr_platform_replace_test") + "_" + std::to_string(std::random_device{}()));
    auto platform = createNullPlatform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so files from the case before cannot decide its
        // result.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path source = folder / "vtrnative.sav.tmp";
        const fs::path target = folder / "vtrnative.sav";
        if (c.sourceExists)
            writeAll(source, "new");
        if (c.targetExists)
            writeAll(target, "old");

        EXPECT_EQ(platform->replaceFile(source.string(), target.string()), c.replaced);
        // With the source missing, the call fails and the old text must survive.
        EXPECT_EQ(readAll(target), c.replaced ? "new" : (c.targetExists ? "old" : ""));
        if (c.replaced) {
            // The source is moved, not copied, so its name must be gone.
            EXPECT_FALSE(fs::exists(source));
        }
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vtr::platform

/*
 * Runs the program's start-up against temporary folders and a fake platform, first runStartup
 * alone and then the whole Shell. The tests lay out archive and image files, point
 * platform.exePath at a program path, and look at the StartupResult, the recorded error boxes and
 * the report files. The files and exePath have to be in place before the run, because the search
 * for the data starts from them. ShellRun adds the front-end fixture and a fake window, whose
 * set-up decides how far the shell gets.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/data_location.h"
#include "app/shell.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "fake_gl.h"
#include "fake_platform.h"

namespace {

namespace fs = std::filesystem;
using namespace vtr;
using vtrtest::FakePlatform;
using vtrtest::TempFolder;

// Makes the parent folders first, so a test can name a place that does not exist yet. The single
// member lets a test prove that this archive was the one opened. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void writeArchive(const fs::path& file) {
    fs::create_directories(file.parent_path());
    datakit::ArchiveWriter archive;
    archive.add("HELLO.TXT", std::string_view("hello"));
    ASSERT_TRUE(archive.writeFile(file.string()));
}

// An ImageWriter with nothing added still writes a file that loads as a non-empty image, which is
// enough for start-up to proceed.
void writeImage(const fs::path& file) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(datakit::ImageWriter().writeFile(file.string()));
}

// Binary mode keeps the line ends as written, so reports can be compared byte for byte. A file
// that cannot be opened gives an empty string, so comparing with a non-empty text also proves that
// the file exists.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the platform, archive and image alive after runStartup, so a test can look at the error
// boxes and the opened data. The Controllers object lives only for the go() call.
struct StartupRun {
    FakePlatform platform;
    ResourceArchive archive;
    LegacyImage image;
    StartupResult result;

    StartupResult go(const LaunchOptions& options) {
        Controllers controllers(platform);
        result = runStartup(platform, options, controllers, archive, image);
        return result;
    }
};

// The program sits in root/a/b/c/d/bin; the archive is placed `levelsUp` folders above bin.
TEST(Startup, ArchiveFoundUpToThreeFoldersAboveTheProgram) {
    // Level 0 is the program's own folder. Level 3 puts the data in a/b, the last folder searched,
    // and level 4 puts it in a, one folder too far.
    for (int levelsUp = 0; levelsUp <= 4; ++levelsUp) {
        SCOPED_TRACE(levelsUp);
        TempFolder temp;
        fs::path bin = temp.path() / "a" / "b" / "c" / "d" / "bin";
        fs::create_directories(bin);
        fs::path folder = bin;
        for (int i = 0; i < levelsUp; ++i)
            folder = folder.parent_path();
        writeArchive(folder / "RESOURCE.RES");
        writeImage(folder / "extracted" / "VTR_decrypted.bin");

        StartupRun run;
        // The program file itself is not created; only the folder part of its path matters to the
        // search.
        run.platform.exePath = (bin / "vtrnative").string();
        StartupResult r = run.go({});
        EXPECT_EQ(r.proceed, levelsUp <= 3);
        if (levelsUp <= 3) {
            EXPECT_EQ(r.resourcePath, (folder / "RESOURCE.RES").string());
            // The data folder ends in a separator, so a file name can be appended to it directly.
            EXPECT_EQ(r.dataFolder, folder.string() + kPathSeparator);
            EXPECT_TRUE(run.platform.errors.empty());
        } else {
            EXPECT_EQ(r.exitCode, 1);
        }
    }
}

TEST(Startup, FailuresShowTheirMessageAndEndWithOne) {
    struct Case {
        const char* name;
        bool archive;
        bool image;
        const char* text;
    } cases[] = {
        {"no archive", false, false, kNoArchiveText},
        {"no image", true, false, kNoImageText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        if (c.archive)
            writeArchive(temp.path() / "RESOURCE.RES");
        // Not an archive: skipped silently on the way.
        std::ofstream(temp.path() / "bin" / "RESOURCE.RES") << "garbage";
        StartupRun run;
        run.platform.exePath = (temp.path() / "bin" / "vtrnative").string();
        StartupResult r = run.go({});
        EXPECT_FALSE(r.proceed);
        EXPECT_EQ(r.exitCode, 1);
        // Exactly one box is expected, however many folders were searched; the ASSERT also guards
        // the errors[0] below.
        ASSERT_EQ(run.platform.errors.size(), 1u);
        EXPECT_EQ(run.platform.errors[0].title, "VTR");
        EXPECT_EQ(run.platform.errors[0].text, c.text);
        // runStartup has no window to work with, so the box has no owner.
        EXPECT_FALSE(run.platform.errors[0].owned);
    }
}

TEST(Startup, FailingResPathFallsBackAndImageBesideArchiveWorks) {
    // A --res that names nothing usable is skipped like any other candidate: a missing file,
    // a folder (once read as if it were the archive), a pipe that would block the read.
    std::vector<std::string> unusable = {"missing/RESOURCE.RES", "folder.res"};
#ifndef _WIN32
    unusable.push_back("pipe.res");
#endif
    for (const std::string& name : unusable) {
        SCOPED_TRACE(name);
        TempFolder temp;
        writeArchive(temp.path() / "RESOURCE.RES");
        writeImage(temp.path() / "VTR_decrypted.bin");  // no "extracted" folder
        fs::create_directories(temp.path() / "folder.res");
#ifndef _WIN32
        // Nothing writes to this pipe, so a search that opened it for plain reading would hang
        // here instead of failing an expectation.
        ASSERT_EQ(mkfifo((temp.path() / "pipe.res").c_str(), 0600), 0);
#endif
        StartupRun run;
        run.platform.exePath = (temp.path() / "vtrnative").string();
        LaunchOptions options;
        options.resourcePath = (temp.path() / name).string();
        StartupResult r = run.go(options);
        EXPECT_TRUE(r.proceed);
        // The fallback is the archive in the program's own folder, not one derived from the --res
        // path.
        EXPECT_EQ(r.resourcePath, (temp.path() / "RESOURCE.RES").string());
        // The member was added as HELLO.TXT, so this lookup also relies on names matching whatever
        // their case.
        EXPECT_TRUE(run.archive.find("hello.txt"));
        EXPECT_FALSE(run.image.empty());
    }
}

TEST(Startup, RelativeResPathGivesRelativeDataFolder) {
    TempFolder temp;
    writeArchive(temp.path() / "data" / "RESOURCE.RES");
    writeImage(temp.path() / "data" / "extracted" / "VTR_decrypted.bin");
    // The working folder belongs to the whole process, so it is put back right after the run,
    // before the expectations and before the temporary folder goes away.
    const fs::path previous = fs::current_path();
    fs::current_path(temp.path());
    StartupRun run;
    LaunchOptions options;
    options.resourcePath = "data/RESOURCE.RES";
    StartupResult r = run.go(options);
    fs::current_path(previous);
    EXPECT_TRUE(r.proceed);
    // The folder part of --res is kept as given and not made absolute, so later file access
    // depends on the working folder staying the same.
    EXPECT_EQ(r.dataFolder, "data/");
}

// The folder holds no archive, so a search for one would leave an error box; the empty error list
// proves that the joystick report comes first. Proceed is false with exit code 0, because the
// program has done its work and has not failed.
TEST(Startup, JoytestEndsBeforeTheArchive) {
    TempFolder temp;
    StartupRun run;
    run.platform.exePath = (temp.path() / "vtrnative").string();
    LaunchOptions options;
    options.joyTest = true;
    StartupResult r = run.go(options);
    EXPECT_FALSE(r.proceed);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(run.platform.errors.empty());
    EXPECT_EQ(readFile(temp.path() / "joytest.txt"), "XInput vezérlő: nincs\nnincs joystick\n");
}

// An installed copy (PREFIX/games) with no data of the player's finds the demo folder of its
// prefix after every other place.
TEST(Startup, InstalledCopyOpensTheDemoOfItsPrefix) {
    TempFolder temp;
    const fs::path games = temp.path() / "usr" / "games";
    // Reached from usr/games by going up to usr and down through share. No archive is placed in
    // games, usr or the temporary folder, so the climb through the parent folders does not find
    // one there first.
    const fs::path demo = temp.path() / "usr" / "share" / "games" / "vtrnative" / "demo";
    fs::create_directories(games);
    writeArchive(demo / "RESOURCE.RES");
    writeImage(demo / "extracted" / "VTR_decrypted.bin");
    StartupRun run;
    run.platform.exePath = (games / "vtrnative").string();
    StartupResult r = run.go({});
    EXPECT_TRUE(r.proceed);
    EXPECT_EQ(r.resourcePath, (demo / "RESOURCE.RES").string());
    EXPECT_TRUE(run.platform.errors.empty());
}

#ifndef _WIN32
// Sets XDG_DATA_HOME for one test and puts the old value back.
class DataHome {
public:
    explicit DataHome(const std::string& folder) {
        // The old value is copied into kept_ before setenv, which may make the pointer from getenv
        // invalid.
        if (const char* old = getenv("XDG_DATA_HOME"))
            kept_ = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    // Runs on a failed ASSERT too, so the changed variable does not leak into later tests.
    ~DataHome() {
        if (kept_)
            setenv("XDG_DATA_HOME", kept_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    // Empty when the variable was not set at all, which is not the same as set to an empty text:
    // the destructor then removes it.
    std::optional<std::string> kept_;
};

// A program folder that cannot be written (an installed copy; /proc refuses even root) sends
// the reports to the per-user data folder, where the save file goes.
TEST(Startup, ReportsOfAnInstalledCopyGoToTheUserDataFolder) {
    // Declared before data, so the variable is put back before the folder it names is destroyed.
    TempFolder home;
    DataHome data(home.str());
    StartupRun run;
    run.platform.exePath = "/proc/vtrnative";
    LaunchOptions options;
    options.joyTest = true;
    StartupResult r = run.go(options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(fs::path(r.outputFolder), home.path() / "vtrnative");
    // The test does not create the vtrnative folder, so the run has to make it before writing the
    // report.
    EXPECT_TRUE(fs::exists(home.path() / "vtrnative" / "joytest.txt"));
}
#endif

TEST(Startup, KeyHintBytesLowFirst) {
    // A hint of 0 means that there is no hint, not a key.
    EXPECT_FALSE(archiveKeyHint(0).has_value());
    EXPECT_EQ(*archiveKeyHint(0xAABBCCDDu), (ArchiveKey{0xDD, 0xCC, 0xBB, 0xAA}));
}

// The shell from start-up to its run selection, on a front-end fixture folder.
class ShellRun : public ::testing::Test {
protected:
    // Starts from the complete fixture and removes at most the named members, so a test can break
    // one thing at a time. It can be called again in the same test, where the new files replace
    // the old ones. It also sets exePath, so a test that needs another program path must set it
    // afterwards.
    void writeData(bool withFonts, bool withMissionList = true) {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFrontEndMembers(archive, image);
        if (!withFonts)
            archive.remove("SMALL320.BMP");
        if (!withMissionList)
            archive.remove("VTR.MSN");
        ASSERT_TRUE(archive.writeFile((temp.path() / "RESOURCE.RES").string()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
        platform.exePath = (temp.path() / "vtrnative").string();
    }
    // Builds a new Shell for each run and destroys it before returning; what is left to check is
    // in the platform and on disk.
    int run(LaunchOptions options) {
        Shell shell(platform, std::move(options));
        return shell.run();
    }
    std::string lastError() const {
        return platform.errors.empty() ? std::string() : platform.errors.back().text;
    }

    TempFolder temp;
    FakePlatform platform;
};

TEST_F(ShellRun, WindowAndGlFailures) {
    writeData(true);
    // No window can be created, which the shell reports as missing OpenGL 3.3.
    platform.configureWindow = [](vtrtest::FakeWindow& w) { w.createFails = true; };
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(lastError(), kNoGl33Text);

    // Here the window opens but offers no OpenGL functions, which has a message of its own.
    platform.configureWindow = [](vtrtest::FakeWindow& w) { w.procs = nullptr; };
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(lastError(), kMissingGlText);
    // A window exists by now, so the box belongs to it, unlike the boxes of runStartup.
    EXPECT_TRUE(platform.errors.back().owned);
}

TEST_F(ShellRun, SetUpFailuresAndRuns) {
    // Each row names what is left out of the data, the arguments and the expected end. The direct
    // mission is given as "nosuch" and reported as NOSUCH, so its name is turned into capitals on
    // the way.
    struct Case {
        const char* name;
        bool fonts;
        bool missionList;
        std::vector<std::string> args;
        int exitCode;
        const char* error;  // null: none
    } cases[] = {
        {"front end fails", true, false, {"--dumptex"}, 1, "Missing VTR.MSN"},
        {"small font missing", false, true, {"--dumptex"}, 1, kMissingSmallFontsText},
        {"dumptex", true, true, {"--dumptex"}, 0, nullptr},
        {"unknown direct mission", true, true, {"nosuch"}, 1, "No such mission: NOSUCH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform is shared by all rows, so errors of the row before would otherwise be
        // counted here.
        platform.errors.clear();
        writeData(c.fonts, c.missionList);
        platform.configureWindow = [](vtrtest::FakeWindow& w) { w.procs = vtrtest::FakeGl::proc; };
        // The counter is static and keeps growing over the runs, so only the difference tells what
        // this run linked.
        const int linkedBefore = vtrtest::FakeGl::programsLinked;
        EXPECT_EQ(run(parseCommandLine(c.args)), c.exitCode);
        // Terrain, model, cloud, billboard and canvas are built before anything else.
        EXPECT_EQ(vtrtest::FakeGl::programsLinked - linkedBefore, 5);
        if (c.error) {
            EXPECT_EQ(lastError(), c.error);
        } else {
            EXPECT_TRUE(platform.errors.empty()) << lastError();
        }
    }
    // Left behind by the successful dumptex row; the row after it does not ask for the export, and
    // the folder is shared.
    EXPECT_EQ(readFile(temp.path() / "dumptex.txt"), "0 modell, 0 terep-csempekeszlet\n");
    // No temporary file may stay beside the finished report.
    EXPECT_FALSE(fs::exists(temp.path() / "dumptex.txt.tmp"));
    EXPECT_EQ(platform.lastTitle, "VTR \xE2\x80\x93 native rebuild");
}

#ifndef _WIN32
// The shell's own reports follow too: the texture export of a copy whose folder cannot be
// written lands in the per-user data folder.
TEST_F(ShellRun, ReportsOfAnInstalledCopyGoToTheUserDataFolder) {
    writeData(true);
    TempFolder home;
    DataHome data(home.str());
    // Replaces the path that writeData set. No data can be found from this folder, which is why
    // --res is passed below.
    platform.exePath = "/proc/vtrnative";
    platform.configureWindow = [](vtrtest::FakeWindow& w) { w.procs = vtrtest::FakeGl::proc; };
    EXPECT_EQ(run(parseCommandLine({"--res", (temp.path() / "RESOURCE.RES").string(),
                                    "--dumptex"})),
              0)
        << lastError();
    EXPECT_EQ(readFile(home.path() / "vtrnative" / "dumptex.txt"),
              "0 modell, 0 terep-csempekeszlet\n");
}
#endif

}  // namespace

/*
 * Checks the functions that work out where the program's data, output and extra folders lie,
 * purely as string work on made-up paths. A program path is cut to its folder, and that folder
 * yields an ordered list of places for RESOURCE.RES, in which an earlier entry takes precedence.
 * The separator is passed in, so Windows and Unix layouts are both tested on any platform.
 */
#include "app/data_location.h"

#include <gtest/gtest.h>

namespace {

using namespace vtr;

// The program folder loses its last separator, while the data folder keeps it so that a file name
// can be appended directly. A bare file name has nothing to cut: the first function returns it
// whole, the second returns an empty prefix.
TEST(DataLocation, FoldersAreCutAtEitherSeparator) {
    struct {
        const char* path;
        const char* program;
        const char* data;
    } cases[] = {
        {"C:\\Games\\Sim\\vtrnative.exe", "C:\\Games\\Sim", "C:\\Games\\Sim\\"},
        {"/opt/sim/vtrnative", "/opt/sim", "/opt/sim/"},
        {"C:/mixed\\dir/RESOURCE.RES", "C:/mixed\\dir", "C:/mixed\\dir/"},
        {"data/RESOURCE.RES", "data", "data/"},
        {"RESOURCE.RES", "RESOURCE.RES", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(programFolderFromPath(c.path), c.program);
        EXPECT_EQ(dataFolderFromArchivePath(c.path), c.data);
    }
}

TEST(DataLocation, CandidatesReachThreeAncestorsThenTheInstalledDemo) {
    using V = std::vector<std::string>;
    EXPECT_EQ(resourceCandidates("", "C:\\Games\\Sim", '\\'),
              (V{"C:\\Games\\Sim\\RESOURCE.RES", "C:\\Games\\RESOURCE.RES", "C:\\RESOURCE.RES",
                 "RESOURCE.RES", "C:\\Games\\share\\games\\vtrnative\\demo\\RESOURCE.RES"}));
    // A path given by the user comes first. From /a/b/c/d/e the climb then ends at /a/b, the third
    // ancestor, so /a is not tried.
    EXPECT_EQ(resourceCandidates("my.res", "/a/b/c/d/e", '/'),
              (V{"my.res", "/a/b/c/d/e/RESOURCE.RES", "/a/b/c/d/RESOURCE.RES",
                 "/a/b/c/RESOURCE.RES", "/a/b/RESOURCE.RES", "RESOURCE.RES",
                 "/a/b/c/d/share/games/vtrnative/demo/RESOURCE.RES"}));
    // The root's empty folder stops the climb.
    EXPECT_EQ(resourceCandidates("", "/a", '/'),
              (V{"/a/RESOURCE.RES", "RESOURCE.RES", "/share/games/vtrnative/demo/RESOURCE.RES"}));
    // An installed copy in /usr/games finds the demo folder of its prefix last.
    EXPECT_EQ(resourceCandidates("", "/usr/games", '/').back(),
              "/usr/share/games/vtrnative/demo/RESOURCE.RES");
    // A program folder without a parent has no prefix to look in.
    EXPECT_EQ(resourceCandidates("", "bin", '/'), (V{"bin/RESOURCE.RES", "RESOURCE.RES"}));
}

TEST(DataLocation, OutputFolderFollowsTheSaveFile) {
    struct {
        bool writable;
        const char* userData;
        const char* expected;
    } cases[] = {
        {true, "", "/opt/sim"},
        {true, "/home/p/.local/share/vtrnative", "/opt/sim"},
        {false, "/home/p/.local/share/vtrnative", "/home/p/.local/share/vtrnative"},
        {false, "", "/opt/sim"},  // no user folder: try beside the program all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(outputFolder("/opt/sim", c.writable, c.userData), c.expected);
    }
}

TEST(DataLocation, ImageAndSubfolders) {
    // This function takes a prefix that is empty or already ends in a separator, unlike the two
    // folder functions below, which add theirs at both ends of the subfolder name. The extracted
    // folder comes before the data folder itself.
    auto image = imageCandidates("data/", '/');
    EXPECT_EQ(image[0], "data/extracted/VTR_decrypted.bin");
    EXPECT_EQ(image[1], "data/VTR_decrypted.bin");
    EXPECT_EQ(imageCandidates("", '\\')[0], "extracted\\VTR_decrypted.bin");
    EXPECT_EQ(texturesFolder("C:\\Sim", '\\'), "C:\\Sim\\textures\\");
    EXPECT_EQ(videoFolder("/sim", '/'), "/sim/video/");
}

}  // namespace

/*
 * Compares folders cut from program and archive paths, and the candidate paths built on them, with
 * literal strings in a fixed order, passing the separator in so that Windows and POSIX spellings
 * are both covered on one system.
 */
#include "app/data_location.h"

#include <gtest/gtest.h>

namespace {

using namespace vtr;

// The program folder loses its last separator, while the data folder keeps it so that a file name
// can be appended directly. With no separator at all, the first returns its input and the second
// is empty.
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

TEST(DataLocation, CandidatesReachThreeAncestors) {
    using V = std::vector<std::string>;
    EXPECT_EQ(resourceCandidates("", "C:\\Games\\Sim", '\\'),
              (V{"C:\\Games\\Sim\\RESOURCE.RES", "C:\\Games\\RESOURCE.RES", "C:\\RESOURCE.RES",
                 "RESOURCE.RES"}));
    // A given name comes first. From five levels deep the climb ends at /a/b, so /a/RESOURCE.RES
    // is not in the list.
    EXPECT_EQ(resourceCandidates("my.res", "/a/b/c/d/e", '/'),
              (V{"my.res", "/a/b/c/d/e/RESOURCE.RES", "/a/b/c/d/RESOURCE.RES",
                 "/a/b/c/RESOURCE.RES", "/a/b/RESOURCE.RES", "RESOURCE.RES"}));
    // The root's empty folder stops the climb.
    EXPECT_EQ(resourceCandidates("", "/a", '/'), (V{"/a/RESOURCE.RES", "RESOURCE.RES"}));
}

TEST(DataLocation, ImageAndSubfolders) {
    auto image = imageCandidates("data/", '/');
    EXPECT_EQ(image[0], "data/extracted/VTR_decrypted.bin");
    EXPECT_EQ(image[1], "data/VTR_decrypted.bin");
    EXPECT_EQ(imageCandidates("", '\\')[0], "extracted\\VTR_decrypted.bin");
    EXPECT_EQ(texturesFolder("C:\\Sim", '\\'), "C:\\Sim\\textures\\");
    EXPECT_EQ(videoFolder("/sim", '/'), "/sim/video/");
}

}  // namespace

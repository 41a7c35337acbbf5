// Model textures on the CPU: mode expansion, replacement pictures and their alpha, the export
// copies, the file-name safety rule and the upload choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "data/file_bytes.h"
#include "datakit/sky_writer.h"
#include "media/png.h"
#include "model_fixture.h"
#include "render/model_texture.h"

namespace {

using namespace vtr;
namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("vtr_model_tex_" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path path() const { return path_; }
    std::string textures() const { return (path_ / "textures").string(); }

private:
    fs::path path_;
};

class ModelTexture : public ::testing::Test {
protected:
    void SetUp() override {
        datakit::ArchiveWriter writer;
        writer.add("SKIN.PCX", datakit::encodePcx(modeltest::stripes(4, 2)));
        writer.add("BROKEN.PCX", std::string("not a picture"));
        ASSERT_TRUE(modeltest::openArchive(writer, archive_));
        settings_.folder = folder_.textures();
    }

    // A ".png" file always carries alpha; a ".bmp" one is 24-bit and carries none.
    void writeReplacement(const std::string& file, int w, int h, uint8_t alpha) {
        fs::create_directories(folder_.textures());
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 77);
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = alpha;
        const std::string path = (fs::path(folder_.textures()) / file).string();
        if (file.ends_with(".bmp")) {
            ASSERT_TRUE(writeFileBytes(path, datakit::encodeTrueColourBmp(w, h, rgba, 24)));
        } else {
            ASSERT_TRUE(writePng(path, w, h, rgba));
        }
    }

    TempFolder folder_;
    ResourceArchive archive_;
    TextureSettings settings_;
};

TEST_F(ModelTexture, ExpansionPerMode) {
    const IndexedImage picture = modeltest::stripes(4, 2);  // index at (1, 0) is 1, (0, 0) is 0
    const RgbaImage opaque = expandLegacyPicture(picture, 0);
    const RgbaImage tested = expandLegacyPicture(picture, 1);
    const RgbaImage grey = expandLegacyPicture(picture, 2);
    ASSERT_EQ(opaque.rgba.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(opaque.rgba.begin() + 4, opaque.rgba.begin() + 8),
              (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(opaque.rgba[3], 255);
    EXPECT_EQ(tested.rgba[3], 0);  // index 0 is the hole
    EXPECT_EQ(tested.rgba[7], 255);
    EXPECT_EQ(std::vector<uint8_t>(grey.rgba.begin() + 8, grey.rgba.begin() + 12),
              (std::vector<uint8_t>{2, 2, 2, 255}));
}

TEST_F(ModelTexture, ReplacementAlphaInModeOne) {
    // Without alpha of its own the 8×4 replacement takes the legacy holes by nearest sampling.
    writeReplacement("SKIN.bmp", 8, 4, 255);
    PreparedTexture t;
    ASSERT_TRUE(prepareModelTexture(archive_, "skin.pcx", 1, settings_, t));
    EXPECT_TRUE(t.replaced);
    ASSERT_EQ(t.picture.width, 8);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool hole = ((x / 2) + (y / 2)) % 4 == 0;
            EXPECT_EQ(t.picture.rgba[(y * 8 + x) * 4 + 3], hole ? 0 : 255) << x << "," << y;
        }
    }
    EXPECT_EQ(t.picture.rgba[0], 77);

    // With alpha of its own it is kept, and the PNG is preferred over the BMP.
    writeReplacement("SKIN.png", 8, 4, 128);
    ASSERT_TRUE(prepareModelTexture(archive_, "SKIN.PCX", 1, settings_, t));
    EXPECT_EQ(t.picture.rgba[3], 128);
    EXPECT_EQ(t.picture.rgba[4 * 7 + 3], 128);

    // Mode 2 never takes a replacement.
    ASSERT_TRUE(prepareModelTexture(archive_, "SKIN.PCX", 2, settings_, t));
    EXPECT_FALSE(t.replaced);
    EXPECT_EQ(t.picture.width, 4);
}

TEST_F(ModelTexture, ExportWritesOnlyMissingPictures) {
    PreparedTexture t;
    ASSERT_TRUE(prepareModelTexture(archive_, "SKIN.PCX", 0, settings_, t));
    EXPECT_FALSE(fs::exists(fs::path(folder_.textures()) / "SKIN.png"));  // export is off

    settings_.exportMode = true;
    ASSERT_TRUE(prepareModelTexture(archive_, "SKIN.PCX", 0, settings_, t));
    EXPECT_FALSE(t.replaced);
    RgbaImage written;
    ASSERT_TRUE(readPicture((fs::path(folder_.textures()) / "SKIN.png").string(), written));
    EXPECT_EQ(written.rgba, t.picture.rgba);

    // The next load reads it back as a replacement.
    ASSERT_TRUE(prepareModelTexture(archive_, "SKIN.PCX", 0, settings_, t));
    EXPECT_TRUE(t.replaced);

    EXPECT_FALSE(prepareModelTexture(archive_, "BROKEN.PCX", 0, settings_, t));
    EXPECT_FALSE(prepareModelTexture(archive_, "MISSING.PCX", 0, settings_, t));
}

TEST_F(ModelTexture, UnsafeNamesTouchNoFile) {
    const char* unsafe[] = {"../SKIN.PCX", "..\\SKIN", "A/SKIN.PCX", "A\\SKIN.PCX", "C:SKIN.PCX",
                            "SK\x01N.PCX", "SKIN\x7F", "",           ".PCX",        "SKIN..PCX"};
    for (const char* name : unsafe)
        EXPECT_FALSE(isSafeTextureName(name) && isSafeTextureName(replacementBaseName(name)))
            << name;
    for (const char* name : {"SKIN.PCX", "F-16 WING.PCX", "A_B~1.BMP"})
        EXPECT_TRUE(isSafeTextureName(name)) << name;

    // An unsafe name still draws its legacy picture but reads and writes nothing.
    datakit::ArchiveWriter writer;
    writer.add("../ESC.PCX", datakit::encodePcx(modeltest::stripes(2, 2)));
    ResourceArchive archive;
    ASSERT_TRUE(modeltest::openArchive(writer, archive));
    fs::create_directories(folder_.path() / "ESC");  // where "../ESC" would land
    settings_.folder = (folder_.path() / "ESC" / "inner").string();
    settings_.exportMode = true;
    PreparedTexture t;
    ASSERT_TRUE(prepareModelTexture(archive, "../ESC.PCX", 0, settings_, t));
    EXPECT_FALSE(t.replaced);
    EXPECT_EQ(t.picture.width, 2);
    EXPECT_FALSE(fs::exists(folder_.path() / "ESC" / "inner"));
    EXPECT_TRUE(fs::is_empty(folder_.path() / "ESC"));
}

TEST_F(ModelTexture, UploadChoices) {
    struct Case {
        int w, h;
        bool replaced, smooth;
        bool doubled, linear;
    };
    const Case cases[] = {
        {1024, 512, false, true, false, true},  // 524288 texels: too big to double
        {512, 512, false, true, true, true},    // exactly 262144
        {64, 64, true, true, false, true},      // replacements are never doubled
        {64, 64, true, false, false, true},     // but always filtered
        {64, 64, false, false, false, false},
    };
    for (const Case& c : cases) {
        PreparedTexture t;
        t.picture.width = c.w;
        t.picture.height = c.h;
        t.replaced = c.replaced;
        const TextureUploadChoice choice = chooseTextureUpload(t, c.smooth);
        EXPECT_EQ(choice.doubled, c.doubled) << c.w << "x" << c.h;
        EXPECT_EQ(choice.linear, c.linear) << c.w << "x" << c.h;
    }
}

}  // namespace

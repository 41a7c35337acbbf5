// Anisotropic filtering on a real driver: a model texture uploaded again without smooth textures
// loses it, and a driver without it leaves no GL error behind (the second ctest run of these
// cases hides the extension from Mesa). Runs only with VTR_WINDOW_TESTS=1.
#include <gtest/gtest.h>

#include <string>

#include "headless_gl.h"
#include "render/model_gl_uploader.h"
#include "render/terrain_map.h"
#include "render/texture_anisotropy.h"
#include "terrain_fixture.h"

namespace {

using namespace vtr;

class TextureAnisotropyGl : public vtrtest::HeadlessGlTest {
protected:
    void SetUp() override { openWindow("anisotropy test", 64, 64); }
};

TEST_F(TextureAnisotropyGl, ModelTexturesFollowTheSmoothSetting) {
    if (IsSkipped() || HasFatalFailure())
        return;
    GlModelUploader uploader(gl_);
    RgbaImage picture;
    picture.width = picture.height = 4;
    picture.rgba.assign(4 * 4 * 4, 200);
    const GLuint texture = uploader.createTexture();
    for (const bool smooth : {true, false, true, false}) {
        TextureUploadChoice choice;
        choice.linear = smooth;
        uploader.uploadTexture(texture, picture, choice);
        EXPECT_EQ(glGetError(), GL_NO_ERROR) << smooth;
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint level = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, kGlTextureMaxAnisotropy, &level);
        if (glGetError() != GL_NO_ERROR)
            continue;  // no anisotropic filtering on this driver: nothing to read back
        EXPECT_EQ(level, smooth ? 8 : 1) << smooth;
    }
}

TEST_F(TextureAnisotropyGl, TerrainTilesLeaveNoError) {
    if (IsSkipped() || HasFatalFailure())
        return;
    terrain_test::TerrainFixture f;
    const ResourceArchive archive = f.archive();
    terrain_test::TempFolder textures;
    TerrainMap map;
    std::string error;
    ASSERT_TRUE(map.load(archive, terrain_test::kSet, terrain_test::kMission,
                         {textures.str(), false, true}, error))
        << error;
    while (glGetError() != GL_NO_ERROR) {
    }
    map.rebuildTileArray(gl_, false);  // where the tile array gets its filtering
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace

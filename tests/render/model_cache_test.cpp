// The model and texture caches over an archive, with an uploader that records what reaches GL.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "render/model_cache.h"

namespace {

using namespace vtr;

// Stands in for GL. Meshes and textures draw handles from one counter starting at 100, so no two
// are equal and none is 0, the value the tests read as no texture or vertex array.
struct RecordingUploader : ModelUploader {
    struct Upload {
        GLuint texture;
        int width;
        bool doubled, linear;
    };
    GLuint next = 100;
    std::vector<size_t> meshes;
    std::vector<Upload> uploads;

    GLuint uploadMesh(const std::vector<ModelVertex>& vertices) override {
        meshes.push_back(vertices.size());
        return next++;
    }
    GLuint createTexture() override { return next++; }
    void uploadTexture(GLuint texture, const RgbaImage& picture,
                       const TextureUploadChoice& choice) override {
        // Keeps the width as passed in, next to the flag that asks for doubling, so the two can be
        // checked separately.
        uploads.push_back({texture, picture.width, choice.doubled, choice.linear});
    }
};

class ModelCacheTest : public ::testing::Test {
protected:
    // Builds an archive in which THREE has three variants with meshes V1 to V3, each with a plain
    // SKIN part, a SKIN part flagged 0x10 and a part naming GONE.PCX. That picture is never added,
    // so its lookup has to fail.
    void SetUp() override {
        datakit::ModelPackageDef three;
        for (uint16_t s : {1, 2, 3}) {
            three.variants.push_back(
                {s,
                 {modeltest::triangleMesh(
                     "V" + std::to_string(s),
                     {modeltest::textured("SKIN.PCX"), modeltest::textured("SKIN.PCX", 0x10),
                      modeltest::textured("GONE.PCX")},
                     {0, 1, 2})}});
        }
        datakit::ArchiveWriter writer;
        writer.add("THREE.PAK", datakit::writeModelPackage(three));
        writer.add("JET.PAK", datakit::writeModelPackage(datakit::smallJetPackage("SKIN.PCX")));
        // Present but not a valid package, so loading fails on the content, whereas NOPE fails
        // because it is absent.
        writer.add("WRONG.PAK", std::string("3DPX and more bytes than a header needs........"));
        writer.add("SKIN.PCX", datakit::encodePcx(modeltest::stripes(8, 8)));
        ASSERT_TRUE(modeltest::openArchive(writer, archive_));
    }

    // The caches are locals of the test bodies, so they are destroyed before the archive and
    // uploader they were given.
    ResourceArchive archive_;
    RecordingUploader uploader_;
};

TEST_F(ModelCacheTest, VariantsAndKeys) {
    ModelCache cache(archive_, &uploader_);
    // 5 lies past the last of three variants and yields index 2, whose mesh is V3. Asking for 2
    // selects the same variant but makes a separate model, since the key holds the requested
    // number.
    const Model* five = cache.load("THREE", 5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->variant, 2);
    EXPECT_EQ(five->parts[0].partName, "V3");
    EXPECT_EQ(cache.load("THREE", 5), five);  // same key, same model
    EXPECT_NE(cache.load("THREE", 2), five);  // another key loads again
    EXPECT_EQ(cache.load("THREE", 2)->variant, 2);
    // No selection in THREE reaches 10, so -1 falls back to variant 0.
    EXPECT_EQ(cache.load("three", -1)->variant, 0);  // archive names match in any case
    EXPECT_EQ(cache.load("JET")->parts.size(), 3u);  // default: first selection of 10 or more
    EXPECT_EQ(ModelCache::cacheKey("BULLET", -1), "BULLET@-1");
    EXPECT_EQ(ModelCache::cacheKey("VTR", 0), "VTR@0");

    for (const char* name : {"NOPE", "WRONG"}) {
        EXPECT_EQ(cache.load(name), nullptr) << name;
        EXPECT_FALSE(cache.loadError(ModelCache::cacheKey(name, -1)).empty()) << name;
    }
    // Taken after NOPE has already failed once, so an unchanged count shows that the repeat added
    // no entry.
    const size_t count = cache.modelCount();
    EXPECT_EQ(cache.load("NOPE"), nullptr);  // the failure is cached too
    EXPECT_EQ(cache.modelCount(), count);
    // Every part's vertices went to the uploader and left the CPU copy behind.
    EXPECT_TRUE(five->parts[0].vertices.empty());
    EXPECT_EQ(five->parts[0].vertexArray != 0, true);
}

TEST_F(ModelCacheTest, TexturesSharedPerNameAndMode) {
    ModelCache cache(archive_, &uploader_);
    const Model* a = cache.load("THREE", 0);
    const Model* b = cache.load("THREE", 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->parts[0].texture, b->parts[0].texture);  // SKIN#0 once
    EXPECT_NE(a->parts[0].texture, a->parts[1].texture);  // SKIN#1 is its own texture
    EXPECT_EQ(a->parts[2].texture, 0u);
    EXPECT_EQ(a->parts[2].colour, (Vec3f{1, 0, 1}));
    // Six parts in two models need just two uploads: one for each SKIN mode, and none for the
    // missing picture, whose parts get texture 0 and magenta.
    EXPECT_EQ(uploader_.uploads.size(), 2u);
    ASSERT_NE(cache.textureEntry("SKIN.PCX", 1), nullptr);
    // Byte 3 is the alpha of the first pixel, which is fully transparent in mode 1.
    EXPECT_EQ(cache.textureEntry("SKIN.PCX", 1)->prepared.picture.rgba[3], 0);

    // Changing the smooth setting re-uploads both pictures into the same names, doubled.
    cache.setSmoothTextures(true);
    // Fatal on a mismatch, because entries 2 and 3 are indexed below.
    ASSERT_EQ(uploader_.uploads.size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_TRUE(uploader_.uploads[i].doubled);
        EXPECT_TRUE(uploader_.uploads[i].linear);
        // The picture still has its source width of 8; doubling is only requested through the
        // flag.
        EXPECT_EQ(uploader_.uploads[i].width, 8);
    }
    EXPECT_EQ(uploader_.uploads[2].texture, uploader_.uploads[0].texture);
    cache.setSmoothTextures(true);  // no change, no upload
    EXPECT_EQ(uploader_.uploads.size(), 4u);
}

TEST_F(ModelCacheTest, HeadlessCacheParsesWithoutPixels) {
    // With no uploader, parts keep texture 0, no texture entries are made and the vertices stay in
    // memory, unlike in the uploading tests, where they are released.
    ModelCache cache(archive_);
    const Model* jet = cache.load("JET");
    ASSERT_NE(jet, nullptr);
    EXPECT_FLOAT_EQ(jet->radius, 1.0f);
    EXPECT_EQ(jet->parts[0].texture, 0u);
    EXPECT_FALSE(jet->parts[0].vertices.empty());
    EXPECT_EQ(cache.textureCount(), 0u);
    EXPECT_LT(jet->lowestHeight("BODY"), 0.0f);
}

}  // namespace

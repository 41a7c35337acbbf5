// Building parts from a parsed variant: axis conversion, child offsets, grouping by material,
// colours, animation frames, lowest heights and part rotations.
#include <gtest/gtest.h>

#include <cmath>

#include "model_fixture.h"
#include "render/model.h"

namespace {

using namespace vtr;
using datakit::fixedWu;
using modeltest::colour;
using modeltest::textured;
using modeltest::triangleMesh;

// Meshes described with the datakit structs are written to package bytes, read back by parse() and
// handed to buildModel, so a wrong result can come from the writer, the parser or the builder. The
// picture loader is either null or a lambda that records its requests. Expected positions are file
// numbers moved to drawing axes and multiplied by kM. The rotation test calls partRotation
// directly.
constexpr float kM = 4.8768f;  // metres per wu

// EXPECT is used because GoogleTest's ASSERT macros need a function returning void; after a failed
// parse the caller goes on with whatever out holds.
PackageVariant parse(const datakit::ModelPackageDef& pkg, int variant = 0) {
    PackageVariant out;
    EXPECT_TRUE(parseModelPackage(datakit::writeModelPackage(pkg), variant, out));
    return out;
}

// The offset differs in size on each axis, so a swap or lost sign shows: file (10, 20, -30)
// becomes (-10, -30, 20), in metres (-48.768, -146.304, 97.536).
TEST(ModelGeometry, ChildOffsetsAndAxisConversion) {
    datakit::ModelMeshDef root = triangleMesh("ROOT", {colour(1, 2, 3)}, {0});
    root.radius = fixedWu(6.5);
    root.childOffsets = {{fixedWu(10), fixedWu(20), fixedWu(-30)}};  // places mesh 1 only
    datakit::ModelMeshDef child = triangleMesh("CHILD", {colour(1, 2, 3)}, {0});
    // Normals are integers with 32768 standing for 1: this is (0.5, -1, 0.25) in the file and
    // (-0.5, 0.25, -1) after the axis change.
    child.normals = {{16384, -32768, 8192}};
    datakit::ModelMeshDef unplaced = triangleMesh("FREE", {colour(1, 2, 3)}, {0});
    const Model model = buildModel(parse({{{0, {root, child, unplaced}}}}), nullptr);

    // The radius stays in wu; in metres it would be about 31.7.
    EXPECT_FLOAT_EQ(model.radius, 6.5f);
    ASSERT_EQ(model.parts.size(), 3u);
    const ModelPart& c = model.parts[1];
    EXPECT_EQ(c.partName, "CHILD");
    EXPECT_EQ(c.poseSlot, 1);
    // File (x, y, z) is drawn at (-x, z, y).
    EXPECT_NEAR(c.pivot[0], -10 * kM, 1e-3);
    EXPECT_NEAR(c.pivot[1], -30 * kM, 1e-3);
    EXPECT_NEAR(c.pivot[2], 20 * kM, 1e-3);
    ASSERT_EQ(c.vertices.size(), 3u);
    // Stored vertices already include the child offset: (1, 2, 3) + (10, 20, -30) = (11, 22, -27),
    // drawn at (-11, -27, 22) wu.
    EXPECT_NEAR(c.vertices[0].px, -(10 + 1) * kM, 1e-3);
    EXPECT_NEAR(c.vertices[0].py, (-30 + 3) * kM, 1e-3);
    EXPECT_NEAR(c.vertices[0].pz, (20 + 2) * kM, 1e-3);
    EXPECT_FLOAT_EQ(c.vertices[0].nx, -0.5f);
    EXPECT_FLOAT_EQ(c.vertices[0].ny, 0.25f);
    EXPECT_FLOAT_EQ(c.vertices[0].nz, -1.0f);
    EXPECT_FLOAT_EQ(c.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(c.vertices[0].v, 0.5f);

    EXPECT_EQ(model.parts[0].pivot, (Vec3f{0, 0, 0}));  // mesh 0 at the origin
    EXPECT_EQ(model.parts[2].pivot, (Vec3f{0, 0, 0}));  // no table entry for mesh 2
    EXPECT_NEAR(model.parts[2].vertices[2].px, -7 * kM, 1e-3);

    // Lowest drawing y per mesh: the smallest file z.
    EXPECT_NEAR(model.lowestHeight("CHILD"), (-30 + 3) * kM, 1e-3);
    EXPECT_NEAR(model.lowestHeight("ROOT"), 3 * kM, 1e-3);
    EXPECT_EQ(model.lowestHeight("NONE"), kNoLowestHeight);
}

// Parts come in material table order, not in order of first use: the faces name material 2 first,
// yet part 0 is material 0.
TEST(ModelGeometry, PartsFollowMaterialOrderAndSkipBadFaces) {
    datakit::ModelMeshDef mesh = triangleMesh(
        "M", {colour(255, 0, 51), textured("A.PCX"), textured("B.PCX", 0x10)}, {2, 0, 7, 2, 1});
    mesh.faces.push_back({0, {0, 1, 9}, {0, 0, 0}});  // vertex outside the table: dropped
    mesh.faces.push_back({0, {0, 1, 2}, {0, 5, 0}});  // normal outside the table: straight up
    std::vector<std::pair<std::string, int>> requests;
    const Model model = buildModel(parse({{{0, {mesh}}}}), [&](const std::string& p, int mode) {
        requests.emplace_back(p, mode);
        return p == "A.PCX" ? GLuint{41} : GLuint{0};
    });

    ASSERT_EQ(model.parts.size(), 3u);  // material 7 does not exist
    EXPECT_EQ(model.parts[0].colour, (Vec3f{1, 0, 0.2f}));
    // Material 0 keeps its listed face and the one with the bad normal, 2 × 3 = 6 vertices; vertex
    // 4 is the corner whose normal index is 5.
    EXPECT_EQ(model.parts[0].vertexCount, 6);
    EXPECT_FLOAT_EQ(model.parts[0].vertices[4].ny, 1.0f);
    EXPECT_FLOAT_EQ(model.parts[0].vertices[4].nx, 0.0f);
    EXPECT_EQ(model.parts[1].texture, 41u);
    EXPECT_EQ(model.parts[1].colour, (Vec3f{1, 1, 1}));
    EXPECT_EQ(model.parts[2].texture, 0u);               // failed picture
    EXPECT_EQ(model.parts[2].colour, (Vec3f{1, 0, 1}));  // magenta
    EXPECT_EQ(model.parts[2].mode, kModeAlphaTested);
    EXPECT_EQ(model.parts[2].vertexCount, 6);
    // One request per textured material, although two faces use B.PCX; mode byte 0x10 reaches the
    // loader as mode 1.
    EXPECT_EQ(requests, (std::vector<std::pair<std::string, int>>{{"A.PCX", 0}, {"B.PCX", 1}}));
}

// Frame 0 is the animated material itself and the rest are the entries after it: material 2 asks
// for 4 frames, but the table ends at index 4, leaving 2, 3 and 4.
TEST(ModelGeometry, AnimationFramesStopAtTheTableEnd) {
    datakit::ModelMaterialDef first = textured("F0.PCX", 0x10);
    first.frameCount = 4;
    first.animation = 3;
    datakit::ModelMaterialDef notAnimated = first;
    notAnimated.animation = 127;
    const datakit::ModelMeshDef mesh = triangleMesh(
        "FX", {colour(9, 9, 9), notAnimated, first, colour(0, 255, 0), textured("F2.PCX")}, {1, 2});
    std::vector<std::pair<std::string, int>> requests;
    const Model model = buildModel(parse({{{0, {mesh}}}}), [&](const std::string& p, int mode) {
        requests.emplace_back(p, mode);
        return static_cast<GLuint>(requests.size());
    });
    ASSERT_EQ(model.parts.size(), 2u);
    EXPECT_TRUE(model.parts[0].frames.empty());
    const auto& frames = model.parts[1].frames;
    ASSERT_EQ(frames.size(), 3u);  // count 4 but only two materials follow
    EXPECT_NE(frames[0].texture, 0u);
    EXPECT_EQ(frames[0].colour, (Vec3f{1, 1, 1}));
    EXPECT_EQ(frames[1].texture, 0u);
    EXPECT_EQ(frames[1].colour, (Vec3f{0, 1, 0}));
    EXPECT_NE(frames[2].texture, 0u);
    // Every frame texture is loaded in the first material's mode.
    EXPECT_EQ(requests.back(), (std::pair<std::string, int>{"F2.PCX", 1}));
}

TEST(ModelGeometry, EmptyVariantAndHeadlessBuild) {
    const Model empty = buildModel(parse({{{0, {}}}}), nullptr);
    EXPECT_TRUE(empty.parts.empty());
    EXPECT_FLOAT_EQ(empty.radius, 2.0f);

    // With no loader a textured part stays white with texture 0, unlike the magenta of a failed
    // load, and keeps its picture name.
    const Model headless = buildModel(parse(datakit::smallJetPackage("SKIN.PCX"), 1), nullptr);
    ASSERT_EQ(headless.parts.size(), 3u);
    EXPECT_EQ(headless.parts[0].texture, 0u);
    EXPECT_EQ(headless.parts[0].colour, (Vec3f{1, 1, 1}));
    EXPECT_EQ(headless.parts[0].textureName, "SKIN.PCX");
    EXPECT_EQ(headless.parts[2].partName, "FIN");
    EXPECT_EQ(headless.parts[0].vertexCount, 36);
}

TEST(ModelGeometry, PartRotationOrder) {
    // The matrix is column-major: m[0] to m[2] say where +x goes.
    auto apply = [](const Mat3f& m, Vec3f v) {
        return Vec3f{m[0] * v[0] + m[3] * v[1] + m[6] * v[2],
                     m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
                     m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
    };
    const float h = 1.5707963f;
    struct Case {
        PartPose pose;
        Vec3f in, out;
    };
    // In the last case +y goes to +x under Rz(-c), stays there under Rx(b) and ends at +z under
    // Ry(-a).
    const Case cases[] = {
        {{0, 0, 0, false}, {1, 2, 3}, {1, 2, 3}},
        {{h, 0, 0, false}, {1, 0, 0}, {0, 0, 1}},   // Ry(-a): +x turns to +z
        {{0, h, 0, false}, {0, 1, 0}, {0, 0, 1}},   // Rx(b): +y turns to +z
        {{0, 0, h, false}, {1, 0, 0}, {0, -1, 0}},  // Rz(-c): +x turns to -y
        // Rz acts first, then Rx, then Ry.
        {{h, h, h, false}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Vec3f got = apply(partRotation(c.pose), c.in);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.out[i], 1e-5) << c.pose.a << c.pose.b << c.pose.c;
    }
}

}  // namespace

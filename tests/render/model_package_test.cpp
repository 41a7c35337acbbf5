// Package parsing: round trips through the writer, variant selection, material modes, and
// packages that lie about their tables.
#include <gtest/gtest.h>

#include <functional>

#include "data/byte_reader.h"
#include "model_fixture.h"
#include "render/model_package.h"

namespace {

using namespace vtr;
using datakit::ModelPackageDef;

// Packages come from the datakit writer and are either parsed and compared with their definitions,
// or first damaged through put32 at known byte offsets. put32 overwrites four existing bytes, low
// byte first, and never grows the vector, so at + 4 must not pass its end. The offsets follow the
// writer's layout, so a change there must be matched in the damage tests. The mode and selection
// rules are also checked directly, without package bytes.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(ModelPackage, RoundTripKeepsEveryField) {
    ModelPackageDef pkg = datakit::smallJetPackage("SKIN.PCX");
    // Appended last, this material leaves the material indices in the mesh's faces unchanged; its
    // padded name must come back trimmed.
    datakit::ModelMaterialDef odd = modeltest::textured("FIRE1.PCX  ", 0x90);
    odd.flags = 0x80;
    odd.frameCount = 3;
    odd.animation = 5;
    pkg.variants[1].meshes[2].materials.push_back(odd);
    pkg.variants[1].meshes[2].name = "FIN  ";
    const std::vector<uint8_t> bytes = datakit::writeModelPackage(pkg);

    for (int v = 0; v < 2; ++v) {
        PackageVariant parsed;
        std::string error;
        ASSERT_TRUE(parseModelPackage(bytes, v, parsed, &error)) << error;
        EXPECT_EQ(parsed.index, v);
        EXPECT_EQ(parsed.selection, pkg.variants[v].selection);
        // Sizes are asserted before each loop because the definitions are indexed with the parsed
        // counts.
        ASSERT_EQ(parsed.meshes.size(), pkg.variants[v].meshes.size());
        for (size_t k = 0; k < parsed.meshes.size(); ++k) {
            const PackageMesh& got = parsed.meshes[k];
            const datakit::ModelMeshDef& want = pkg.variants[v].meshes[k];
            EXPECT_EQ(got.name, k == 2 ? "FIN" : want.name);  // trailing spaces go
            EXPECT_EQ(got.radius, want.radius);
            EXPECT_EQ(got.normals, want.normals);
            EXPECT_EQ(got.childOffsets, want.childOffsets);
            ASSERT_EQ(got.vertices.size(), want.vertices.size());
            for (size_t i = 0; i < got.vertices.size(); ++i) {
                EXPECT_EQ(got.vertices[i].x, want.vertices[i].x);
                EXPECT_EQ(got.vertices[i].z, want.vertices[i].z);
                EXPECT_EQ(got.vertices[i].v, want.vertices[i].v);
            }
            ASSERT_EQ(got.faces.size(), want.faces.size());
            for (size_t i = 0; i < got.faces.size(); ++i) {
                EXPECT_EQ(got.faces[i].material, want.faces[i].material);
                EXPECT_EQ(got.faces[i].vertex, want.faces[i].vertex);
                EXPECT_EQ(got.faces[i].normal, want.faces[i].normal);
            }
            ASSERT_EQ(got.materials.size(), want.materials.size());
            for (size_t i = 0; i < got.materials.size(); ++i) {
                const PackageMaterial& m = got.materials[i];
                const datakit::ModelMaterialDef& w = want.materials[i];
                EXPECT_EQ(m.texture, w.texture == "FIRE1.PCX  " ? "FIRE1.PCX" : w.texture);
                EXPECT_EQ(m.flags, w.flags);
                EXPECT_EQ(m.red, w.red);
                EXPECT_EQ(m.green, w.green);
                EXPECT_EQ(m.blue, w.blue);
                EXPECT_EQ(m.modeByte, w.modeByte);
                EXPECT_EQ(m.frameCount, w.frameCount);
                EXPECT_EQ(m.animation, w.animation);
            }
        }
    }
}

// A request past the end is clamped to the last variant. With -1 the first selection of at least
// 10 wins, so {3, 10, 40} gives index 1, not the larger 40.
TEST(ModelPackage, VariantSelection) {
    struct Case {
        std::vector<uint16_t> selections;
        int requested;
        int chosen;
    };
    const Case cases[] = {
        {{3, 9, 2}, -1, 0},                       // nothing reaches 10: the first variant
        {{3, 10, 40}, -1, 1},                     // the first at least 10
        {{12, 5}, -1, 0},     {{1, 2, 3}, 5, 2},  // past the end: the last
        {{1, 2, 3}, 3, 2},    {{1, 2, 3}, 1, 1}, {{1, 2, 3}, -7, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selectVariant(c.selections, c.requested), c.chosen) << c.requested;
        ModelPackageDef pkg;
        // Each mesh is named after its variant's selection, so the name proves that the chosen
        // variant's data was read as well as its index: {3, 10, 40} with -1 must yield M10.
        for (uint16_t s : c.selections)
            pkg.variants.push_back({s,
                                    {modeltest::triangleMesh("M" + std::to_string(s),
                                                             {modeltest::colour(1, 2, 3)}, {0})}});
        PackageVariant parsed;
        ASSERT_TRUE(parseModelPackage(datakit::writeModelPackage(pkg), c.requested, parsed));
        EXPECT_EQ(parsed.index, c.chosen);
        EXPECT_EQ(parsed.meshes.at(0).name, "M" + std::to_string(c.selections[c.chosen]));
    }
}

TEST(ModelPackage, MaterialModesAndUnlit) {
    struct Case {
        const char* texture;
        uint8_t modeByte;
        uint8_t flags;
        int mode;
        bool unlit;
    };
    // Bit 0x80 of the mode byte wins over 0x10, as 0x90 shows, and works without a texture. Unlit
    // needs no texture, an opaque result and flag bit 0x80; 0x7F has the other seven bits set and
    // is still lit.
    const Case cases[] = {
        {"", 0x00, 0x80, kModeOpaque, true},
        {"", 0x10, 0x80, kModeOpaque, true},  // alpha test needs a texture
        {"", 0x80, 0x80, kModeModulating, false},
        {"T.PCX", 0x00, 0x80, kModeOpaque, false},
        {"T.PCX", 0x10, 0x00, kModeAlphaTested, false},
        {"T.PCX", 0x90, 0x00, kModeModulating, false},
        {"", 0x00, 0x7F, kModeOpaque, false},
    };
    for (const Case& c : cases) {
        PackageMaterial m;
        m.texture = c.texture;
        m.modeByte = c.modeByte;
        m.flags = c.flags;
        EXPECT_EQ(m.mode(), c.mode) << c.texture << " " << int(c.modeByte);
        EXPECT_EQ(m.unlit(), c.unlit) << c.texture << " " << int(c.modeByte);
    }
}

TEST(ModelPackage, BadPackagesFailCleanly) {
    ModelPackageDef pkg;
    pkg.variants.push_back({0, {modeltest::triangleMesh("A", {modeltest::colour(1, 2, 3)}, {0})}});
    const std::vector<uint8_t> good = datakit::writeModelPackage(pkg);
    // The list offset field at 68 ends at 72. A list takes 8 bytes plus 20 per mesh, so with one
    // mesh it ends at 72 + 8 + 20 = 100. More variants or meshes in the fixture would move these
    // positions.
    const size_t list = 72;   // the one variant's part list follows the header
    const size_t mesh = 100;  // its mesh record follows the list
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Several values overflow 32-bit arithmetic: 0x10000000 variants of 8 bytes need 0x80000000
    // bytes, beyond a signed int, and 0xFFFFFFF0 plus 16 wraps to 0. The mesh offset 10 bytes
    // before the end lies inside the file, but the record it points to does not fit.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"magic", [](auto& b) { b[0] = 'X'; }},
        {"header cut", [](auto& b) { b.resize(42); }},
        {"no variant", [](auto& b) { put32(b, 40, 0); }},
        {"negative variants", [](auto& b) { put32(b, 40, 0xFFFFFFFFu); }},
        {"variant table", [](auto& b) { put32(b, 40, 0x10000000u); }},
        {"list offset", [](auto& b) { put32(b, 68, 0xFFFFFFF0u); }},
        {"mesh count", [&](auto& b) { put32(b, list + 4, 0x7FFFFFFFu); }},
        {"negative mesh count", [&](auto& b) { put32(b, list + 4, 0x80000000u); }},
        {"mesh offset", [&](auto& b) { put32(b, list + 8, static_cast<uint32_t>(b.size() - 10)); }},
        {"vertex count", [&](auto& b) { put32(b, mesh + 48, 0x7FFFFFFFu); }},
        {"face table", [&](auto& b) { put32(b, mesh + 76, 0xFFFFFFFFu); }},
        {"normal count", [&](auto& b) { put32(b, mesh + 56, 0xFFFFFFFFu); }},
        {"cut inside the faces", [](auto& b) { b.resize(b.size() - 30); }},
    };
    // put32 has no bounds check, so the file must reach past the last patched field, which ends at
    // mesh + 80.
    ASSERT_EQ(good.size() > mesh + 88, true);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        PackageVariant parsed;
        std::string error;
        EXPECT_FALSE(parseModelPackage(bytes, -1, parsed, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A failure found late, as with the cut faces, must not leave half-read meshes behind.
        EXPECT_TRUE(parsed.meshes.empty()) << c.what;
    }
    // The undamaged bytes must parse, or the failures above would prove nothing about the damage.
    PackageVariant parsed;
    EXPECT_TRUE(parseModelPackage(good, -1, parsed));
}

TEST(ModelPackage, PartListRepeatingOneMeshIsRefused) {
    // Variant 0 lists 200 meshes; all of them are pointed at variant 1's large mesh, so the
    // variant would hold far more than the file.
    datakit::ModelMeshDef big = modeltest::triangleMesh("BIG", {modeltest::colour(1, 2, 3)},
                                                        std::vector<uint32_t>(2000, 0));
    ModelPackageDef pkg;
    pkg.variants.push_back({0, {}});
    pkg.variants[0].meshes.resize(200, modeltest::triangleMesh("S", {}, {}));
    pkg.variants.push_back({0, {big}});
    std::vector<uint8_t> bytes = datakit::writeModelPackage(pkg);
    // Variant 1's list offset is 8 bytes after variant 0's, and a list's first mesh offset is 8
    // bytes into it. They are read from the file because the 200 entries shift what follows.
    uint32_t list0 = 0, list1 = 0, bigMesh = 0;
    ASSERT_TRUE(readU32LE(bytes, 68, list0));
    ASSERT_TRUE(readU32LE(bytes, 76, list1));
    ASSERT_TRUE(readU32LE(bytes, list1 + 8, bigMesh));
    // Entries are 20 bytes apart, so the last offset is at list0 + 3988. Each one is valid alone;
    // together they ask for 200 × 2000 = 400000 faces from a file that stores 2000.
    for (size_t k = 0; k < 200; ++k)
        put32(bytes, list0 + 8 + 20 * k, bigMesh);
    PackageVariant parsed;
    std::string error;
    // Variant 1 uses the same mesh once and still parses, so the refusal comes from the repetition
    // and not from the mesh's size.
    EXPECT_FALSE(parseModelPackage(bytes, 0, parsed, &error));
    EXPECT_TRUE(parseModelPackage(bytes, 1, parsed, &error)) << error;
}

}  // namespace

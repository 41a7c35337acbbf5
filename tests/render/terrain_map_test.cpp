// Loading a terrain set on the CPU: error texts, replacement tiles and the tile array's layers,
// the export run's tile files, the grid mesh and the copies of the repeating map.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "render/camera.h"
#include "render/terrain_files.h"
#include "render/terrain_map.h"
#include "render/texture_scale.h"
#include "terrain_fixture.h"

namespace {

using terrain_test::kMission;
using terrain_test::kSet;
using terrain_test::TempFolder;
using terrain_test::TerrainFixture;
using vtr::RgbaImage;
using vtr::TerrainMap;

// Opaque picture of one colour. A width or height of 0 gives an empty picture, which the layer
// size test relies on for its cases without a replacement.
RgbaImage solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    for (int i = 0; i < width * height; ++i)
        img.rgba.insert(img.rgba.end(), {r, g, b, 255});
    return img;
}

// Must run before the load that should find the file. TempFolder only chooses a path, so the
// folder is made here. A failed ASSERT leaves this helper but not the test that called it.
void putReplacement(const TempFolder& folder, int tile, const RgbaImage& img) {
    std::filesystem::create_directories(folder.path());
    const std::string path =
        vtr::textureFilePath(folder.str(), vtr::terrainReplacementFileName(kSet, tile));
    ASSERT_TRUE(vtr::writePng(path, img.width, img.height, img.rgba));
}

// Spoils one piece of a fresh fixture per case. The tile set and the cell map share a message that
// names the mission, while heights and shading are reported by their file names, whether absent or
// undecodable.
TEST(TerrainMapLoad, EachMissingPieceHasItsMessage) {
    struct Case {
        const char* what;
        void (*spoil)(TerrainFixture&);
        const char* message;
    };
    const Case cases[] = {
        {"no tile set", [](TerrainFixture& f) { f.withBin = false; }, "Missing terrain data: M01"},
        {"no cell map", [](TerrainFixture& f) { f.withRef = false; }, "Missing terrain data: M01"},
        {"short cell map", [](TerrainFixture& f) { f.ref.resize(0x5FFF); },
         "Missing terrain data: M01"},
        {"short tile set",
         [](TerrainFixture& f) {
             // The fixture encodes tileSet only while bin is empty, so the bytes have to be made
             // here before they can be cut.
             f.bin = datakit::tileSetBin(f.tileSet);
             f.bin.resize(0x20060B);
         },
         "Missing terrain data: M01"},
        {"no heights", [](TerrainFixture& f) { f.withDepth = false; }, "Missing DEPTH03.PCX"},
        {"heights not 512 x 512",
         [](TerrainFixture& f) { f.depth = datakit::flatHeightPcx(1, 511, 512); },
         "Missing DEPTH03.PCX"},
        {"heights undecodable", [](TerrainFixture& f) { f.depth.resize(20); },
         "Missing DEPTH03.PCX"},
        {"no shading", [](TerrainFixture& f) { f.withShadow = false; }, "Missing SHADOW03.PCX"},
        {"shading undecodable", [](TerrainFixture& f) { f.shadow.assign(10, 0); },
         "Missing SHADOW03.PCX"},
    };
    TempFolder textures;
    for (const Case& c : cases) {
        TerrainFixture f;
        c.spoil(f);
        const vtr::ResourceArchive archive = f.archive();
        TerrainMap map;
        std::string error;
        EXPECT_FALSE(map.load(archive, kSet, kMission, {textures.str()}, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_FALSE(map.loaded());
    }
}

TEST(TerrainMapLoad, SuccessKeepsEveryPieceAndAFailureKeepsThePreviousTerrain) {
    TerrainFixture f;
    const vtr::ResourceArchive archive = f.archive();
    TempFolder textures;
    TerrainMap map;
    std::string error;
    ASSERT_TRUE(map.load(archive, kSet, kMission, {textures.str()}, error)) << error;
    EXPECT_EQ(map.set(), kSet);
    // The fixture puts tile (r + c) & 127 in a cell, here 2 + 3 = 5, and orientation code (r * 3 +
    // c) & 15, which is 1 at row 0, column 1.
    EXPECT_EQ(map.cellMap().tile(2, 3), 5);
    EXPECT_EQ(map.cellMap().flags(0, 1), vtr::orientationFlags(1));
    EXPECT_EQ(map.heights().at(7, 12), 7 ^ 12);
    EXPECT_DOUBLE_EQ(map.heightAt(1000.0, 2000.0), map.heights().heightMetres(1000.0, 2000.0));
    EXPECT_EQ(map.shadingWidth(), 64);
    EXPECT_EQ(map.shadingHeight(), 48);
    EXPECT_EQ(map.shadingNorm(), 100.0f);  // 100 covers two thirds of the picture
    // Loading needs no GL context; the textures and buffers wait for a separate upload call.
    EXPECT_FALSE(map.uploaded());

    // Only the shading is absent, so the other pieces could still be decoded. A load that stored
    // them one by one as it went would leave a mix of two terrains after the failure.
    TerrainFixture broken;
    broken.withShadow = false;
    EXPECT_FALSE(map.load(broken.archive(), kSet, kMission, {textures.str()}, error));
    EXPECT_EQ(map.set(), kSet);
    EXPECT_TRUE(map.loaded());
    EXPECT_EQ(map.shadingWidth(), 64);
}

TEST(TerrainShading, NormIsTheCommonestValueSmallerOnATie) {
    // 9 and 4 both occur twice and 9 comes first, so neither the first value seen nor the largest
    // one passes. An empty picture gives 0.
    const std::vector<uint8_t> tie = {9, 4, 9, 4, 200};
    const std::vector<uint8_t> clear = {1, 2, 2, 3, 3, 3};
    EXPECT_EQ(vtr::mostFrequentValue(tie), 4);
    EXPECT_EQ(vtr::mostFrequentValue(clear), 3);
    EXPECT_EQ(vtr::mostFrequentValue({}), 0);
}

// In these cases the layer size is the larger of the tile size, 128 or 256 when smooth, and the
// replacement size, capped at 512. So 300 against 128 gives 300, 64 against 256 stays 256, and
// 1024 gives 512. The recorded replacement size is the file's own, before the cap, and is 0 for a
// picture that is not square.
TEST(TerrainTileArray, LayerSizeFollowsSmoothingAndReplacements) {
    struct Case {
        const char* what;
        int replacementWidth, replacementHeight;  // 0 = no replacement file
        bool smooth;
        int layerSize;
        int replacementSize;  // what the load records for tile 4
        bool buildLayers;     // also build the whole array
    };
    const Case cases[] = {
        {"plain tiles", 0, 0, false, 128, 0, true},
        {"doubled tiles", 0, 0, true, 256, 0, false},
        {"one 300 replacement", 300, 300, false, 300, 300, false},
        {"1024 replacement is capped", 1024, 1024, false, 512, 1024, false},
        {"small replacement, smooth", 64, 64, true, 256, 64, false},
        {"non-square ignored", 200, 100, false, 128, 0, false},
    };
    TerrainFixture f;
    const vtr::ResourceArchive archive = f.archive();
    for (const Case& c : cases) {
        // A new folder per case, removed at the end of the pass, keeps one case's replacement from
        // being found by the next.
        TempFolder textures;
        const RgbaImage replacement = solid(c.replacementWidth, c.replacementHeight, 9, 99, 199);
        if (c.replacementWidth > 0)
            putReplacement(textures, 4, replacement);
        TerrainMap map;
        std::string error;
        ASSERT_TRUE(map.load(archive, kSet, kMission, {textures.str(), false, c.smooth}, error));
        EXPECT_EQ(map.replacementSizes()[4], c.replacementSize) << c.what;
        EXPECT_EQ(map.replacementSizes()[5], 0) << c.what;
        EXPECT_EQ(vtr::terrainLayerSize(map.replacements(), c.smooth), c.layerSize) << c.what;
        const int L = c.layerSize;
        // A tile without replacement: doubled when smooth, then resampled to the layer size.
        const RgbaImage& tile = map.tileSet().tiles[5];
        // The order matters: a smooth tile goes from 128 to 256 by doubleTexture before the
        // bilinear step. Without smoothing, the 128 tile is stretched straight to 300 or 512 when
        // a replacement on another tile has raised the layer size.
        const RgbaImage expected =
            vtr::resampleBilinear(c.smooth ? vtr::doubleTexture(tile) : tile, L, L);
        const RgbaImage layer5 = vtr::terrainLayerPicture(tile, map.replacements()[5], c.smooth, L);
        EXPECT_EQ(layer5.width, L) << c.what;
        EXPECT_EQ(layer5.rgba, expected.rgba) << c.what;
        if (c.replacementSize > 0) {
            const RgbaImage layer4 = vtr::terrainLayerPicture(map.tileSet().tiles[4],
                                                              map.replacements()[4], c.smooth, L);
            ASSERT_EQ(layer4.width, L) << c.what;
            // Half the byte count is the first texel of row L / 2, as L is even in these cases.
            // One texel is enough because scaling a single colour leaves it unchanged. The values
            // are compared as int so that a failure prints numbers, not characters.
            const uint8_t* p = &layer4.rgba[layer4.rgba.size() / 2];
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                      (std::vector<int>{9, 99, 199, 255}))
                << c.what;
        }
        // The full array takes 8 MiB at layer size 128 but 128 MiB at 512, so it is built for the
        // plain case alone.
        if (!c.buildLayers)
            continue;
        // The whole array: 128 layers in tile order, each the layer picture above.
        const vtr::TerrainTileLayers layers = map.tileLayers(c.smooth);
        ASSERT_EQ(layers.size, L);
        ASSERT_EQ(layers.rgba.size(), static_cast<size_t>(L) * L * 4 * 128);
        for (int t : {0, 5, 127}) {
            const RgbaImage& source = map.tileSet().tiles[static_cast<size_t>(t)];
            // With no smoothing, no replacement and a layer size of 128, a layer must hold the
            // tile's bytes unchanged. Comparing to a bool avoids printing 65536 bytes on a
            // failure.
            EXPECT_TRUE(std::equal(source.rgba.begin(), source.rgba.end(), layers.layer(t))) << t;
        }
    }
}

TEST(TerrainFiles, OnlyPlainNamesAreReadOrWritten) {
    // The tile number is padded to three digits, but the set number in a replacement name is not
    // padded; the shading name pads it to two.
    EXPECT_EQ(vtr::terrainReplacementFileName(3, 7), "terrain_T3_007.png");
    EXPECT_EQ(vtr::terrainReplacementFileName(12, 127), "terrain_T12_127.png");
    EXPECT_EQ(vtr::terrainShadingFileName(3), "SHADOW03.PCX");
    struct Case {
        const char* name;
        bool plain;
    };
    // A name is refused when it is empty or has a slash, a backslash, a colon, a control character
    // or two dots in a row, so "x..png" fails without any separator while "a.b.png" passes.
    const Case cases[] = {
        {"terrain_T3_007.png", true},
        {"a.b.png", true},
        {"", false},
        {"..", false},
        {"x..png", false},
        {"../x.png", false},
        {"sub/x.png", false},
        {"sub\\x.png", false},
        {"C:x.png", false},
        {"x.png:stream", false},
        {"x\n.png", false},
        {"x\x7f.png", false},
        {"/etc/passwd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vtr::isPlainFileName(c.name), c.plain) << c.name;
        // A refused name comes back as an empty path, which callers must check for before opening
        // a file.
        EXPECT_EQ(vtr::textureFilePath("tex", c.name).empty(), !c.plain) << c.name;
    }
    EXPECT_EQ(vtr::textureFilePath("tex", "a.png"), "tex/a.png");
    // A folder that already ends in a backslash gets no further separator.
    EXPECT_EQ(vtr::textureFilePath("tex\\", "a.png"), "tex\\a.png");
}

TEST(TerrainExport, WritesMissingTilesAsPngAndKeepsExistingOnes) {
    TerrainFixture f;
    const vtr::ResourceArchive archive = f.archive();
    TempFolder root;
    const std::string textures = (root.path() / "textures").string();  // not there yet
    // Tile 7 already has a file of its own: it must survive the export and be used.
    std::filesystem::create_directories(textures);
    // The size of 16 differs from the 128 of an exported tile, so the recorded size tells which
    // file the load used.
    const RgbaImage own = solid(16, 16, 1, 2, 3);
    ASSERT_TRUE(vtr::writePng(textures + "/terrain_T3_007.png", 16, 16, own.rgba));

    TerrainMap map;
    std::string error;
    // The second option turns the export on. The load writes the absent tiles before it looks for
    // replacements, which is why the fresh files already count as replacements below.
    ASSERT_TRUE(map.load(archive, kSet, kMission, {textures, true, false}, error)) << error;
    // Tiles 6 and 8 surround the one that is kept, and 0 and 127 are the ends of the set. PNG is
    // lossless, so the bytes can be compared exactly.
    for (int t : {0, 6, 8, 127}) {
        RgbaImage written;
        ASSERT_TRUE(
            vtr::readPicture(textures + "/" + vtr::terrainReplacementFileName(kSet, t), written));
        EXPECT_EQ(written.width, 128);
        EXPECT_EQ(written.height, 128);
        EXPECT_EQ(written.rgba, map.tileSet().tiles[static_cast<size_t>(t)].rgba) << t;
        // Every written tile reads back as a 128 replacement.
        EXPECT_EQ(map.replacementSizes()[static_cast<size_t>(t)], 128);
    }
    EXPECT_EQ(map.replacementSizes()[7], 16);
    RgbaImage kept;
    ASSERT_TRUE(vtr::readPicture(textures + "/terrain_T3_007.png", kept));
    EXPECT_EQ(kept.rgba, own.rgba);

    // The export run's own step, into a folder it has to make.
    const std::string other = (root.path() / "more").string();
    EXPECT_TRUE(vtr::exportTerrainSet(archive, kSet, other));
    EXPECT_TRUE(std::filesystem::exists(other + "/terrain_T3_127.png"));
    // The archive holds a tile set for set 3 alone, so set 4 must fail and leave no file behind.
    EXPECT_FALSE(vtr::exportTerrainSet(archive, 4, other));
    EXPECT_FALSE(std::filesystem::exists(other + "/terrain_T4_000.png"));
}

// The mesh has 512 x 512 cells of two triangles, 512 * 512 * 6 = 1572864 indices, over 513 x 513
// vertices. The highest vertex number, 263168, does not fit in 16 bits, so the indices are 32-bit.
TEST(TerrainGridMesh, IndexLayout) {
    const vtr::TerrainGridMesh mesh = vtr::TerrainGridMesh::build();
    ASSERT_EQ(mesh.indices.size(), 1572864u);
    ASSERT_EQ(mesh.positions.size(), 513u * 513 * 2);
    EXPECT_EQ(std::vector<uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 6),
              (std::vector<uint32_t>{0, 513, 514, 0, 514, 1}));
    // Row j = 2, column k = 3: K = 513 * 2 + 3.
    const size_t at = (2 * 512 + 3) * 6;
    // Cells count 512 to a row but vertices 513, so the cell's indices start at 1027 * 6 = 6162
    // while its first vertex is 1029. Both triangles share the diagonal from K to K + 514.
    const uint32_t K = 513 * 2 + 3;
    EXPECT_EQ(std::vector<uint32_t>(mesh.indices.begin() + at, mesh.indices.begin() + at + 6),
              (std::vector<uint32_t>{K, K + 513, K + 514, K, K + 514, K + 1}));
    EXPECT_EQ(mesh.indices.back(), 513u * 511 + 511 + 1);  // K + 1 of the last cell
    EXPECT_EQ(*std::max_element(mesh.indices.begin(), mesh.indices.end()), 513u * 513 - 1);
    // Positions hold the column first, then the row, as fractions of the map's side. The last
    // vertex reaches exactly 1, the edge where the next copy begins.
    EXPECT_FLOAT_EQ(mesh.positions[K * 2], 3.0f / 512);
    EXPECT_FLOAT_EQ(mesh.positions[K * 2 + 1], 2.0f / 512);
    EXPECT_FLOAT_EQ(mesh.positions.back(), 1.0f);
}

TEST(TerrainChunks, IndexRangesFollowTheMeshOrder) {
    using vtr::TerrainChunks;
    vtr::TerrainChunkSet all;
    all.fill(true);
    const auto whole = vtr::terrainIndexRanges(all);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].first, 0u);
    EXPECT_EQ(whole[0].count, vtr::TerrainGridMesh::kIndexCount);

    EXPECT_TRUE(vtr::terrainIndexRanges(vtr::TerrainChunkSet{}).empty());

    // Chunk row 1, column 2: its 32 cell rows, 32 cells of 6 indices each, from cell (2·32, 32).
    vtr::TerrainChunkSet one{};
    one[1 * 16 + 2] = true;
    const auto rows = vtr::terrainIndexRanges(one);
    ASSERT_EQ(rows.size(), 32u);
    for (uint32_t k = 0; k < 32; ++k) {
        EXPECT_EQ(rows[k].first, ((32 + k) * 512 + 64) * 6);
        EXPECT_EQ(rows[k].count, 32u * 6);
    }

    // The last chunk of a chunk row and the first of the same row touch from one cell row to the
    // next: the ranges join across the row ends, and the mesh's order is kept.
    vtr::TerrainChunkSet ends{};
    ends[3 * 16 + 15] = true;
    ends[3 * 16 + 0] = true;
    const auto joined = vtr::terrainIndexRanges(ends);
    ASSERT_EQ(joined.size(), 33u);
    EXPECT_EQ(joined.front().first, 96u * 512 * 6);
    EXPECT_EQ(joined.front().count, 32u * 6);
    EXPECT_EQ(joined[1].first, (96u * 512 + 480) * 6);
    EXPECT_EQ(joined[1].count, 64u * 6);
    EXPECT_EQ(joined.back().first, (127u * 512 + 480) * 6);
    EXPECT_EQ(joined.back().count, 32u * 6);
}

TEST(TerrainChunks, HeightRangesTakeTheWrappedEdgeFromTheFirstRowAndColumn) {
    std::vector<uint8_t> h(512 * 512, 10);
    h[0] = 200;               // point (0, 0): also the far corner of the last chunk
    h[5 * 512 + 40] = 3;      // inside chunk (0, 1)
    h[100 * 512 + 511] = 90;  // inside chunk (3, 15)
    const auto r = vtr::TerrainChunks::heightRanges(h);
    EXPECT_EQ(r[0].high, 200);
    EXPECT_EQ(r[0].low, 10);
    EXPECT_EQ(r[1].low, 3);
    EXPECT_EQ(r[3 * 16 + 15].high, 90);
    EXPECT_EQ(r[15 * 16 + 15].high, 200);
    EXPECT_EQ(r[15 * 16 + 14].high, 10);
    // The corner point belongs to the four chunks around it only through the wrap: its
    // neighbour chunk (0, 15) meets it at column 512 of row 0.
    EXPECT_EQ(r[0 * 16 + 15].high, 200);
    EXPECT_EQ(r[15 * 16 + 0].high, 200);
}

// Every grid point that lands inside the view volume lies in a chunk that is drawn, for cameras
// in many places and directions: the culling may only drop what cannot reach a pixel.
TEST(TerrainChunks, NoPointInsideTheViewIsInADroppedChunk) {
    std::vector<uint8_t> heights(512 * 512);
    for (int j = 0; j < 512; ++j)
        for (int i = 0; i < 512; ++i)
            heights[static_cast<size_t>(j) * 512 + i] =
                static_cast<uint8_t>((i * 7 + j * 13 + (i * j) % 31) & 255);
    const auto ranges = vtr::TerrainChunks::heightRanges(heights);
    const float size = vtr::TerrainMap::kMapSizeMetres;
    const float hmax = vtr::TerrainMap::kMaxHeightMetres;
    const vtr::Mat4 projection = vtr::projectionMatrix(1280, 720, vtr::kMainNear, vtr::kMainFar);
    int dropped = 0;
    for (int n = 0; n < 24; ++n) {
        const double heading = n * 0.83;
        const double pitch = ((n % 5) - 2) * 0.35;
        const sim::V3 forward{std::sin(heading) * std::cos(pitch), std::sin(pitch),
                              std::cos(heading) * std::cos(pitch)};
        const sim::V3 up = sim::normalize(sim::cross(sim::cross(forward, {0, 1, 0}), forward));
        const vtr::Mat4 vp = vtr::mat4Multiply(projection, vtr::viewMatrix(forward, up));
        const float eyeX = static_cast<float>(n * 13331 % 319000);
        const float eyeZ = static_cast<float>(n * 7919 % 319000) - (n % 3) * 100000.0f;
        const float eyeY = 30.0f + static_cast<float>(n % 4) * 2500.0f;
        const vtr::TerrainChunkSet visible =
            vtr::visibleTerrainChunks(vp, eyeX, eyeY, eyeZ, size, hmax, ranges);
        for (int j = 0; j <= 512; j += 4) {
            for (int i = 0; i <= 512; i += 4) {
                const float h =
                    heights[static_cast<size_t>(j & 511) * 512 + (i & 511)] / 255.0f * hmax;
                const float p[3] = {i / 512.0f * size - eyeX, h - eyeY, j / 512.0f * size - eyeZ};
                float c[4];
                for (int r = 0; r < 4; ++r)
                    c[r] = vp[r] * p[0] + vp[4 + r] * p[1] + vp[8 + r] * p[2] + vp[12 + r];
                if (std::abs(c[0]) > c[3] || std::abs(c[1]) > c[3] || std::abs(c[2]) > c[3])
                    continue;
                // Each chunk that holds this point, inside or on its edge, must be drawn.
                for (int row = j / 32 - 1; row <= j / 32; ++row) {
                    for (int column = i / 32 - 1; column <= i / 32; ++column) {
                        if (row < 0 || row > 15 || column < 0 || column > 15 || j > row * 32 + 32 ||
                            i > column * 32 + 32)
                            continue;
                        EXPECT_TRUE(visible[static_cast<size_t>(row * 16 + column)])
                            << "camera " << n << " point " << i << "," << j;
                    }
                }
            }
        }
        for (const bool v : visible)
            dropped += v ? 0 : 1;
    }
    // And it does drop most of the map: the views see a fraction of it.
    EXPECT_GT(dropped, 24 * 256 / 2);
}

// A copy is drawn when the nearest point of its square is at most 300000 m from the eye. At (10,
// 10) the copies to the west and south are 10 m away, while those on the far sides are P - 10 away
// and drop out.
TEST(TerrainCopies, OnlyCopiesWithin300KmAreDrawn) {
    constexpr double P = vtr::kTerrainPeriodMetres;
    using Copies = std::vector<std::pair<int, int>>;
    struct Case {
        double x, z;
        Copies copies;
    };
    const Case cases[] = {
        {P / 2,
         P / 2,
         {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}},
        {10, 10, {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}},
        // 310000 m from the copy to the west: skipped although it is a neighbour.
        {310000, P / 2, {{0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}},
        // Exactly 300000 m away still counts; the diagonal copies east are further.
        {P - 300000, P / 2, {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        Copies got;
        for (const vtr::TerrainCopy copy : vtr::visibleTerrainCopies(c.x, c.z))
            got.emplace_back(copy.dx, copy.dz);
        // Vector equality also fixes the order: dx ascending, and dz ascending within it.
        EXPECT_EQ(got, c.copies) << c.x << ", " << c.z;
    }
    // West of the map's copy at 0, the nearest edge is x = 0, so the distance is x itself. For
    // (-30000, -40000) the nearest point is the corner at the origin, and the 3-4-5 triangle gives
    // 50000.
    EXPECT_DOUBLE_EQ(vtr::terrainCopyDistance(310000, 0, -1, 0), 310000);
    EXPECT_DOUBLE_EQ(vtr::terrainCopyDistance(-30000, -40000, 0, 0), 50000);
}

}  // namespace

// The vertex stage puts a grid point at aPos · uMapSize − uEye in float; the last column of one
// copy and the first column of the next must come out on the same bits, or the ground cracks.
TEST(TerrainCopies, NeighbouringCopiesShareTheirSeamPositions) {
    const float size = TerrainMap::kMapSizeMetres;
    // volatile: the sums are taken in float one step at a time, as the shader takes them.
    auto place = [size](float aPos, float eye) {
        volatile float scaled = aPos * size;
        volatile float p = scaled - eye;
        return static_cast<float>(p);
    };
    int mismatches = 0;
    for (const double base :
         {0.0, 7.3377, 151.4441, 20000.5, 204000.123, 300000.0, vtr::kTerrainPeriodMetres - 7.3377,
          vtr::kTerrainPeriodMetres - 0.0004})
        for (int k = 0; k < 200; ++k) {
            const double eye = base + k * 0.0013;
            for (const int dx : {-1, 0}) {
                // Copy dx's east edge (aPos 1) against copy dx + 1's west edge (aPos 0).
                const vtr::TerrainCopyEye west = vtr::terrainCopyEye(eye, eye, {dx, dx});
                const vtr::TerrainCopyEye east = vtr::terrainCopyEye(eye, eye, {dx + 1, dx + 1});
                // Seams more than 200 km away are past caring.
                const double seam = (dx + 1) * vtr::kTerrainPeriodMetres;
                if (std::abs(seam - eye) > 200000)
                    continue;
                mismatches += place(1.0f, west.x) != place(0.0f, east.x) ? 1 : 0;
                mismatches += place(1.0f, west.z) != place(0.0f, east.z) ? 1 : 0;
            }
        }
    EXPECT_EQ(mismatches, 0);
    // The eye itself moves by less than 1/64 m.
    const vtr::TerrainCopyEye e = vtr::terrainCopyEye(1234.5678, -98.7654, {0, 0});
    EXPECT_NEAR(e.x, 1234.5678, 1.0 / 64);
    EXPECT_NEAR(e.z, -98.7654, 1.0 / 64);
}

// Tile set and cell map readers against their datakit writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "datakit/terrain_writer.h"
#include "render/terrain_cell_map.h"
#include "render/terrain_tile_set.h"

namespace {

using vtr::TerrainCellMap;
using vtr::TerrainTileSet;

// Palette entry i = (i, 255 - i, i / 2), so a swapped channel order shows.
datakit::TileSetContent colouredSet() {
    datakit::TileSetContent content = datakit::defaultTileSet();
    for (int i = 0; i < 256; ++i) {
        content.palette[static_cast<size_t>(3 * i)] = static_cast<uint8_t>(i);
        content.palette[static_cast<size_t>(3 * i + 1)] = static_cast<uint8_t>(255 - i);
        content.palette[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>(i / 2);
    }
    content.index = [](int tile, int row, int column) {
        return static_cast<uint8_t>((tile * 7 + row * 3 + column) & 255);
    };
    return content;
}

TEST(TerrainTileSet, RoundTripExpandsThroughThePalette) {
    EXPECT_EQ(TerrainTileSet::fileName(3), "BIN03.BIN");
    const std::vector<uint8_t> file = datakit::tileSetBin(colouredSet());
    EXPECT_EQ(file.size(), TerrainTileSet::kMinimumSize);
    TerrainTileSet set;
    ASSERT_TRUE(set.decode(file));
    for (int t : {0, 1, 77, 127}) {
        const vtr::RgbaImage& tile = set.tiles[static_cast<size_t>(t)];
        ASSERT_EQ(tile.width, 128);
        ASSERT_EQ(tile.rgba.size(), 128u * 128 * 4);
        for (auto [row, column] : {std::pair{0, 0}, {0, 127}, {127, 0}, {64, 5}}) {
            const int index = (t * 7 + row * 3 + column) & 255;
            const uint8_t* p = &tile.rgba[(static_cast<size_t>(row) * 128 + column) * 4];
            EXPECT_EQ(p[0], index);
            EXPECT_EQ(p[1], 255 - index);
            EXPECT_EQ(p[2], index / 2);
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST(TerrainTileSet, OffsetsComeFromTheDirectory) {
    datakit::TileSetContent content = colouredSet();
    content.customOffsets = true;
    for (int t = 0; t < 128; ++t)
        content.offsets[static_cast<size_t>(t)] = static_cast<uint32_t>((127 - t) * 0x4000);
    TerrainTileSet reversed;
    ASSERT_TRUE(reversed.decode(datakit::tileSetBin(content)));
    TerrainTileSet plain;
    ASSERT_TRUE(plain.decode(datakit::tileSetBin(colouredSet())));
    // Pixels written for tile t now sit at tile 127 - t's spot; the writer writes in order, so
    // reading tile t returns what was written for tile t.
    EXPECT_EQ(reversed.tiles[5].rgba, plain.tiles[5].rgba);
}

// A hash of every tile's pixels in order, eight bytes a step.
uint64_t pixelHash(const TerrainTileSet& set) {
    uint64_t h = 0xcbf29ce484222325u;
    for (const vtr::RgbaImage& tile : set.tiles) {
        for (size_t i = 0; i + 8 <= tile.rgba.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, &tile.rgba[i], 8);
            h = (h ^ w) * 0x100000001b3u;
            h ^= h >> 29;
        }
    }
    return h;
}

// The decoded pixels of sets of every layout the directory allows, against hashes of what the
// decoder produced when each case was written: a faster conversion must give the same bytes.
TEST(TerrainTileSet, PixelsMatchTheirRecordedHashes) {
    const auto scrambled = [] {
        datakit::TileSetContent content = colouredSet();
        for (int i = 0; i < 256 * 3; ++i)
            content.palette[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 151 + 17) ^ (i >> 3));
        content.index = [](int tile, int row, int column) {
            uint32_t v = static_cast<uint32_t>(tile * 0x9E3779B1u) ^
                         static_cast<uint32_t>(row * 0x85EBCA77u) ^
                         static_cast<uint32_t>(column * 0xC2B2AE3Du);
            v ^= v >> 15;
            v *= 0x2C1B3C6Du;
            return static_cast<uint8_t>(v >> 24);
        };
        return content;
    };
    struct Case {
        const char* name;
        datakit::TileSetContent content;
        uint64_t expected;
    };
    std::vector<Case> cases;
    cases.push_back({"grey", datakit::defaultTileSet(), 0xfe6a8267839359f8u});
    cases.push_back({"coloured", colouredSet(), 0xa01c54f83209e79au});
    cases.push_back({"scrambled", scrambled(), 0x17e52837376d90d8u});
    {
        datakit::TileSetContent content = scrambled();
        content.customOffsets = true;
        for (int t = 0; t < 128; ++t)
            content.offsets[static_cast<size_t>(t)] = static_cast<uint32_t>((127 - t) * 0x4000);
        cases.push_back({"reversed", std::move(content), 0x17e52837376d90d8u});
    }
    {
        // Overlapping tiles at odd addresses, one reading the palette's bytes as pixels and one
        // in a file longer than the minimum, past the palette.
        datakit::TileSetContent content = scrambled();
        content.customOffsets = true;
        for (int t = 0; t < 128; ++t)
            content.offsets[static_cast<size_t>(t)] = static_cast<uint32_t>(t * 0x3FF1 + t % 7);
        content.offsets[126] = 0x1FFF01;
        content.offsets[127] = 0x200501;
        cases.push_back({"odd offsets", std::move(content), 0x5b1454845be77a00u});
    }
    // Each case into a fresh set and, after a refused file, into one set used over and over.
    TerrainTileSet reused;
    const std::vector<uint8_t> tooShort(TerrainTileSet::kMinimumSize - 1, 0);
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = datakit::tileSetBin(c.content);
        TerrainTileSet set;
        ASSERT_TRUE(set.decode(file)) << c.name;
        EXPECT_EQ(pixelHash(set), c.expected) << c.name;
        ASSERT_TRUE(reused.decode(file)) << c.name;
        EXPECT_EQ(pixelHash(reused), c.expected) << c.name;
        EXPECT_FALSE(reused.decode(tooShort)) << c.name;
        EXPECT_TRUE(reused.empty()) << c.name;
        ASSERT_TRUE(reused.decode(file)) << c.name;
        std::vector<uint8_t> badTile = file;  // tile 9 far past the end
        badTile[4 + 9 * 4 + 2] = 0xFF;
        EXPECT_FALSE(reused.decode(badTile)) << c.name;
        EXPECT_TRUE(reused.empty()) << c.name;
        ASSERT_TRUE(reused.decode(file)) << c.name;
        EXPECT_EQ(pixelHash(reused), c.expected) << c.name;
    }
}

TEST(TerrainTileSet, RefusesFilesThatCannotHoldTheirData) {
    std::vector<uint8_t> file = datakit::tileSetBin(colouredSet());
    TerrainTileSet set;
    EXPECT_FALSE(set.decode(std::span(file).first(TerrainTileSet::kMinimumSize - 1)));
    EXPECT_TRUE(set.empty());
    // A tile offset that leaves fewer than 0x4000 bytes before the end of the file.
    std::vector<uint8_t> bad = file;
    bad[4 + 9 * 4 + 0] = 0xFF;
    bad[4 + 9 * 4 + 1] = 0xFF;
    bad[4 + 9 * 4 + 2] = 0xFF;
    EXPECT_FALSE(set.decode(bad));
    // The last possible offset for a file of the minimum size still reads.
    const uint32_t last = static_cast<uint32_t>(file.size() - 0x208 - 0x4000);
    bad = file;
    bad[4] = static_cast<uint8_t>(last);
    bad[5] = static_cast<uint8_t>(last >> 8);
    bad[6] = static_cast<uint8_t>(last >> 16);
    EXPECT_TRUE(set.decode(bad));
}

TEST(TerrainCellMap, OrientationCodesToFlags) {
    const uint8_t expected[8] = {0, 1, 2, 3, 5, 6, 7, 4};
    for (uint8_t code = 0; code < 16; ++code)
        EXPECT_EQ(vtr::orientationFlags(code), expected[code & 7]) << int(code);
}

TEST(TerrainCellMap, RoundTripUnpacksNibblesAndTiles) {
    EXPECT_EQ(TerrainCellMap::fileName("M01"), "M01.REF");
    auto tile = [](int r, int c) { return static_cast<uint8_t>((r * 5 + c) & 127); };
    auto code = [](int r, int c) { return static_cast<uint8_t>((r + 3 * c) & 15); };
    std::vector<uint8_t> file = datakit::cellMapRef(tile, code);
    ASSERT_EQ(file.size(), 0x6000u);
    // Cell 0 (even) takes the low nibble, cell 1 (odd) the high one.
    EXPECT_EQ(file[0x4000], (code(0, 0) & 15) | (code(0, 1) << 4));
    TerrainCellMap map;
    ASSERT_TRUE(map.decode(file));
    ASSERT_EQ(map.texels.size(), 128u * 128 * 2);
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {5, 6}, {127, 127}, {64, 3}}) {
        EXPECT_EQ(map.tile(r, c), tile(r, c));
        EXPECT_EQ(map.flags(r, c), vtr::orientationFlags(code(r, c)));
        EXPECT_EQ(map.texels[(static_cast<size_t>(r) * 128 + c) * 2], tile(r, c));
    }
    // Bytes past 0x6000 are ignored; a tile number above 127 names the last layer, as the
    // sampler would.
    file[130] = 200;
    file.push_back(0xAB);
    ASSERT_TRUE(map.decode(file));
    EXPECT_EQ(map.tile(1, 2), 127);
    EXPECT_FALSE(map.decode(std::span(file).first(0x5FFF)));
    EXPECT_TRUE(map.empty());
}

}  // namespace

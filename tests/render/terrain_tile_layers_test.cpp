// The layers are made on several threads: each must still be the picture of its own tile. The
// doubler is tuned for speed and must keep every texel: its pictures are checked by hash, the
// expected values taken from the straightforward per-texel code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/terrain_tile_array.h"
#include "render/texture_scale.h"

namespace {

using vtr::RgbaImage;

// Fills all four channels, alpha too, with random bytes. Each call moves the shared generator on,
// so the order of calls decides what every later picture holds.
RgbaImage noise(int size, std::mt19937& rng) {
    RgbaImage img;
    img.width = img.height = size;
    img.rgba.resize(static_cast<size_t>(size) * size * 4);
    for (uint8_t& v : img.rgba)
        v = static_cast<uint8_t>(rng());
    return img;
}

TEST(TerrainTileLayers, EveryLayerIsThePictureOfItsOwnTile) {
    std::mt19937 rng(77);
    vtr::TerrainTilePictures tiles;
    vtr::TerrainTilePictures replacements;
    // Of the 128 tiles, 7, 38, 69 and 100 stay empty, 5, 42, 79 and 116 are 64 wide, and 3, 44, 85
    // and 126 also get a replacement. The three groups don't overlap.
    for (size_t i = 0; i < tiles.size(); ++i) {
        // A few tiles missing or of the wrong size stay blank layers.
        if (i % 31 != 7)
            tiles[i] = noise(i % 37 == 5 ? 64 : vtr::TerrainTileSet::kTileSize, rng);
        if (i % 41 == 3)
            replacements[i] = noise(96, rng);
    }
    // One thread, and more threads than the process may have cores: the same layers.
    for (const auto& [smooth, threads] :
         {std::pair{false, 1}, std::pair{true, 1}, std::pair{false, 5}, std::pair{true, 5}}) {
        // The setting outlives this pass and the test, which is why it is put back at the end.
        vtr::setTerrainLayerThreads(threads);
        const vtr::TerrainTileLayers layers =
            vtr::buildTerrainTileLayers(tiles, replacements, smooth);
        const int size = vtr::terrainLayerSize(replacements, smooth);
        ASSERT_EQ(layers.size, size);
        const size_t bytes = static_cast<size_t>(size) * size * 4;
        // Must hold before the loop below, which reads a full layer at each tile's offset.
        ASSERT_EQ(layers.rgba.size(), bytes * tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            RgbaImage expected = vtr::terrainLayerPicture(tiles[i], replacements[i], smooth, size);
            // A blank layer has no picture to compare. Left empty, the range would match anything,
            // so zeros of the full layer size take its place.
            if (expected.rgba.empty())
                expected.rgba.assign(bytes, 0);
            const uint8_t* layer = layers.layer(static_cast<int>(i));
            EXPECT_TRUE(std::equal(expected.rgba.begin(), expected.rgba.end(), layer))
                << "layer " << i << (smooth ? " smooth" : " plain") << ", " << threads
                << " threads";
        }
    }
    vtr::setTerrainLayerThreads(0);
    EXPECT_EQ(vtr::terrainLayerThreads(), 1);  // never fewer than the calling thread
}

// FNV-1a steps: xor the byte, then multiply, wrapping at 64 bits, so the order of the bytes
// counts. The recorded hashes depend on this exact start value.
uint64_t hashBytes(const std::vector<uint8_t>& bytes, uint64_t h = 1469598103934665603ull) {
    for (const uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

TEST(TerrainTileLayers, DoubledPicturesKeepTheirTexels) {
    // The fixed seed makes the random pictures repeatable. They all draw from this one generator,
    // so adding or moving a source changes the hash of each random one after it.
    std::mt19937 rng(2024);
    struct Source {
        std::string name;
        RgbaImage picture;
    };
    std::vector<Source> sources;
    // Calls texel for the three colour channels only, row by row. A random picture thus takes
    // three draws per texel: 15 for 1x5.
    const auto opaque = [&](int w, int h, auto texel) {
        RgbaImage img;
        img.width = w;
        img.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    img.rgba.push_back(c == 3 ? 255 : texel(x, y, c));
        return img;
    };
    const auto random = [&](int, int, int) { return static_cast<uint8_t>(rng()); };
    // Hard black and white edges overshoot past 0 and 255; gentle ramps stay inside.
    const auto edges = [](int x, int y, int c) {
        // Blocks three texels wide and two high, with neighbouring channels opposed: (0, 0) is 0,
        // 255, 0 and (3, 0) is 255, 0, 255.
        return static_cast<uint8_t>(((x / 3 + y / 2 + c) % 2) * 255);
    };
    // The cast wraps at 256. The 65x33 ramp peaks at 128 + 96 + 2 = 226, but the 128x128 one
    // reaches 637, stored as 125, so it has sharp steps too.
    const auto ramp = [](int x, int y, int c) { return static_cast<uint8_t>(x * 2 + y * 3 + c); };
    const int sizes[][2] = {{1, 1}, {1, 5}, {6, 1}, {2, 2}, {3, 7}, {4, 4}, {65, 33}, {128, 128}};
    for (const auto& wh : sizes) {
        const std::string size = std::to_string(wh[0]) + "x" + std::to_string(wh[1]);
        sources.push_back({"random " + size, opaque(wh[0], wh[1], random)});
        sources.push_back({"edges " + size, opaque(wh[0], wh[1], edges)});
        sources.push_back({"ramp " + size, opaque(wh[0], wh[1], ramp)});
    }
    // The one source with varying alpha. It comes last, so its draws leave the other pictures as
    // they are.
    sources.push_back({"translucent 9x9", noise(9, rng)});

    struct Result {
        std::string name;
        uint64_t hash;
    };
    std::vector<Result> got;
    for (const Source& s : sources) {
        const RgbaImage twice = vtr::doubleTexture(s.picture);
        ASSERT_EQ(twice.width, 2 * s.picture.width) << s.name;
        got.push_back({s.name, hashBytes(twice.rgba)});
    }
    // Matched by position: random, edges and ramp for each size in turn, then the translucent
    // picture, 25 in all.
    const std::vector<Result> want = {
        {"random 1x1", 0x96f84192f0a020a3ull},      {"edges 1x1", 0x01f451c7d7c9db23ull},
        {"ramp 1x1", 0xacf0e80147f1a183ull},        {"random 1x5", 0x510583b824605a23ull},
        {"edges 1x5", 0xf911605e87a36683ull},       {"ramp 1x5", 0xdd97c4f58e0e37a3ull},
        {"random 6x1", 0x0a5d8ce6eb8a3243ull},      {"edges 6x1", 0x5046663da26dad83ull},
        {"ramp 6x1", 0x7ce375b4ecaf0f83ull},        {"random 2x2", 0xe300064d959c5af0ull},
        {"edges 2x2", 0xb8c27e20788cbe03ull},       {"ramp 2x2", 0x52ad935ac8c912baull},
        {"random 3x7", 0x6d06f54d961e6064ull},      {"edges 3x7", 0x669e1f3a89aaad13ull},
        {"ramp 3x7", 0x8f5ae18df06f4ecdull},        {"random 4x4", 0x85e427679ed29c4bull},
        {"edges 4x4", 0x67257564032cc375ull},       {"ramp 4x4", 0x0548e3e4a36ec2f8ull},
        {"random 65x33", 0x4a70dd402a8a2177ull},    {"edges 65x33", 0x5b61fc7e1f5c1b53ull},
        {"ramp 65x33", 0xadbde8cf59ba077full},      {"random 128x128", 0x93bdba36f5a82b11ull},
        {"edges 128x128", 0xc31ce2e98039605bull},   {"ramp 128x128", 0x399d9f953dde073dull},
        {"translucent 9x9", 0xb18d519b27765d1bull},
    };
    // Tracks any difference in count or hash. The checks below don't stop the test, so a mismatch
    // still reaches the printout, which lists every hash in the form of the table above.
    bool same = got.size() == want.size();
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].hash, want[i].hash) << got[i].name;
        same = same && got[i].hash == want[i].hash;
    }
    if (!same)
        for (const Result& r : got)
            std::printf("        {\"%s\", 0x%016llxull},\n", r.name.c_str(),
                        static_cast<unsigned long long>(r.hash));
}

}  // namespace

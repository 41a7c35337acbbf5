#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "render/texture_scale.h"

namespace {

using vtr::RgbaImage;

// A picture whose texels are given as grey levels (r = g = b) with one alpha for all.
RgbaImage grey(int width, int height, const std::vector<int>& levels, uint8_t alpha = 255) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    for (int v : levels)
        img.rgba.insert(img.rgba.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v),
                                         static_cast<uint8_t>(v), alpha});
    return img;
}

std::vector<int> reds(const RgbaImage& img) {
    std::vector<int> out;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        out.push_back(img.rgba[i]);
    return out;
}

TEST(ResampleBilinear, CentresAlignedAndRoundedHalfUp) {
    struct Case {
        int srcWidth;
        std::vector<int> src;
        int dstWidth;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {2, {0, 100}, 4, {0, 25, 75, 100}},  // edges clamp, quarter positions between
        {4, {10, 20, 30, 41}, 2, {15, 36}},  // 35.5 rounds up
        {3, {7, 8, 9}, 3, {7, 8, 9}},        // equal sizes copy
        {1, {200}, 3, {200, 200, 200}},
    };
    for (const Case& c : cases) {
        const RgbaImage out = vtr::resampleBilinear(grey(c.srcWidth, 1, c.src), c.dstWidth, 1);
        EXPECT_EQ(out.width, c.dstWidth);
        EXPECT_EQ(reds(out), c.expected) << "from " << c.srcWidth << " to " << c.dstWidth;
    }
    // Both axes at once: a 2x2 checker to 4x4 keeps the clamped corners.
    const RgbaImage square = vtr::resampleBilinear(grey(2, 2, {0, 200, 200, 0}), 4, 4);
    EXPECT_EQ(reds(square), (std::vector<int>{0, 50, 150, 200, 50, 75, 125, 150, 150, 125, 75, 50,
                                              200, 150, 50, 0}));
}

TEST(ResampleBilinear, RefusesMalformedPicturesAndSizes) {
    RgbaImage shortPixels = grey(2, 2, {1, 2, 3});
    EXPECT_TRUE(vtr::resampleBilinear(shortPixels, 4, 4).rgba.empty());
    EXPECT_TRUE(vtr::resampleBilinear(grey(1, 1, {1}), 0, 4).rgba.empty());
    EXPECT_TRUE(vtr::doubleTexture(RgbaImage{}).rgba.empty());
}

// The four outputs of the centre texel of a 3x3 picture, for the Scale2x neighbour patterns.
TEST(Scale2x, CentreTexelFollowsItsNeighbours) {
    constexpr int P = 10, Q = 20, R = 30;
    struct Case {
        std::vector<int> picture;  // 3x3, row-major; the centre is E
        std::vector<int> centre;   // top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {
        {{R, P, R, P, Q, Q, R, Q, R}, {P, Q, Q, Q}},  // B = D, F = H = E
        {{R, P, R, Q, Q, P, R, Q, R}, {Q, P, Q, Q}},  // B = F
        {{R, Q, R, P, Q, Q, R, P, R}, {Q, Q, P, Q}},  // D = H
        {{R, Q, R, Q, Q, P, R, P, R}, {Q, Q, Q, P}},  // F = H
        {{R, P, R, P, Q, P, R, P, R}, {Q, Q, Q, Q}},  // all four equal: no corner taken
    };
    for (const Case& c : cases) {
        const RgbaImage out = vtr::doubleTexture(grey(3, 3, c.picture, 128));
        ASSERT_EQ(out.width, 6);
        const std::vector<int> r = reds(out);
        const std::vector<int> centre = {r[2 * 6 + 2], r[2 * 6 + 3], r[3 * 6 + 2], r[3 * 6 + 3]};
        EXPECT_EQ(centre, c.centre);
        // Nothing is blended and alpha is kept.
        for (size_t i = 3; i < out.rgba.size(); i += 4)
            EXPECT_EQ(out.rgba[i], 128);
    }
}

TEST(Scale2x, OneTranslucentTexelSelectsTheExactRule) {
    RgbaImage img = grey(4, 1, {0, 0, 255, 255});
    img.rgba[3] = 0;  // first texel transparent
    const RgbaImage out = vtr::doubleTexture(img);
    const std::vector<int> r = reds(out);
    const std::set<int> seen(r.begin(), r.end());
    EXPECT_EQ(seen, (std::set<int>{0, 255}));
    EXPECT_TRUE(out.hasTransparency);
}

TEST(CatmullRomDoubler, WeightsOvershootAndSharpening) {
    struct Case {
        std::vector<int> row;       // a 2x1 opaque picture
        std::vector<int> expected;  // every row of the 4x2 result
    };
    const Case cases[] = {
        // Widened to 26, 102, 137, 131, then sharpened against the clamped 3x3 mean.
        {{0, 128}, {15, 108, 143, 130}},
        // The cubic overshoots past 255 on the right; the clamp catches it after sharpening.
        {{0, 255}, {29, 215, 255, 255}},
        {{77, 77}, {77, 77, 77, 77}},
    };
    for (const Case& c : cases) {
        const RgbaImage out = vtr::doubleTexture(grey(2, 1, c.row));
        ASSERT_EQ(out.width, 4);
        ASSERT_EQ(out.height, 2);
        const std::vector<int> r = reds(out);
        EXPECT_EQ(std::vector<int>(r.begin(), r.begin() + 4), c.expected);
        EXPECT_EQ(std::vector<int>(r.begin() + 4, r.end()), c.expected);
        for (size_t i = 0; i < out.rgba.size(); i += 4) {
            EXPECT_EQ(out.rgba[i + 1], out.rgba[i]);  // green and blue follow the same path
            EXPECT_EQ(out.rgba[i + 3], 255);
        }
    }
}

TEST(CatmullRomDoubler, ColumnsUseTheSameCubicAsRows) {
    // The transposed picture gives the transposed result.
    RgbaImage wide = vtr::doubleTexture(grey(3, 2, {0, 90, 200, 30, 60, 250}));
    RgbaImage tall = vtr::doubleTexture(grey(2, 3, {0, 30, 90, 60, 200, 250}));
    ASSERT_EQ(wide.width, 6);
    ASSERT_EQ(tall.width, 4);
    const std::vector<int> w = reds(wide), t = reds(tall);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(w[y * 6 + x], t[x * 4 + y]) << x << "," << y;
}

}  // namespace

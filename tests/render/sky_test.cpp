/*
 * Runs pictures that datakit builds in memory through the sky's decoders, then checks what the sky
 * chooses to draw, with no window or GL context. Cloud files and indexed sun or moon pictures
 * become RgbaImage pixels, first by direct calls and then through an archive and loadSkyPictures.
 * The drawing choice reads a SkyState, which applyTimeOfDay fills before planSky is called. The
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/indexed_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sky_writer.h"
#include "render/sky.h"

namespace {

using vtr::RgbaImage;
using vtr::SkyBody;

// Overwrites four bytes with v, lowest byte first as BMP fields are stored. The buffer does not
// grow, so at + 3 must lie inside it.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A stored row ends in three padding bytes, and a reader that took them for pixels would shift the
// rows after it. Both row orders are held to the same expected pixels.
TEST(SkyClouds, CloudBmpExpandsByItsColourTableBothRowOrders) {
    const vtr::IndexedImage picture = datakit::makeCloudPicture(37, 21);  // rows padded to 40
    for (bool topDown : {false, true}) {
        RgbaImage img;
        ASSERT_TRUE(vtr::decodeCloudBmp(datakit::encodeBmp8(picture, topDown), img)) << topDown;
        ASSERT_EQ(img.width, 37);
        ASSERT_EQ(img.height, 21);
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const uint8_t index = picture.pixels[i];
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(img.rgba[i * 4 + c], picture.palette[index * 3u + c]) << i;
            ASSERT_EQ(img.rgba[i * 4 + 3], 255);
        }
    }
}

TEST(SkyClouds, BadCloudPicturesGiveNoTexture) {
    const auto good = datakit::encodeBmp8(datakit::makeCloudPicture(16, 16));
    auto with = [&](size_t at, uint32_t v) {
        auto f = good;
        put32(f, at, v);
        return f;
    };
    auto bits24 = good;
    bits24[28] = 24;
    // By the BMP layout, offset 10 holds the start of the pixels, 14 the info header's size, which
    // also places the colour table, 18 the width and 22 the height. 0xFFFFFFF0 plus 256 pixel
    // bytes wraps to 240 in 32 bits, a position inside the file, so the bounds check has to
    // survive overflow.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"24 bits", bits24},
        {"pixels cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"1078 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 1078)},
        {"colour table past the end", with(14, 0xFFFFFF00u)},
        {"pixels past the end", with(10, 0xFFFFFFF0u)},
        {"width 0", with(18, 0)},
        {"huge height", with(22, 0x7FFFFFFFu)},
    };
    for (const auto& [what, file] : cases) {
        RgbaImage img;
        EXPECT_FALSE(vtr::decodeCloudBmp(file, img)) << what;
    }
}

TEST(SkyBodies, TopLeftIndexIsTransparentAndTheSunEdgeFades) {
    vtr::IndexedImage disc = datakit::makeDiscPicture(32);
    disc.palette[0] = disc.palette[3];  // same colour as index 1: only the index decides
    disc.palette[1] = disc.palette[4];
    disc.palette[2] = disc.palette[5];
    RgbaImage moon, sun;
    ASSERT_TRUE(vtr::buildSkyBodyTexture(disc, false, moon));
    ASSERT_TRUE(vtr::buildSkyBodyTexture(disc, true, sun));
    for (size_t i = 0; i < disc.pixels.size(); ++i) {
        ASSERT_EQ(moon.rgba[i * 4 + 3], disc.pixels[i] == 0 ? 0 : 255) << i;
        ASSERT_EQ(moon.rgba[i * 4], disc.palette[disc.pixels[i] * 3u]) << i;
    }
    struct Texel {
        int x, y, alpha;
    };
    // alpha = trunc(255 · m²(3 − 2m)), m = clamp((0.98 − r) / 0.45, 0, 1).
    const Texel texels[] = {{16, 16, 255}, {28, 16, 104}, {24, 24, 130}, {4, 20, 113}};
    // r runs from the picture's centre to the texel's centre, in half widths. For (28, 16) the
    // offsets are 12.5 / 16 and 0.5 / 16, so r = 0.782, m = 0.440 and 255 * 0.411 = 104.8, cut to
    // 104. The non-zero index shows that the fade, not transparency, set the alpha.
    for (const Texel& t : texels) {
        const size_t i = static_cast<size_t>(t.y * 32 + t.x);
        ASSERT_NE(disc.pixels[i], 0) << t.x << "," << t.y;
        EXPECT_EQ(sun.rgba[i * 4 + 3], t.alpha) << t.x << "," << t.y;
    }
    // A texel outside r = 0.98 is clear whatever its index.
    RgbaImage square;
    vtr::IndexedImage solid;
    solid.width = solid.height = 8;
    solid.pixels.assign(64, 5);
    // Index 0 becomes the transparent one, so the opposite corner, index 5, can be cleared by the
    // fade alone.
    solid.pixels[0] = 0;
    ASSERT_TRUE(vtr::buildSkyBodyTexture(solid, true, square));
    // Half the width is 4, so (7, 7) lies at r = 3.5 * 1.414 / 4 = 1.24, and (4, 3) at 0.18, where
    // m is clamped to 1.
    EXPECT_EQ(square.rgba[(7 * 8 + 7) * 4 + 3], 0);
    EXPECT_EQ(square.rgba[(3 * 8 + 4) * 4 + 3], 255);

    vtr::IndexedImage broken;
    broken.width = 4;
    broken.height = 4;
    broken.pixels.assign(15, 1);
    EXPECT_FALSE(vtr::buildSkyBodyTexture(broken, true, square));
}

TEST(SkyPictures, LoadedFromTheArchiveAndMissingOnesStayEmpty) {
    datakit::ArchiveWriter full;
    datakit::putSkyPictures(full, 64, 32, 16);
    vtr::ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(full.build()));
    const vtr::SkyPictures all = vtr::loadSkyPictures(archive);
    EXPECT_EQ(all.cloud.width, 64);
    EXPECT_EQ(all.sun.width, 32);
    EXPECT_EQ(all.moon.width, 16);
    EXPECT_EQ(all.sun.rgba[3], 0);
    // The moon keeps a hard edge: its opaque rim texels stay 255.
    int hardEdges = 0;
    for (size_t i = 3; i < all.moon.rgba.size(); i += 4)
        hardEdges += all.moon.rgba[i] == 255 ? 1 : 0;
    EXPECT_GT(hardEdges, 0);

    // Reopening the same archive object also shows that the first contents are gone. An
    // undecodable sun ends like an absent cloud or moon, as an empty picture.
    datakit::ArchiveWriter partial;
    partial.add("SUN01.PCX", std::vector<uint8_t>(40, 7));  // not a picture
    partial.add("OTHER.BIN", std::vector<uint8_t>(4, 0));
    ASSERT_TRUE(archive.openBytes(partial.build()));
    const vtr::SkyPictures none = vtr::loadSkyPictures(archive);
    EXPECT_TRUE(none.cloud.rgba.empty());
    EXPECT_TRUE(none.sun.rgba.empty());
    EXPECT_TRUE(none.moon.rgba.empty());
}

TEST(SkyPlan, CloudsAndBodiesDrawnOnlyWhenTheyCan) {
    struct Case {
        const char* what;
        int index;
        bool cloudsOn, cloudTex, sunTex, moonTex;
        float eyeY;
        bool clouds;
        SkyBody body;
    };
    const Case cases[] = {
        {"day on the ground", 1, true, true, true, true, 0, true, SkyBody::Sun},
        {"just under the layer", 1, true, true, true, true, 9710, false, SkyBody::Sun},
        {"just far enough below", 3, true, true, true, true, 9703, true, SkyBody::Sun},
        {"above the layer", 5, true, true, true, true, 12000, false, SkyBody::Sun},
        {"clouds option off", 1, false, true, true, true, 0, false, SkyBody::Sun},
        {"no cloud picture", 1, true, false, true, true, 0, false, SkyBody::Sun},
        {"overcast", 4, true, true, true, true, 0, true, SkyBody::None},
        {"night", 2, true, true, true, true, 0, true, SkyBody::Moon},
        {"night without moon picture", 2, true, true, true, false, 0, true, SkyBody::None},
        {"day without sun picture", 1, true, true, false, true, 0, true, SkyBody::None},
    };
    for (const Case& c : cases) {
        vtr::SkyState s;
        vtr::applyTimeOfDay(s, c.index);
        s.cloudsOn = c.cloudsOn;
        const vtr::SkyDrawPlan plan = vtr::planSky(s, c.cloudTex, c.sunTex, c.moonTex, c.eyeY);
        EXPECT_EQ(plan.clouds, c.clouds) << c.what;
        EXPECT_EQ(plan.body, c.body) << c.what;
        // The height is relative to the eye and is filled in even when no clouds are drawn. With
        // 43.6 left below the layer the clouds are dropped, with 50.6 they are kept.
        EXPECT_FLOAT_EQ(plan.cloudHeight, 9753.6f - c.eyeY) << c.what;
    }
    vtr::SkyState s;
    vtr::applyTimeOfDay(s, 1);
    const vtr::SkyDrawPlan day = vtr::planSky(s, true, true, true, 0);
    // A half angle of 3 degrees seen from 5000 away gives about 262.0; the moon's 2.5 degrees give
    // about 218.3.
    EXPECT_NEAR(day.bodyHalfSize, 5000 * std::tan(3.0 * 3.14159265358979 / 180), 1e-2);
    // 5000 / sqrt(3) = 2886.75, so three equal components of this size put the centre at the
    // distance used for the half size.
    for (float v : day.bodyCentre)
        EXPECT_NEAR(v, 2886.75f, 0.5f);
    vtr::applyTimeOfDay(s, 2);
    EXPECT_NEAR(vtr::planSky(s, true, true, true, 0).bodyHalfSize,
                5000 * std::tan(2.5 * 3.14159265358979 / 180), 1e-2);
}

}  // namespace

/*
 * Loads height fields from numbered pictures in an archive and checks the samples and the ground
 * heights worked out from them. A field is 512 by 512 samples and wraps in both directions. A
 * failed load names the picture it wanted and leaves the earlier samples in place. The metre
 * queries interpolate in integer steps, so their expected values are worked out by hand in the
 * same integers.
 */
#include <gtest/gtest.h>

#include "datakit/picture_writer.h"
#include "world_fixture.h"

namespace {

using simtest::archiveOf;

TEST(HeightField, LoadsTheSamplesOfTheTerrainsPicture) {
    // The unequal weights make a swap of row and column visible: (0, 5) gives 15, while (5, 0)
    // would give 35.
    auto sample = [](int r, int c) { return static_cast<uint8_t>((r * 7 + c * 3) & 0xFF); };
    const auto archive = archiveOf({{"DEPTH07.PCX", datakit::heightPcx(sample)}});
    sim::HeightField h;
    std::string error;
    ASSERT_TRUE(h.load(archive, 7, error)) << error;
    ASSERT_EQ(h.samples().size(), 262144u);
    for (int r : {0, 1, 300, 511})
        for (int c : {0, 5, 511})
            EXPECT_EQ(h.at(r, c), sample(r, c)) << r << "," << c;
    EXPECT_EQ(h.at(512, -1), sample(0, 511));  // indices wrap
}

TEST(HeightField, BadPicturesGiveTheMissingMessage) {
    const struct {
        const char* what;
        simtest::Members members;
    } cases[] = {
        {"absent", {{"DEPTH02.PCX", datakit::flatHeightPcx(1)}}},
        {"too narrow", {{"DEPTH01.PCX", datakit::flatHeightPcx(1, 511, 512)}}},
        {"too tall", {{"DEPTH01.PCX", datakit::flatHeightPcx(1, 512, 513)}}},
        {"not a picture", {{"DEPTH01.PCX", std::vector<uint8_t>(300, 0x41)}}},
    };
    for (const auto& c : cases) {
        const auto archive = archiveOf(c.members);
        sim::HeightField h;
        // 9 differs from the samples in the pictures, so a load that wrote before it failed would
        // show at (0, 0).
        h.fill(9);
        std::string error;
        EXPECT_FALSE(h.load(archive, 1, error)) << c.what;
        EXPECT_EQ(error, "Missing DEPTH01.PCX") << c.what;
        EXPECT_EQ(h.at(0, 0), 9) << c.what << ": kept its samples";
    }
}

TEST(HeightField, MetreQueryFollowsTheTwoTriangles) {
    // One cell with h00 = 10, h10 = 20 (next column), h01 = 30 (next row), h11 = 40.
    const auto h = simtest::heightsOf([](int r, int c) {
        if (r == 0 && c == 0)
            return 10;
        if (r == 0 && c == 1)
            return 20;
        if (r == 1 && c == 0)
            return 30;
        if (r == 1 && c == 1)
            return 40;
        return 0;
    });
    const double step = sim::HeightField::kPeriodMetres / 512.0;  // one sample in metres
    // Heights count in quarters of a sample unit: 1020 = 4 · 255, so a sample of 255 stands for
    // 4974.336 m.
    auto metres = [](int wuTimesFour) { return wuTimesFour / 1020.0 * 4974.336; };
    // The four corners lie in one plane, so plain interpolation confirms the sums below: (10 + 5 +
    // 10) · 4 = 100 and (10 + 7.5 + 5) · 4 = 90. The added 1e-9 keeps rounding from landing one of
    // the cell's 128 steps too low.
    EXPECT_DOUBLE_EQ(h.heightMetres(0, 0), metres(40));
    // fx = fz = 64 takes the second formula: 4·10 + (10·256 >> 7) + (20·256 >> 7) = 100.
    EXPECT_DOUBLE_EQ(h.heightMetres(step / 2 + 1e-9, step / 2 + 1e-9), metres(100));
    // fx = 96 > fz = 32: 4·40 + (−20·384 >> 7) + (−10·128 >> 7) = 90.
    EXPECT_DOUBLE_EQ(h.heightMetres(step * 0.75 + 1e-9, step * 0.25 + 1e-9), metres(90));
    EXPECT_EQ(sim::HeightField().heightMetres(5, 5), 0.0);
}

TEST(HeightField, MetreQueryJoinsAcrossTheSeam) {
    const auto h =
        simtest::heightsOf([](int, int c) { return c == 0 ? 200 : (c == 511 ? 100 : 0); });
    auto metres = [](int wuTimesFour) { return wuTimesFour / 1020.0 * 4974.336; };
    const double period = sim::HeightField::kPeriodMetres;
    // Just below the period the fraction is 127 of 128: 4·100 + (100·508 >> 7) = 400 + 396 = 796.
    EXPECT_DOUBLE_EQ(h.heightMetres(0, 0), metres(800));
    // The last column's cell ramps from 100 up to column 0's 200, one fixed-point step short.
    EXPECT_DOUBLE_EQ(h.heightMetres(period - 1e-6, 0), metres(796));
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "world_fixture.h"

namespace {

// A cell at column 3, row 5 whose corners are 10 (r, c), 20 (r, c+1), 30 (r+1, c), 40 (r+1, c+1).
sim::HeightField cornerCell() {
    return simtest::heightsOf([](int r, int c) {
        if (r == 5 && c == 3)
            return 10;
        if (r == 5 && c == 4)
            return 20;
        if (r == 6 && c == 3)
            return 30;
        if (r == 6 && c == 4)
            return 40;
        return 0;
    });
}

TEST(WorldQueries, HeightsWithoutTerrainAreZero) {
    sim::World w;
    EXPECT_EQ(w.groundHeight(100, 100), 0);
    EXPECT_EQ(w.surfaceHeight(100, 100), 0);
    EXPECT_TRUE(w.lineOfSight({0, 0, 0}, {5000, 0, 0}));
}

TEST(WorldQueries, GroundAndSurfaceHeightOfACell) {
    const sim::HeightField h = cornerCell();
    sim::World w;
    w.heights = &h;
    const double x0 = 3 * 128, z0 = 5 * 128;
    EXPECT_EQ(w.groundHeight(x0 + 60, z0 + 70), 160);
    const struct {
        double fx, fz, expected;
    } cases[] = {
        {0, 0, 40},        // the corner: 4·h00
        {32, 96, 110},     // fx <= fz: 40 + (10·128 >> 7) + (20·384 >> 7)
        {64, 64, 100},     // on the diagonal the first triangle holds
        {96, 32, 90},      // fx > fz: 160 + (−10·128 >> 7) + (−20·384 >> 7)
        {127.9, 0.5, 79},  // 160 + (−10·4 >> 7) + (−20·512 >> 7): the shift rounds down
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.surfaceHeight(x0 + c.fx, z0 + c.fz), c.expected) << c.fx << "," << c.fz;
}

TEST(WorldQueries, HeightsJoinAcrossTheSeam) {
    const auto h = simtest::heightsOf([](int r, int c) { return (r == 0 && c == 0) ? 50 : 0; });
    sim::World w;
    w.heights = &h;
    // The cell left of x = 0 and below z = 0 has sample (0, 0) as its far corner.
    EXPECT_EQ(w.groundHeight(65535, 65535), 200);
    EXPECT_EQ(w.groundHeight(-1, -1), 200);
    EXPECT_EQ(w.surfaceHeight(65535, 65535), 198);  // (50·508 >> 7) toward sample (0, 0)
    EXPECT_EQ(w.surfaceHeight(0, 0), 200);
}

TEST(WorldQueries, LineOfSight) {
    // A ridge of height 400 wu along column 100 (x 12800..12928).
    const auto h = simtest::heightsOf([](int, int c) { return c == 100 ? 100 : 0; });
    sim::World w;
    w.heights = &h;
    EXPECT_TRUE(w.lineOfSight({12850, 10, 500}, {12890, 10, 500})) << "40 wu: nothing sampled";
    EXPECT_FALSE(w.lineOfSight({12000, 100, 500}, {14000, 100, 500}));
    EXPECT_TRUE(w.lineOfSight({12000, 500, 500}, {14000, 500, 500}));
    // The short way round crosses the seam, away from the ridge.
    EXPECT_TRUE(w.lineOfSight({65000, 100, 500}, {1000, 100, 500}));
}

// The ground test and the line of sight skip their samples above the highest ground near the
// point; they must give what the two height queries and the plain walk give, at block edges,
// across the seam, on single peaks and at broken positions.
TEST(WorldQueries, GroundTestsAgreeWithTheHeightQueriesEverywhere) {
    std::mt19937 rng(77);
    const auto h = simtest::heightsOf([&](int r, int c) {
        if (r % 16 == 0 && c % 16 == 0)
            return 250;  // single peaks at the corners of every other block
        return static_cast<int>(rng() % 40) + ((r / 64 + c / 64) % 3) * 60;
    });
    sim::World w;
    w.heights = &h;
    auto plain = [&](double x, double y, double z, double margin) {
        return y <= w.groundHeight(x, z) + margin && y <= w.surfaceHeight(x, z) + margin;
    };
    auto plainSight = [&](const sim::V3& a, const sim::V3& b) {
        const sim::V3 d = sim::wrappedDifference(a, b);
        const double steps = std::floor(sim::length(d) * 0.03125);
        if (!(steps >= 2))
            return true;
        const auto n = static_cast<int64_t>(steps);
        for (int64_t i = 1; i < n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            if (w.groundHeight(a.x + d.x * t, a.z + d.z * t) > a.y + d.y * t)
                return false;
        }
        return true;
    };
    std::uniform_real_distribution<double> pos(-1000, 66536), height(-10, 1100), cell(0, 128);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 200000; ++i) {
        double x = pos(rng), z = pos(rng);
        if (i % 3 == 0) {  // near a block's edge
            x = std::floor(x / 1024) * 1024 + cell(rng) - 64;
            z = std::floor(z / 1024) * 1024 + cell(rng) - 64;
        }
        const double y = height(rng);
        const double margin = i % 4 == 0 ? 0.0 : (i % 4 == 1 ? 1.0 : -0.5);
        ASSERT_EQ(w.inGround(x, y, z, margin), plain(x, y, z, margin))
            << x << ", " << y << ", " << z;
    }
    for (const double odd : {nan, 1e300, -3e12, 2e15}) {
        EXPECT_EQ(w.inGround(odd, 5, 100, 0), plain(odd, 5, 100, 0)) << odd;
        EXPECT_EQ(w.inGround(100, odd, 100, 0), plain(100, odd, 100, 0)) << odd;
        EXPECT_EQ(w.inGround(100, 500, odd, 0), plain(100, 500, odd, 0)) << odd;
    }
    for (int i = 0; i < 3000; ++i) {
        const sim::V3 a{pos(rng), height(rng), pos(rng)};
        sim::V3 b{a.x + pos(rng) / 16, height(rng), a.z + pos(rng) / 16};
        if (i % 7 == 0)
            b.y = nan;
        ASSERT_EQ(w.lineOfSight(a, b), plainSight(a, b)) << i;
    }
}

TEST(WorldQueries, NoticeStaysWhileMissionTimeReachesItsExpiry) {
    sim::World w;
    w.units.push_back({});
    w.playerIndex = 0;
    w.human.flight.crashed = 1;  // keep the flight model out of this
    const sim::ControlSample none;
    while (w.missionTime < 10.0f)
        w.step(none);
    w.postNotice("HELLO", 2.0);
    while (w.missionTime < 12.0f) {
        w.step(none);
        ASSERT_EQ(w.notices.size(), 1u) << w.missionTime;
    }
    EXPECT_EQ(w.missionTime, 12.0f);
    w.step(none);
    EXPECT_TRUE(w.notices.empty());
}

}  // namespace

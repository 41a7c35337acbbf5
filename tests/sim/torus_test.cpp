/*
 * Checks the arithmetic of a world that repeats every 65536 units and of angles that repeat every
 * full turn. Small tables fix the results around the seams, and a bulk comparison holds the
 * library's reductions to reference formulas written out here. The ranges are half-open with the
 * low end included, so a value exactly on a seam has one answer.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "sim/torus.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(Torus, WrapsCoordinatesIntoOnePeriod) {
    const struct {
        double in, out;
    } cases[] = {{0, 0}, {65535.5, 65535.5}, {65536, 0}, {-1, 65535}, {131073, 1}, {-65536, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(sim::wrapCoord(c.in), c.out) << c.in;
    // Adding a whole period to so small a negative number rounds to exactly 65536, which lies
    // outside the half-open range, so the bound is strict.
    EXPECT_LT(sim::wrapCoord(-1e-300), 65536.0);
}

// The reductions skip their arithmetic for values already in range; they must give the very
// same bits as the arithmetic would, since every position and angle passes through them.
TEST(Torus, ReductionsGiveTheBitsOfTheirArithmetic) {
    constexpr double kTwoPi = 2.0 * kPi;
    // For -1 the floor is -1 and the result 65535. For -1e-300 the sum rounds up to 65536, and the
    // second step brings it back to 0.
    auto coord = [](double v) {
        double r = v - std::floor(v / sim::kWorldSize) * sim::kWorldSize;
        return r >= sim::kWorldSize ? r - sim::kWorldSize : r;
    };
    // A difference of 32768 gives floor(65536 / 65536) = 1 and so becomes -32768, the included
    // end.
    auto delta = [](double d) {
        return d - std::floor((d + sim::kHalfWorld) / sim::kWorldSize) * sim::kWorldSize;
    };
    auto angle = [](double a) { return a - std::floor((a + kPi) / kTwoPi) * kTwoPi; };
    // Comparing bit patterns tells -0.0 from 0.0 and lets a NaN match itself, neither of which a
    // comparison of doubles does.
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double edges[] = {0.0,
                            -0.0,
                            tiny,
                            -tiny,
                            1e-300,
                            -1e-300,
                            1.0 / 3,
                            kPi,
                            -kPi,
                            std::nextafter(kPi, 0.0),
                            std::nextafter(-kPi, 0.0),
                            std::nextafter(-kPi, -4.0),
                            kTwoPi,
                            32768,
                            -32768,
                            std::nextafter(32768.0, 0.0),
                            std::nextafter(-32768.0, 0.0),
                            std::nextafter(-32768.0, -65536.0),
                            65535.5,
                            std::nextafter(65536.0, 0.0),
                            65536,
                            -65536,
                            131072.75,
                            1e300,
                            -1e300,
                            inf,
                            -inf,
                            nan};
    std::vector<double> values(std::begin(edges), std::end(edges));
    std::mt19937_64 rng(7);
    const struct {
        double lo, hi;
    } spans[] = {{-1, 65537}, {-32769, 32769}, {-4, 4}, {-70000, 140000}};
    for (const auto& span : spans) {
        std::uniform_real_distribution<double> any(span.lo, span.hi);
        for (int i = 0; i < 50000; ++i)
            values.push_back(any(rng));
    }
    // Just below a period's end, where the sum of the offset may round up to it.
    for (const double end : {32768.0, -32768.0, kPi, -kPi}) {
        double v = end;
        for (int i = 0; i < 64; ++i) {
            v = std::nextafter(v, 0.0);
            values.push_back(v);
        }
    }
    for (const double v : values) {
        ASSERT_EQ(bits(sim::wrapCoord(v)), bits(coord(v))) << v;
        ASSERT_EQ(bits(sim::wrapDelta(v, 0.0)), bits(delta(v - 0.0))) << v;
        ASSERT_EQ(bits(sim::wrapDelta(65535.5, v)), bits(delta(65535.5 - v))) << v;
        ASSERT_EQ(bits(sim::wrapAngle(v)), bits(angle(v))) << v;
    }
}

TEST(Torus, DifferencesTakeTheShortWayRound) {
    // The raw 65535 - 1 = 65534 is brought back by one period to -2. Points exactly half a period
    // apart give -32768 in both orders, so swapping the arguments does not flip the sign there.
    const struct {
        double a, b, d;
    } cases[] = {
        {65535, 1, -2},     {1, 65535, 2},      {100, 40, 60},
        {0, 32768, -32768}, {32768, 0, -32768}, {40000, 0, 40000 - 65536.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(sim::wrapDelta(c.a, c.b), c.d) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(sim::horizontalDistance(65535, 10, 1, 10), 2.0);
    // The result is second minus first: x goes 2 forward over the seam, z goes 5 back from 3 to
    // 65534, and the height is the plain 9 - 5 = 4.
    const sim::V3 d = sim::wrappedDifference({65535, 5, 3}, {1, 9, 65534});
    EXPECT_EQ(d, (sim::V3{2, 4, -5}));
}

TEST(Torus, AnglesWrapIntoHalfOpenRange) {
    const struct {
        double in, out;
    } cases[] = {
        {0, 0},         {kPi, -kPi}, {-kPi, -kPi}, {3 * kPi / 2, -kPi / 2}, {-3 * kPi / 2, kPi / 2},
        {5 * kPi, -kPi}};
    // The tolerance absorbs rounding in the inputs but not the jump from -pi to pi, so odd
    // multiples of pi must land on the low end.
    for (const auto& c : cases)
        EXPECT_NEAR(sim::wrapAngle(c.in), c.out, 1e-12) << c.in;
}

}  // namespace

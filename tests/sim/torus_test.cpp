#include <gtest/gtest.h>

#include <numbers>

#include "sim/torus.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(Torus, WrapsCoordinatesIntoOnePeriod) {
    const struct {
        double in, out;
    } cases[] = {{0, 0}, {65535.5, 65535.5}, {65536, 0}, {-1, 65535}, {131073, 1}, {-65536, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(sim::wrapCoord(c.in), c.out) << c.in;
    EXPECT_LT(sim::wrapCoord(-1e-300), 65536.0);
}

TEST(Torus, DifferencesTakeTheShortWayRound) {
    const struct {
        double a, b, d;
    } cases[] = {
        {65535, 1, -2},     {1, 65535, 2},      {100, 40, 60},
        {0, 32768, -32768}, {32768, 0, -32768}, {40000, 0, 40000 - 65536.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(sim::wrapDelta(c.a, c.b), c.d) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(sim::horizontalDistance(65535, 10, 1, 10), 2.0);
    const sim::V3 d = sim::wrappedDifference({65535, 5, 3}, {1, 9, 65534});
    EXPECT_EQ(d, (sim::V3{2, 4, -5}));
}

TEST(Torus, AnglesWrapIntoHalfOpenRange) {
    const struct {
        double in, out;
    } cases[] = {
        {0, 0},         {kPi, -kPi}, {-kPi, -kPi}, {3 * kPi / 2, -kPi / 2}, {-3 * kPi / 2, kPi / 2},
        {5 * kPi, -kPi}};
    for (const auto& c : cases)
        EXPECT_NEAR(sim::wrapAngle(c.in), c.out, 1e-12) << c.in;
}

}  // namespace

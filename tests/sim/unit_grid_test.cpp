// The grid only narrows the candidates of a query: filtered by the exact test, what it offers must
// be what a scan of the whole list accepts, in the same order.
#include "sim/unit_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sim/torus.h"

namespace {

using sim::Unit;
using sim::UnitGrid;

// One layout for the parameterized tests. Coordinates are drawn from centre - spread to centre +
// spread and may leave the range 0 to 65536, so a block around 0 straddles the seam.
struct Scenario {
    const char* name;
    double centre;  // of the block of units and query points
    double spread;  // half-size of the block
    double radius;  // largest unit radius
    double reach;   // largest query reach
    bool oddities;  // NaN, infinite and unwrapped positions and radii
    int units;
};

// The exact test is a box, not a circle: each axis is compared on its own, and the edge itself
// counts as inside. A NaN in the position, radius or reach makes a comparison false, so such a
// unit is rejected rather than accepted by accident.
bool accepts(const Unit& u, double x, double z, double reach) {
    const double r = u.radius + reach;
    return std::fabs(sim::wrapDelta(x, u.x)) <= r && std::fabs(sim::wrapDelta(z, u.z)) <= r;
}

// The filter handed to the grid and applied again in the scans, so both must agree on it. Dropping
// indices 3, 10, 17 and so on checks that the grid passes the unit's index in the list and still
// reports list indices when some are left out.
bool kept(const Unit& u, int32_t index) {
    return !u.destroyed && index % 7 != 3;
}

// Carries no state of its own. Each test below runs once per scenario and builds its own generator
// with a fixed seed, so a failure repeats from run to run.
class UnitGridTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(UnitGridTest, OffersWhatTheFullScanAcceptsInListOrder) {
    const Scenario& s = GetParam();
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> around(-s.spread, s.spread);
    std::uniform_real_distribution<double> unit01(0, 1);
    for (int world = 0; world < 8; ++world) {
        std::vector<Unit> units(static_cast<size_t>(s.units));
        for (size_t i = 0; i < units.size(); ++i) {
            Unit& u = units[i];
            u.x = s.centre + around(rng);
            u.z = s.centre + around(rng);
            // Positions are not always wrapped by their writers.
            if (unit01(rng) < 0.1)
                u.x += 65536.0 * (unit01(rng) < 0.5 ? -1 : 1);
            u.radius = s.radius * unit01(rng);
            u.destroyed = unit01(rng) < 0.1 ? 1 : 0;
            // The flag is tested first, so a scenario without oddities draws no random number here
            // and its sequence stays free of them.
            if (s.oddities && unit01(rng) < 0.05) {
                const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(), 1e300, -3e12};
                const double v = odd[rng() % 4];
                // Spoils one field per chosen unit. A bad position may take the unit out of reach
                // of the queries, while a radius of 1e300 or infinity puts a unit with a sound
                // position in reach of every finite query, so the grid must then offer it
                // everywhere.
                switch (rng() % 3) {
                    case 0:
                        u.x = v;
                        break;
                    case 1:
                        u.z = v;
                        break;
                    default:
                        u.radius = v;
                        break;
                }
            }
        }
        UnitGrid grid;
        // The grid gets the radius through a callback and the positions from the units themselves.
        grid.build(units, kept, [](const Unit& u) { return u.radius; });
        for (int q = 0; q < 400; ++q) {
            // The factor 1.1 lets query points fall up to a tenth of the spread outside the block,
            // so its edges are tested from both sides.
            double x = s.centre + around(rng) * 1.1;
            double z = s.centre + around(rng) * 1.1;
            // The other queries keep their raw coordinate, which in a block around 0 is often
            // negative, so the grid has to accept query points that are not wrapped.
            if (q % 5 == 0)
                x = sim::wrapCoord(x);
            if (s.oddities && q % 97 == 0)
                z = std::numeric_limits<double>::quiet_NaN();
            // A third of the queries are bare points, where a unit's own radius alone decides
            // whether it is hit.
            const double reach = q % 3 == 0 ? 0.0 : s.reach * unit01(rng);
            // The reference answer: indices in ascending order, found without the grid by applying
            // both the filter and the exact test to each unit.
            std::vector<int32_t> scan;
            for (size_t i = 0; i < units.size(); ++i)
                if (kept(units[i], static_cast<int32_t>(i)) && accepts(units[i], x, z, reach))
                    scan.push_back(static_cast<int32_t>(i));
            std::vector<int32_t> offered;
            int32_t last = -1;
            // The strict comparison with the last index rejects repeats as well as disorder. Extra
            // candidates are allowed, since the exact test inside the visitor drops them, but a
            // missing one shows up as a difference from the scan.
            grid.forEachNear(x, z, reach, [&](int32_t i) {
                EXPECT_GT(i, last) << "candidates out of list order";
                last = i;
                if (accepts(units[static_cast<size_t>(i)], x, z, reach))
                    offered.push_back(i);
                // Returning false asks for the next candidate; true would end the walk early and
                // lose the rest.
                return false;
            });
            ASSERT_EQ(offered, scan) << s.name << " world " << world << " query " << q << " at "
                                     << x << ", " << z << " reach " << reach;
            // Must agree with the front of the scan, so the lowest matching index wins, and -1
            // stands for no match.
            const int32_t first = grid.firstMatch(x, z, reach, [&](int32_t i) {
                return accepts(units[static_cast<size_t>(i)], x, z, reach);
            });
            ASSERT_EQ(first, scan.empty() ? -1 : scan.front()) << s.name << " query " << q;
            // Checked in one direction only. The grid may say that something is near when the
            // exact test finds nothing, but it must not deny a unit the scan accepts.
            if (!scan.empty()) {
                ASSERT_TRUE(grid.anyNear(x, z, reach)) << s.name << " query " << q;
            }
        }
    }
}

// The range query of the searches: a horizontal distance and a label filter. Labels name a side
// (some units carry none, which every filter passes); the result must be the scan's, also after
// moves the grid was told of.
TEST_P(UnitGridTest, RangeQueriesOfferWhatTheScanFindsByDistanceAndLabel) {
    const Scenario& s = GetParam();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> around(-s.spread, s.spread);
    std::uniform_real_distribution<double> unit01(0, 1);
    // Side 9 plays the unit without a label here. It is turned into kNoTag, so the label filter
    // must not be able to exclude it.
    auto labelOf = [](const Unit& u) { return u.side == 9 ? UnitGrid::kNoTag : u.side; };
    for (int world = 0; world < 4; ++world) {
        std::vector<Unit> units(static_cast<size_t>(s.units));
        for (Unit& u : units) {
            u.x = s.centre + around(rng);
            u.z = s.centre + around(rng);
            u.radius = s.radius * unit01(rng);
            // Gives sides 0 to 3, or 8 to 11 for about one unit in ten. Of the shifted ones, 1 + 8
            // = 9 becomes the unlabelled side, while 8, 10 and 11 carry labels that no query below
            // asks for.
            u.side = static_cast<int32_t>(rng() % 4) + (unit01(rng) < 0.1 ? 9 - 1 : 0);
            u.destroyed = unit01(rng) < 0.1 ? 1 : 0;
            if (s.oddities && unit01(rng) < 0.05)
                u.z = std::numeric_limits<double>::quiet_NaN();
        }
        UnitGrid grid;
        grid.build(
            units, kept, [](const Unit& u) { return u.radius; }, 16, labelOf);
        // Odd worlds move units after the build and even ones query the grid as built, so both
        // states face the same checks.
        if (world % 2 == 1) {
            for (size_t i = 0; i < units.size(); i += 3) {
                // Shifts every third unit by up to 40 each way. The new x is left unwrapped while
                // z is wrapped, so the grid is told of both kinds of position.
                units[i].x += 40 * (unit01(rng) * 2 - 1);
                units[i].z = sim::wrapCoord(units[i].z + 40 * (unit01(rng) * 2 - 1));
                // Called after the new coordinates are stored, because the grid is handed the unit
                // itself. It is also called for units the filter left out of the build, such as
                // index 3, and these must not enter the grid that way.
                grid.moved(units[i], static_cast<int32_t>(i));
            }
        }
        for (int q = 0; q < 300; ++q) {
            const double x = s.centre + around(rng) * 1.1;
            const double z = s.centre + around(rng) * 1.1;
            const double reach = s.reach * unit01(rng);
            const int32_t wantedSide = q % 4;
            // The exact test here is a circle around the query, widened by the unit's radius. Side
            // 9 passes whatever side is wanted, matching the rule for unlabelled units, and a NaN
            // coordinate makes the distance NaN and fails.
            auto within = [&](const Unit& u) {
                const double d = std::hypot(sim::wrapDelta(x, u.x), sim::wrapDelta(z, u.z));
                return d <= reach + u.radius && (u.side == wantedSide || u.side == 9);
            };
            std::vector<int32_t> scan, offered;
            for (size_t i = 0; i < units.size(); ++i)
                if (kept(units[i], static_cast<int32_t>(i)) && within(units[i]))
                    scan.push_back(static_cast<int32_t>(i));
            // The label filter sees labels, not units, and the visitor returns nothing, so this
            // query cannot be stopped early. What it offers may still lie out of range, hence the
            // second test inside.
            grid.forEachInRange(
                x, z, reach, [&](int32_t side) { return side == wantedSide; },
                [&](int32_t i) {
                    if (within(units[static_cast<size_t>(i)]))
                        offered.push_back(i);
                });
            // This query is not held to list order, so the result is sorted before the comparison.
            // A unit offered twice would still show, as the scan holds each index once.
            std::sort(offered.begin(), offered.end());
            ASSERT_EQ(offered, scan) << s.name << " world " << world << " query " << q;
        }
    }
}

// Units moved after the build, some across the seam or off the torus, are still offered once the
// grid has been told of each move.
TEST_P(UnitGridTest, FollowsUnitsMovedSinceTheBuild) {
    const Scenario& s = GetParam();
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> around(-s.spread, s.spread);
    std::uniform_real_distribution<double> unit01(0, 1);
    for (int world = 0; world < 4; ++world) {
        std::vector<Unit> units(static_cast<size_t>(s.units));
        for (Unit& u : units) {
            u.x = sim::wrapCoord(s.centre + around(rng));
            u.z = sim::wrapCoord(s.centre + around(rng));
            u.radius = s.radius * unit01(rng);
        }
        UnitGrid grid;
        grid.build(units, kept, [](const Unit& u) { return u.radius; });
        for (size_t i = 0; i < units.size(); ++i) {
            Unit& u = units[i];
            // One draw decides the unit's fate: below 0.3 it stays put, up to 0.95 it moves by at
            // most 2 along each axis, and above that by at most 60. Small and large moves are thus
            // both covered.
            const double r = unit01(rng);
            if (r < 0.3)
                continue;
            const double step = r < 0.95 ? 2.0 : 60.0;
            u.x = sim::wrapCoord(u.x + step * (unit01(rng) * 2 - 1));
            u.z += step * (unit01(rng) * 2 - 1);  // not always wrapped
            // These units had a sound position when the grid was built and lose it later, so the
            // grid must cope with a NaN arriving through a move.
            if (s.oddities && r > 0.99)
                u.x = std::numeric_limits<double>::quiet_NaN();
            // Reported once for each unit that changed. Units skipped above kept their
            // coordinates, so the grid's knowledge of them is still right.
            grid.moved(u, static_cast<int32_t>(i));
        }
        for (int q = 0; q < 300; ++q) {
            const double x = s.centre + around(rng) * 1.1;
            const double z = s.centre + around(rng) * 1.1;
            const double reach = q % 3 == 0 ? 0.0 : s.reach * unit01(rng);
            std::vector<int32_t> scan;
            for (size_t i = 0; i < units.size(); ++i)
                if (kept(units[i], static_cast<int32_t>(i)) && accepts(units[i], x, z, reach))
                    scan.push_back(static_cast<int32_t>(i));
            std::vector<int32_t> offered;
            grid.forEachNear(x, z, reach, [&](int32_t i) {
                if (accepts(units[static_cast<size_t>(i)], x, z, reach))
                    offered.push_back(i);
                return false;
            });
            ASSERT_EQ(offered, scan) << s.name << " world " << world << " query " << q;
            // A grid that forgot a moved unit could wrongly answer that nothing is near, so the
            // quick check is repeated after the moves.
            if (!scan.empty()) {
                ASSERT_TRUE(grid.anyNear(x, z, reach)) << s.name << " query " << q;
            }
        }
    }
}

// One grid rebuilt over layouts of different sizes and places, as the World rebuilds its grids
// each step: nothing of an earlier build may be offered or lost by a later one.
TEST_P(UnitGridTest, ARebuiltGridHoldsOnlyTheNewLayout) {
    const Scenario& s = GetParam();
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> around(-s.spread, s.spread);
    std::uniform_real_distribution<double> unit01(0, 1);
    auto labelOf = [](const Unit& u) { return u.side; };
    // Declared outside the loop on purpose: each round builds over whatever the previous one left
    // in the same object.
    UnitGrid grid;
    // The same count twice keeps the grid's cells; a third or a double of it changes them.
    const int counts[] = {s.units, s.units, s.units / 3, s.units / 3, s.units * 2, s.units, 1, 0};
    // With 300 units the rounds hold 300, 300, 100, 100, 600, 300, 1 and 0. The last round leaves
    // an empty list, and the grid must then offer nothing although it was full before.
    for (size_t round = 0; round < std::size(counts); ++round) {
        // Every other layout moves the block by a random offset, across the seam for some.
        const double cx = s.centre + (round % 2 ? 65536.0 * unit01(rng) : 0.0);
        // Even rounds return to the scenario's own centre and odd ones go elsewhere, so cells
        // filled in one round are often empty in the next.
        const double cz = s.centre + (round % 2 ? 65536.0 * unit01(rng) : 0.0);
        std::vector<Unit> units(static_cast<size_t>(counts[round]));
        for (Unit& u : units) {
            u.x = sim::wrapCoord(cx + around(rng));
            u.z = sim::wrapCoord(cz + around(rng));
            u.radius = s.radius * unit01(rng);
            u.side = static_cast<int32_t>(rng() % 3);
            u.destroyed = unit01(rng) < 0.1 ? 1 : 0;
            if (s.oddities && unit01(rng) < 0.05)
                u.x = rng() % 2 ? std::numeric_limits<double>::quiet_NaN() : 5e12;
        }
        grid.build(
            units, kept, [](const Unit& u) { return u.radius; }, 16, labelOf);
        for (int q = 0; q < 300; ++q) {
            // Queries over the new block and over the old one.
            const bool here = q % 2 == 0;
            // Asking around the old centre as well catches entries left from an earlier round,
            // which queries over the new block alone could miss.
            const double x = (here ? cx : s.centre) + around(rng) * 1.1;
            const double z = (here ? cz : s.centre) + around(rng) * 1.1;
            const double reach = q % 3 == 0 ? 0.0 : s.reach * unit01(rng);
            const int32_t side = q % 3;
            // Two reference lists for the same query: scan uses the box test without labels,
            // ranged the circle test for one side. They generally differ, so each grid query is
            // compared with its own.
            std::vector<int32_t> scan, ranged;
            for (size_t i = 0; i < units.size(); ++i) {
                const Unit& u = units[i];
                if (!kept(u, static_cast<int32_t>(i)))
                    continue;
                if (accepts(u, x, z, reach))
                    scan.push_back(static_cast<int32_t>(i));
                if (u.side == side &&
                    std::hypot(sim::wrapDelta(x, u.x), sim::wrapDelta(z, u.z)) <= reach + u.radius)
                    ranged.push_back(static_cast<int32_t>(i));
            }
            std::vector<int32_t> offered, offeredInRange;
            grid.forEachNear(x, z, reach, [&](int32_t i) {
                // The expectation records a stale index but does not stop the visitor, so the
                // bounds are tested again before the list is indexed.
                EXPECT_LT(static_cast<size_t>(i), units.size()) << "a unit of an earlier build";
                if (static_cast<size_t>(i) < units.size() &&
                    accepts(units[static_cast<size_t>(i)], x, z, reach))
                    offered.push_back(i);
                return false;
            });
            grid.forEachInRange(
                x, z, reach, [&](int32_t label) { return label == side; },
                [&](int32_t i) {
                    // On failure this leaves only the visitor, not the test, which is enough to
                    // keep the index below from running past the list.
                    ASSERT_LT(static_cast<size_t>(i), units.size()) << "a unit of an earlier build";
                    const Unit& u = units[static_cast<size_t>(i)];
                    if (u.side == side && std::hypot(sim::wrapDelta(x, u.x),
                                                     sim::wrapDelta(z, u.z)) <= reach + u.radius)
                        offeredInRange.push_back(i);
                });
            std::sort(offeredInRange.begin(), offeredInRange.end());
            ASSERT_EQ(offered, scan) << s.name << " round " << round << " query " << q;
            ASSERT_EQ(offeredInRange, ranged) << s.name << " round " << round << " query " << q;
            if (!scan.empty()) {
                ASSERT_TRUE(grid.anyNear(x, z, reach)) << s.name << " round " << round;
            }
        }
    }
}

// The outward walk of a nearest search: whenever it reports a bound, every unit in range not yet
// visited lies farther than the bound along x or z, also for units moved since the build; walked
// to the end it visits what a range query visits.
TEST_P(UnitGridTest, TheOutwardWalkLeavesOnlyFartherUnits) {
    const Scenario& s = GetParam();
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> around(-s.spread, s.spread);
    std::uniform_real_distribution<double> unit01(0, 1);
    auto labelOf = [](const Unit& u) { return u.side; };
    for (int world = 0; world < 4; ++world) {
        std::vector<Unit> units(static_cast<size_t>(s.units));
        for (Unit& u : units) {
            u.x = sim::wrapCoord(s.centre + around(rng));
            u.z = sim::wrapCoord(s.centre + around(rng));
            u.radius = s.radius * unit01(rng);
            u.side = static_cast<int32_t>(rng() % 2);
            if (s.oddities && unit01(rng) < 0.05)
                u.z = rng() % 2 ? std::numeric_limits<double>::quiet_NaN() : 7e12;
        }
        UnitGrid grid;
        grid.build(
            units, kept, [](const Unit& u) { return u.radius; }, 64, labelOf);
        if (world % 2 == 1) {
            // Half of the units move by up to 50 along each axis, and z may end up off the torus.
            // The bound reported by the walk must hold for their new positions, not for those at
            // the build.
            for (size_t i = 0; i < units.size(); i += 2) {
                units[i].x = sim::wrapCoord(units[i].x + 50 * (unit01(rng) * 2 - 1));
                units[i].z += 50 * (unit01(rng) * 2 - 1);
                grid.moved(units[i], static_cast<int32_t>(i));
            }
        }
        for (int q = 0; q < 200; ++q) {
            const double x = s.centre + around(rng) * 1.1;
            const double z = s.centre + around(rng) * 1.1;
            const double reach = s.reach * unit01(rng);
            const int32_t side = q % 2;
            auto inRange = [&](const Unit& u) {
                return std::hypot(sim::wrapDelta(x, u.x), sim::wrapDelta(z, u.z)) <=
                       reach + u.radius;
            };
            // The full answer is worked out before the walk, because the bound callback needs it
            // to know which units are still owed.
            std::vector<int32_t> ranged, visited;
            for (size_t i = 0; i < units.size(); ++i)
                if (kept(units[i], static_cast<int32_t>(i)) && units[i].side == side &&
                    inRange(units[i]))
                    ranged.push_back(static_cast<int32_t>(i));
            // Marks each index the walk hands out, even those that fail the exact test, whereas
            // visited keeps those that pass. The marks also reveal a unit handed out twice.
            std::vector<bool> seen(units.size(), false);
            // The walk alternates between two callbacks: one receives candidates, the other a
            // bound, and the second one's result says whether to stop. The marks set by the first
            // are what the second checks, so both share the state above.
            const bool ended = grid.forEachInRangeOutward(
                x, z, reach, [&](int32_t label) { return label == side; },
                [&](int32_t i) {
                    ASSERT_FALSE(seen[static_cast<size_t>(i)]) << "visited twice: " << i;
                    seen[static_cast<size_t>(i)] = true;
                    const Unit& u = units[static_cast<size_t>(i)];
                    if (u.side == side && inRange(u))
                        visited.push_back(i);
                },
                [&](double bound) {
                    // Units already handed out may lie at any distance; the bound makes a promise
                    // only about those in range that are still to come.
                    for (const int32_t i : ranged) {
                        if (seen[static_cast<size_t>(i)])
                            continue;
                        const Unit& u = units[static_cast<size_t>(i)];
                        // The larger of the two axis offsets. A unit 30 away along x and 40 along
                        // z gives 40, while its distance is 50, so a bound below this offset is
                        // below the distance too, and a nearest search may rely on it to stop.
                        const double off = std::max(std::fabs(sim::wrapDelta(x, u.x)),
                                                    std::fabs(sim::wrapDelta(z, u.z)));
                        EXPECT_GT(off, bound) << s.name << " world " << world << " query " << q
                                              << " unit " << i << " left behind";
                    }
                    // Never asks to stop, so the walk runs through the whole range and must report
                    // below that it was not cut short.
                    return false;
                });
            EXPECT_FALSE(ended);
            std::sort(visited.begin(), visited.end());
            ASSERT_EQ(visited, ranged) << s.name << " world " << world << " query " << q;
        }
    }
}

// Points that are not units (flares and chaff), labelled by kind: a range query with a label
// filter offers what a scan of the list finds within the distance.
TEST_P(UnitGridTest, PointsOfferWhatTheScanFindsByDistanceAndLabel) {
    const Scenario& s = GetParam();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> around(-s.spread, s.spread);
    std::uniform_real_distribution<double> unit01(0, 1);
    // A list element that is not a Unit. The grid learns of it solely through the callback given
    // to buildPoints.
    struct Point {
        double x, z;
        int32_t kind;
        bool kept;
    };
    // Shared by the four rounds, whose lists shrink: 300 units give 300, 150, 100 and 75 points.
    // Leftovers of a longer list would fail the index check in the visitor.
    UnitGrid grid;
    for (int round = 0; round < 4; ++round) {
        std::vector<Point> points(static_cast<size_t>(s.units / (round + 1)));
        for (Point& p : points) {
            p.x = s.centre + around(rng);
            p.z = s.centre + around(rng);
            // Positions are not always wrapped by their writers.
            if (unit01(rng) < 0.1)
                p.z -= 65536.0;
            // Kinds are 0 to 2, or -9 to -7 for about one point in ten. The negative ones become
            // unlabelled in the grid, so it may offer them to any query, and the exact test then
            // drops them.
            p.kind = static_cast<int32_t>(rng() % 3) - (unit01(rng) < 0.1 ? 9 : 0);
            p.kept = unit01(rng) < 0.9;
            if (s.oddities && unit01(rng) < 0.05) {
                const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(), -2e12};
                (rng() % 2 ? p.x : p.z) = odd[rng() % 3];
            }
        }
        // The callback fills in position and label for an index and returns whether the point
        // belongs in the grid at all. Points have no radius; the last argument is the largest
        // reach the queries below will use.
        grid.buildPoints(
            points.size(),
            [&](size_t i, double& x, double& z, int32_t& tag) {
                x = points[i].x;
                z = points[i].z;
                tag = points[i].kind >= 0 ? points[i].kind : UnitGrid::kNoTag;
                return points[i].kept;
            },
            s.reach);
        for (int q = 0; q < 300; ++q) {
            const double x = s.centre + around(rng) * 1.1;
            const double z = s.centre + around(rng) * 1.1;
            // Stays within the reach given to buildPoints, so the queries keep to what the grid
            // was built for.
            const double reach = s.reach * unit01(rng);
            const int32_t kind = q % 3;
            auto within = [&](const Point& p) {
                return p.kept && p.kind == kind &&
                       std::hypot(sim::wrapDelta(x, p.x), sim::wrapDelta(z, p.z)) <= reach;
            };
            std::vector<int32_t> scan, offered;
            for (size_t i = 0; i < points.size(); ++i)
                if (within(points[i]))
                    scan.push_back(static_cast<int32_t>(i));
            grid.forEachInRange(
                x, z, reach, [&](int32_t label) { return label == kind; },
                [&](int32_t i) {
                    ASSERT_LT(static_cast<size_t>(i), points.size());
                    if (within(points[static_cast<size_t>(i)]))
                        offered.push_back(i);
                });
            std::sort(offered.begin(), offered.end());
            ASSERT_EQ(offered, scan) << s.name << " round " << round << " query " << q;
        }
    }
}

TEST(UnitGrid, StopsAtTheFirstVisitThatSaysSo) {
    // Six units share one spot, so all but index 3, which the filter drops, are candidates for the
    // same query.
    std::vector<Unit> units(6);
    for (Unit& u : units)
        u.x = u.z = 100;
    UnitGrid grid;
    grid.build(units, kept, [](const Unit& u) { return u.radius; });
    std::vector<int32_t> seen;
    // The visitor accepts index 2 and the walk must end right there, returning true, so 4 and 5
    // are not seen.
    EXPECT_TRUE(grid.forEachNear(100, 100, 0, [&](int32_t i) {
        seen.push_back(i);
        return i == 2;
    }));
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2}));
    // This visitor would stop at its first candidate, so a result of false shows that none was
    // offered.
    EXPECT_FALSE(grid.forEachNear(5000, 5000, 0, [](int32_t) { return true; }));
    EXPECT_FALSE(grid.anyNear(5000, 5000, 0));
    // A NaN reach cannot be compared with anything, and the answer falls on the side of true,
    // although the units are 4900 away on both axes.
    EXPECT_TRUE(grid.anyNear(5000, 5000, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(UnitGrid().anyNear(100, 100, 0)) << "empty grid";
}

// A unit exactly at the edge of a query's reach, on either side of the seam and along the axes
// and diagonals, is near, from the reach of a point up to past a bullet's half step.
TEST(UnitGrid, UnitsAtTheEdgeOfTheReachAreNear) {
    // The second and third places lie within a unit of the seam on both axes, so units placed
    // around them fall on the far side of it.
    const struct {
        double x, z;  // of the query
    } places[] = {{30000.25, 1234.5}, {65535.75, 0.25}, {0.125, 65535.5}, {4096, 8192}};
    const double reaches[] = {0, 1.5, 3.75, 7.9375, 8, 8.5, 40};
    const double radii[] = {0, 2, 15, 70};
    const struct {
        double dx, dz;
    } directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const auto& p : places) {
        for (const double reach : reaches) {
            for (const double radius : radii) {
                // Puts each unit exactly on the edge of the box. With reach 1.5 and radius 2 a
                // diagonal one sits at 3.5 along both axes, almost 5 away in a straight line, yet
                // must still count as near.
                const double r = reach + radius;
                std::vector<Unit> units;
                for (const auto& d : directions) {
                    Unit u;
                    u.x = sim::wrapCoord(p.x + d.dx * r);
                    u.z = sim::wrapCoord(p.z + d.dz * r);
                    u.radius = radius;
                    units.push_back(u);
                }
                // Each unit alone, then all of them with a far one.
                for (size_t only = 0; only <= units.size(); ++only) {
                    // The loop runs one past the last unit, and that extra round keeps the full
                    // list. There the filter drops index 3, but alone the same unit has index 0
                    // and is tested.
                    std::vector<Unit> layout = units;
                    if (only < units.size())
                        layout = {units[only]};
                    Unit far;
                    far.x = sim::wrapCoord(p.x + 20000);
                    far.z = p.z;
                    layout.push_back(far);
                    UnitGrid grid;
                    grid.build(layout, kept, [](const Unit& u) { return u.radius; });
                    EXPECT_TRUE(grid.anyNear(p.x, p.z, reach))
                        << "query " << p.x << ", " << p.z << " reach " << reach << " radius "
                        << radius << " unit " << only;
                    // A query of a few cells far from every unit finds nothing there (a wider
                    // one may cover the whole of a small grid).
                    if (reach <= 8.5) {
                        // Even with reach 8.5 and radius 70 the units lie at most 78.5 from the
                        // place along z, so the closest centre is still 29921.5 away from this
                        // query.
                        EXPECT_FALSE(grid.anyNear(p.x, p.z + 30000, reach))
                            << "nothing there: " << p.x << ", " << p.z << " reach " << reach
                            << " radius " << radius << " unit " << only;
                    }
                }
            }
        }
    }
}

// The values follow the field order of Scenario. Three blocks cross the seam: the one around 0,
// and those at 65000 and 65500, whose spread carries them past 65536. The sparse world has a
// spread of half a period and so covers the whole torus.
INSTANTIATE_TEST_SUITE_P(
    Worlds, UnitGridTest,
    ::testing::Values(Scenario{"dense block", 32768, 150, 3, 0, false, 300},
                      Scenario{"across the seam", 0, 400, 12, 48, false, 400},
                      Scenario{"wide searches", 20000, 3000, 4, 3000, false, 300},
                      Scenario{"huge boxes", 65000, 2000, 6000, 500, false, 200},
                      Scenario{"broken values", 65500, 300, 5, 100, true, 300},
                      Scenario{"sparse world", 32768, 32768, 2, 480, false, 500}),
    [](const ::testing::TestParamInfo<Scenario>& info) {
        // GoogleTest does not accept spaces in parameter names, so "dense block" becomes
        // "dense_block".
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ')
                c = '_';
        return n;
    });

}  // namespace

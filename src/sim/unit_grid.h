// A uniform grid over the torus holding unit indices, so that "which units lie near this point"
// costs the units of a few cells instead of every unit. It only narrows the candidates: callers
// still run their exact test on each, and candidates come in ascending unit index, the order of a
// full scan of the list, so that "first hit wins", ties of a nearest search and random draws per
// candidate give the same results as the scan.
//
// The grid holds the positions of the build; it is rebuilt for each phase of the step in which
// unit positions stay fixed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/torus.h"
#include "sim/unit.h"

namespace sim {

class UnitGrid {
public:
    // Indexes the units for which keep(unit, index) holds. reachOf(unit) is how far (in x and z)
    // from its position a unit may still be found by a query point, e.g. its box half-size; it is
    // added to every query's own reach. minCell is the smallest cell size wanted (wu).
    template <class Keep, class Reach>
    void build(const std::vector<Unit>& units, Keep&& keep, Reach&& reachOf, double minCell = 16) {
        build(units, keep, reachOf, minCell, [](const Unit&) { return kNoTag; });
    }
    // As build, each unit also labelled with tagOf(unit), a value that must not change before
    // the next build (e.g. side and category); forEachInRange passes over units by their label.
    template <class Keep, class Reach, class Tag>
    void build(const std::vector<Unit>& units, Keep&& keep, Reach&& reachOf, double minCell,
               Tag&& tagOf);

    // As build, for count points that are not units (reach 0): pointOf(i, x, z, tag) sets the
    // position and label of point i and returns whether it is indexed.
    template <class Point>
    void buildPoints(size_t count, Point&& pointOf, double minCell = 16);

    // A label that every filter of forEachInRange lets through.
    static constexpr int32_t kNoTag = -1;

    // Visits, in no set order, every indexed unit whose position may lie within reach + its own
    // reach of (x, z) in x and z, the short way round. For tests without side effects, where the
    // caller picks the result by index itself.
    template <class Visit>
    void forEachCandidate(double x, double z, double reach, Visit&& visit) const;

    // As forEachCandidate for callers whose test is a distance (horizontal or in space) of at
    // most reach: candidates lie within reach + their own reach of (x, z) the short way round,
    // and those with a label other than kNoTag that want(label) refuses are left out. Others may
    // be visited too: visit still makes the whole test.
    template <class Want, class Visit>
    void forEachInRange(double x, double z, double reach, Want&& want, Visit&& visit) const;

    // As forEachCandidate, in ascending index order, until visit(index) returns true. Returns
    // whether a visit did. Not reentrant: visit must not query the same grid.
    template <class Visit>
    bool forEachNear(double x, double z, double reach, Visit&& visit) const;

    // The lowest candidate index for which accept(index) holds, −1 for none: the first hit of a
    // scan of the list. accept must have no side effects.
    template <class Accept>
    int32_t firstMatch(double x, double z, double reach, Accept&& accept) const;

    // False only when no indexed unit can lie within reach + its own reach of (x, z): a cheap
    // test before a batch of queries near the point, none of which could then find anything.
    bool anyNear(double x, double z, double reach) const;

    // Tells the grid that the unit may have moved since the build: every later query reaches as
    // much farther as it did, so that nothing is missed until the next build.
    void moved(const Unit& u, int32_t index);

    // Between build and release the World's searches go through the grid.
    bool live() const { return live_; }
    void release() { live_ = false; }

    size_t size() const { return all_.size(); }

private:
    // Coordinates beyond this are not wrapped exactly enough to be binned; such units are
    // offered to every query.
    static constexpr double kCoordLimit = 1099511627776.0;  // 2^40
    // A unit reaching farther than this is offered to every query, so one huge box does not
    // make every cell huge.
    static constexpr double kReachLimit = 4096.0;
    // Covers the rounding between a wrapped difference and the difference of binned coordinates.
    static constexpr double kMargin = 1.0;

    void finish(double minCell);
    // The cells a query covers along one axis, and the query's wrapped coordinate there; false
    // when the axis cannot be narrowed (every cell is covered).
    bool columns(double v, double reach, int64_t& first, int64_t& count, double& wrapped) const {
        first = 0;
        count = int64_t{1} << shift_;
        if (!(std::fabs(v) < kCoordLimit) || !(std::fabs(reach) < kWorldSize))
            return false;
        // Most callers pass wrapped coordinates already.
        const double w = v >= 0 && v < kWorldSize ? v : wrapCoord(v);
        const int64_t lo = floorSmall((w - reach) * inverseCell_);
        const int64_t hi = floorSmall((w + reach) * inverseCell_);
        if (hi - lo + 1 >= count)
            return false;
        first = lo;
        count = hi - lo + 1;
        wrapped = w;
        return true;
    }
    // floor for values within a few worlds of the origin, without a library call.
    static int64_t floorSmall(double v) {
        const auto t = static_cast<int64_t>(v);
        return static_cast<double>(t) > v ? t - 1 : t;
    }
    // Farther than reach from w the short way round, judged on the stored coordinate.
    static bool beyond(double w, float stored, double reach) {
        double d = std::fabs(w - static_cast<double>(stored));
        if (d > kHalfWorld)
            d = kWorldSize - d;
        return d > reach;
    }
    // Whether a unit lies in the cell (col, row) of the finer presence map: columns and rows
    // taken modulo its side, which is a multiple of the grid's.
    bool present(int64_t col, int64_t row) const {
        const int64_t mask = (int64_t{1} << presenceShift_) - 1;
        return (presence_[presenceWord(col & mask, row & mask)] >> presenceBit(col, row)) & 1;
    }
    // Each word of the presence map holds a block of 8 × 8 cells, so that the few cells of a
    // small query mostly share one word. Columns and rows already taken modulo the side.
    size_t presenceWord(int64_t col, int64_t row) const {
        return static_cast<size_t>(((col >> 3) << (presenceShift_ - 3)) | (row >> 3));
    }
    static int64_t presenceBit(int64_t col, int64_t row) { return ((col & 7) << 3) | (row & 7); }

    struct Entry {
        int32_t index;
        double x, z;
        int32_t tag;
        uint32_t cell = 0;
    };
    // A binned unit as the cells list it: the coordinates narrow the candidates of cells shared
    // with units a multiple of the grid's span away without touching the unit list. Floats are
    // close enough: the margin of every query covers their rounding many times over.
    struct Item {
        int32_t index;
        float x, z;
        int32_t tag;
    };
    std::vector<Entry> entries_;      // binned units, ascending index
    std::vector<int32_t> all_;        // every indexed unit, ascending
    std::vector<int32_t> always_;     // units offered to every query, ascending
    // The items of each cell, empty for a cell without units.
    struct Range {
        int32_t begin, end;
    };
    std::vector<Range> ranges_;
    std::vector<uint32_t> occupied_;     // cells with units, as the build met them
    std::vector<uint32_t> presenceSet_;  // words of the presence map the build set
    // One bit per cell of a map of the same cell size spanning more of the world than the grid,
    // so that cells the grid shares between distant units are told apart: most point queries
    // end here, in a table that stays in the cache.
    std::vector<uint64_t> presence_;
    std::vector<Item> items_;       // binned units by cell, ascending index within a cell
    std::vector<int32_t> entryOf_;  // entry of each unit index, −1 when not binned
    mutable std::vector<int32_t> scratch_;
    double cellSize_ = 16;
    double inverseCell_ = 1.0 / 16;
    double maxReach_ = 0;
    double drift_ = 0;  // farthest a binned unit has moved since the build
    bool live_ = false;
    int32_t shift_ = 0;          // log2 of the cells along one side
    int32_t presenceShift_ = 0;  // log2 of the presence map's cells along one side
};

template <class Keep, class Reach, class Tag>
void UnitGrid::build(const std::vector<Unit>& units, Keep&& keep, Reach&& reachOf, double minCell,
                     Tag&& tagOf) {
    entries_.clear();
    all_.clear();
    always_.clear();
    entryOf_.assign(units.size(), -1);
    maxReach_ = 0;
    drift_ = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        const auto index = static_cast<int32_t>(i);
        if (!keep(u, index))
            continue;
        all_.push_back(index);
        const double reach = reachOf(u);
        if (!(std::fabs(u.x) < kCoordLimit) || !(std::fabs(u.z) < kCoordLimit) ||
            !(reach <= kReachLimit)) {
            // Also NaN reach and positions: the exact test decides for them.
            always_.push_back(index);
            continue;
        }
        const double r = std::max(0.0, reach);
        entryOf_[i] = static_cast<int32_t>(entries_.size());
        entries_.push_back({index, wrapCoord(u.x), wrapCoord(u.z), tagOf(u)});
        maxReach_ = std::max(maxReach_, r);
    }
    finish(minCell);
}

template <class Point>
void UnitGrid::buildPoints(size_t count, Point&& pointOf, double minCell) {
    entries_.clear();
    all_.clear();
    always_.clear();
    entryOf_.assign(count, -1);
    maxReach_ = 0;
    drift_ = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto index = static_cast<int32_t>(i);
        double x = 0, z = 0;
        int32_t tag = kNoTag;
        if (!pointOf(i, x, z, tag))
            continue;
        all_.push_back(index);
        if (!(std::fabs(x) < kCoordLimit) || !(std::fabs(z) < kCoordLimit)) {
            always_.push_back(index);
            continue;
        }
        entryOf_[i] = static_cast<int32_t>(entries_.size());
        entries_.push_back({index, wrapCoord(x), wrapCoord(z), tag});
    }
    finish(minCell);
}

template <class Visit>
void UnitGrid::forEachCandidate(double x, double z, double reach, Visit&& visit) const {
    const double r = reach + maxReach_ + drift_ + kMargin;
    int64_t cx = 0, nx = 0, cz = 0, nz = 0;
    double wx = 0, wz = 0;
    const bool binnedX = columns(x, r, cx, nx, wx);
    const bool binnedZ = columns(z, r, cz, nz, wz);
    if (!binnedX && !binnedZ) {
        for (int32_t i : all_)
            visit(i);
        return;
    }
    const int64_t mask = (int64_t{1} << shift_) - 1;
    const bool both = binnedX && binnedZ;
    for (int64_t a = 0; a < nx; ++a) {
        const int64_t col = (cx + a) & mask;
        for (int64_t b = 0; b < nz; ++b) {
            if (both && !present(cx + a, cz + b))
                continue;
            const auto cell = static_cast<size_t>((col << shift_) | ((cz + b) & mask));
            const Range range = ranges_[cell];
            for (auto k = static_cast<size_t>(range.begin); k < static_cast<size_t>(range.end);
                 ++k) {
                const Item& it = items_[k];
                if ((binnedX && beyond(wx, it.x, r)) || (binnedZ && beyond(wz, it.z, r)))
                    continue;
                visit(it.index);
            }
        }
    }
    for (int32_t i : always_)
        visit(i);
}

template <class Want, class Visit>
void UnitGrid::forEachInRange(double x, double z, double reach, Want&& want, Visit&& visit) const {
    // The drift bounds a move in x and in z: along the diagonal it is up to √2 times longer.
    const double r = reach + maxReach_ + 2 * drift_ + kMargin;
    int64_t cx = 0, nx = 0, cz = 0, nz = 0;
    double wx = 0, wz = 0;
    if (!columns(x, r, cx, nx, wx) || !columns(z, r, cz, nz, wz)) {
        forEachCandidate(x, z, reach, visit);
        return;
    }
    const double rr = r * r;
    const int64_t mask = (int64_t{1} << shift_) - 1;
    for (int64_t a = 0; a < nx; ++a) {
        const int64_t col = (cx + a) & mask;
        for (int64_t b = 0; b < nz; ++b) {
            if (!present(cx + a, cz + b))
                continue;
            const auto cell = static_cast<size_t>((col << shift_) | ((cz + b) & mask));
            const Range range = ranges_[cell];
            for (auto k = static_cast<size_t>(range.begin); k < static_cast<size_t>(range.end);
                 ++k) {
                const Item& it = items_[k];
                double dx = std::fabs(wx - static_cast<double>(it.x));
                double dz = std::fabs(wz - static_cast<double>(it.z));
                if (dx > kHalfWorld)
                    dx = kWorldSize - dx;
                if (dz > kHalfWorld)
                    dz = kWorldSize - dz;
                if (dx * dx + dz * dz > rr || (it.tag != kNoTag && !want(it.tag)))
                    continue;
                visit(it.index);
            }
        }
    }
    for (int32_t i : always_)
        visit(i);
}

template <class Visit>
bool UnitGrid::forEachNear(double x, double z, double reach, Visit&& visit) const {
    std::vector<int32_t>& c = scratch_;
    c.clear();
    forEachCandidate(x, z, reach, [&c](int32_t i) { c.push_back(i); });
    std::sort(c.begin(), c.end());
    // The visitor may append to the World's lists, never to this grid, so the scratch stays.
    for (size_t k = 0; k < c.size(); ++k)
        if (visit(c[k]))
            return true;
    return false;
}

template <class Accept>
int32_t UnitGrid::firstMatch(double x, double z, double reach, Accept&& accept) const {
    int32_t best = -1;
    forEachCandidate(x, z, reach, [&](int32_t i) {
        if ((best < 0 || i < best) && accept(i))
            best = i;
    });
    return best;
}

}  // namespace sim

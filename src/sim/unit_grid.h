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

    // As forEachInRange, the cells taken in square rings outward from the one of (x, z), for
    // searches of the nearest: after each ring but the last, ringDone(bound) is told a distance
    // such that every unit left to visit lies farther than it from (x, z) along x or z (however
    // it moved since the build), and the walk ends when ringDone returns true. Units the grid
    // could not bin come first. Returns whether ringDone ended the walk; when it did not, every
    // candidate has been visited.
    template <class Want, class Visit, class RingDone>
    bool forEachInRangeOutward(double x, double z, double reach, Want&& want, Visit&& visit,
                               RingDone&& ringDone) const;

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
    bool anyNear(double x, double z, double reach) const {
        const double r = reach + maxReach_ + drift_ + kMargin;
        // A query no wider than a cell, such as a bullet's step, covers two cells or one along
        // each axis: the bits of the four cells from its lowest corner answer most. (NaN fails
        // the tests of the range.)
        if (r <= pointReach_ && x >= 0 && x < kWorldSize && z >= 0 && z < kWorldSize) {
            const int64_t c = cellFloor((x - r) * inverseCell_);
            const int64_t row = cellFloor((z - r) * inverseCell_);
            if (!cornersPresent(c, row))
                return false;
            return anyItemNear(c, 2, row, 2, x, z, r);
        }
        int64_t cx = 0, nx = 0, cz = 0, nz = 0;
        double wx = 0, wz = 0;
        if (!always_.empty() || !columns(x, r, cx, nx, wx) || !columns(z, r, cz, nz, wz))
            return !all_.empty();
        return anyPresent(cx, nx, cz, nz) && anyItemNear(cx, nx, cz, nz, wx, wz, r);
    }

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

    // Clears the lists of a build over count units or points.
    void startBuild(size_t count);
    // The end of a build: the cells chosen, the old tables cleared, the entries binned.
    void finish(double minCell);
    // Cell size and the cells per side of the grid and of its presence map.
    void chooseCells(double minCell);
    // The tables sized for the cells, or cleared of what the last build set.
    void clearTables();
    // Each entry's cell, the units of each cell counted, the presence map set.
    void countCells();
    // The cells' ranges and their items in ascending unit index.
    void fillCells();
    // Ring k of the cells around the point's cell (px, pz), clipped to columns [cx, ex] and rows
    // [cz, ez]: the columns px ± k whole, the rows pz ± k of the columns between.
    template <class VisitCell>
    static void visitRing(int64_t k, int64_t px, int64_t pz, int64_t cx, int64_t ex, int64_t cz,
                          int64_t ez, VisitCell& visitCell);
    // The items of one cell within r of (wx, wz) along the binned axes, offered to visit.
    template <class Visit>
    void visitCandidates(size_t cell, bool binnedX, bool binnedZ, double wx, double wz, double r,
                         Visit& visit) const;
    // The cells a query covers along one axis, and the query's wrapped coordinate there; false
    // when the axis cannot be narrowed (every cell is covered).
    bool columns(double v, double reach, int64_t& first, int64_t& count, double& wrapped) const {
        first = 0;
        count = int64_t{1} << shift_;
        if (!(std::fabs(v) < kCoordLimit) || !(std::fabs(reach) < kWorldSize))
            return false;
        // Most callers pass wrapped coordinates already.
        const double w = v >= 0 && v < kWorldSize ? v : wrapCoord(v);
        const int64_t lo = cellFloor((w - reach) * inverseCell_);
        const int64_t hi = cellFloor((w + reach) * inverseCell_);
        if (hi - lo + 1 >= count)
            return false;
        first = lo;
        count = hi - lo + 1;
        wrapped = w;
        return true;
    }
    // floor of a cell coordinate of a query's end, within a world of the origin (at most 8192
    // cells), as a truncation of a positive value: the sum may round a value within 2^-37 of
    // an integer up to it, which moves the end by far less than every query's margin.
    static int64_t cellFloor(double v) {
        constexpr double kOffset = 16384;
        return static_cast<int64_t>(v + kOffset) - static_cast<int64_t>(kOffset);
    }
    // Farther than reach from w the short way round, judged on the stored coordinate.
    static bool beyond(double w, float stored, double reach) {
        double d = std::fabs(w - static_cast<double>(stored));
        if (d > kHalfWorld)
            d = kWorldSize - d;
        return d > reach;
    }
    // Whether the presence map has a unit in a cell of columns [cx, cx + nx) and rows
    // [cz, cz + nz), taken modulo its side. A query of a bullet's step covers a few cells along
    // each axis: for each column the covered rows are one run of bits of a word, or two.
    bool anyPresent(int64_t cx, int64_t nx, int64_t cz, int64_t nz) const {
        if (presenceShift_ < 6 || nz > 63 || nx > 16)
            return anyPresentWide(cx, nx, cz, nz);
        const int64_t fineMask = (int64_t{1} << presenceShift_) - 1;
        const int32_t strip = presenceShift_ - 6;
        const int64_t row = cz & fineMask;
        const int64_t bit = row & 63, end = bit + nz;
        const size_t word = static_cast<size_t>(row >> 6);
        const size_t next = (word + 1) & ((size_t{1} << strip) - 1);
        const uint64_t first = ((uint64_t{1} << nz) - 1) << bit;
        const uint64_t second = end > 64 ? (uint64_t{1} << (end - 64)) - 1 : 0;
        for (int64_t a = 0; a < nx; ++a) {
            const size_t column = static_cast<size_t>((cx + a) & fineMask) << strip;
            if ((presence_[column | word] & first) || (presence_[column | next] & second))
                return true;
        }
        return false;
    }
    bool anyPresentWide(int64_t cx, int64_t nx, int64_t cz, int64_t nz) const;
    // The units of the cell (col, row) (any column and row) within √rr of (wx, wz) in x and z
    // the short way round and with a label want lets through, offered to visit.
    template <class Want, class Visit>
    void visitInRange(int64_t col, int64_t row, double wx, double wz, double rr, Want& want,
                      Visit& visit) const;
    // The rest of anyNear once the presence map has a unit in a covered cell: a unit of those
    // cells within r of (wx, wz) in x and z.
    bool anyItemNear(int64_t cx, int64_t nx, int64_t cz, int64_t nz, double wx, double wz,
                     double r) const;
    // Whether a unit lies in the cell (col, row) of the finer presence map: columns and rows
    // taken modulo its side, which is a multiple of the grid's.
    bool present(int64_t col, int64_t row) const {
        const int64_t mask = (int64_t{1} << presenceShift_) - 1;
        return (presence_[presenceWord(col & mask, row & mask)] >> presenceBit(row & mask)) & 1;
    }
    // Whether a unit lies in one of the cells (col, row) to (col + 1, row + 1) of a presence map
    // of at least 64 cells along a side; any columns and rows. The two rows mostly share the
    // words of both columns.
    bool cornersPresent(int64_t col, int64_t row) const {
        const int64_t mask = (int64_t{1} << presenceShift_) - 1;
        const int32_t strip = presenceShift_ - 6;
        const auto left = static_cast<size_t>(col & mask) << strip;
        const auto right = static_cast<size_t>((col + 1) & mask) << strip;
        const int64_t r0 = row & mask, bit = r0 & 63;
        const auto word = static_cast<size_t>(r0 >> 6);
        if (bit != 63)
            return ((presence_[left | word] | presence_[right | word]) >> bit) & 3;
        const auto next = static_cast<size_t>(((row + 1) & mask) >> 6);
        return ((presence_[left | word] | presence_[right | word]) >> 63) |
               ((presence_[left | next] | presence_[right | next]) & 1);
    }
    // Each word of the presence map holds 64 rows of one column (a whole column of a smaller
    // map), so that the cells of a query along a column are a run of bits. Columns and rows
    // already taken modulo the side.
    size_t presenceWord(int64_t col, int64_t row) const {
        return static_cast<size_t>((col << std::max(presenceShift_ - 6, 0)) | (row >> 6));
    }
    static int64_t presenceBit(int64_t row) { return row & 63; }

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
    std::vector<Entry> entries_;   // binned units, ascending index
    std::vector<int32_t> all_;     // every indexed unit, ascending
    std::vector<int32_t> always_;  // units offered to every query, ascending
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
    // The widest reach (with the unit reaches and margins) that anyNear answers from the four
    // cells at a query's lowest corner: half a cell, when the presence map is wide enough and
    // every unit is binned; −1 otherwise.
    double pointReach_ = -1;
    bool live_ = false;
    int32_t shift_ = 0;          // log2 of the cells along one side
    int32_t presenceShift_ = 0;  // log2 of the presence map's cells along one side
};

template <class Keep, class Reach, class Tag>
void UnitGrid::build(const std::vector<Unit>& units, Keep&& keep, Reach&& reachOf, double minCell,
                     Tag&& tagOf) {
    startBuild(units.size());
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
    startBuild(count);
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
void UnitGrid::visitCandidates(size_t cell, bool binnedX, bool binnedZ, double wx, double wz,
                               double r, Visit& visit) const {
    const Range range = ranges_[cell];
    for (auto k = static_cast<size_t>(range.begin); k < static_cast<size_t>(range.end); ++k) {
        const Item& it = items_[k];
        if ((binnedX && beyond(wx, it.x, r)) || (binnedZ && beyond(wz, it.z, r)))
            continue;
        visit(it.index);
    }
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
            visitCandidates(cell, binnedX, binnedZ, wx, wz, r, visit);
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
    for (int64_t a = 0; a < nx; ++a)
        for (int64_t b = 0; b < nz; ++b)
            visitInRange(cx + a, cz + b, wx, wz, rr, want, visit);
    for (int32_t i : always_)
        visit(i);
}

template <class Want, class Visit>
void UnitGrid::visitInRange(int64_t col, int64_t row, double wx, double wz, double rr, Want& want,
                            Visit& visit) const {
    if (!present(col, row))
        return;
    const int64_t mask = (int64_t{1} << shift_) - 1;
    const Range range = ranges_[static_cast<size_t>(((col & mask) << shift_) | (row & mask))];
    for (auto k = static_cast<size_t>(range.begin); k < static_cast<size_t>(range.end); ++k) {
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

template <class VisitCell>
void UnitGrid::visitRing(int64_t k, int64_t px, int64_t pz, int64_t cx, int64_t ex, int64_t cz,
                         int64_t ez, VisitCell& visitCell) {
    for (int64_t a = std::max(px - k, cx); a <= std::min(px + k, ex); ++a) {
        if (a == px - k || a == px + k) {
            for (int64_t b = std::max(pz - k, cz); b <= std::min(pz + k, ez); ++b)
                visitCell(a, b);
            continue;
        }
        if (pz - k >= cz)
            visitCell(a, pz - k);
        if (pz + k <= ez)
            visitCell(a, pz + k);
    }
}

template <class Want, class Visit, class RingDone>
bool UnitGrid::forEachInRangeOutward(double x, double z, double reach, Want&& want, Visit&& visit,
                                     RingDone&& ringDone) const {
    const double r = reach + maxReach_ + 2 * drift_ + kMargin;
    int64_t cx = 0, nx = 0, cz = 0, nz = 0;
    double wx = 0, wz = 0;
    if (!columns(x, r, cx, nx, wx) || !columns(z, r, cz, nz, wz)) {
        forEachCandidate(x, z, reach, visit);
        return false;
    }
    // The cell of the point itself (the query's coordinates are in range here).
    const auto px = static_cast<int64_t>(wx * inverseCell_);
    const auto pz = static_cast<int64_t>(wz * inverseCell_);
    const int64_t ex = cx + nx - 1, ez = cz + nz - 1;
    if (px < cx || px > ex || pz < cz || pz > ez) {
        forEachInRange(x, z, reach, want, visit);
        return false;
    }
    for (int32_t i : always_)
        visit(i);
    const double rr = r * r;
    auto visitCell = [&](int64_t a, int64_t b) { visitInRange(a, b, wx, wz, rr, want, visit); };
    const int64_t last = std::max({px - cx, ex - px, pz - cz, ez - pz});
    for (int64_t k = 0; k <= last; ++k) {
        visitRing(k, px, pz, cx, ex, cz, ez, visitCell);
        // A unit binned outside the rings so far lies more than k cells from the point along x
        // or z, and has moved at most the drift since.
        if (k < last && ringDone(static_cast<double>(k) * cellSize_ - drift_ - kMargin))
            return true;
    }
    return false;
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

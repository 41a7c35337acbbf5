#include "sim/unit_grid.h"

namespace sim {

void UnitGrid::startBuild(size_t count) {
    entries_.clear();
    all_.clear();
    always_.clear();
    entryOf_.assign(count, -1);
    maxReach_ = 0;
    drift_ = 0;
}

void UnitGrid::finish(double minCell) {
    chooseCells(minCell);
    clearTables();
    countCells();
    fillCells();
    pointReach_ = presenceShift_ >= 6 && always_.empty() ? 0.5 * cellSize_ : -1.0;
    live_ = true;
}

void UnitGrid::chooseCells(double minCell) {
    // Cells at least as wide as the farthest unit reach keep a point query to 2 × 2 cells. Both
    // the cell size and the cells per side are powers of two with a product dividing the world's
    // size, so that a column taken modulo the side is the same on either side of the seam.
    double size = 8;
    while (size < kWorldSize / 8 && (size < minCell || size < maxReach_ + kMargin))
        size *= 2;
    cellSize_ = size;
    inverseCell_ = 1.0 / size;  // a power of two: multiplying by it divides exactly
    const auto maxSide = static_cast<int64_t>(std::min(256.0, kWorldSize / size));
    int32_t shift = 3;
    while ((int64_t{1} << shift) < maxSide &&
           (int64_t{1} << (2 * shift)) < static_cast<int64_t>(entries_.size()) * 2)
        ++shift;
    shift_ = shift;
    // Four times the grid's side (up to the whole world) keeps the presence map at about one bit
    // in sixty set when the grid holds one unit in eight cells.
    int32_t presence = shift_;
    while (presence < shift_ + 2 &&
           (size * static_cast<double>(int64_t{2} << presence)) <= kWorldSize)
        ++presence;
    presenceShift_ = presence;
}

void UnitGrid::clearTables() {
    const int64_t side = int64_t{1} << shift_;
    const size_t cells = static_cast<size_t>(side * side);
    const int32_t presence = presenceShift_;
    const auto words = static_cast<size_t>(int64_t{1} << (presence + std::max(presence - 6, 0)));
    // The tables keep their size from build to build while the cell size and count hold: only
    // what the last build set is cleared, so that a build costs in proportion to its units
    // rather than to the cells.
    if (ranges_.size() != cells || presence_.size() != words) {
        ranges_.assign(cells, {0, 0});
        presence_.assign(words, 0);
    } else {
        for (const uint32_t c : occupied_)
            ranges_[c] = {0, 0};
        for (const uint32_t w : presenceSet_)
            presence_[w] = 0;
    }
    occupied_.clear();
    presenceSet_.clear();
}

void UnitGrid::countCells() {
    const int64_t mask = (int64_t{1} << shift_) - 1;
    const int64_t fineMask = (int64_t{1} << presenceShift_) - 1;
    // Counted in each cell's end, the cells listed as they are first met.
    for (Entry& e : entries_) {
        const auto cx = static_cast<int64_t>(e.x * inverseCell_);
        const auto cz = static_cast<int64_t>(e.z * inverseCell_);
        e.cell = static_cast<uint32_t>(((cx & mask) << shift_) | (cz & mask));
        Range& r = ranges_[e.cell];
        if (r.end++ == 0)
            occupied_.push_back(e.cell);
        uint64_t& word = presence_[presenceWord(cx & fineMask, cz & fineMask)];
        if (word == 0)
            presenceSet_.push_back(static_cast<uint32_t>(&word - presence_.data()));
        word |= uint64_t{1} << presenceBit(cz & fineMask);
    }
}

void UnitGrid::fillCells() {
    int32_t start = 0;
    for (const uint32_t c : occupied_) {
        const int32_t n = ranges_[c].end;
        ranges_[c] = {start, start};
        start += n;
    }
    items_.resize(entries_.size());
    // Filled in ascending index, so every cell lists its units in ascending index.
    for (const Entry& e : entries_)
        items_[static_cast<size_t>(ranges_[e.cell].end++)] = {e.index, static_cast<float>(e.x),
                                                              static_cast<float>(e.z), e.tag};
}

void UnitGrid::moved(const Unit& u, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= entryOf_.size() ||
        entryOf_[static_cast<size_t>(index)] < 0)
        return;
    const Entry& e = entries_[static_cast<size_t>(entryOf_[static_cast<size_t>(index)])];
    // The plain difference is never shorter than the wrapped one: within the drift already
    // allowed, nothing changes. Most moves of a step are about as long as each other.
    if (std::fabs(u.x - e.x) <= drift_ && std::fabs(u.z - e.z) <= drift_)
        return;
    double d = kWorldSize;  // a position that cannot be binned any more: every query is full
    if (std::fabs(u.x) < kCoordLimit && std::fabs(u.z) < kCoordLimit)
        d = std::max(std::fabs(wrapDelta(wrapCoord(u.x), e.x)),
                     std::fabs(wrapDelta(wrapCoord(u.z), e.z)));
    if (!(d <= drift_))
        drift_ = std::isnan(d) ? kWorldSize : d;
}

bool UnitGrid::anyPresentWide(int64_t cx, int64_t nx, int64_t cz, int64_t nz) const {
    for (int64_t a = 0; a < nx; ++a)
        for (int64_t b = 0; b < nz; ++b)
            if (present(cx + a, cz + b))
                return true;
    return false;
}

bool UnitGrid::anyItemNear(int64_t cx, int64_t nx, int64_t cz, int64_t nz, double wx, double wz,
                           double r) const {
    const int64_t mask = (int64_t{1} << shift_) - 1;
    for (int64_t a = 0; a < nx; ++a) {
        for (int64_t b = 0; b < nz; ++b) {
            if (!present(cx + a, cz + b))
                continue;
            const auto cell =
                static_cast<size_t>((((cx + a) & mask) << shift_) | ((cz + b) & mask));
            const Range range = ranges_[cell];
            for (auto k = static_cast<size_t>(range.begin); k < static_cast<size_t>(range.end); ++k)
                if (!beyond(wx, items_[k].x, r) && !beyond(wz, items_[k].z, r))
                    return true;
        }
    }
    return false;
}

}  // namespace sim

#include "sim/unit_grid.h"

namespace sim {

void UnitGrid::finish(double minCell) {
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
    const int64_t side = int64_t{1} << shift_;
    const int64_t mask = side - 1;
    const size_t cells = static_cast<size_t>(side * side);
    cellStart_.assign(cells + 1, 0);
    auto cellOf = [&](const Entry& e) {
        const int64_t col = static_cast<int64_t>(e.x * inverseCell_) & mask;
        const int64_t row = static_cast<int64_t>(e.z * inverseCell_) & mask;
        return static_cast<size_t>((col << shift_) | row);
    };
    for (const Entry& e : entries_)
        ++cellStart_[cellOf(e) + 1];
    for (size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    items_.resize(entries_.size());
    // Filled in ascending index, so every cell lists its units in ascending index.
    std::vector<int32_t>& fill = scratch_;
    fill.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (const Entry& e : entries_)
        items_[static_cast<size_t>(fill[cellOf(e)]++)] = e.index;
    live_ = true;
}

void UnitGrid::moved(const Unit& u, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= entryOf_.size() ||
        entryOf_[static_cast<size_t>(index)] < 0)
        return;
    const Entry& e = entries_[static_cast<size_t>(entryOf_[static_cast<size_t>(index)])];
    if (u.x == e.x && u.z == e.z)
        return;
    double d = kWorldSize;  // a position that cannot be binned any more: every query is full
    if (std::fabs(u.x) < kCoordLimit && std::fabs(u.z) < kCoordLimit)
        d = std::max(std::fabs(wrapDelta(wrapCoord(u.x), e.x)),
                     std::fabs(wrapDelta(wrapCoord(u.z), e.z)));
    if (!(d <= drift_))
        drift_ = std::isnan(d) ? kWorldSize : d;
}

bool UnitGrid::columns(double v, double reach, int64_t& first, int64_t& count) const {
    const int64_t side = int64_t{1} << shift_;
    first = 0;
    count = side;
    if (!(std::fabs(v) < kCoordLimit) || !(reach < kWorldSize))
        return false;
    const double w = wrapCoord(v);
    const int64_t lo = floorToInt((w - reach) * inverseCell_);
    const int64_t hi = floorToInt((w + reach) * inverseCell_);
    if (hi - lo + 1 >= side)
        return false;
    first = lo;
    count = hi - lo + 1;
    return true;
}

}  // namespace sim

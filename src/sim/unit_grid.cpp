#include "sim/unit_grid.h"

namespace sim {
namespace {

// floor for values within a few worlds of the origin, without a library call.
int64_t floorSmall(double v) {
    const auto t = static_cast<int64_t>(v);
    return static_cast<double>(t) > v ? t - 1 : t;
}

}  // namespace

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
    // Four times the grid's side (up to the whole world) keeps the presence map at about one bit
    // in sixty set when the grid holds one unit in eight cells.
    int32_t presence = shift_;
    while (presence < shift_ + 2 &&
           (size * static_cast<double>(int64_t{2} << presence)) <= kWorldSize)
        ++presence;
    presenceShift_ = presence;
    const int64_t fineMask = (int64_t{1} << presence) - 1;
    const auto bits = static_cast<size_t>(int64_t{1} << (2 * presence));
    presence_.assign((bits + 63) / 64, 0);
    auto cellOf = [&](const Entry& e) {
        const int64_t col = static_cast<int64_t>(e.x * inverseCell_) & mask;
        const int64_t row = static_cast<int64_t>(e.z * inverseCell_) & mask;
        return static_cast<size_t>((col << shift_) | row);
    };
    for (const Entry& e : entries_) {
        ++cellStart_[cellOf(e) + 1];
        const int64_t col = static_cast<int64_t>(e.x * inverseCell_) & fineMask;
        const int64_t row = static_cast<int64_t>(e.z * inverseCell_) & fineMask;
        const auto bit = static_cast<size_t>((col << presence) | row);
        presence_[bit >> 6] |= uint64_t{1} << (bit & 63);
    }
    for (size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    items_.resize(entries_.size());
    // Filled in ascending index, so every cell lists its units in ascending index.
    std::vector<int32_t>& fill = scratch_;
    fill.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (const Entry& e : entries_)
        items_[static_cast<size_t>(fill[cellOf(e)]++)] = {e.index, static_cast<float>(e.x),
                                                          static_cast<float>(e.z), e.tag};
    live_ = true;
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

bool UnitGrid::anyNear(double x, double z, double reach) const {
    const double r = reach + maxReach_ + drift_ + kMargin;
    int64_t cx = 0, nx = 0, cz = 0, nz = 0;
    double wx = 0, wz = 0;
    if (!always_.empty() || !columns(x, r, cx, nx, wx) || !columns(z, r, cz, nz, wz))
        return !all_.empty();
    const int64_t mask = (int64_t{1} << shift_) - 1;
    for (int64_t a = 0; a < nx; ++a) {
        for (int64_t b = 0; b < nz; ++b) {
            if (!present(cx + a, cz + b))
                continue;
            const auto cell =
                static_cast<size_t>((((cx + a) & mask) << shift_) | ((cz + b) & mask));
            const auto to = static_cast<size_t>(cellStart_[cell + 1]);
            for (auto k = static_cast<size_t>(cellStart_[cell]); k < to; ++k)
                if (!beyond(wx, items_[k].x, r) && !beyond(wz, items_[k].z, r))
                    return true;
        }
    }
    return false;
}

bool UnitGrid::columns(double v, double reach, int64_t& first, int64_t& count,
                       double& wrapped) const {
    const int64_t side = int64_t{1} << shift_;
    first = 0;
    count = side;
    if (!(std::fabs(v) < kCoordLimit) || !(std::fabs(reach) < kWorldSize))
        return false;
    // Most callers pass wrapped coordinates already.
    const double w = v >= 0 && v < kWorldSize ? v : wrapCoord(v);
    const auto lo = floorSmall((w - reach) * inverseCell_);
    const auto hi = floorSmall((w + reach) * inverseCell_);
    if (hi - lo + 1 >= side)
        return false;
    first = lo;
    count = hi - lo + 1;
    wrapped = w;
    return true;
}

}  // namespace sim

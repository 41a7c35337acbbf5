/*
 * Keeps a 64-bit map that slides along with the newest number: after 5 and then 8 it is binary
 * 1001.
 */
#include "net/replay_window.h"

namespace vtr::net {

bool ReplayWindow::accept(uint64_t sequence) {
    if (sequence == 0)
        return false;
    if (sequence > newest_) {
        const uint64_t shift = sequence - newest_;
        // Shifting by 64 or more is undefined in C++, so a big jump clears the map.
        seen_ = shift >= 64 ? 0 : seen_ << shift;
        seen_ |= 1;
        newest_ = sequence;
        return true;
    }
    const uint64_t age = newest_ - sequence;
    if (age >= 64)
        return false;
    const uint64_t bit = uint64_t{1} << age;
    if (seen_ & bit)
        return false;
    seen_ |= bit;
    return true;
}

}  // namespace vtr::net

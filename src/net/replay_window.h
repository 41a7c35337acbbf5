// Which sequence numbers of one sender were already taken: the newest one and a window of 64
// before it, as IPsec and DTLS keep them. A packet seen before, or older than the window, is
// refused, so a recorded packet sent again changes nothing; packets that merely arrive out of
// order inside the window are still taken.
#pragma once

#include <cstdint>

namespace vtr::net {

class ReplayWindow {
public:
    // True (and the number is marked taken) the first time; sequence numbers start at 1.
    bool accept(uint64_t sequence);
    uint64_t newest() const { return newest_; }

private:
    uint64_t newest_ = 0;
    uint64_t seen_ = 0;  // bit i: newest_ - i was taken
};

}  // namespace vtr::net

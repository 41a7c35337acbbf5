/*
 * Looks up the current pilot and holds names and running totals to what the roster can store.
 * Pointers returned by the lookup point into the roster passed in, so they last no longer than it
 * does.
 */
#include "frontend/roster.h"

#include <limits>

namespace vtr {

namespace {

constexpr size_t kStoredNameLength = 63;

}  // namespace

PilotSlot* currentPilotSlot(Roster& roster) {
    const int32_t k = roster.currentPilot;
    if (k < 0 || k >= kPilotSlotCount)
        return nullptr;
    PilotSlot& slot = roster.slots[static_cast<size_t>(k)];
    return holdsPilot(slot) ? &slot : nullptr;
}

const PilotSlot* currentPilotSlot(const Roster& roster) {
    // Casting const away is sound because the other overload changes nothing, and the result is
    // const again.
    return currentPilotSlot(const_cast<Roster&>(roster));
}

std::string cleanPilotName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        // Counts kept characters, so dropped ones do not use up the limit.
        if (out.size() >= kStoredNameLength)
            break;
        if (c >= ' ' && c <= '}')  // printable ASCII up to, not including, '~'
            out.push_back(c);
    }
    return out;
}

int32_t addSaturated(int32_t a, int64_t b) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // b is clamped first so that the sum itself cannot overflow.
    if (b > hi - lo)
        b = hi - lo;
    if (b < lo - hi)
        b = lo - hi;
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > hi)
        sum = hi;
    if (sum < lo)
        sum = lo;
    return static_cast<int32_t>(sum);
}

}  // namespace vtr

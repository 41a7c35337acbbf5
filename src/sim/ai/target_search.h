// The target search shared by the computer aircraft, the air defence and the wingman commands.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "sim/world_state.h"

namespace sim {

// How far away a unit can be seen, as a factor on search ranges: the player shows more with the
// bay doors open and the radar on; the player's side flies low-signature aircraft.
double visibility(const WorldState& world, int32_t unit);

// A living aircraft off the ground.
bool isAirborneAircraft(const Unit& u);

// The unit matches a targetMask (bit 0 airborne aircraft, bit 1 ground units and structures).
bool matchesTargetMask(const Unit& candidate, int32_t targetMask);

// The nearest living unit opposed to the searcher's side, matching its targetMask, within range
// (times the candidate's visibility when weighted) and in sight; the first of equals in list
// order. -1 when there is none.
int32_t search(const WorldState& world, int32_t searcher, double range, bool weighted);

// The most a visibility factor can be this step: the reach of a weighted search.
double largestVisibility(const WorldState& world);

// A unit within reach of a search and its distance.
struct SearchCandidate {
    double distance;
    int32_t unit;
};

// The nearest of the candidates, the first in list order among equals, that sightLine accepts;
// −1 when none does. Since the choice depends on neither the order of the candidates nor on
// anything sightLine changes, the lines of sight are tried nearest first and only until one is
// clear. Reorders the candidates.
template <class SightLine>
int32_t nearestInSight(std::vector<SearchCandidate>& candidates, SightLine&& sightLine);

template <class SightLine>
int32_t nearestInSight(std::vector<SearchCandidate>& candidates, SightLine&& sightLine) {
    auto before = [](const SearchCandidate& a, const SearchCandidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.unit < b.unit);
    };
    // The nearest is nearly always in sight: pick it out, and sort only when several are not.
    for (int tries = 0; tries < 4 && !candidates.empty(); ++tries) {
        const auto nearest = std::min_element(candidates.begin(), candidates.end(), before);
        if (sightLine(nearest->unit))
            return nearest->unit;
        *nearest = candidates.back();
        candidates.pop_back();
    }
    std::sort(candidates.begin(), candidates.end(), before);
    for (const SearchCandidate& c : candidates)
        if (sightLine(c.unit))
            return c.unit;
    return -1;
}

// The nearest unit within farthest of from that accept(index, distance) takes (setting its
// distance) and sightLine accepts, as nearestInSight of every such candidate gives it. The
// World's index is walked nearest cells first, and the walk ends once a candidate in sight is
// nearer than every unit still to visit. want(side, category) passes over units as in
// World::forEachUnitInRange.
template <class Want, class Accept, class SightLine>
int32_t nearestInSightAround(const WorldState& world, const V3& from, double farthest, Want&& want,
                             Accept&& accept, SightLine&& sightLine) {
    // Kept from search to search, so that a wide search does not grow a new list each time.
    thread_local std::vector<SearchCandidate> found;
    found.clear();
    int32_t chosen = -1;
    auto before = [](const SearchCandidate& a, const SearchCandidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.unit < b.unit);
    };
    world.forEachUnitOutward(
        from.x, from.z, farthest, want,
        [&](int32_t index) {
            double d = 0;
            if (accept(index, d))
                found.push_back({d, index});
        },
        [&](double bound) {
            if (!(bound < std::numeric_limits<double>::infinity())) {
                chosen = nearestInSight(found, sightLine);
                return true;
            }
            // Candidates no farther than the bound come before every unit still to visit: they
            // are tried in order, and those out of sight are done with.
            const auto settled = std::partition(found.begin(), found.end(),
                                                [&](const auto& c) { return c.distance <= bound; });
            std::sort(found.begin(), settled, before);
            for (auto c = found.begin(); c != settled; ++c) {
                if (sightLine(c->unit)) {
                    chosen = c->unit;
                    return true;
                }
            }
            found.erase(found.begin(), settled);
            return false;
        });
    return chosen;
}

}  // namespace sim

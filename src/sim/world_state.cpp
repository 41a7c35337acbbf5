/*
 * Answers questions about terrain and sight lines from the active height field, and queues notices
 * and events for their readers. The sight checks walk wrapped differences and compare sample
 * points with the coarse cell height, while the ground contact test also needs the interpolated
 * surface. Player queries read playerIndex and human, so for a further human they must run inside
 * withHuman, which also sets the noticeUnit that the posted output carries.
 */
#include "sim/world_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/ai/ai_bridge.h"
#include "sim/torus.h"

namespace sim {
namespace {

// Longest line-of-sight walk; only absurd positions come near it.
constexpr double kMaxSightSamples = 16777216.0;
// Below this the cell of the height queries is the same whether x or floor(x) is divided.
constexpr double kExactCellLimit = 1099511627776.0;  // 2^40

}  // namespace

// ---- Height queries ----

double WorldState::groundHeight(double x, double z) const {
    const HeightField* h = activeHeights();
    if (!h)
        return 0;
    const int64_t c = floorToInt(x / 128.0);
    const int64_t r = floorToInt(z / 128.0);
    // The highest corner of the 128-unit cell stands for the whole cell, so corners 10, 12, 9 and
    // 11 give 48 anywhere in it.
    const int m = std::max({h->at(r, c), h->at(r, c + 1), h->at(r + 1, c), h->at(r + 1, c + 1)});
    return 4.0 * m;
}

double WorldState::surfaceHeight(double x, double z) const {
    const HeightField* h = activeHeights();
    if (!h)
        return 0;
    const int64_t xi = floorToInt(x);
    const int64_t zi = floorToInt(z);
    // The mask and the shift both round towards minus infinity, so negative positions stay
    // consistent: xi = -1 gives cell -1 and offset 127.
    const int64_t fx = xi & 127;
    const int64_t fz = zi & 127;
    const int64_t c = xi >> 7;
    const int64_t r = zi >> 7;
    const int64_t h00 = h->at(r, c);
    const int64_t h10 = h->at(r, c + 1);
    const int64_t h01 = h->at(r + 1, c);
    const int64_t h11 = h->at(r + 1, c + 1);
    int64_t v;
    // The cell is split into two triangles along the diagonal from h00 to h11, and both formulas
    // agree on it. With h00 = 10, h11 = 20 and fx = fz = 64, either one gives 60 whatever the
    // other two corners are.
    if (fx <= fz)
        v = 4 * h00 + (((h11 - h01) * fx * 4) >> 7) + (((h01 - h00) * fz * 4) >> 7);
    else
        v = 4 * h11 + (((h00 - h10) * (512 - 4 * fx)) >> 7) + (((h10 - h11) * (512 - 4 * fz)) >> 7);
    return static_cast<double>(v);
}

bool WorldState::inGroundNear(double x, double y, double z, double margin) const {
    // Both heights are at most four times the largest corner sample of the cell, so a point
    // above the bound of the cell's block is clear without either query.
    if (const HeightField* h = activeHeights()) {
        if (std::fabs(x) < kExactCellLimit && std::fabs(z) < kExactCellLimit &&
            y > 4.0 * h->topNear(floorToInt(z / 128.0), floorToInt(x / 128.0)) + margin)
            return false;
    }
    return y <= groundHeight(x, z) + margin && y <= surfaceHeight(x, z) + margin;
}

bool WorldState::lineOfSight(const V3& a, const V3& b) const {
    const V3 d = wrappedDifference(a, b);
    // Every sample's height lies between those of the two ends: both above the highest ground,
    // nothing can be in the way.
    const HeightField* h = activeHeights();
    const double top = h ? 4.0 * h->top() : 0.0;
    if (a.y >= top && a.y + d.y >= top)
        return true;
    // One sample per 32 units, the two ends left out: a length of 100 gives 3 steps, tested at one
    // and two thirds. Anything shorter than 64 counts as clear.
    const double steps = std::floor(length(d) * 0.03125);
    if (!(steps >= 2))
        return true;  // also NaN: nothing to sample
    const int64_t n = static_cast<int64_t>(std::min(steps, kMaxSightSamples));
    for (int64_t i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        if (groundHeight(a.x + d.x * t, a.z + d.z * t) > a.y + d.y * t)
            return false;
    }
    return true;
}

bool WorldState::playerLineOfSight(int32_t unit) const {
    const Unit* p = player();
    if (!p || !validUnit(unit))
        return false;
    const V3 from = position(*p);
    const V3 d = wrappedDifference(from, position(units[static_cast<size_t>(unit)]));
    const double steps = std::floor(length(d) / 64.0);
    if (!(steps >= 1))
        return true;
    const int64_t n = static_cast<int64_t>(std::min(steps, kMaxSightSamples));
    const V3 inc = d / static_cast<double>(n);
    // Unlike lineOfSight, this walk starts at the player's own position, so a player below the
    // highest corner of its cell sees no unit 64 or more away. The target's end is not sampled.
    for (int64_t i = 0; i < n; ++i) {
        const V3 s = from + inc * static_cast<double>(i);
        if (groundHeight(s.x, s.z) > s.y)
            return false;
    }
    return true;
}

double WorldState::offNose(int32_t unit) const {
    const Unit* p = player();
    if (!p || !validUnit(unit))
        return -1;
    const V3 d = wrappedDifference(position(*p), position(units[static_cast<size_t>(unit)]));
    const double l = length(d);
    // A unit at the player's exact position counts as dead ahead, which also avoids dividing by
    // zero.
    if (!(l > 0))
        return 1;
    return dot(human.flight.forward, d) / l;
}

// ---- Output lists ----

void WorldState::postNotice(const std::string& text, double seconds) {
    notices.push_back({text, static_cast<float>(missionTime + seconds), noticeUnit});
}

void WorldState::postEvent(int32_t kind, const V3& p, int32_t volume, double pitch,
                           int32_t positional, const std::string& soundName) {
    // A positional event goes to everyone (-1); others keep the current noticeUnit.
    events.push_back(
        {kind, p.x, p.y, p.z, volume, pitch, positional, soundName, positional ? -1 : noticeUnit});
}

int32_t WorldState::nearestTaxiNode(const Unit& u) const {
    // Node 0 is also the answer without a valid network, so callers can't tell the two cases
    // apart.
    if (u.taxiNetwork < 0 || static_cast<size_t>(u.taxiNetwork) >= mission.taxiNetworks.size())
        return 0;
    const auto& net = mission.taxiNetworks[static_cast<size_t>(u.taxiNetwork)];
    int32_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < net.size(); ++i) {
        const double d = horizontalDistance(u.x, u.z, net[i].x, net[i].z);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

bool WorldState::aiBridgeRunsUnit(int32_t index) const {
    return aiBridge && AiBridge::isRun(*this, index);
}

}  // namespace sim

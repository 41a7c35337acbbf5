// The target search shared by the computer aircraft, the air defence and the wingman commands.
#pragma once

#include <cstdint>

namespace sim {

class World;
struct Unit;

// How far away a unit can be seen, as a factor on search ranges: the player shows more with the
// bay doors open and the radar on; the player's side flies low-signature aircraft.
double visibility(const World& world, int32_t unit);

// A living aircraft off the ground.
bool isAirborneAircraft(const Unit& u);

// The unit matches a targetMask (bit 0 airborne aircraft, bit 1 ground units and structures).
bool matchesTargetMask(const Unit& candidate, int32_t targetMask);

// The nearest living unit opposed to the searcher's side, matching its targetMask, within range
// (times the candidate's visibility when weighted) and in sight; the first of equals in list
// order. -1 when there is none.
int32_t search(const World& world, int32_t searcher, double range, bool weighted);

}  // namespace sim

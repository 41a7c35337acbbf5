/*
 * Feeds chosen parts of the World, in one fixed order, into a running 64-bit hash and returns it.
 * Numbers and flags go in as eight bytes each, texts as a length and their characters, so struct
 * padding never enters. The order is part of the result: adding, dropping or moving a line in
 * worldStateHash changes the hash of an unchanged World, and hashes kept in recordings no longer
 * match.
 */
#include "records/world_hash.h"

#include <bit>
#include <random>
#include <string_view>

#include "sim/world.h"

namespace vtr {
namespace {

class Fnv {
public:
    // The xor comes before the multiply, which makes this FNV-1a and not FNV-1; the product wraps
    // modulo 2^64.
    void byte(uint8_t b) {
        h_ ^= b;
        h_ *= 0x100000001B3ull;
    }
    // Shifts take the low byte first whatever the machine's byte order: 0x0102 goes in as 02, 01
    // and six zeros.
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i(int64_t v) { u64(static_cast<uint64_t>(v)); }
    // Bit patterns, so that -0 and NaNs count as the changes they are.
    void d(double v) { u64(std::bit_cast<uint64_t>(v)); }
    void v3(const sim::V3& v) {
        d(v.x);
        d(v.y);
        d(v.z);
    }
    // The length goes first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" give different bytes.
    void text(std::string_view s) {
        i(static_cast<int64_t>(s.size()));
        for (char c : s)
            byte(static_cast<uint8_t>(c));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

}  // namespace

uint64_t worldStateHash(const sim::World& w) {
    Fnv h;
    h.d(w.missionTime);
    const sim::PlayerFlight& f = w.human.flight;
    h.v3(f.velocity);
    h.v3(f.forward);
    h.v3(f.up);
    h.d(f.yawRate);
    h.d(f.pitchRate);
    h.d(f.rollRate);
    h.i(f.throttleCommand);
    h.d(f.throttleActual);
    h.d(f.fuel);
    h.d(f.gLoad);
    h.d(f.gearPosition);
    h.d(f.flapsPosition);
    h.d(f.airBrakePosition);
    h.i(f.gearUpCommand);
    h.i(f.flapsDownCommand);
    h.i(f.crashed);
    h.i(f.landed);
    h.i(f.controlLock);
    h.i(f.parachuteActive);
    h.i(f.autopilotMode);
    h.i(f.routePoint);
    h.v3(f.pilotPosition);
    h.i(w.human.selectedWeapon);
    for (int32_t a : w.human.ammo)
        h.i(a);
    h.i(w.human.flares);
    h.i(w.human.chaff);
    h.i(w.human.bayDoor);
    h.i(w.human.lockState);
    h.i(w.human.lockedTarget);
    h.i(w.human.radarOn);
    // The count keeps the list apart from what follows it; the units' order counts too.
    h.i(static_cast<int64_t>(w.units.size()));
    for (const sim::Unit& u : w.units) {
        h.d(u.x);
        h.d(u.y);
        h.d(u.z);
        h.d(u.heading);
        h.d(u.pitch);
        h.d(u.roll);
        h.d(u.speed);
        h.i(u.aiState);
        h.i(u.hitPoints);
        h.i(u.destroyed);
        h.i(u.onGround);
        h.i(u.target);
        h.i(u.leader);
    }
    h.i(static_cast<int64_t>(w.missiles.size()));
    for (const sim::Missile& m : w.missiles) {
        h.i(m.weapon);
        h.i(m.target);
        h.d(m.x);
        h.d(m.y);
        h.d(m.z);
        h.i(m.life);
    }
    h.i(static_cast<int64_t>(w.bullets.size()));
    for (const sim::Bullet& b : w.bullets) {
        h.d(b.x);
        h.d(b.y);
        h.d(b.z);
    }
    // Only how many there are is hashed for these two lists, not where they are.
    h.i(static_cast<int64_t>(w.countermeasures.size()));
    h.i(static_cast<int64_t>(w.blasts.size()));
    for (int32_t g : w.counters.goalsRequired)
        h.i(g);
    for (int32_t g : w.counters.goalsDone)
        h.i(g);
    for (uint8_t e : w.mission.eventFlags)
        h.i(e);
    for (const sim::Notice& n : w.notices) {
        h.text(n.text);
        h.u64(std::bit_cast<uint32_t>(n.expiry));
    }
    // The generator's state shows in its next draw; a copy leaves the World's untouched.
    std::mt19937 next = w.rng;
    h.u64(next());
    return h.value();
}

}  // namespace vtr

// The bridge between the World and the legacy AI programs: one legacy record per unit at its
// virtual address, the route and taxi data the programs address, the copy of the World into the
// records before the programs run and of their results back afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sim/ai/o_host.h"
#include "sim/ai/o_unit.h"

namespace sim {

class WorldState;
struct Unit;

// What the bridge counted for one unit since its set-up.
struct AiUnitStats {
    int64_t instructions = 0;
    int32_t runs = 0;
    int32_t overruns = 0;        // runs that used the whole budget
    uint32_t statesVisited = 0;  // bit n: record state n was seen after a run
};

class AiBridge {
public:
    static constexpr int32_t kGroups = 36;
    static constexpr int32_t kLaunchMemory = 9600;  // steps: a launcher starts ready to fire

    // The image bytes must outlive the bridge.
    explicit AiBridge(std::span<const uint8_t> image);

    // One AI step of the World.
    void run(WorldState& world);
    // Aircraft but the player, anti-aircraft guns and missile sites.
    static bool isRun(const WorldState& world, int32_t unit);
    // A unit flown by the bridge was hit and survived.
    void attacked(WorldState& world, int32_t victim, int32_t attacker);
    // A goal action armed the unit.
    void activate(WorldState& world, int32_t unit);
    // The player's radio command n to the first wingman; false when there is none in the air or
    // the command does not apply.
    bool wingmanCommand(WorldState& world, int32_t n);
    void markDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }

    const std::vector<OUnit>& records() const { return records_; }
    std::vector<OUnit>& records() { return records_; }
    const std::vector<AiUnitStats>& stats() const { return stats_; }
    OHost& host() { return host_; }
    uint32_t groupLeader(int32_t group) const;
    // Virtual addresses of a route's first point and of a taxi network's first node (0 when
    // there is no such route or network).
    uint32_t routeAddress(int32_t route) const;
    uint32_t taxiAddress(int32_t network) const;
    // The data the route and taxi addresses reach, bounds-checked: 0 outside.
    FixedPoint pointOf(uint32_t address) const;
    uint16_t routeWord(uint32_t address, uint32_t offset) const;
    void setRouteWord(uint32_t address, uint32_t offset, uint16_t value);

private:
    // A World restart asks for a rebuild through its flag.
    void syncRestart(WorldState& world);
    void setUp(WorldState& world);
    void startFirstProgram(OUnit& r, const Unit& u);
    void copyIn(WorldState& world, size_t i);
    void copyBack(WorldState& world, size_t i);
    void handOver(WorldState& world, size_t i);
    void installCallbacks();
    int32_t unitOf(uint32_t address) const;

    ImageView image_;
    OHost host_;
    WorldState* world_ = nullptr;
    bool dirty_ = true;
    std::vector<OUnit> records_;
    std::vector<AiUnitStats> stats_;
    std::vector<uint8_t> flown_;
    std::vector<uint8_t> lostHandled_;
    std::vector<uint8_t> routeData_, taxiData_;
    std::vector<uint32_t> routeStarts_, taxiStarts_;
    std::array<uint32_t, kGroups> leaders_{};
};

// Creates the bridge over the World's image and attaches it: the World steps it, the damage
// path reports hits to it. Nothing without an image. A World with more units than the records'
// address range holds gets no bridge: false, with the reason in error when given.
bool attachAiBridge(WorldState& world, std::string* error = nullptr);

}  // namespace sim

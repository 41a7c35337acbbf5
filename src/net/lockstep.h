// The lockstep engine: which step may run, with whose inputs. Every machine of a session runs the
// same steps in the same order, each only when every present player's record for it is in. A
// machine's own record for step t is given while it is about to run step t - delay, so the
// network has `delay` steps of time to carry it; the first `delay` steps of every player are
// empty records on every machine. Pure bookkeeping: the session moves the records and calls it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "net/step_input.h"

namespace vtr::net {

// A state hash is compared after every this many World steps (one second of flight, as the
// recording's state checks).
constexpr uint32_t kHashCheckSteps = 40;

// A step every machine agrees to run now.
struct ReadyStep {
    uint32_t tick = 0;       // lockstep steps before this one
    uint32_t worldStep = 0;  // World steps before this one (paused steps run none)
    bool paused = false;     // some present player wants the pause: the World does not step
    int compression = 1;     // the smallest compression any present player asks for
    uint8_t present = 0;     // bit p: player p's inputs count; an absent player is the AI's
    std::array<StepInput, kMaxPlayers> inputs{};  // zero for absent players
};

class Lockstep {
public:
    // players: bit p for each player at the start (players 0..kMaxPlayers-1).
    Lockstep(uint8_t players, int localPlayer, int inputDelay);

    int inputDelay() const { return delay_; }
    int localPlayer() const { return local_; }
    uint8_t players() const { return players_; }

    // True while the local record for the step `delay` ahead of the next one is missing.
    bool wantsLocalInput() const;
    // The local record for tick have(localPlayer()).
    void submitLocal(const StepRecord& record);

    // Records of player p from tick first on, as another machine sent them. Parts already known
    // are compared (a difference is counted in conflicts()), parts past a gap are left for a later
    // packet. The number of new records.
    size_t receive(int player, uint32_t first, std::span<const StepRecord> records);
    // Ticks [0, have) of player p are known.
    uint32_t have(int player) const;
    // Null when the record is not known or already forgotten.
    const StepRecord* record(int player, uint32_t tick) const;
    uint64_t conflicts() const { return conflicts_; }

    // Player p's records count up to endTick; from there on the AI flies for it. False (and no
    // change) when this machine already ran a step from endTick on with the player present.
    bool depart(int player, uint32_t endTick);
    // UINT32_MAX while the player is in.
    uint32_t endTick(int player) const { return end_[static_cast<size_t>(player)]; }
    bool present(int player, uint32_t tick) const;

    // The next step when every present player's record for it is in.
    std::optional<ReadyStep> next() const;
    // The players whose record for the next step is missing.
    uint8_t waitingFor() const;
    // The step given by next() has run. True when the World's state hash is due now.
    bool stepDone();
    uint32_t executed() const { return executed_; }
    uint32_t worldSteps() const { return worldSteps_; }

    // The state hash after `worldStep` World steps on this machine / on player p's. Either returns
    // the World step of a difference with the other side once both are known.
    std::optional<uint32_t> localHash(uint32_t worldStep, uint64_t hash);
    std::optional<uint32_t> remoteHash(int player, uint32_t worldStep, uint64_t hash);
    // The last few local hashes, newest last, for the packets.
    std::vector<std::pair<uint32_t, uint64_t>> recentHashes(size_t count) const;

    // Records before tick are no longer needed (never those of steps still to run).
    void forgetBefore(uint32_t tick);

private:
    struct Track {
        uint32_t base = 0;  // tick of records.front()
        std::deque<StepRecord> records;
        uint32_t have() const { return base + static_cast<uint32_t>(records.size()); }
    };

    uint8_t players_;
    int local_;
    int delay_;
    std::array<Track, kMaxPlayers> tracks_;
    std::array<uint32_t, kMaxPlayers> end_;
    uint32_t executed_ = 0;
    uint32_t worldSteps_ = 0;
    uint64_t conflicts_ = 0;
    std::map<uint32_t, uint64_t> localHashes_;
    // Other players' hashes for World steps this machine has not reached yet.
    std::map<std::pair<uint32_t, int>, uint64_t> pending_;
};

}  // namespace vtr::net

/*
 * Keeps a queue of records per player and works out from them when the next step can run. Records
 * enter through submitLocal and receive, next combines one from each present player, and the
 * caller reports the step as run through stepDone, which moves the counters on. executed_ counts
 * every step while worldSteps_ leaves out paused ones, and the state hashes are keyed by the
 * latter.
 */
#include "net/lockstep.h"

#include <algorithm>
#include <limits>

namespace vtr::net {

namespace {

// End tick of a player who has not departed. As the largest value it lets depart accept any
// smaller tick as an earlier end.
constexpr uint32_t kStillIn = std::numeric_limits<uint32_t>::max();
// Local hashes kept for comparison: machines run at most the input delay apart, so a few
// seconds' worth is plenty.
constexpr size_t kKeptHashes = 16;

}  // namespace

Lockstep::Lockstep(uint8_t players, int localPlayer, int inputDelay)
    : players_(players), local_(localPlayer), delay_(std::max(inputDelay, 1)) {
    // An end of 0 makes present() false at every tick, so slots without a player are never waited
    // for.
    end_.fill(0);
    for (int p = 0; p < kMaxPlayers; ++p) {
        if (!(players_ & (1u << p)))
            continue;
        end_[static_cast<size_t>(p)] = kStillIn;
        // With a delay of 3, ticks 0 to 2 hold default records, so those steps can run before any
        // input has been exchanged.
        tracks_[static_cast<size_t>(p)].records.resize(static_cast<size_t>(delay_));
    }
}

bool Lockstep::wantsLocalInput() const {
    if (local_ < 0 || local_ >= kMaxPlayers || !(players_ & (1u << local_)))
        return false;
    // With a delay of 3 and nothing executed, have is 3 and tick 3 is wanted. Submitting it makes
    // have 4, and the answer stays false until executed_ reaches 1.
    return have(local_) <= executed_ + static_cast<uint32_t>(delay_);
}

void Lockstep::submitLocal(const StepRecord& record) {
    if (local_ < 0 || local_ >= kMaxPlayers || !(players_ & (1u << local_)))
        return;
    tracks_[static_cast<size_t>(local_)].records.push_back(record);
}

size_t Lockstep::receive(int player, uint32_t first, std::span<const StepRecord> records) {
    if (player < 0 || player >= kMaxPlayers || player == local_ || !(players_ & (1u << player)))
        return 0;
    Track& track = tracks_[static_cast<size_t>(player)];
    const uint32_t end = end_[static_cast<size_t>(player)];
    size_t added = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        // Added in 64 bits, so a first near the top of the range ends the loop instead of wrapping
        // round to tick 0.
        const uint64_t tick = uint64_t{first} + i;
        if (tick >= end || tick > std::numeric_limits<uint32_t>::max())
            break;
        const uint32_t t = static_cast<uint32_t>(tick);
        if (t < track.base)
            continue;
        if (t < track.have()) {
            // The record that came first stays; a differing repeat is only counted, since its step
            // may already have run with the first one.
            if (track.records[t - track.base] != records[i])
                ++conflicts_;
            continue;
        }
        // A track has no holes: a record's index is its tick minus base, so nothing can be
        // appended past a gap.
        if (t > track.have())
            break;
        track.records.push_back(records[i]);
        ++added;
    }
    return added;
}

uint32_t Lockstep::have(int player) const {
    if (player < 0 || player >= kMaxPlayers)
        return 0;
    return tracks_[static_cast<size_t>(player)].have();
}

const StepRecord* Lockstep::record(int player, uint32_t tick) const {
    if (player < 0 || player >= kMaxPlayers)
        return nullptr;
    const Track& track = tracks_[static_cast<size_t>(player)];
    if (tick < track.base || tick >= track.have())
        return nullptr;
    return &track.records[tick - track.base];
}

bool Lockstep::depart(int player, uint32_t endTick) {
    if (player < 0 || player >= kMaxPlayers || !(players_ & (1u << player)))
        return false;
    uint32_t& end = end_[static_cast<size_t>(player)];
    // An end only ever moves earlier. Repeating a departure, or giving a later tick, succeeds
    // without changing anything.
    if (endTick >= end)
        return true;
    // With executed_ at 50, an end of 50 is still accepted because step 50 has not run, while 49
    // is refused.
    if (endTick < executed_)
        return false;
    end = endTick;
    Track& track = tracks_[static_cast<size_t>(player)];
    while (track.have() > end && !track.records.empty())
        track.records.pop_back();
    return true;
}

bool Lockstep::present(int player, uint32_t tick) const {
    if (player < 0 || player >= kMaxPlayers)
        return false;
    return tick < end_[static_cast<size_t>(player)];
}

uint8_t Lockstep::waitingFor() const {
    uint8_t waiting = 0;
    for (int p = 0; p < kMaxPlayers; ++p)
        if (present(p, executed_) && have(p) <= executed_)
            waiting = static_cast<uint8_t>(waiting | (1u << p));
    return waiting;
}

std::optional<ReadyStep> Lockstep::next() const {
    if (waitingFor() != 0)
        return std::nullopt;
    ReadyStep step;
    step.tick = executed_;
    step.worldStep = worldSteps_;
    int compression = kCompressions.back();
    bool anyone = false;
    for (int p = 0; p < kMaxPlayers; ++p) {
        if (!present(p, executed_))
            continue;
        // The pointer cannot be null: waitingFor() returned 0, so the record has arrived, and
        // forgetBefore keeps those from executed_ on.
        const StepRecord& r = *record(p, executed_);
        step.present = static_cast<uint8_t>(step.present | (1u << p));
        step.inputs[static_cast<size_t>(p)] = r.input;
        step.paused = step.paused || r.control.pause;
        compression = std::min(compression, r.control.compression);
        anyone = true;
    }
    // With nobody present the minimum was never lowered from the last entry of kCompressions, so 1
    // is used instead.
    step.compression = anyone ? compression : 1;
    return step;
}

bool Lockstep::stepDone() {
    // Must be read before executed_ moves, as next() describes the step at executed_. If that step
    // is not ready, no counter changes.
    const std::optional<ReadyStep> step = next();
    if (!step)
        return false;
    ++executed_;
    // Leaves before the hash test; otherwise a pause at World step 40 would report a hash as due
    // after each paused step.
    if (step->paused)
        return false;
    ++worldSteps_;
    return worldSteps_ % kHashCheckSteps == 0;
}

std::optional<uint32_t> Lockstep::localHash(uint32_t worldStep, uint64_t hash) {
    localHashes_[worldStep] = hash;
    // The map is sorted by World step, so its first entry is the oldest.
    while (localHashes_.size() > kKeptHashes)
        localHashes_.erase(localHashes_.begin());
    std::optional<uint32_t> desync;
    // Settles the hashes that other players sent before this machine got here. Entries for later
    // World steps stay pending.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->first.first == worldStep) {
            if (it->second != hash && !desync)
                desync = worldStep;
            it = pending_.erase(it);
        } else if (it->first.first < worldStep) {
            // Older than anything this machine still keeps: nothing to compare with.
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return desync;
}

std::optional<uint32_t> Lockstep::remoteHash(int player, uint32_t worldStep, uint64_t hash) {
    // Whichever side's hash comes second triggers the comparison: here when the local one is
    // already known, in localHash when the remote one was waiting.
    const auto mine = localHashes_.find(worldStep);
    if (mine != localHashes_.end())
        return mine->second == hash ? std::nullopt : std::optional<uint32_t>(worldStep);
    // Only ahead of this machine is worth keeping, and only a few: a peer can be at most the
    // input delay ahead.
    if (worldStep > worldSteps_ && pending_.size() < 4 * kMaxPlayers)
        pending_[{worldStep, player}] = hash;
    return std::nullopt;
}

std::vector<std::pair<uint32_t, uint64_t>> Lockstep::recentHashes(size_t count) const {
    std::vector<std::pair<uint32_t, uint64_t>> out;
    // Walks back from the newest to pick the last count entries, which the reverse below puts in
    // ascending order.
    for (auto it = localHashes_.rbegin(); it != localHashes_.rend() && out.size() < count; ++it)
        out.emplace_back(it->first, it->second);
    std::reverse(out.begin(), out.end());
    return out;
}

void Lockstep::forgetBefore(uint32_t tick) {
    // Clamped because next() still needs the records at executed_, however large a tick the caller
    // gives.
    tick = std::min(tick, executed_);
    for (Track& track : tracks_) {
        while (track.base < tick && !track.records.empty()) {
            track.records.pop_front();
            // Moves with each removed record, so that tick minus base still finds the right one
            // and have() stays the same.
            ++track.base;
        }
    }
}

}  // namespace vtr::net

/*
 * Names, writes and prunes the recordings of flights. begin() opens a RecordingWriter and claims a
 * file name, the input calls and step() append to that writer, and finish() closes it; while no
 * writer is open they do nothing. The inputs of a step must come before its step() call, since
 * only their order in the bytes ties them to it. write() hands over the whole recording each time
 * and, after the first success in a recording, deletes the oldest files.
 */
#include "records/flight_recorder.h"

#include <algorithm>

#include "records/world_hash.h"

namespace vtr {
namespace {

bool digits(const std::string& s, size_t from, size_t count) {
    if (s.size() < from + count)
        return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                       s.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool nameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

}  // namespace

std::string recordingFileName(const std::string& timeStamp, const std::string& missionId,
                              int sequence) {
    std::string mission;
    // Unfit characters are dropped, not replaced, and 32 of the rest are kept: with the time T,
    // the mission "M 1/a" and sequence 2 give "T-2-M1a.vtrrec".
    for (char c : missionId)
        if (nameCharacter(c) && mission.size() < 32)
            mission += c;
    if (mission.empty())
        mission = "FLIGHT";
    std::string name = timeStamp;
    if (sequence > 1)
        name += "-" + std::to_string(sequence);
    return name + "-" + mission + kRecordingExtension;
}

bool isRecordingFileName(const std::string& name) {
    const std::string ext = kRecordingExtension;
    // "YYYYMMDD-HHMMSS-" then at least one character before the extension.
    if (name.size() < 16 + 1 + ext.size() || !name.ends_with(ext))
        return false;
    // Digits are checked, not the calendar. The fixed places let recordingsToPrune compare the
    // first 15 characters as text and get the order of time.
    if (!digits(name, 0, 8) || name[8] != '-' || !digits(name, 9, 6) || name[15] != '-')
        return false;
    return std::all_of(name.begin() + 16, name.end() - static_cast<std::ptrdiff_t>(ext.size()),
                       nameCharacter);
}

std::vector<std::string> recordingsToPrune(std::vector<std::string> names, size_t keep) {
    std::erase_if(names, [](const std::string& n) { return !isRecordingFileName(n); });
    // By the time that leads the name, then by the sequence number of one second.
    const auto sequence = [](const std::string& n) {
        size_t i = 16;
        int64_t v = 0;
        while (i < n.size() && n[i] >= '0' && n[i] <= '9' && v < 1000000)
            v = v * 10 + (n[i++] - '0');
        // Digits count as a sequence only when a '-' follows them, so "T-3-ABC" gives 3 and
        // "T-ABC" gives 1, the first recording of that second. The bound in the loop keeps v from
        // overflowing.
        return i > 16 && i < n.size() && n[i] == '-' ? v : 1;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const int order = a.compare(0, 15, b, 0, 15);
        if (order != 0)
            return order < 0;
        // Compared as numbers, because as text "-10-" would sort before "-2-" and a newer
        // recording would be deleted first.
        const int64_t sa = sequence(a), sb = sequence(b);
        return sa != sb ? sa < sb : a < b;
    });
    // Also keeps the subtraction below from wrapping. With 52 names and keep 50 the first two, the
    // oldest, are returned.
    if (names.size() <= keep)
        return {};
    names.resize(names.size() - keep);
    return names;
}

void FlightRecorder::begin(const RecordingHeader& header, const std::string& folder) {
    // Must come before folder_, path_ and pruned_ change: the last write of the old recording
    // still uses them.
    finish();
    folder_ = folder;
    pruned_ = false;
    if (store_.makeFolder && !store_.makeFolder(folder_) && !warned_ && store_.warn) {
        warned_ = true;
        store_.warn("cannot make the recordings folder " + folder_);
    }
    const std::string stamp = store_.timeStamp ? store_.timeStamp() : "00000000-000000";
    std::vector<std::string> existing =
        store_.list ? store_.list(folder_) : std::vector<std::string>{};
    std::string name;
    for (int sequence = 1;; ++sequence) {
        name = recordingFileName(stamp, header.missionId, sequence);
        if (std::find(existing.begin(), existing.end(), name) == existing.end())
            break;
    }
    path_ = folder_ + "/" + name;
    writer_.emplace(header);
    // Written at once, so that the name is taken and a flight shorter than the first flush
    // interval leaves a file.
    write(writer_->partial(), false);
}

void FlightRecorder::key(const RecordedKey& key) {
    if (writer_)
        writer_->key(key);
}

void FlightRecorder::command(int32_t command) {
    if (writer_)
        writer_->command(command);
}

void FlightRecorder::throttle(int32_t setting) {
    if (writer_)
        writer_->throttle(setting);
}

void FlightRecorder::throttleStep(int32_t direction) {
    if (writer_)
        writer_->throttleStep(direction);
}

void FlightRecorder::endNotice() {
    if (writer_)
        writer_->endNotice();
}

void FlightRecorder::step(const sim::ControlSample& sample, const sim::World& world) {
    if (!writer_)
        return;
    writer_->step(sample);
    const uint64_t n = writer_->steps();
    // The hash goes in before the flush, so a rewrite that falls on the same step carries it.
    if (n % kRecordingCheckSteps == 0)
        writer_->stateHash(worldStateHash(world));
    if (n % kRecordingFlushSteps == 0)
        write(writer_->partial(), false);
}

void FlightRecorder::finish() {
    if (!writer_)
        return;
    const bool written = write(writer_->finish(), true);
    writer_.reset();
    // Empty after a failed write, so lastPath() does not name a recording whose last write failed.
    lastPath_ = written ? path_ : std::string();
}

bool FlightRecorder::write(std::span<const uint8_t> bytes, bool durable) {
    const auto& writer = durable || !store_.rewrite ? store_.write : store_.rewrite;
    const bool ok = writer && writer(path_, bytes);
    if (!ok && !warned_ && store_.warn) {
        // Once: a full disk would otherwise repeat it every few seconds.
        warned_ = true;
        store_.warn("cannot write the flight recording " + path_);
    }
    // Pruning waits for a successful write, so a store that cannot write loses no old recording.
    // It is tried once per recording, whatever remove() returns.
    if (ok && !pruned_ && store_.list && store_.remove) {
        pruned_ = true;
        for (const std::string& old : recordingsToPrune(store_.list(folder_), kRecordingsKept))
            store_.remove(folder_ + "/" + old);
    }
    return ok;
}

}  // namespace vtr

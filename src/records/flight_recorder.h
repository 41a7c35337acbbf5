// The game's recording of every flight: the inputs of each step go to a RecordingWriter, a state
// check every second, and the recording is rewritten into the "recordings" folder beside the
// save file every few seconds and when the flight ends, so a crash loses only the last seconds.
// The folder keeps the newest recordings of our own naming.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/recording.h"

namespace sim {
class World;
}

namespace vtr {

inline constexpr const char* kRecordingsFolderName = "recordings";
inline constexpr const char* kRecordingExtension = ".vtrrec";
inline constexpr size_t kRecordingsKept = 50;
// Five seconds of flight between rewrites.
inline constexpr uint64_t kRecordingFlushSteps = 200;

// The file services the recorder uses (the platform's process services in the game).
struct RecordingStore {
    // Writes the file through a temporary file in its folder and a rename, flushed to disk.
    std::function<bool(const std::string& path, std::span<const uint8_t> bytes)> write;
    // The same without waiting for the disk, for the rewrites during the flight (a frame must
    // not wait on it; a crash of the program loses nothing the system already holds). Unset:
    // write.
    std::function<bool(const std::string& path, std::span<const uint8_t> bytes)> rewrite;
    std::function<std::vector<std::string>(const std::string& folder)> list;
    std::function<bool(const std::string& path)> remove;
    std::function<bool(const std::string& folder)> makeFolder;
    // Local time as "YYYYMMDD-HHMMSS".
    std::function<std::string()> timeStamp;
    // The one line a failed write reports.
    std::function<void(const std::string& text)> warn;
};

// "YYYYMMDD-HHMMSS-<mission>.vtrrec" with the mission id cut to letters, digits, '_' and '-';
// a second recording in the same second gets "-2", "-3", ... after the time.
std::string recordingFileName(const std::string& timeStamp, const std::string& missionId,
                              int sequence);
// Whether a file name is one recordingFileName makes (the only files the pruning deletes).
bool isRecordingFileName(const std::string& name);
// The names to delete so that the newest `keep` of our naming remain (oldest first).
std::vector<std::string> recordingsToPrune(std::vector<std::string> names, size_t keep);

class FlightRecorder {
public:
    explicit FlightRecorder(RecordingStore store) : store_(std::move(store)) {}

    // A new recording in folder (made when missing); an unfinished one is finished first.
    void begin(const RecordingHeader& header, const std::string& folder);
    bool active() const { return writer_.has_value(); }
    const std::string& path() const { return path_; }
    // The path of the last recording finished (empty before any).
    const std::string& lastPath() const { return lastPath_; }

    // Inputs before the next step, in order.
    void key(const RecordedKey& key);
    void command(int32_t command);
    void throttle(int32_t setting);
    void throttleStep(int32_t direction);
    void endNotice();
    // After the World's step with this sample; world: the World after it (for the checks).
    void step(const sim::ControlSample& sample, const sim::World& world);
    // The flight ended: the whole recording is written.
    void finish();

private:
    bool write(std::span<const uint8_t> bytes, bool durable);

    RecordingStore store_;
    std::optional<RecordingWriter> writer_;
    std::string folder_;
    std::string path_;
    std::string lastPath_;
    bool pruned_ = false;
    bool warned_ = false;
};

}  // namespace vtr

// Flight recordings: what went into the World, step by step (the control sample, the key presses
// dispatched before the step, restarts), behind a header naming the mission and the data the
// flight ran on. The World is deterministic, so the inputs replay the whole flight. Pure code: the
// caller reads and writes the bytes. The format is described in docs/recording.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/control_sample.h"
#include "sim/mission_types.h"

namespace vtr {

constexpr uint16_t kRecordingFormatVersion = 2;
// The oldest version still read: it lacks the controller commands, the end notice, the state
// checks and the start values of the header.
constexpr uint16_t kRecordingOldestVersion = 1;
// A state check is written after every this many steps (one second of flight).
constexpr uint64_t kRecordingCheckSteps = 40;
// Longer program version strings and mission ids are refused by the reader and cut by the writer.
constexpr size_t kRecordingMaxText = 255;

// The World's random generator (MT19937) as its 624 state words, oldest first: the words its next
// numbers are made from, independent of how a library lays the engine out. The lower 31 bits of
// the oldest word play no part in any later number and are stored as 0.
using GeneratorState = std::array<uint32_t, 624>;
GeneratorState generatorState(const std::mt19937& generator);
// An engine that draws the same numbers as the one the state was taken from.
std::mt19937 generatorFromState(const GeneratorState& state);

struct RecordingHeader {
    uint16_t formatVersion = kRecordingFormatVersion;
    std::string programVersion;
    std::string missionId;
    uint64_t archiveHash = 0;
    uint64_t imageHash = 0;
    int32_t timeOfDayOverride = 0;  // 0: the mission's own time of day
    bool aiVm = false;
    // How the mission was started: with the optional units of a campaign mission flown after a
    // passed one, with the quick-mission options of the front end.
    bool optionalUnits = false;
    std::optional<sim::MissionOptions> missionOptions;
    // The shell values the flight keys' notices start from (they last across missions).
    float hudBrightness = 1.0f;
    bool invertedElevator = false;
    // The World's generator when the flight started: it runs on from one flight to the next
    // in the same run. None: as the World seeds it (a first flight, older recordings).
    std::optional<GeneratorState> generator;
};

// What a recording keeps of the generator its flight started from: nothing when the World's
// seeding left it so (a first flight of the run).
std::optional<GeneratorState> recordedGenerator(const std::mt19937& atStart);
// The generator a replay of the recording starts its flight from.
std::mt19937 replayGenerator(const RecordingHeader& header);

// A key press as the shell dispatches it to the flight.
struct RecordedKey {
    uint32_t scanCode = 0;
    bool extended = false;
    bool shift = false, ctrl = false, alt = false;
    bool system = false;
    int32_t virtualKey = 0;
    bool operator==(const RecordedKey&) const = default;
};

// One input given to the World between two steps, in the order the shell gave them.
struct RecordedInput {
    enum class Kind : uint8_t {
        Key,           // key: a key press through the flight key table
        Restart,       // the flight restarted
        Command,       // value: a controller button's FlightCommand number
        Throttle,      // value: the throttle setting the joystick's lever chose
        ThrottleStep,  // value: +1 or -1, a pad's throttle step
        EndNotice,     // the end-of-mission notice was posted
    };
    Kind kind = Kind::Key;
    RecordedKey key;
    int32_t value = 0;
    bool operator==(const RecordedInput&) const = default;
};

struct RecordedStep {
    bool restart = false;               // the flight restarted before this step
    std::vector<RecordedKey> keys;      // the key presses among the inputs
    std::vector<RecordedInput> inputs;  // everything given before this step, in order
    // The World's state hash after the step before this one, when the recording checks it there.
    std::optional<uint64_t> stateHash;
    sim::ControlSample sample;
    // False for the input that ended the flight before its step ran (an end-mission key): only
    // the keys and the restart are there.
    bool ranStep = true;
};

// 64-bit FNV-1a, the hash of the archive and the image a recording names.
uint64_t fnv1a64(std::span<const uint8_t> bytes);

class RecordingWriter {
public:
    explicit RecordingWriter(const RecordingHeader& header);

    // Before the next step().
    void restart();
    void key(const RecordedKey& key);
    void command(int32_t command);
    void throttle(int32_t setting);
    void throttleStep(int32_t direction);
    void endNotice();
    // The World's hash after the steps so far.
    void stateHash(uint64_t hash);
    // One step with this control sample and the keys and restart given since the last step.
    void step(const sim::ControlSample& sample);

    uint64_t steps() const { return steps_; }
    // The whole recording, closed with its end record; the writer can go on afterwards. Keys and
    // a restart given since the last step are kept as the flight's last input.
    std::vector<uint8_t> finish() const;
    // The bytes so far without the end record (a reader sees them as a recording cut short).
    const std::vector<uint8_t>& partial();

private:
    void flushRun();

    std::vector<uint8_t> bytes_;
    sim::ControlSample last_;
    uint64_t run_ = 0;  // steps with the last sample and no input, not yet written
    uint64_t steps_ = 0;
};

// Reads a recording from bytes the caller keeps alive. A bad header leaves ok() false with the
// reason in error(); records past the header are read one step at a time by next().
class RecordingReader {
public:
    explicit RecordingReader(std::span<const uint8_t> bytes);

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const RecordingHeader& header() const { return header_; }

    // The next whole step (or the flight's last input, ranStep false); false at the end. A
    // recording cut short ends at its last whole step with truncated() set; a corrupt record ends
    // it with error() set (ok() stays true).
    bool next(RecordedStep& step);
    bool complete() const { return complete_; }
    bool truncated() const { return truncated_; }
    uint64_t stepsRead() const { return stepsRead_; }
    // Whether the recording carries the controller commands, end notices and state checks.
    bool checksState() const { return header_.formatVersion >= 2; }

private:
    void fail(std::string message);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    RecordingHeader header_;
    bool ok_ = false;
    bool ended_ = false;
    bool complete_ = false;
    bool truncated_ = false;
    std::string error_;
    sim::ControlSample last_;
    uint64_t runLeft_ = 0;
    uint64_t stepsRead_ = 0;
};

}  // namespace vtr

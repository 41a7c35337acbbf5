// Playing a flight recording back into the World: the checks that it belongs to this data, the
// recorded inputs given again in their order, the state checks, and the recorded flight's own key
// table, whose views, pause and time compression stay apart from the viewer's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flight_keys.h"
#include "app/key_dispatch.h"
#include "app/shell_values.h"
#include "app/world_targets.h"
#include "records/recording.h"

namespace vtr {

class WorldSession;

inline constexpr const char* kReplayEndedText = "END OF THE RECORDING - ESC TO LEAVE";
// How long the message line shows that the replay diverged (mission seconds).
inline constexpr double kReplayDivergedNoticeSeconds = 10.0;

// The texts shown when a recording cannot be replayed here.
std::string replayOtherDataText(const std::string& path);
std::string replayUnreadableText(const std::string& path);
std::string replayRefusedText(const std::string& path, const std::string& reason);
// "replay diverged at step N"
std::string replayDivergedText(uint64_t step);

// A key press as a recording keeps it.
RecordedKey recordedKey(const platform::KeyEvent& key);

// Gives a recorded step's inputs to the World in their order: keys through the dispatcher to
// targets' flight keys, controller commands and throttle settings, the end notice and restarts.
// Stops when running turns false (a recorded key ended the flight).
void applyRecordedInputs(const RecordedStep& step, WorldSession& session, KeyTargets& targets,
                         const bool& running);

class FlightReplay {
public:
    FlightReplay();
    ~FlightReplay();

    // Reads the header and checks it against the data's hashes; false with the text to show.
    bool open(const std::string& path, std::vector<uint8_t> bytes, uint64_t archiveHash,
              uint64_t imageHash, std::string& error);
    const RecordingHeader& header() const { return reader_->header(); }
    const std::string& path() const { return path_; }

    // After the recording's mission has started: the recorded keys act through a key table of
    // the replay's own, from the shell values the recording started with.
    void attach(WorldSession& session);

    // One step of the recording: the state check, its inputs, the World's step. False when the
    // recording has ended (its last input was given; nothing more runs). The first state check
    // that differs puts replayDivergedText on the flight's message line, again when the
    // recording ends.
    bool step(WorldSession& session);
    bool ended() const { return ended_; }
    uint64_t stepsRun() const { return steps_; }
    // The first step after which the World was not the recorded one.
    std::optional<uint64_t> divergedAt() const { return divergedAt_; }
    // Why the recording ended early (cut short, a corrupt record), or empty.
    std::string endNote() const;

private:
    class Targets;

    void end(WorldSession& session);

    std::string path_;
    std::vector<uint8_t> bytes_;
    std::optional<RecordingReader> reader_;
    ShellValues values_;
    WorldTargets targets_;
    std::unique_ptr<FlightKeys> keys_;
    std::unique_ptr<Targets> keyTargets_;
    bool running_ = true;
    bool ended_ = false;
    uint64_t steps_ = 0;
    std::optional<uint64_t> divergedAt_;
};

}  // namespace vtr

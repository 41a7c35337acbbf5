/*
 * Plays a flight recording back through a live WorldSession and notes where the two part. open
 * reads the header and refuses a recording made on other data, attach then builds the key table
 * the recorded keys act on, and step is called until it returns false. Each step compares the
 * World's hash, gives the recorded inputs, then runs the World once. The running flag is shared by
 * reference between the replay, its key targets and the input loop, so a recorded key can stop all
 * three at once.
 */
#include "app/flight_replay.h"

#include "app/world_session.h"
#include "records/world_hash.h"

namespace vtr {
namespace {

// The inverse of recordedKey: a field carried by one must be carried by the other, or a replayed
// key could dispatch differently from the recorded one. Fields not copied keep their KeyEvent
// defaults.
platform::KeyEvent keyEvent(const RecordedKey& r) {
    platform::KeyEvent key;
    key.scanCode = r.scanCode;
    key.extended = r.extended;
    key.shift = r.shift;
    key.ctrl = r.ctrl;
    key.alt = r.alt;
    key.system = r.system;
    key.virtualKey = r.virtualKey;
    return key;
}

}  // namespace

RecordedKey recordedKey(const platform::KeyEvent& key) {
    RecordedKey r;
    r.scanCode = key.scanCode;
    r.extended = key.extended;
    r.shift = key.shift;
    r.ctrl = key.ctrl;
    r.alt = key.alt;
    r.system = key.system;
    r.virtualKey = key.virtualKey;
    return r;
}

std::string replayOtherDataText(const std::string& path) {
    return "The flight recording " + path +
           " was made on other game data (another RESOURCE.RES or legacy image); it cannot be "
           "replayed here.";
}

std::string replayUnreadableText(const std::string& path) {
    return "Cannot read the flight recording " + path + ".";
}

std::string replayRefusedText(const std::string& path, const std::string& reason) {
    return "Cannot replay " + path + ": " + reason + ".";
}

std::string replayDivergedText(uint64_t step) {
    return "replay diverged at step " + std::to_string(step);
}

void applyRecordedInputs(const RecordedStep& step, WorldSession& session, KeyTargets& targets,
                         const bool& running) {
    for (const RecordedInput& in : step.inputs) {
        // Read again before each input, since a key dispatched below may clear it through targets;
        // the step's remaining inputs are then dropped.
        if (!running)
            return;
        switch (in.kind) {
            case RecordedInput::Kind::Key:
                dispatchKeyDown(keyEvent(in.key), targets);
                break;
            case RecordedInput::Kind::Restart:
                session.restart();
                break;
            // The value is a plain number from the recording, so it is range-checked before the
            // cast: 0 to 7 and 9 pass, while 8 (ToggleView12), -1 and 10 are skipped silently. The
            // upper bound relies on ToggleAutoLevel being the last enumerator.
            case RecordedInput::Kind::Command:
                // Only the commands that act on the World are recorded.
                if (in.value >= 0 &&
                    in.value <= static_cast<int32_t>(FlightCommand::ToggleAutoLevel) &&
                    in.value != static_cast<int32_t>(FlightCommand::ToggleView12))
                    session.command(static_cast<FlightCommand>(in.value));
                break;
            case RecordedInput::Kind::Throttle:
                session.setThrottle(in.value);
                break;
            case RecordedInput::Kind::ThrottleStep:
                session.throttleStep(in.value);
                break;
            case RecordedInput::Kind::EndNotice:
                session.checkEndNotice();
                break;
        }
    }
}

// The dispatcher's view of the recorded flight: always in flight, its keys to the replay's own
// table; a recorded end key ends the replay.
class FlightReplay::Targets final : public KeyTargets {
public:
    // Both references must outlive this object; FlightReplay owns what they refer to.
    Targets(FlightKeys& keys, bool& running) : keys_(keys), running_(running) {}
    AppMode mode() const override { return AppMode::Flight; }
    bool videoPlaying() const override { return false; }
    void skipVideo() override {}
    void toggleFullscreenByKey() override {}
    bool directStart() const override { return true; }
    void stopRunning() override { running_ = false; }
    void requestEndMission() override { running_ = false; }
    FlightKeyHandler* flightKeys() override { return &keys_; }
    int frontEndKey(int) override { return 0; }
    void frontEndChar(uint32_t) override {}
    void requestStart() override {}

private:
    FlightKeys& keys_;
    bool& running_;
};

FlightReplay::FlightReplay() = default;
// Defined here because the unique_ptr to Targets needs the complete class to delete it, and the
// header only declares it.
FlightReplay::~FlightReplay() = default;

bool FlightReplay::open(const std::string& path, std::vector<uint8_t> bytes, uint64_t archiveHash,
                        uint64_t imageHash, std::string& error) {
    path_ = path;
    bytes_ = std::move(bytes);
    // Built from the member, as the parameter has been moved from.
    reader_.emplace(bytes_);
    if (!reader_->ok()) {
        error = replayRefusedText(path, reader_->error());
        return false;
    }
    if (reader_->header().archiveHash != archiveHash || reader_->header().imageHash != imageHash) {
        error = replayOtherDataText(path);
        return false;
    }
    return true;
}

// Needs a successful open, because header() reads through reader_. The run's counters and flags
// start afresh, but the reader keeps its place in the recording.
void FlightReplay::attach(WorldSession& session) {
    values_ = ShellValues{};
    values_.hudBrightness = header().hudBrightness;
    values_.invertedElevator = header().invertedElevator;
    keys_ = std::make_unique<FlightKeys>(session, values_, targets_);
    // Made after keys_, whose table it refers to.
    keyTargets_ = std::make_unique<Targets>(*keys_, running_);
    running_ = true;
    ended_ = false;
    steps_ = 0;
    divergedAt_.reset();
}

bool FlightReplay::step(WorldSession& session) {
    if (ended_ || !keyTargets_)
        return false;
    RecordedStep recorded;
    if (!reader_->next(recorded)) {
        end(session);
        return false;
    }
    // Checked before this record's inputs, so the hash describes the World after steps_ steps: a
    // first mismatch with 40 steps run gives divergedAt_ = 40. Records without a hash skip the
    // check, and after the first mismatch no more hashes are computed.
    if (recorded.stateHash && !divergedAt_ &&
        worldStateHash(session.world()) != *recorded.stateHash) {
        divergedAt_ = steps_;
        // From here on the picture is not the recorded flight: the viewer is told on the
        // message line. The World is no longer the recorded one, so the notice costs nothing.
        session.postNotice(replayDivergedText(*divergedAt_), kReplayDivergedNoticeSeconds);
    }
    applyRecordedInputs(recorded, session, *keyTargets_, running_);
    // A last record may hold inputs but no World step; they have been given by now, and steps_
    // stays as it is.
    if (!running_ || !recorded.ranStep) {
        end(session);
        return false;
    }
    // Must come before the step moves the World, as the scene is drawn between the previous and
    // current poses.
    session.savePreviousPoses();
    session.step(recorded.sample);
    ++steps_;
    return true;
}

void FlightReplay::end(WorldSession& session) {
    ended_ = true;
    if (!divergedAt_)
        return;
    // The World stands still from now on, so the notice stays up with the end of the recording.
    const std::string text = replayDivergedText(*divergedAt_);
    const sim::World& w = session.world();
    // A divergence found in the final record has just posted this text, so a notice that has not
    // yet expired is not posted twice.
    for (const sim::Notice& n : w.notices)
        if (n.text == text && !(n.expiry < w.missionTime))
            return;
    session.postNotice(text, kReplayDivergedNoticeSeconds);
}

std::string FlightReplay::endNote() const {
    if (!reader_)
        return {};
    // A reader error takes precedence over a plain cut-off.
    if (!reader_->error().empty())
        return reader_->error();
    if (reader_->truncated())
        return "recording cut short after step " + std::to_string(reader_->stepsRead());
    return {};
}

}  // namespace vtr

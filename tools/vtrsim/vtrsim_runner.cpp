/*
 * Flies one mission from the command line with no camera, writing the trace to out and messages to
 * err. The options are checked as a whole first, then the script or recording is read, and the
 * archive and image are found and hashed. A flight of several humans is handed to runMultiHuman at
 * that point; otherwise a WorldSession is started and stepped here. Each pass of the step loop
 * applies the inputs due, settles the end notice, steps the World and reports what came of it. The
 * outcome line follows the loop, and only then are the ACMI export and the recording written.
 */
#include "vtrsim_runner.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/controllers.h"
#include "app/data_location.h"
#include "app/flight_keys.h"
#include "app/flight_replay.h"
#include "app/key_dispatch.h"
#include "app/launch_options.h"
#include "app/world_session.h"
#include "app/world_targets.h"
#include "data/file_bytes.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "multi_run.h"
#include "notice_watch.h"
#include "platform/process/process_services.h"
#include "records/acmi_export.h"
#include "records/recording.h"
#include "records/world_hash.h"
#include "render/model_cache.h"
#include "script.h"
#include "scripted_human.h"
#include "trace_lines.h"

namespace vtr {
namespace {

constexpr const char* kArchiveMissing =
    "RESOURCE.RES not found.\nPut the program in the game folder, or specify: --res <path>";
constexpr const char* kImageMissing =
    "Decrypted image of the original program not found (extracted\\VTR_decrypted.bin).\n"
    "Create it with:  py tools\\vtrunpack.py";
constexpr const char* kUsage =
    "usage: vtrsim [--res PATH] [--image PATH] [--aivm] [--steps N] [--every K] "
    "[--script FILE] [--tod N] [--record FILE] [--acmi FILE] MISSION\n"
    "       vtrsim [--res PATH] [--image PATH] [--steps N] [--every K] [--acmi FILE] "
    "--replay FILE\n"
    "       vtrsim [OPTIONS] --humans N [--head-to-head] [--script-for SEAT FILE]... "
    "[--leave SEAT STEP]... [--name-for SEAT NAME]... [--input-delay D] MISSION\n"
    "       vtrsim [OPTIONS] --host [PORT] [--players N] [--head-to-head] [--bind ADDRESS] "
    "[--code CODE] [--code-file FILE] [--input-delay D] MISSION\n"
    "       vtrsim [OPTIONS] --join ADDRESS[:PORT] CODE [--leave-after N]\n"
    "       (peers also take --name NAME, --wait SECONDS, --linger SECONDS, --realtime)";
constexpr const char* kOtherData = "vtrsim: recording made on other data";
// The program version a recording names.
constexpr const char* kProgramVersion = "vtrsim";

// An empty path means the option was not given. stepsGiven tells a typed --steps 400 from the
// default 400, which matters for a replay: without it the recording's own length decides.
struct RunOptions {
    std::string res;
    std::string image;
    bool aivm = false;
    int64_t steps = 400;
    int64_t every = 1;
    std::string script;
    int tod = 0;
    std::string mission;
    std::string record;
    std::string replay;
    std::string acmi;
    bool stepsGiven = false;
    MultiOptions multi;
};

// The whole text must be a number: "12x" fails because parsing stops before the end, and an empty
// or overflowing text fails through ec. "-5" parses but is refused by the last test, after out was
// already set to -5, so out must not be used when this returns false.
bool wholeNumber(const std::string& text, int64_t& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && out >= 0;
}

// Walks the words once, moving i past each value an option takes. Rules that concern two options
// wait until after the loop, since options may come in any order. A repeated option replaces its
// earlier value, except the per-seat ones, which add to their lists.
bool parseArgs(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Reads the word after the option and moves past it only on success; error is set here, so
        // callers just return false.
        auto number = [&](int64_t& field) {
            if (!hasValue || !wholeNumber(args[i + 1], field)) {
                error = a + " needs a whole number";
                return false;
            }
            ++i;
            return true;
        };
        // Works on a given text rather than the next word and leaves i alone, because the per-seat
        // options step over their seat and value together.
        auto seatNumber = [&](const std::string& text, int& seat) {
            int64_t v = 0;
            if (!wholeNumber(text, v) || v >= static_cast<int64_t>(sim::World::kMaxHumans)) {
                error = a + " needs a seat 0..7";
                return false;
            }
            seat = static_cast<int>(v);
            return true;
        };
        // Only whole seconds are accepted: "2" becomes 2.0, while "1.5" is refused by number.
        auto seconds = [&](double& field) {
            int64_t v = 0;
            if (!number(v))
                return false;
            field = static_cast<double>(v);
            return true;
        };
        MultiOptions& m = o.multi;
        if (a == "--aivm") {
            o.aivm = true;
        } else if (a == "--humans" || a == "--players" || a == "--input-delay" ||
                   a == "--leave-after") {
            int64_t v = 0;
            if (!number(v))
                return false;
            // Leaves before the range check below, which is meant for the other three options;
            // this one takes any whole number from 0.
            if (a == "--leave-after") {
                m.leaveAfter = v;
                continue;
            }
            // The delay may be 0 to 30, while the two player counts run from 2 to the World's
            // limit, so --humans 1 is refused.
            const int64_t low = a == "--input-delay" ? 0 : 2;
            const int64_t high =
                a == "--input-delay" ? 30 : static_cast<int64_t>(sim::World::kMaxHumans);
            if (v < low || v > high) {
                error = a + " needs a number from " + std::to_string(low) + " to " +
                        std::to_string(high);
                return false;
            }
            (a == "--humans"    ? m.humans
             : a == "--players" ? m.players
                                : m.inputDelay) = static_cast<int>(v);
        } else if (a == "--wait" || a == "--linger") {
            if (!seconds(a == "--wait" ? m.waitSeconds : m.lingerSeconds))
                return false;
        } else if (a == "--head-to-head") {
            m.headToHead = true;
        } else if (a == "--realtime") {
            m.realtime = true;
        } else if (a == "--host") {
            m.host = true;
            // The port is optional, so the next word is taken only if it is wholly digits. "--host
            // 5000 M1" uses port 5000 and mission M1; "--host M1" leaves M1 to the next pass as
            // the mission. portGiven tells a typed port from the default.
            int64_t port = 0;
            if (hasValue && wholeNumber(args[i + 1], port)) {
                if (port > 65535) {
                    error = "--host needs a port 0..65535 (0: one the system picks)";
                    return false;
                }
                m.port = static_cast<uint16_t>(port);
                m.portGiven = true;
                ++i;
            }
        } else if (a == "--join") {
            // Both words must exist before either is read: with --join as the first of two words,
            // i + 2 is 2, which is not below the size, and the option is refused.
            if (i + 2 >= args.size()) {
                error = "--join needs ADDRESS[:PORT] CODE";
                return false;
            }
            m.join = true;
            m.address = args[++i];
            m.code = args[++i];
        } else if (a == "--script-for" || a == "--leave" || a == "--name-for") {
            if (i + 2 >= args.size()) {
                error = a + " needs a seat and a value";
                return false;
            }
            int seat = 0;
            if (!seatNumber(args[i + 1], seat))
                return false;
            const std::string& v = args[i + 2];
            // Skips the seat and the value in one go. v refers to the word itself, not to i, so it
            // stays valid for the branches below.
            i += 2;
            if (a == "--script-for") {
                m.scripts.emplace_back(seat, v);
            } else if (a == "--name-for") {
                m.names.emplace_back(seat, v);
            } else {
                int64_t step = 0;
                if (!wholeNumber(v, step)) {
                    error = "--leave needs a seat and a step";
                    return false;
                }
                m.leaves.emplace_back(seat, step);
            }
        } else if (a == "--bind" || a == "--code" || a == "--code-file" || a == "--name") {
            if (!hasValue) {
                error = a + " needs a value";
                return false;
            }
            const std::string& v = args[++i];
            (a == "--bind"        ? m.bind
             : a == "--code"      ? m.code
             : a == "--code-file" ? m.codeFile
                                  : m.name) = v;
        } else if (a == "--steps" || a == "--every") {
            if (!number(a == "--steps" ? o.steps : o.every))
                return false;
            // Once set it stays set, so a later --every does not undo it.
            o.stepsGiven = o.stepsGiven || a == "--steps";
        } else if (a == "--res" || a == "--image" || a == "--script" || a == "--tod" ||
                   a == "--record" || a == "--replay" || a == "--acmi") {
            if (!hasValue) {
                error = a + " needs a value";
                return false;
            }
            const std::string& v = args[++i];
            if (a == "--res")
                o.res = v;
            if (a == "--image")
                o.image = v;
            if (a == "--script")
                o.script = v;
            if (a == "--tod")
                o.tod = parseDecimal(v);  // as the game reads --tod
            if (a == "--record")
                o.record = v;
            if (a == "--replay")
                o.replay = v;
            if (a == "--acmi")
                o.acmi = v;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // Only words starting with two dashes are refused as unknown. Whatever is left is the
            // mission name, upper-cased, and the last one given counts.
            error = "unknown option " + a;
            return false;
        } else {
            o.mission = upperAscii(a);
        }
    }
    // A recording brings its own key presses and control samples, so a script has nothing to add.
    // Its mission, time of day and AI setting also replace those typed here.
    if (!o.replay.empty() && (!o.script.empty() || !o.record.empty())) {
        error = "--replay takes neither --script nor --record";
        return false;
    }
    if (o.multi.any() && (!o.replay.empty() || !o.record.empty() || !o.acmi.empty())) {
        error = "several humans take neither --replay, --record nor --acmi";
        return false;
    }
    if ((o.multi.host && o.multi.join) || (o.multi.humans > 0 && (o.multi.host || o.multi.join))) {
        error = "--humans, --host and --join exclude each other";
        return false;
    }
    if (o.multi.join && !o.mission.empty()) {
        error = "a joiner flies the host's mission";
        return false;
    }
    // The mission may be missing only where something else supplies it: the recording's header, or
    // the host when joining.
    if (o.mission.empty() && o.replay.empty() && !o.multi.join) {
        error = "no mission given";
        return false;
    }
    return true;
}

// The dispatcher's view of the shell during a scripted direct start.
class ScriptShell final : public KeyTargets {
public:
    // Keeps a reference only, so the key handler must outlive the shell; runVtrsim declares it
    // first for that.
    explicit ScriptShell(FlightKeyHandler& keys) : keys_(keys) {}
    AppMode mode() const override { return AppMode::Flight; }
    bool videoPlaying() const override { return false; }
    void skipVideo() override {}
    void toggleFullscreenByKey() override {}
    bool directStart() const override { return true; }
    // Stopping the program and ending the mission come to the same thing here: the step loop sees
    // running cleared and ends, and the outcome line is still written.
    void stopRunning() override { running = false; }
    void requestEndMission() override { running = false; }
    FlightKeyHandler* flightKeys() override { return &keys_; }
    int frontEndKey(int) override { return 0; }
    void frontEndChar(uint32_t) override {}
    void requestStart() override {}

    bool running = true;

private:
    FlightKeyHandler& keys_;
};

// No path is a success with no actions: the flight then runs with nothing pressed. "-" reads the
// script from standard input.
bool loadScript(const std::string& path, std::vector<ScriptAction>& actions, std::string& error) {
    if (path.empty())
        return true;
    if (path == "-")
        return parseScript(std::cin, actions, error);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the script " + path;
        return false;
    }
    return parseScript(file, actions, error);
}

// Through a temporary file and a rename, so that a run that fails leaves no half recording.
bool writeRecording(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = platform::temporaryPathFor(path);
    if (!writeFileBytes(temporary, bytes))
        return false;
    std::error_code ec;
    std::filesystem::rename(std::filesystem::u8path(temporary), std::filesystem::u8path(path), ec);
    if (ec) {
        // Uses the overload that takes an error code, so a temporary file that cannot be removed
        // raises no exception; the result is false either way.
        std::filesystem::remove(std::filesystem::u8path(temporary), ec);
        return false;
    }
    return true;
}

// The export is written when the run ends; a folder it cannot go into is told before the flight.
bool acmiPathUsable(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::u8path(path);
    if (path.empty() || std::filesystem::is_directory(file, ec))
        return false;
    // A bare file name has no parent, so the current folder is tested: "a.acmi" tests ".",
    // "out/a.acmi" tests "out". The UTF-8 text is copied byte for byte from char8_t to char.
    const std::u8string folder = file.parent_path().u8string();
    return platform::folderWritable(
        folder.empty() ? std::string(".")
                       : std::string(reinterpret_cast<const char*>(folder.data()), folder.size()));
}

}  // namespace

int runVtrsim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::string& programPath) {
    RunOptions o;
    std::string error;
    if (!parseArgs(args, o, error)) {
        err << "vtrsim: " << error << '\n' << kUsage << '\n';
        return 1;
    }
    std::vector<ScriptAction> actions;
    // A flight of several gets the script's path through MultiFlight instead, so nothing is loaded
    // here for it.
    if (!o.multi.any() && !loadScript(o.script, actions, error)) {
        err << "vtrsim: " << error << '\n';
        return 1;
    }
    std::vector<uint8_t> replayBytes;
    std::optional<RecordingReader> replay;
    if (!o.replay.empty()) {
        if (!readFileBytes(o.replay, replayBytes)) {
            err << "vtrsim: cannot read the recording " << o.replay << '\n';
            return 1;
        }
        replay.emplace(replayBytes);
        if (!replay->ok()) {
            // A recording of another format version gets the same message as one made on other
            // data; other faults in it are told with the file's name.
            if (replay->header().formatVersion != kRecordingFormatVersion)
                err << kOtherData << " (" << replay->error() << ")\n";
            else
                err << "vtrsim: " << o.replay << ": " << replay->error() << '\n';
            return 1;
        }
        // The recording's flight, started as it was.
        o.mission = replay->header().missionId;
        o.tod = replay->header().timeOfDayOverride;
        o.aivm = replay->header().aiVm;
        // Leaves the end to the recording: the loop stops when it has no further step. With
        // --steps given, whichever comes first ends the flight.
        if (!o.stepsGiven)
            o.steps = INT64_MAX;
    }

    ResourceArchive archive;
    std::string archivePath;
    const std::string programFolder = programPath.empty() ? "" : programFolderFromPath(programPath);
    for (const std::string& candidate : resourceCandidates(o.res, programFolder)) {
        // Without a program path the candidates are narrowed to the --res path and the current
        // folder's RESOURCE.RES.
        if (programPath.empty() && candidate != o.res && candidate != "RESOURCE.RES")
            continue;
        if (archive.open(candidate)) {
            archivePath = candidate;
            break;
        }
    }
    if (archivePath.empty()) {
        err << kArchiveMissing << '\n';
        return 1;
    }
    LegacyImage image;
    bool imageLoaded = false;
    if (!o.image.empty()) {
        // An image named on the command line is the only one tried; the search through the folders
        // near the archive happens only when none was named.
        imageLoaded = image.load(o.image);
    } else {
        for (const std::string& candidate : imageCandidates(dataFolderFromArchivePath(archivePath)))
            if ((imageLoaded = image.load(candidate)))
                break;
    }
    if (!imageLoaded) {
        err << kImageMissing << '\n';
        return 1;
    }
    // Identify the data the flight runs on. They are compared with a replay's header, stored in a
    // new recording's header and passed on to a flight of several.
    const uint64_t archiveHash = fnv1a64(archive.bytes());
    const uint64_t imageHash = fnv1a64(image.data());
    if (replay &&
        (replay->header().archiveHash != archiveHash || replay->header().imageHash != imageHash)) {
        err << kOtherData << '\n';
        return 1;
    }
    if (o.multi.any()) {
        // The flight holds pointers to this function's archive and image, which stay alive until
        // runMultiHuman returns. Recording, replay and ACMI export cannot be wanted here, as
        // parseArgs refuses them together with several humans.
        MultiFlight flight;
        flight.archive = &archive;
        flight.image = &image;
        flight.archiveHash = archiveHash;
        flight.imageHash = imageHash;
        flight.mission = o.mission;
        flight.aivm = o.aivm;
        flight.tod = o.tod;
        flight.steps = o.steps;
        flight.every = o.every;
        flight.script = o.script;
        return runMultiHuman(flight, o.multi, out, err);
    }
    if (!o.acmi.empty() && !acmiPathUsable(o.acmi)) {
        err << "vtrsim: cannot write the ACMI recording " << o.acmi << '\n';
        return 1;
    }
    std::optional<RecordingWriter> recorder;
    if (!o.record.empty()) {
        RecordingHeader header;
        header.programVersion = kProgramVersion;
        header.missionId = o.mission;
        header.archiveHash = archiveHash;
        header.imageHash = imageHash;
        header.timeOfDayOverride = o.tod;
        header.aiVm = o.aivm;
        recorder.emplace(header);
    }

    LaunchOptions launch;
    launch.directStart = true;
    launch.skipIntro = true;
    launch.missionId = o.mission;
    launch.useAiBridge = o.aivm;
    launch.timeOfDayOverride = o.tod;
    ShellValues values;
    // Stays null unless a recording carries mission options, so an ordinary run hands startMission
    // none.
    const sim::MissionOptions* missionOptions = nullptr;
    if (replay) {
        // The recorded flight's start: its keys' notices begin from the values it began with.
        values.hudBrightness = replay->header().hudBrightness;
        values.invertedElevator = replay->header().invertedElevator;
        if (replay->header().missionOptions)
            missionOptions = &*replay->header().missionOptions;
    }
    WorldSession session(archive, image, launch, values);
    if (replay) {
        // Both apply to the next start, so they must be set before startMission. They give the
        // replay the optional units and the random generator the recorded flight began with.
        session.setOptionalUnitsForNextStart(replay->header().optionalUnits);
        session.setGeneratorForNextStart(replayGenerator(replay->header()));
    }
    session.setKeepEvents(true);
    // Packages are parsed as the game parses them (unit sizes, which effect models exist) but
    // nothing is uploaded.
    ModelCache models(archive);
    SceneGraphics graphics;
    graphics.models = &models;
    session.setGraphics(graphics);
    // Presses reach the weapons, targeting and wingmen as in the game; the views have no camera
    // here and stay with the do-nothing defaults.
    WorldTargets targets;
    session.setTargets(&targets);
    // Built after setTargets, because the targets are fetched from the session at this moment.
    FlightKeys keys(session, values, session.targets());
    ScriptShell shell(keys);

    NoticeWatch watch;
    // Marked before the mission starts, so that what the start itself posts is reported below as
    // step 0.
    watch.mark(session.world());
    if (!session.startMission(o.mission, missionOptions, error)) {
        err << error << '\n';
        return 1;
    }
    sim::World& world = session.world();
    out << missionLine(world, o.mission, session.timeOfDay()) << '\n';
    std::optional<AcmiExporter> acmi;
    if (!o.acmi.empty()) {
        AcmiInfo info;
        info.title = o.mission;
        info.dataSource = "vtrnative";
        info.dataRecorder = "vtrsim";
        acmi.emplace(info);
        acmi->start(world);
    }
    watch.report(out, 0, world, std::nullopt);
    reportEvents(out, 0, world);

    // Kept across steps: a key held at step 10 and released at step 50 counts in every sample
    // between.
    HeldKeys held;
    bool shift = false;
    size_t next = 0;
    RecordedStep recorded;
    std::optional<int64_t> diverged;
    // Recordings with state checks say when the game posted its end notice.
    const bool recordedEndNotice = replay && replay->checksState();
    for (int64_t s = 1; s <= o.steps && shell.running; ++s) {
        watch.mark(world);
        if (replay) {
            // Fills recorded with the inputs of one step. False means nothing more can be read,
            // whether at the proper end or through an error; the checks after the loop tell which.
            if (!replay->next(recorded))
                break;
            // The comparison comes before this step's inputs are applied, so it judges the World
            // as step s - 1 left it: a mismatch found at s = 101 is put down to step 100. Only the
            // first is kept, and the flight goes on.
            if (recorded.stateHash && !diverged && worldStateHash(world) != *recorded.stateHash)
                diverged = s - 1;
            applyRecordedInputs(recorded, session, shell, shell.running);
        }
        for (; next < actions.size() && actions[next].step <= s; ++next) {
            const ScriptAction& a = actions[next];
            // An action whose step has already gone by is used up without effect: one for step 0
            // is dropped at s = 1.
            if (a.step < s)
                continue;
            // Holds and releases only change the state; the sample taken further down reads it, so
            // a hold at step s already counts in step s.
            if (a.verb != ScriptAction::Verb::Press) {
                setHeld(held, shift, a.held, a.verb == ScriptAction::Verb::Hold);
                continue;
            }
            // A press that ended the flight stops the later presses of the same step from being
            // sent.
            if (!shell.running)
                continue;
            platform::KeyEvent key;
            key.scanCode = a.pressed.scanCode;
            key.extended = a.pressed.extended;
            key.virtualKey = a.pressed.virtualKey;
            key.shift = shift;
            key.ctrl = held.ctrl;
            key.alt = held.alt;
            // Windows reports keys pressed with Alt down as system keys, so a scripted press is
            // marked the same way.
            key.system = held.alt;
            // Recorded before it is dispatched, so the press that ends the flight is in the
            // recording too.
            if (recorder)
                recorder->key(recordedKey(key));
            dispatchKeyDown(key, shell);
        }
        // One frame per step: the end notice is settled before the frame's steps.
        if (!recordedEndNotice && session.checkEndNotice() && recorder)
            recorder->endNotice();
        // What the presses and the end notice caused is written before the World's own step, so in
        // the trace it stands ahead of that step's notices and events.
        watch.report(out, s, world, std::nullopt);
        reportEvents(out, s, world);
        // A press may have ended the flight, or the recording may hold inputs with no step after
        // them. In both cases their effects are already reported and the World must not step
        // again.
        if (!shell.running || (replay && !recorded.ranStep))
            break;

        // A fresh mark, so the report after the step covers what the step posted and does not
        // repeat the one above.
        watch.mark(world);
        // Must come before the step, which moves the units.
        session.savePreviousPoses();
        SampleInputs inputs = session.sampleInputs(held);
        inputs.testRun = true;
        // A replay uses the recorded sample as it is, so the held keys have no say in it.
        const sim::ControlSample sample = replay ? recorded.sample : sampleControls(inputs);
        session.step(sample);
        if (recorder) {
            // The hash follows the step it belongs to, and a replay checks it before applying the
            // next step's inputs, so both sides look at the same moment. Moving either one would
            // make sound recordings appear to diverge.
            recorder->step(sample);
            if (recorder->steps() % kRecordingCheckSteps == 0)
                recorder->stateHash(worldStateHash(world));
        }
        if (acmi)
            acmi->step(world);
        watch.report(out, s, world, world.missionTime);
        reportEvents(out, s, world);
        // The first test keeps --every 0 from dividing by zero and makes it mean no state lines;
        // --every 5 gives lines at steps 5, 10 and so on.
        if (o.every > 0 && s % o.every == 0)
            out << stateLine(s, world) << '\n';
    }
    out << outcomeLine(world) << '\n';
    // The flight as far as it ran, also when a corrupt recording ended it.
    if (acmi && !platform::writeFileDurably(o.acmi, acmi->finish(world))) {
        err << "vtrsim: cannot write the ACMI recording " << o.acmi << '\n';
        return 1;
    }
    // A recording cut short is only mentioned and does not by itself make the run fail; a reading
    // error or a divergence, tested next, returns 1.
    if (replay && replay->truncated())
        err << "vtrsim: recording cut short after step " << replay->stepsRead() << '\n';
    if (replay && !replay->error().empty()) {
        err << "vtrsim: " << o.replay << ": " << replay->error() << '\n';
        return 1;
    }
    if (diverged) {
        err << "vtrsim: " << replayDivergedText(static_cast<uint64_t>(*diverged)) << '\n';
        return 1;
    }
    // Reached only when nothing before it failed, so an ACMI export that could not be written also
    // means no recording file.
    if (recorder && !writeRecording(o.record, recorder->finish())) {
        err << "vtrsim: cannot write the recording " << o.record << '\n';
        return 1;
    }
    return 0;
}

}  // namespace vtr

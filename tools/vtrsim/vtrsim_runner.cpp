#include "vtrsim_runner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/controllers.h"
#include "app/data_location.h"
#include "app/flight_keys.h"
#include "app/key_dispatch.h"
#include "app/launch_options.h"
#include "app/world_session.h"
#include "app/world_targets.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "render/model_cache.h"
#include "script.h"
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
    "[--script FILE] [--tod N] MISSION";

struct RunOptions {
    std::string res;
    std::string image;
    bool aivm = false;
    int64_t steps = 400;
    int64_t every = 1;
    std::string script;
    int tod = 0;
    std::string mission;
};

bool wholeNumber(const std::string& text, int64_t& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && out >= 0;
}

bool parseArgs(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        auto number = [&](int64_t& field) {
            if (!hasValue || !wholeNumber(args[i + 1], field)) {
                error = a + " needs a whole number";
                return false;
            }
            ++i;
            return true;
        };
        if (a == "--aivm") {
            o.aivm = true;
        } else if (a == "--steps" || a == "--every") {
            if (!number(a == "--steps" ? o.steps : o.every))
                return false;
        } else if (a == "--res" || a == "--image" || a == "--script" || a == "--tod") {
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
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            o.mission = upperAscii(a);
        }
    }
    if (o.mission.empty()) {
        error = "no mission given";
        return false;
    }
    return true;
}

// The dispatcher's view of the shell during a scripted direct start.
class ScriptShell final : public KeyTargets {
public:
    explicit ScriptShell(FlightKeyHandler& keys) : keys_(keys) {}
    AppMode mode() const override { return AppMode::Flight; }
    bool videoPlaying() const override { return false; }
    void skipVideo() override {}
    void toggleFullscreenByKey() override {}
    bool directStart() const override { return true; }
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

// Finds the notices a phase of the run posted by comparing the list before and after it: the
// World only appends notices and removes expired ones in order, and a restart clears the list.
class NoticeWatch {
public:
    void mark(const sim::World& world) { before_ = world.notices; }

    // Writes the notices appended since mark(). expiredBefore: the mission time the World's
    // expiry ran with in between, or none when no step ran.
    void report(std::ostream& out, int64_t step, const sim::World& world,
                std::optional<float> expiredAt) const {
        std::vector<sim::Notice> survivors;
        for (const sim::Notice& n : before_)
            if (!expiredAt || !(n.expiry < *expiredAt))
                survivors.push_back(n);
        size_t first = survivors.size();
        const auto& now = world.notices;
        if (now.size() < first)
            first = 0;
        for (size_t i = 0; i < first; ++i) {
            if (now[i].text != survivors[i].text || now[i].expiry != survivors[i].expiry) {
                first = 0;  // the list was replaced (a restart)
                break;
            }
        }
        const double time = world.missionTime;
        for (size_t i = first; i < now.size(); ++i) {
            // The duration as posted; rounded to milliseconds to undo the float expiry.
            const double seconds = std::round((now[i].expiry - time) * 1000.0) / 1000.0;
            out << noticeLine(step, time, now[i], seconds) << '\n';
        }
    }

private:
    std::vector<sim::Notice> before_;
};

void reportEvents(std::ostream& out, int64_t step, sim::World& world) {
    for (const sim::WorldEvent& e : world.events)
        out << eventLine(step, e) << '\n';
    world.events.clear();
}

void setHeld(HeldKeys& keys, bool& shift, HeldKey key, bool down) {
    switch (key) {
        case HeldKey::Up:
            keys.up = down;
            break;
        case HeldKey::Down:
            keys.down = down;
            break;
        case HeldKey::Left:
            keys.left = down;
            break;
        case HeldKey::Right:
            keys.right = down;
            break;
        case HeldKey::Delete:
            keys.del = down;
            break;
        case HeldKey::PageDown:
            keys.pageDown = down;
            break;
        case HeldKey::Space:
            keys.space = down;
            break;
        case HeldKey::B:
            keys.b = down;
            break;
        case HeldKey::Ctrl:
            keys.ctrl = down;
            break;
        case HeldKey::Alt:
            keys.alt = down;
            break;
        case HeldKey::Shift:
            shift = down;
            break;
        // The chase-distance keys belong to the camera, which the runner does not have.
        case HeldKey::S:
        case HeldKey::X:
            break;
    }
}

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
    if (!loadScript(o.script, actions, error)) {
        err << "vtrsim: " << error << '\n';
        return 1;
    }

    ResourceArchive archive;
    std::string archivePath;
    const std::string programFolder = programPath.empty() ? "" : programFolderFromPath(programPath);
    for (const std::string& candidate : resourceCandidates(o.res, programFolder)) {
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

    LaunchOptions launch;
    launch.directStart = true;
    launch.skipIntro = true;
    launch.missionId = o.mission;
    launch.useAiBridge = o.aivm;
    launch.timeOfDayOverride = o.tod;
    ShellValues values;
    WorldSession session(archive, image, launch, values);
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
    FlightKeys keys(session, values, session.targets());
    ScriptShell shell(keys);

    NoticeWatch watch;
    watch.mark(session.world());
    if (!session.startMission(o.mission, nullptr, error)) {
        err << error << '\n';
        return 1;
    }
    sim::World& world = session.world();
    out << missionLine(world, o.mission, session.timeOfDay()) << '\n';
    watch.report(out, 0, world, std::nullopt);
    reportEvents(out, 0, world);

    HeldKeys held;
    bool shift = false;
    size_t next = 0;
    for (int64_t s = 1; s <= o.steps && shell.running; ++s) {
        watch.mark(world);
        for (; next < actions.size() && actions[next].step <= s; ++next) {
            const ScriptAction& a = actions[next];
            if (a.step < s)
                continue;
            if (a.verb != ScriptAction::Verb::Press) {
                setHeld(held, shift, a.held, a.verb == ScriptAction::Verb::Hold);
                continue;
            }
            if (!shell.running)
                continue;
            platform::KeyEvent key;
            key.scanCode = a.pressed.scanCode;
            key.extended = a.pressed.extended;
            key.virtualKey = a.pressed.virtualKey;
            key.shift = shift;
            key.ctrl = held.ctrl;
            key.alt = held.alt;
            key.system = held.alt;
            dispatchKeyDown(key, shell);
        }
        // One frame per step: the end notice is settled before the frame's steps.
        session.checkEndNotice();
        watch.report(out, s, world, std::nullopt);
        reportEvents(out, s, world);
        if (!shell.running)
            break;

        watch.mark(world);
        session.savePreviousPoses();
        SampleInputs inputs = session.sampleInputs(held);
        inputs.testRun = true;
        session.step(sampleControls(inputs));
        watch.report(out, s, world, world.missionTime);
        reportEvents(out, s, world);
        if (o.every > 0 && s % o.every == 0)
            out << stateLine(s, world) << '\n';
    }
    out << outcomeLine(world) << '\n';
    return 0;
}

}  // namespace vtr

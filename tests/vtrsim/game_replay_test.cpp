// A flight flown in the game (the real shell on a scripted platform: keys, a joystick's buttons
// and lever, pause and time compression) is recorded into recordings/ and replays the same World
// in vtrsim and in the game; recordings that cannot play on this data are refused before the
// flight with a clear message and exit code 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/fake_gl.h"
#include "app/fake_platform.h"
#include "app/flight_keys.h"
#include "app/shell.h"
#include "app/world_session.h"
#include "data/file_bytes.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "demodata/demo_folder.h"
#include "frontend/front_end.h"
#include "records/flight_recorder.h"
#include "records/recording.h"
#include "records/world_hash.h"
#include "vtrsim_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace vtr;
using vtrtest::FakePlatform;
using vtrtest::FakeWindow;
using vtrtest::TempFolder;

// The clock advances by this much at each message pump, so 40 pumps are one second of flight and a
// run of 200 pumps lasts five seconds.
constexpr uint64_t kFrameNs = 25'000'000;
// The arrows share these scan codes with the numeric keypad, and only the extended flag tells them
// apart. That is why they are sent with extended set to true.
constexpr uint32_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B;

// Flight scripts go by scan code and leave the virtual key at 0; the debriefing test passes one as
// well for R and Escape.
platform::KeyEvent keyEvent(uint32_t scanCode, bool extended, int virtualKey = 0) {
    platform::KeyEvent e;
    e.scanCode = scanCode;
    e.extended = extended;
    e.virtualKey = virtualKey;
    return e;
}

using Action = std::function<void(platform::WindowListener&, FakePlatform&)>;

// The action runs later, inside a message pump, when these parameters are long gone, so the lambda
// copies them. The key stays held until a matching up at a later pump.
Action down(uint32_t scanCode, bool extended) {
    return [=](platform::WindowListener& l, FakePlatform&) {
        l.onKeyDown(keyEvent(scanCode, extended));
    };
}
Action up(uint32_t scanCode, bool extended) {
    return [=](platform::WindowListener& l, FakePlatform&) {
        l.onKeyUp(keyEvent(scanCode, extended));
    };
}
// Both events fall within one pump, so the key is never seen as held from one frame to the next.
// Shift is set on the release too.
Action press(uint32_t scanCode, bool shift = false) {
    return [=](platform::WindowListener& l, FakePlatform&) {
        platform::KeyEvent e = keyEvent(scanCode, false);
        e.shift = shift;
        l.onKeyDown(e);
        l.onKeyUp(e);
    };
}
// The position stays as set until the next such action, so a button needs a second call to let it
// go. Each call sets buttons and lever together, so the release must repeat the lever's value or
// it would move the throttle as well.
Action joystick(uint32_t buttons, uint32_t lever) {
    return [=](platform::WindowListener&, FakePlatform& p) {
        p.joy.position.buttons = buttons;
        p.joy.position.z = lever;
    };
}

// What is left of a run once its shell is gone: the values are copied out before fly returns, so
// tests can compare two flights.
struct Flown {
    int code = 0;
    uint64_t finalHash = 0;
    std::vector<std::string> notices;
    std::string viewNotice;
    std::string recording;
};

class GameReplay : public ::testing::Test {
protected:
    void SetUp() override {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFlyableFrontEndMembers(archive, image);
        ASSERT_TRUE(archive.writeFile(resPath()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
        setUpPlatform();
    }

    void setUpPlatform() {
        platform.exePath = (temp.path() / "vtrnative").string();
        platform::JoystickCaps caps;
        caps.xMax = caps.yMax = caps.zMax = 65535;
        caps.buttonCount = 8;
        caps.hasZ = true;
        caps.name = "Stick";
        platform.joy.devices[0] = caps;
        platform.joy.position.x = platform.joy.position.y = 32768;
    }

    std::string resPath() const { return (temp.path() / "RESOURCE.RES").string(); }

    // Runs the program with these arguments until `pumps` message pumps have passed (the window
    // is then closed), the script acting at its pumps.
    Flown fly(const std::vector<std::string>& args, int pumps, std::multimap<int, Action> script) {
        // The platform is shared by all runs of a test, and the flight script leaves the lever at
        // 20000. Without this reset the next run would start with it there.
        platform.joy.position.buttons = 0;
        platform.joy.position.z = 0;
        Shell shell(platform, parseCommandLine(args));
        auto session = std::make_unique<WorldSession>(shell.archive(), shell.image(),
                                                      shell.options(), shell.values());
        // The session moves into the shell below, so a plain pointer is kept to read the World
        // later. It is valid only while the shell lives, which is until fly returns.
        WorldSession* flight = session.get();
        flight_ = flight;
        // The handler is built from the session before it is moved away. It belongs to this
        // function and must outlive shell.run(), as the shell is given only its address.
        FlightKeys flightKeys(*session, shell.values(), session->targets());
        shell.setFlightKeyHandler(&flightKeys);
        shell.setFlightSession(std::move(session));
        platform.configureWindow = [&](FakeWindow& w) {
            w.procs = vtrtest::FakeGl::proc;
            // This callback refers to the script and the pump count of this call. It stays in the
            // platform afterwards, but the next fly replaces it before running its own shell.
            w.onPump = [&](FakeWindow& window) {
                platform.clockNs += kFrameNs;
                // Actions at one pump run in the order they were listed, since a multimap keeps
                // equal keys in insertion order. The debriefing test depends on it.
                auto [first, last] = script.equal_range(window.pumps);
                for (auto it = first; it != last; ++it)
                    it->second(*window.listener, platform);
                // The close comes after the actions, so one scripted for the last pump still takes
                // effect.
                if (window.pumps >= pumps)
                    window.listener->onClose();
            };
        };
        Flown f;
        f.code = shell.run();
        // The World is read after the run has ended but while the shell, which owns the session,
        // still exists.
        f.finalHash = worldStateHash(flight->world());
        for (const sim::Notice& n : flight->world().notices)
            f.notices.push_back(n.text);
        f.viewNotice = flight->scene().viewNotice();
        f.recording = shell.recorder().lastPath();
        return f;
    }

    // A take-off roll with the afterburner, a pull-up, gear and flaps from the joystick's
    // buttons and its lever, a target cycle with Shift, a pause with keys pressed during it and
    // four times compression.
    std::multimap<int, Action> flight() const {
        // The numbers are message pumps, not World steps: paused frames make no step and
        // compressed ones make several. The G and Tab at 102 and 104 fall between the two presses
        // of P, so they arrive while the game is paused.
        return {
            {3, press(scan::Minus)},
            {40, down(kDown, true)},
            {70, up(kDown, true)},
            {80, joystick(1u << 4, 0)},  // gear
            {82, joystick(0, 0)},
            {90, joystick(0, 20000)},  // the lever moves: a throttle setting
            {100, press(scan::P)},
            {102, press(scan::G)},
            {104, press(scan::Tab, true)},
            {106, press(scan::P)},
            {110, press(scan::F11)},
            {120, down(kLeft, true)},
            {130, up(kLeft, true)},
            {140, press(scan::F9)},
            {150, joystick(1u << 5, 20000)},  // flaps
            {152, joystick(0, 20000)},
            {160, press(scan::Period)},
        };
    }

    TempFolder temp;
    // Errors pile up here from one run to the next, so a test that flies again clears them before
    // checking for new ones.
    FakePlatform platform;
    WorldSession* flight_ = nullptr;  // the session of the run, while it runs
};

struct Replayed {
    int code = 0;
    std::string out, err;
    std::string lastState;
};

// Runs vtrsim inside the test process on the archive the game used, since a recording is refused
// on other game data.
Replayed vtrsimReplay(const std::string& res, const std::string& recording) {
    std::ostringstream out, err;
    Replayed r;
    r.code = runVtrsim({"--res", res, "--every", "1", "--replay", recording}, out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream lines(r.out);
    // Each state line replaces the one before. As a state is written for every step, the one left
    // at the end belongs to the last step replayed; with no state line it stays empty.
    for (std::string l; std::getline(lines, l);)
        if (l.starts_with("{\"type\":\"state\""))
            r.lastState = l;
    return r;
}

TEST_F(GameReplay, AGameFlightReplaysIdenticallyInVtrsimAndInTheGame) {
    const Flown game = fly({"QM01"}, 200, flight());
    ASSERT_EQ(game.code, 0);
    // The message is built only when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(platform.errors.empty()) << platform.errors.front().text;
    ASSERT_FALSE(game.recording.empty());
    const fs::path file = game.recording;
    EXPECT_EQ(file.parent_path(), temp.path() / kRecordingsFolderName);
    EXPECT_TRUE(isRecordingFileName(file.filename().string())) << file;
    EXPECT_TRUE(file.filename().string().ends_with("-QM01.vtrrec")) << file;
    // A temporary file left beside the recording would mean that writing it was not finished
    // properly.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFileBytes(file.string(), bytes));
    RecordingReader reader(bytes);
    ASSERT_TRUE(reader.ok()) << reader.error();
    EXPECT_EQ(reader.header().missionId, "QM01");
    std::map<RecordedInput::Kind, int> kinds;
    RecordedStep step;
    int checks = 0;
    while (reader.next(step)) {
        // Only some steps carry a hash of the World, and these are the points at which a replay
        // can be compared with the flight.
        checks += step.stateHash ? 1 : 0;
        for (const RecordedInput& in : step.inputs)
            ++kinds[in.kind];
    }
    // The loop also ends on a damaged recording, so this check is what tells a proper end from a
    // broken one.
    EXPECT_TRUE(reader.complete()) << reader.error();
    // About 60 frames of one step, 30 of four, paused frames of none.
    EXPECT_GT(reader.stepsRead(), 250u);
    EXPECT_GE(checks, 6);
    EXPECT_EQ(kinds[RecordedInput::Kind::Command], 2) << "gear and flaps from the joystick";
    EXPECT_GE(kinds[RecordedInput::Kind::Throttle], 1) << "the joystick's lever";
    // Eight presses and the arrows' key-downs, which reach the flight's table too.
    EXPECT_EQ(kinds[RecordedInput::Kind::Key], 10);

    // vtrsim flies the recording to the game's World: every state check agrees.
    const Replayed sim = vtrsimReplay(resPath(), file.string());
    ASSERT_EQ(sim.code, 0) << sim.err;
    EXPECT_EQ(sim.err, "");
    // The comma after the number makes the match exact, so a run of 250 steps cannot pass for one
    // of 2500.
    EXPECT_NE(sim.lastState.find("\"step\":" + std::to_string(reader.stepsRead()) + ","),
              std::string::npos);

    // The game plays it back while the viewer changes the view, pauses, compresses time and
    // presses keys that would fly the jet: none of that reaches the World.
    std::multimap<int, Action> viewer = {
        {5, press(scan::F1 + 1)}, {8, press(scan::G)},      {9, press(scan::N5)},
        {10, down(kUp, true)},    {30, up(kUp, true)},      {31, joystick(1u << 4, 60000)},
        {33, joystick(0, 60000)}, {40, press(scan::P)},     {50, press(scan::P)},
        {55, press(scan::F12)},   {60, press(scan::Comma)}, {62, press(scan::I)},
        {64, press(scan::Enter)},
    };
    platform.errors.clear();
    const Flown replay = fly({"--replay", file.string()}, 200, viewer);
    ASSERT_EQ(replay.code, 0);
    EXPECT_TRUE(platform.errors.empty()) << platform.errors.front().text;
    // The run goes on for some frames after the recording has ended. The hashes agree only if
    // those frames, and the viewer's keys and joystick before them, leave the World alone.
    EXPECT_EQ(replay.finalHash, game.finalHash) << "the replayed World is the flown one";
    EXPECT_EQ(replay.viewNotice, kReplayEndedText);
    // A replay writes no recording of its own.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(temp.path() / kRecordingsFolderName))
        files += e.is_regular_file() ? 1 : 0;
    // The one file is the recording of the first flight.
    EXPECT_EQ(files, 1u);
}

// A quick mission flown from the menus, left for its debriefing; R there replays it to the same
// World, and Escape returns to the debriefing without scoring the flight again.
TEST_F(GameReplay, TheDebriefingReplaysTheFlightJustFlown) {
    // A snapshot of the shell at one pump, taken while it runs, since the shell is gone by the
    // time the checks are made.
    struct Seen {
        AppMode mode = AppMode::FrontEnd;
        int screen = -1;
        bool offered = false;
        bool replaying = false;
        uint64_t hash = 0;
        int flights = 0;
    };
    // The actions write here by reference during the run, so it must be declared before the script
    // and outlive it.
    std::map<int, Seen> seen;
    auto look = [&seen](int pump) -> Action {
        return [&seen, pump](platform::WindowListener& l, FakePlatform&) {
            Shell& shell = dynamic_cast<Shell&>(l);
            Seen s;
            s.mode = shell.appMode();
            s.screen = shell.frontEnd().screen;
            s.offered = shell.frontEnd().debrief.replayOffered;
            s.replaying = shell.replaying();
            s.flights = shell.frontEnd().roster.stats.missionsFlown;
            // This replaces the whole entry, its hash included. At a pump that has both actions,
            // look must therefore be listed before hash, or the hash would be reset to 0.
            seen[pump] = s;
        };
    };
    auto hash = [this, &seen](int pump) -> Action {
        return [this, &seen, pump](platform::WindowListener&, FakePlatform&) {
            // The session pointer is read when the action runs, not when the script is built: at
            // that time fly has not set it yet.
            seen[pump].hash = worldStateHash(flight_->world());
        };
    };
    auto key = [](uint32_t scanCode, int virtualKey) -> Action {
        return [=](platform::WindowListener& l, FakePlatform&) {
            l.onKeyDown(keyEvent(scanCode, false, virtualKey));
            l.onKeyUp(keyEvent(scanCode, false, virtualKey));
        };
    };
    std::multimap<int, Action> script = {
        {2,
         [](platform::WindowListener& l, FakePlatform&) {
             // The window's listener is the shell itself, and the cast throws if that changes. The
             // two menu actions must stay in this order, as the flight starts from the briefing.
             FrontEnd& fe = dynamic_cast<Shell&>(l).frontEnd();
             frontEndAction(fe, 10);  // the first quick mission's briefing
             frontEndAction(fe, 50);  // fly it
         }},
        {6, press(scan::Minus)},
        {20, down(kDown, true)},
        {50, up(kDown, true)},
        {52, press(scan::G)},
        {70, key(0x01, platform::vk::Escape)},
        {74, look(74)},
        {74, hash(74)},
        {75, key(scan::R, 'R')},
        {78, look(78)},
        {190, look(190)},
        {190, hash(190)},
        {191, key(0x01, platform::vk::Escape)},
        {194, look(194)},
    };
    // Looks come a few pumps after the key they check, which gives the shell time to change its
    // screen. The flight lasts about 70 pumps and its replay gets over 110, so it has ended by
    // pump 190.
    const Flown run = fly({"--nointro"}, 200, script);
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(platform.errors.empty()) << platform.errors.front().text;
    EXPECT_EQ(seen[74].mode, AppMode::FrontEnd);
    EXPECT_EQ(seen[74].screen, kScreenDebriefing);
    EXPECT_TRUE(seen[74].offered);
    EXPECT_TRUE(seen[78].replaying);
    EXPECT_EQ(seen[78].mode, AppMode::Flight);
    // A replay that has reached its end still counts as replaying, and stays on the flight until
    // Escape.
    EXPECT_TRUE(seen[190].replaying);
    EXPECT_EQ(seen[190].hash, seen[74].hash) << "the replay ends on the flown World";
    EXPECT_EQ(seen[194].mode, AppMode::FrontEnd);
    EXPECT_EQ(seen[194].screen, kScreenDebriefing);
    EXPECT_FALSE(seen[194].replaying);
    // The roster's count of missions is compared with its value before the replay, so the flight
    // itself is scored once.
    EXPECT_EQ(seen[194].flights, seen[74].flights) << "the replay is not scored";
}

TEST_F(GameReplay, ARecordingThatCannotPlayHereIsRefusedWithAClearMessage) {
    // A short real flight gives valid bytes to start from, so each case below differs from a good
    // recording in one respect.
    const Flown game = fly({"QM01"}, 60, {{3, press(scan::Minus)}});
    ASSERT_EQ(game.code, 0);
    std::vector<uint8_t> good;
    ASSERT_TRUE(readFileBytes(game.recording, good));
    RecordingReader header(good);
    ASSERT_TRUE(header.ok());

    RecordingHeader missing = header.header();
    // The header keeps the archive hash of the good recording, so this one passes the data check
    // and fails only when its mission is looked up.
    missing.missionId = "NOPE";
    RecordingWriter noMission(missing);
    noMission.step({});

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;  // a part of the message
        // True when the recording is refused from its header alone, before a window exists. A
        // missing mission is found later, and its message then has a window as its owner.
        bool beforeWindow;
    };
    std::vector<uint8_t> otherArchive = good;
    // The index comes to 32. Flipping a bit changes the byte whatever it held, while a fixed value
    // might happen to equal it.
    otherArchive[14 + 4 + 9 + 1 + 4] ^= 0x01;  // magic, version, "vtrnative", "QM01": the hash
    std::vector<uint8_t> otherVersion = good;
    otherVersion[8] = static_cast<uint8_t>(kRecordingFormatVersion + 1);
    // Twenty bytes end before the archive hash at index 32, so the header cannot be read whole.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 20);
    std::vector<uint8_t> notOne = good;
    notOne[0] = 'X';
    // The version text is written out, so it must be changed along with kRecordingFormatVersion:
    // with 2 as the newest version, the altered byte reads as 3.
    const Case cases[] = {
        {"other archive", otherArchive, "was made on other game data", true},
        {"other version", otherVersion, "format version 3 (this program reads versions 1 to 2)",
         true},
        {"cut in its header", cut, "cut short in its header", true},
        {"not a recording", notOne, "not a flight recording", true},
        {"mission missing", noMission.finish(), "NOPE", false},
    };
    for (const Case& c : cases) {
        const std::string path = (temp.path() / "bad.vtrrec").string();
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        platform.errors.clear();
        // If a recording were accepted by mistake, the window would close after 20 pumps and the
        // checks would fail rather than the test hang.
        const Flown r = fly({"--replay", path}, 20, {});
        EXPECT_EQ(r.code, 1) << c.name;
        // The checks below index the first error, so the test must stop here if there is none.
        // Exactly one also means that a refusal is reported once.
        ASSERT_EQ(platform.errors.size(), 1u) << c.name;
        EXPECT_EQ(platform.errors[0].title, "VTR");
        EXPECT_NE(platform.errors[0].text.find(c.text), std::string::npos)
            << c.name << ": " << platform.errors[0].text;
        // An error box without an owner window is the sign that the refusal came before the window
        // was made.
        EXPECT_EQ(!platform.errors[0].owned, c.beforeWindow) << c.name;
    }
    platform.errors.clear();
    // Nothing writes a file of this name, so this covers a path that cannot be opened, as opposed
    // to one with bad contents.
    const Flown none = fly({"--replay", (temp.path() / "absent.vtrrec").string()}, 20, {});
    EXPECT_EQ(none.code, 1);
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_NE(platform.errors[0].text.find("Cannot read the flight recording"), std::string::npos);
}

// The recording with its first state check changed: a replay of it diverges there.
std::vector<uint8_t> withFirstCheckChanged(const std::vector<uint8_t>& good) {
    RecordingReader reader(good);
    EXPECT_TRUE(reader.ok());
    RecordingWriter writer(reader.header());
    bool changed = false;
    RecordedStep step;
    while (reader.next(step)) {
        if (step.stateHash) {
            writer.stateHash(changed ? *step.stateHash : *step.stateHash ^ 1);
            changed = true;
        }
        for (const RecordedInput& in : step.inputs) {
            switch (in.kind) {
                case RecordedInput::Kind::Key:
                    writer.key(in.key);
                    break;
                case RecordedInput::Kind::Restart:
                    writer.restart();
                    break;
                case RecordedInput::Kind::Command:
                    writer.command(in.value);
                    break;
                case RecordedInput::Kind::Throttle:
                    writer.throttle(in.value);
                    break;
                case RecordedInput::Kind::ThrottleStep:
                    writer.throttleStep(in.value);
                    break;
                case RecordedInput::Kind::EndNotice:
                    writer.endNotice();
                    break;
            }
        }
        if (step.ranStep)
            writer.step(step.sample);
    }
    EXPECT_TRUE(reader.complete());
    EXPECT_TRUE(changed);
    return writer.finish();
}

// A replay that leaves the recorded flight says so on the flight's message line, in the game's
// look, and on standard error; the notice is still up when the recording has ended.
TEST_F(GameReplay, AReplayThatDivergesSaysSoOnTheMessageLine) {
    const Flown game = fly({"QM01"}, 100, {{3, press(scan::Minus)}});
    ASSERT_EQ(game.code, 0);
    std::vector<uint8_t> good;
    ASSERT_TRUE(readFileBytes(game.recording, good));
    const std::string path = (temp.path() / "diverging.vtrrec").string();
    ASSERT_TRUE(writeFileBytes(path, withFirstCheckChanged(good)));

    const std::string text = replayDivergedText(40);
    const Flown clean = fly({"--replay", game.recording}, 130, {});
    EXPECT_EQ(std::count(clean.notices.begin(), clean.notices.end(), text), 0);

    testing::internal::CaptureStderr();
    const Flown replay = fly({"--replay", path}, 130, {});
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(replay.code, 0);
    EXPECT_EQ(std::count(replay.notices.begin(), replay.notices.end(), text), 1)
        << "on the message line once";
    EXPECT_NE(err.find("vtrnative: " + text + "\n"), std::string::npos) << err;
    EXPECT_EQ(replay.viewNotice, kReplayEndedText);

    // A notice that has expired by the end is posted again, where the World stands still.
    const Flown longer = fly({"QM01"}, 600, {{3, press(scan::Minus)}});
    std::vector<uint8_t> longGood;
    ASSERT_TRUE(readFileBytes(longer.recording, longGood));
    ASSERT_TRUE(writeFileBytes(path, withFirstCheckChanged(longGood)));
    testing::internal::CaptureStderr();
    const Flown late = fly({"--replay", path}, 630, {});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(late.notices.begin(), late.notices.end(), text), 1);
}

// The demo's data, written once for the tests that fly its missions from the menus.
class MenuFlights : public GameReplay {
protected:
    static void SetUpTestSuite() {
        demo_ = new TempFolder();
        // The archive and the image; the runs skip the videos.
        datakit::ArchiveWriter archive(demodata::kDemoArchiveKey);
        datakit::ImageWriter image;
        demodata::buildDemo(archive, image);
        fs::create_directories(demo_->path() / "extracted");
        demoWritten_ =
            archive.writeFile(demoRes()) &&
            image.writeFile((demo_->path() / "extracted" / "VTR_decrypted.bin").string());
        EXPECT_TRUE(demoWritten_);
    }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(demoWritten_);
        setUpPlatform();
    }
    static std::string demoRes() { return (demo_->path() / "RESOURCE.RES").string(); }

    struct Seen {
        std::string recording;
        uint64_t hash = 0;
        bool replaying = false;
        AppMode mode = AppMode::FrontEnd;
    };
    // Keeps what the run shows at a pump under a name.
    Action look(std::map<std::string, Seen>& seen, const std::string& name) {
        return [this, &seen, name](platform::WindowListener& l, FakePlatform&) {
            Shell& shell = dynamic_cast<Shell&>(l);
            Seen s;
            s.recording = shell.recorder().lastPath();
            s.hash = worldStateHash(flight_->world());
            s.replaying = shell.replaying();
            s.mode = shell.appMode();
            seen[name] = s;
        };
    }
    static Action menu(std::vector<int> actions, std::string typed = {}) {
        return [actions, typed](platform::WindowListener& l, FakePlatform&) {
            FrontEnd& fe = dynamic_cast<Shell&>(l).frontEnd();
            for (int a : actions) {
                frontEndAction(fe, a);
                // The name goes in on the new-pilot screen, before the pilot is made.
                if (a == 2)
                    for (char c : typed)
                        frontEndChar(fe, static_cast<uint8_t>(c));
            }
        };
    }
    static Action key(uint32_t scanCode, int virtualKey, bool ctrl = false) {
        return [=](platform::WindowListener& l, FakePlatform&) {
            platform::KeyEvent e = keyEvent(scanCode, false, virtualKey);
            e.ctrl = ctrl;
            l.onKeyDown(e);
            l.onKeyUp(e);
        };
    }

    static inline TempFolder* demo_ = nullptr;
    static inline bool demoWritten_ = false;
};

// One run of the game flies a quick mission from the list whose pilot ejects (the World draws a
// number), replays it from its debriefing, then flies an editor mission, a new pilot's first
// campaign mission and the storm of the fourth quick mission, each started from the menus after
// the flights before it. Every flight's recording replays to the flown World: from its
// debriefing, in a new run of the game and in vtrsim.
TEST_F(MenuFlights, EveryFlightStartedFromTheMenusReplaysExactly) {
    constexpr uint32_t kJ = 0x24, kEscape = 0x01;
    std::map<std::string, Seen> seen;
    std::multimap<int, Action> script = {
        // The seventh quick mission starts in the air: its pilot can eject at once.
        {2, menu({1, 21, 101, 10, 50})},
        {12, key(kJ, 'J', true)},
        {70, key(kEscape, platform::vk::Escape)},
        {73, look(seen, "DM07")},
        {74, key(scan::R, 'R')},
        {160, look(seen, "DM07 replayed")},
        {161, key(kEscape, platform::vk::Escape)},
        // The editor with one enemy flight, on the island.
        {164, menu({11, 1001, 903})},
        {170, press(scan::Minus)},
        {230, key(kEscape, platform::vk::Escape)},
        {233, look(seen, "QMC01")},
        // A new pilot flies the first campaign's first mission.
        {234, menu({2, 30, 50}, "ACE")},
        {240, press(scan::Minus)},
        {300, key(kEscape, platform::vk::Escape)},
        {303, look(seen, "C1M1")},
        {304, key(scan::R, 'R')},
        {390, look(seen, "C1M1 replayed")},
        {391, key(kEscape, platform::vk::Escape)},
        // The storm over the jungle, from the list's first page, after a look at its map (the
        // briefing's own World).
        {394, menu({1, 20, 103, 10, 51, 60, 50})},
        {400, press(scan::Minus)},
        {420, press(scan::G)},
        {460, key(kEscape, platform::vk::Escape)},
        {463, look(seen, "DM04")},
        {464, key(scan::R, 'R')},
        {550, look(seen, "DM04 replayed")},
        {551, key(kEscape, platform::vk::Escape)},
    };
    const Flown run = fly({"--nointro", "--res", demoRes()}, 555, script);
    ASSERT_EQ(run.code, 0);
    ASSERT_TRUE(platform.errors.empty()) << platform.errors.front().text;

    const char* flights[] = {"DM07", "QMC01", "C1M1", "DM04"};
    std::vector<std::string> files;
    for (const char* id : flights) {
        const Seen& f = seen[id];
        EXPECT_EQ(f.mode, AppMode::FrontEnd) << id;
        ASSERT_TRUE(
            fs::path(f.recording).filename().string().ends_with(std::string("-") + id + ".vtrrec"))
            << id << ": " << f.recording;
        files.push_back(f.recording);
    }
    for (const char* id : {"DM07", "C1M1", "DM04"}) {
        const Seen& r = seen[std::string(id) + " replayed"];
        EXPECT_TRUE(r.replaying) << id;
        EXPECT_EQ(r.hash, seen[id].hash) << id << ": the replay from the debriefing";
    }

    for (size_t i = 0; i < files.size(); ++i) {
        const char* id = flights[i];
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readFileBytes(files[i], bytes)) << id;
        RecordingReader reader(bytes);
        ASSERT_TRUE(reader.ok()) << id << ": " << reader.error();
        // The first flight of the run starts from the World's seeding; the ejection drew from it.
        EXPECT_EQ(reader.header().generator.has_value(), i > 0) << id;
        EXPECT_EQ(reader.header().missionOptions.has_value(), std::string(id) == "QMC01") << id;
        RecordedStep step;
        while (reader.next(step)) {
        }
        EXPECT_TRUE(reader.complete()) << id;
        EXPECT_GT(reader.stepsRead(), 50u) << id;

        const Replayed sim = vtrsimReplay(demoRes(), files[i]);
        EXPECT_EQ(sim.code, 0) << id << ": " << sim.err;
        EXPECT_EQ(sim.err, "") << id;
        EXPECT_NE(sim.lastState.find("\"step\":" + std::to_string(reader.stepsRead()) + ","),
                  std::string::npos)
            << id;

        platform.errors.clear();
        const Flown replay = fly({"--res", demoRes(), "--replay", files[i]},
                                 static_cast<int>(reader.stepsRead()) + 10, {});
        EXPECT_EQ(replay.code, 0) << id;
        EXPECT_TRUE(platform.errors.empty()) << id;
        EXPECT_EQ(replay.finalHash, seen[id].hash) << id << ": the replay in a new run";
        EXPECT_EQ(replay.viewNotice, kReplayEndedText) << id;
    }
}

}  // namespace

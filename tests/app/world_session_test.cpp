/*
 * Starts missions in a WorldSession held by a SessionRig and checks what the session leaves in the
 * world, the shell values, the notices and the log of view and weapon calls. A test builds its own
 * rig, starts a mission and then edits rig.world() directly to set up a situation. The start has
 * to come first, because a start or restart puts the world back to the mission's opening state.
 * Later tests add real parts around the session: offline audio, loaded models, and a Shell that
 * owns the session and takes input from a fake gamepad.
 */
#include "app/world_session.h"

#include <gtest/gtest.h>

#include <string>

#include "app/shell.h"
#include "audio/game_audio.h"
#include "datakit/sound_writer.h"
#include "fake_platform.h"
#include "render/model_cache.h"
#include "session_rig.h"
#include "sim/flight_model.h"
#include "sim/mission_types.h"
#include "sim/undercarriage.h"
#include "sim/world.h"

namespace {

using keystest::SessionRig;

// Matches the exact unit name, not the side, so other enemy types would not be counted. The
// comparison adds 0 or 1.
size_t enemyCount(const sim::World& w) {
    size_t n = 0;
    for (const sim::Unit& u : w.units)
        n += u.name == "MIG29";
    return n;
}

TEST(WorldSession, UnknownMissionGivesTheLoaderText) {
    SessionRig rig;
    std::string error;
    EXPECT_FALSE(rig.session->startMission("X", nullptr, error));
    EXPECT_EQ(error, "No such mission: X");
}

TEST(WorldSession, StartResetsTheShellAndFacesView1) {
    SessionRig rig;
    // Filled by position, so the order must follow the declaration of the values. The flags are
    // true and the time compression is not 1, which makes every reset below a real change.
    rig.values = {0.4f, true, 3, true, true, 6};
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.values.paused);
    EXPECT_EQ(rig.values.timeCompression, 1);
    EXPECT_FALSE(rig.values.goalsPanel);
    // These last for the whole run.
    EXPECT_EQ(rig.values.hudBrightness, 0.4f);
    EXPECT_TRUE(rig.values.invertedElevator);
    EXPECT_EQ(rig.values.radarRangeIndex, 3);
    // The whole log is compared: the camera comes before the view, and the start makes no other
    // call on the targets.
    EXPECT_EQ(rig.targets.log, (std::vector<std::string>{"camera", "view 1 named"}));
    EXPECT_EQ(rig.noticeTexts(), std::vector<std::string>{sim::World::kTakeoffNotice});
}

// An override of 0 leaves the time at 2 for this rig's mission, 4 and 5 are taken as they are, and
// the out-of-range 6 and -1 both become 1. The override goes in through the rig's constructor, so
// each case needs its own rig.
TEST(WorldSession, TimeOfDayInForce) {
    struct Case {
        int override;
        int expected;
    } cases[] = {{0, 2}, {4, 4}, {5, 5}, {6, 1}, {-1, 1}};
    for (const Case& c : cases) {
        SessionRig rig(true, c.override);
        ASSERT_TRUE(rig.start());
        EXPECT_EQ(rig.session->timeOfDay(), c.expected) << c.override;
    }
}

// The first case meets all three conditions: a start from the menus, the pass flag set and no
// options given. The others each break exactly one of them and must give no enemy.
TEST(WorldSession, OptionalUnitsOnlyAfterAPassedResultFromTheMenus) {
    struct Case {
        bool directStart;
        bool passFlag;
        bool withOptions;
        size_t enemies;
    } cases[] = {{false, true, false, 1},
                 {true, true, false, 0},
                 {false, false, false, 0},
                 {false, true, true, 0}};
    for (const Case& c : cases) {
        SessionRig rig(c.directStart);
        rig.session->setPassScoreFlag(c.passFlag);
        // Default options still count as options: what matters is that the pointer is not null.
        const sim::MissionOptions options;
        std::string error;
        ASSERT_TRUE(rig.session->startMission("M01", c.withOptions ? &options : nullptr, error));
        EXPECT_EQ(enemyCount(rig.world()), c.enemies);
        // The flag is spent by the start.
        ASSERT_TRUE(rig.start());
        // In the first case the count falls from 1 to 0, so the second start also replaces the
        // units instead of adding to them.
        EXPECT_EQ(enemyCount(rig.world()), 0u);
    }
}

TEST(WorldSession, PreviousPosesHoldTheStateBeforeTheStep) {
    SessionRig rig;
    ASSERT_TRUE(rig.start());
    sim::World& w = rig.world();
    // Full throttle for 200 steps gets the aircraft moving. Standing still, its z would be the
    // same before and after the step and the inequality below would fail.
    sim::setThrottle(w, 110);
    sim::ControlSample s;
    for (int i = 0; i < 200; ++i)
        rig.session->step(s);
    const auto* storage = rig.session->previousPoses().units.data();
    rig.session->savePreviousPoses();
    // Copies, not references: the step changes the unit and the flight state in place.
    const sim::Unit before = w.units[w.playerIndex];
    const sim::V3 forward = w.human.flight.forward;
    rig.session->step(s);
    const auto& poses = rig.session->previousPoses();
    ASSERT_EQ(poses.units.size(), w.units.size());
    EXPECT_EQ(poses.units.data(), storage);  // same unit count: no new storage
    const auto& p = poses.units[w.playerIndex];
    EXPECT_EQ(p[2], before.z);
    EXPECT_NE(w.units[w.playerIndex].z, before.z);
    EXPECT_EQ(poses.playerAxes[0], forward.x);
    EXPECT_EQ(poses.playerAxes[2], forward.z);
}

TEST(WorldSession, EndNoticeOncePerMission) {
    // Slot 0 holds the goals required and done, and goalsDone[3] the failures. With 0 required
    // nothing is announced, a failure outranks finished goals (fourth case), and a crash counts as
    // a failure even without goals.
    struct Case {
        int required, done, failures;
        bool crashed;
        const char* text;  // nullptr: no notice
    } cases[] = {{1, 1, 0, false, keystest::kGoalsDoneText},
                 {2, 1, 0, false, nullptr},
                 {0, 0, 0, false, nullptr},
                 {1, 1, 1, false, keystest::kFailedText},
                 {0, 0, 0, true, keystest::kFailedText}};
    for (const Case& c : cases) {
        SessionRig rig;
        ASSERT_TRUE(rig.start());
        sim::World& w = rig.world();
        w.counters.goalsRequired[0] = c.required;
        w.counters.goalsDone[0] = c.done;
        w.counters.goalsDone[3] = c.failures;
        if (c.crashed)
            sim::crashPlayer(w, "Crash");
        // Counted after the crash, so that a notice from crashPlayer itself is not taken for the
        // end notice.
        const size_t before = w.notices.size();
        rig.session->checkEndNotice();
        ASSERT_EQ(w.notices.size(), before + (c.text ? 1 : 0));
        if (!c.text)
            continue;
        EXPECT_EQ(w.notices.back().text, c.text);
        EXPECT_FLOAT_EQ(w.notices.back().expiry - w.missionTime, 10.0f);
        w.counters.goalsDone[3] = 1;  // the state changes again: still only the one notice
        rig.session->checkEndNotice();
        EXPECT_EQ(w.notices.size(), before + 1);
        // A new start arms the notice again.
        ASSERT_TRUE(rig.start());
        EXPECT_FALSE(rig.session->endNoticeShown());
    }
}

TEST(WorldSession, ARestartAfterACrashStartsTheFlightMusicAfresh) {
    // Every song of the cues, one note long.
    datakit::ArchiveWriter songs;
    for (const std::string& name : vtr::cueSongs())
        songs.add(name,
                  datakit::midiFile(96, {datakit::MidiTrack().noteOn(0, 0, 60, 100).end(96)}));
    vtr::ResourceArchive songArchive;
    ASSERT_TRUE(songArchive.openBytes(songs.build(), songs.key()));
    // The session receives only a pointer to the audio. Declaring the archive, then the audio,
    // then the rig destroys them in the opposite order, so the session goes first.
    vtr::GameAudio audio;
    audio.openOffline(songArchive);
    SessionRig rig;
    rig.session->setAudio(&audio);
    ASSERT_TRUE(rig.start());
    vtr::SoundCues& cues = audio.cues();
    const auto song = [&audio] { return audio.mixer().currentSongName(); };
    // Looks the player up on each call, because the restart may have replaced the units.
    const auto takeOff = [&rig, &cues] {
        sim::Unit& p = *rig.world().player();
        p.onGround = 0;
        p.airborneMark = 1;
        cues.frame(rig.world(), {});
    };
    takeOff();
    EXPECT_EQ(song(), "TAKEOFF.MID");
    sim::crashPlayer(rig.world(), "Crash");
    cues.frame(rig.world(), {});
    EXPECT_EQ(song(), "CRSHBURN.MID");
    EXPECT_EQ(cues.musicState(), vtr::kMusicCrashed);

    rig.session->restart();
    // Checked before any frame runs: the restart itself must reset the cues, which otherwise would
    // still be in the crashed state.
    EXPECT_EQ(cues.musicState(), vtr::kMusicGround);
    EXPECT_EQ(song(), "QINTRO.MID");
    cues.frame(rig.world(), {});
    // The takeoff of the restarted flight has its music, and the combat music follows it.
    takeOff();
    EXPECT_EQ(song(), "TAKEOFF.MID");
    EXPECT_EQ(cues.musicState(), vtr::kMusicCruise);
}

TEST(WorldSession, EventsAreDroppedUnlessTheCallerReadsThem) {
    for (bool keep : {false, true}) {
        SessionRig rig;
        ASSERT_TRUE(rig.start());
        rig.session->setKeepEvents(keep);
        // Posted after the keep setting, so the list holds an event when the step decides whether
        // to drop it.
        sim::setThrottle(rig.world(), 110);  // the engine start sound
        rig.session->step({});
        EXPECT_EQ(rig.world().events.empty(), !keep);
    }
}

TEST(WorldSession, ControllerCommandsShareTheKeyActions) {
    SessionRig rig;
    ASSERT_TRUE(rig.start());
    // Removes the camera and view entries of the start, leaving only what the commands cause.
    rig.targets.log.clear();
    using vtr::FlightCommand;
    for (FlightCommand c : {FlightCommand::CycleWeapon, FlightCommand::NextTarget,
                            FlightCommand::PreviousTarget, FlightCommand::NearestNoseTarget,
                            FlightCommand::Countermeasures, FlightCommand::ToggleView12})
        rig.session->command(c);
    EXPECT_EQ(rig.targets.log,
              (std::vector<std::string>{"next weapon", "target 1", "target -1", "nose target",
                                        "countermeasures", "view 2 named"}));
    rig.session->command(FlightCommand::ToggleRadar);
    EXPECT_EQ(rig.noticeTexts().back(), "RADAR ON");
    rig.session->command(FlightCommand::ToggleAutoLevel);
    EXPECT_EQ(rig.world().human.flight.autopilotMode, 1);
    rig.session->command(FlightCommand::Flaps);
    EXPECT_EQ(rig.noticeTexts().back(), "Flaps UP");
}

}  // namespace

namespace {

// The hit size of every unit is the 2 wu of the mission load; the model's radius only frames the
// unit for the cameras.
TEST(WorldSession, ModelRadiusFramesTheCameraButNotTheHitBox) {
    SessionRig rig;
    vtr::ModelCache models(rig.archive);
    vtr::SceneGraphics graphics;
    graphics.models = &models;
    rig.session->setGraphics(graphics);
    rig.session->setTargets(nullptr);
    ASSERT_TRUE(rig.start());
    const vtr::Model* runway = models.load("RUNWAY");
    ASSERT_NE(runway, nullptr);
    // Guards the test itself: if the model's radius were close to 2, the two sizes could not be
    // told apart.
    ASSERT_GT(std::abs(runway->radius - 2.0), 1.0);
    // The second pass repeats the checks on the world that the restart at the end of the first
    // pass has reloaded.
    for (int pass = 0; pass < 2; ++pass) {
        for (const sim::Unit& u : rig.world().units)
            EXPECT_EQ(u.radius, 2.0) << u.name << (pass ? " after the restart" : "");
        rig.world().human.lockedTarget = 1;  // the runway
        const auto target =
            rig.session->scene().findTarget(rig.session->sceneInput(1.0), vtr::ViewTarget::Target);
        ASSERT_TRUE(target);
        EXPECT_DOUBLE_EQ(target->size, runway->radius);
        rig.session->restart();
    }
}

}  // namespace

namespace {

// The pad's D-pad steps the throttle through the real shell and session: the step plays no
// sound and leaves the route autopilot on, unlike setting the throttle.
TEST(WorldSession, PadThrottleStepKeepsTheAutopilotAndIsSilent) {
    SessionRig rig;
    vtrtest::FakePlatform platform;
    platform.padService.pads[0] = {};
    vtr::Shell shell(platform, rig.options);
    // The session uses the shell's own values, not the rig's, so pad input and flight work on the
    // same state.
    auto session =
        std::make_unique<vtr::WorldSession>(rig.archive, rig.image, rig.options, shell.values());
    // Kept because ownership moves to the shell on the next line. The pointer is valid as long as
    // the shell holds the session.
    vtr::WorldSession* flight = session.get();
    shell.setFlightSession(std::move(session));
    std::string error;
    ASSERT_TRUE(flight->startMission("M01", nullptr, error)) << error;
    vtr::Controllers controllers(platform);
    controllers.probe();
    // One press adds 10 (60 to 70), but from 0 it goes straight to 60. Autopilot modes 2 and 0
    // must both survive.
    const struct {
        int throttle, mode, expectThrottle;
    } cases[] = {{60, 2, 70}, {0, 2, 60}, {0, 0, 60}};
    for (const auto& c : cases) {
        sim::World& w = flight->world();
        w.human.flight.throttleCommand = c.throttle;
        w.human.flight.autopilotMode = c.mode;
        w.events.clear();
        // A frame with the button released comes first, so that D-pad up is a new press in every
        // case and not one held over from the case before.
        platform.padService.pads[0].buttons = 0;
        controllers.padFrame(true, shell);
        platform.padService.pads[0].buttons = vtr::pad::DpadUp;
        controllers.padFrame(true, shell);
        EXPECT_EQ(w.human.flight.throttleCommand, c.expectThrottle) << c.throttle;
        EXPECT_EQ(w.human.flight.autopilotMode, c.mode) << c.throttle;
        EXPECT_TRUE(w.events.empty()) << c.throttle;
    }
}

}  // namespace

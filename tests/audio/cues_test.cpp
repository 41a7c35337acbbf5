/*
 * Checks SoundCues by its calls on a recording fake of AudioOps: a test edits the world or the
 * view, runs frame(), and compares the one-shots, channels and songs that were asked for. The
 * fixture provides one grounded player at index 0 with the camera at the same spot. Tests that add
 * units call flightStart() afterwards, so that the cues begin from the complete list, and then
 * clear the recordings to see only what later frames cause. Nothing steps the simulation here:
 * units stay where they are put and missionTime moves only when a test sets it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/sound_cues.h"
#include "sim/world.h"

namespace vtr {
namespace {

using sim::V3;

// Records what the cues ask of the mixer; every sound loads, with an index per name.
class RecordingOps : public AudioOps {
public:
    struct OneShot {
        std::string sound;
        float volume, pan, pitch;
    };
    // The latest settings of one channel. The start count is what tells a sound that keeps playing
    // from one that is started again in each frame.
    struct Channel {
        std::string sound;  // empty: stopped
        float volume = 0, pan = 0, pitch = 0;
        bool loop = false;
        int starts = 0;
    };

    // Returns the position in names, and the same position when a name is asked for again, so an
    // index can be turned back into its file name.
    int loadSound(const std::string& name) override {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return static_cast<int>(i);
        }
        names.push_back(name);
        return static_cast<int>(names.size() - 1);
    }
    void playOneShot(int sound, float volume, float pan, float pitch) override {
        // The at() throws for an index that loadSound did not give out, including a negative one,
        // which the cast turns into a huge number.
        oneShots.push_back({names.at(static_cast<size_t>(sound)), volume, pan, pitch});
    }
    void startChannel(int channel, int sound, float volume, float pan, float pitch,
                      bool loop) override {
        Channel& c = channels[static_cast<size_t>(channel)];
        // The right side is built before the assignment, so c.starts is still the old count and
        // survives the overwrite.
        c = {names.at(static_cast<size_t>(sound)), volume, pan, pitch, loop, c.starts + 1};
    }
    // Changes neither the sound nor the start count, so a test can tell an adjustment from a new
    // start.
    void setChannel(int channel, float volume, float pan, float pitch) override {
        Channel& c = channels[static_cast<size_t>(channel)];
        c.volume = volume;
        c.pan = pan;
        c.pitch = pitch;
    }
    // Only the name is cleared. Volume, pitch and the start count keep their last values, so look
    // at the name to see whether a channel is stopped.
    void stopChannel(int channel) override { channels[static_cast<size_t>(channel)].sound.clear(); }
    void stopAll() override {
        ++stopAlls;
        for (Channel& c : channels)
            c.sound.clear();
    }
    // Plays and queued songs go into one list, which lets tests check their order. Only a play
    // changes the current song, as no time passes here for a queued one to take over.
    bool playSong(const std::string& name, bool loop) override {
        songs.push_back("play " + name + (loop ? " loop" : ""));
        current = name;
        return true;
    }
    bool queueSong(const std::string& name, bool loop) override {
        songs.push_back("queue " + name + (loop ? " loop" : ""));
        return true;
    }
    std::string currentSongName() const override { return current; }

    std::vector<std::string> names;
    std::vector<OneShot> oneShots;
    std::array<Channel, 8> channels{};
    std::vector<std::string> songs;
    std::string current;
    int stopAlls = 0;
};

// Sets onGround and airborneMark as opposites. A test that makes a grounded aircraft take off has
// to change both.
sim::Unit aircraft(double x, double y, double z, int side, bool airborne) {
    sim::Unit u;
    u.category = sim::kCategoryAircraft;
    u.side = side;
    u.x = x;
    u.y = y;
    u.z = z;
    u.onGround = airborne ? 0 : 1;
    u.airborneMark = airborne ? 1 : 0;
    return u;
}

class CuesTest : public ::testing::Test {
protected:
    // The second argument switches the audio on; CuesOff covers false.
    CuesTest() : cues(ops, true) {
        sim::Unit p = aircraft(1000, 100, 1000, sim::kSidePlayer, false);
        p.isPlayer = 1;
        world.units.push_back(p);
        world.playerIndex = 0;
        view.cameraWu = {1000, 100, 1000};
        view.playerWu = view.cameraWu;
    }
    // Looked up on each call because adding units can move the vector's storage, which would leave
    // a stored reference dangling.
    sim::Unit& player() { return world.units[0]; }
    void frame() { cues.frame(world, view); }

    // Must stay declared before cues, which is constructed from it and sends its calls to it.
    RecordingOps ops;
    SoundCues cues;
    sim::World world;
    CueView view;
};

TEST(CuePan, FollowsTheCameraAxes) {
    const V3 fwd{0, 0, 1}, up{0, 1, 0};
    struct Case {
        V3 offset;
        float pan;
    };
    // The pan depends on direction, not distance: 0.8 times the sideways part of the unit offset.
    // At 45 degrees, {5, 0, 5}, that is 0.8 / 1.414 = 0.566. Straight behind is centred like
    // straight ahead, and an offset as short as 0.0005 gives 0 where its direction alone would
    // give 0.8.
    const double d = 0.8 / std::sqrt(2.0);
    const Case cases[] = {{{10, 0, 0}, 0.8f}, {{-10, 0, 0}, -0.8f},
                          {{0, 0, 10}, 0.0f}, {{0, 0, -10}, 0.0f},
                          {{0, 10, 0}, 0.0f}, {{5, 0, 5}, static_cast<float>(d)},
                          {{0, 0, 0}, 0.0f},  {{0.0005, 0, 0}, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(panToward(c.offset, fwd, up), c.pan, 1e-6) << c.offset.x << " " << c.offset.z;
    // Turned to face +x, the right side is −z.
    EXPECT_NEAR(panToward({0, 0, -10}, {1, 0, 0}, up), 0.8f, 1e-6);
}

TEST_F(CuesTest, PositionalEventsFadeWithDistanceFromTheCamera) {
    view.playerWu = {5000, 100, 5000};  // the player far from every source
    view.inside = false;
    struct Case {
        V3 at;
        bool played;
        float volume;
        float pan;
    };
    // An explosion fades in a straight line to nothing at 128 wu: at 100 wu it has 1 - 100/128 =
    // 0.219 left, at 64 wu half, and at 130 wu it is not played. The event's own volume multiplies
    // this, so 200 of 255 at 64 wu gives 0.392. In the last case the source is 65436 wu to the
    // right, which on a world 65536 wu wide is 100 wu to the left.
    const Case cases[] = {
        {{1100, 100, 1000}, true, 1.0f - 100.0f / 128.0f, 0.8f},
        {{1000, 100, 1000 - 64}, true, 0.5f, 0.0f},
        {{1000 - 64, 100, 1000}, true, 0.5f * 200.0f / 255.0f, -0.8f},
        {{1130, 100, 1000}, false, 0, 0},
        {{1000 + 65536 - 100, 100, 1000}, true, 1.0f - 100.0f / 128.0f, -0.8f},  // wraps round
    };
    for (const Case& c : cases) {
        ops.oneShots.clear();
        // Only the third case, recognised by its x, uses the volume 200.
        world.postEvent(2, c.at, c.at.x == 1000 - 64 ? 200 : 255, 1.0, 1);
        frame();
        // The frame empties the list even when the event is too far away to be heard.
        EXPECT_TRUE(world.events.empty());
        ASSERT_EQ(ops.oneShots.size(), c.played ? 1u : 0u) << c.at.x;
        if (c.played) {
            EXPECT_NEAR(ops.oneShots[0].volume, c.volume, 1e-5) << c.at.x;
            EXPECT_NEAR(ops.oneShots[0].pan, c.pan, 1e-5) << c.at.x;
            EXPECT_EQ(ops.oneShots[0].sound, "EXPLODE.WAV");
        }
    }
}

TEST_F(CuesTest, OwnSoundsInsideAreFullAndCentredAndNamesOverrideKinds) {
    view.cameraWu = {1000, 102, 1003};  // the cockpit eye, a little off the player's centre
    // The events lie at the player's position, so inside they count as the player's own: the
    // camera's offset brings no fading and no pan, and 70 of 255 stays 0.275.
    world.postEvent(9, {1000, 100, 1000}, 70, 1.0, 1);
    // The file name given with the event wins over whatever its id 38 would select.
    world.postEvent(38, {1000, 100, 1000}, 255, 1.0, 0, "ocv032.wav");
    world.postEvent(6, {1000, 100, 1000}, 255, 1.25, 0);
    world.postEvent(27, {1000, 100, 1000}, 255, 1.0, 0);  // an id without a file
    frame();
    // Four events but three sounds: id 27 plays nothing, yet it is counted below.
    ASSERT_EQ(ops.oneShots.size(), 3u);
    EXPECT_EQ(ops.oneShots[0].sound, "GEAR.WAV");
    EXPECT_NEAR(ops.oneShots[0].volume, 70.0f / 255.0f, 1e-6);
    EXPECT_EQ(ops.oneShots[0].pan, 0.0f);
    EXPECT_EQ(ops.oneShots[1].sound, "ocv032.wav");
    EXPECT_FLOAT_EQ(ops.oneShots[2].pitch, 1.25f);
    EXPECT_EQ(cues.eventCounts().at(27), 1);
    // Outside, the same gear sound 3 wu away is attenuated by h / 64.
    ops.oneShots.clear();
    view.inside = false;
    world.postEvent(9, {1000, 100, 1000}, 255, 1.0, 1);
    frame();
    ASSERT_EQ(ops.oneShots.size(), 1u);
    // The offset of 2 up and 3 along z gives a distance of 3.61 wu and a volume of 0.944. The gear
    // sound fades over 64 wu, half the range of the explosion.
    EXPECT_NEAR(ops.oneShots[0].volume, 1.0 - std::sqrt(13.0) / 64.0, 1e-5);
}

TEST_F(CuesTest, EngineFollowsTheThrottleAndFallsSilentWhenPausedOrLow) {
    cues.flightStart(world);
    EXPECT_EQ(ops.channels[0].sound, "ENG2.WAV");
    EXPECT_TRUE(ops.channels[0].loop);
    struct Case {
        int throttle;
        double target;
    };
    // (a − 38) × 550, 0 at exactly 59, (101 − 59) × 1500 at 101 and above.
    const Case cases[] = {{40, 1100}, {59, 0}, {60, 12100}, {100, 34100}, {110, 63000}};
    for (const Case& c : cases) {
        // A new object per case, so that the smoothing starts from 0 and not from the previous
        // case's value.
        SoundCues fresh(ops, true);
        // The throttle is stored in 256ths of a percent.
        world.human.flight.throttleActual = c.throttle * 256;
        for (int i = 0; i < 2000; ++i)
            fresh.engineSmoothing(world);
        // Each call moves the value by 1/64 of the remaining gap, cut to a whole number. Once the
        // gap is below 64 the step is 0 and the value stops short of its target, hence the
        // tolerance.
        EXPECT_NEAR(fresh.engineValue(), c.target, 64) << c.throttle;
    }
    world.human.flight.throttleActual = 100 * 256;
    cues.engineSmoothing(world);
    EXPECT_EQ(cues.engineValue(), 532);  // trunc(34100 / 64)
    for (int i = 0; i < 2000; ++i)
        cues.engineSmoothing(world);
    frame();
    EXPECT_NEAR(ops.channels[0].volume, 70.0f / 255.0f, 1e-6);
    EXPECT_NEAR(ops.channels[0].pitch, cues.engineValue() / 65536.0, 1e-6);
    view.inside = false;
    view.cameraWu = {1000, 100, 1100};
    frame();
    // At 100 wu outside, the engine is still at 155 of 255, which matches 255 less the distance.
    // The explosion's fade would leave only 0.219.
    EXPECT_NEAR(ops.channels[0].volume, 155.0f / 255.0f, 1e-5);
    view.paused = true;
    frame();
    EXPECT_EQ(ops.channels[0].volume, 0.0f);
    // Below about 42 % the engine value stays at 2048 or less.
    SoundCues low(ops, true);
    // The target is 3 × 550 = 1650, under the 2048 limit.
    world.human.flight.throttleActual = 41 * 256;
    for (int i = 0; i < 2000; ++i)
        low.engineSmoothing(world);
    // Lifted so that the silence checked next comes from the low engine value and not from the
    // pause.
    view.paused = false;
    low.frame(world, view);
    EXPECT_EQ(ops.channels[0].volume, 0.0f);
    // The pitch has a floor: 1650 / 65536 would be only about 0.025.
    EXPECT_NEAR(ops.channels[0].pitch, 0.05f, 1e-6);
}

TEST_F(CuesTest, LockToneAndMissileWarningChangeOnlyOnTransitions) {
    cues.flightStart(world);
    world.human.flight.throttleActual = 100 * 256;
    world.human.selectedWeapon = 1;
    world.human.lockState = 1;
    frame();
    EXPECT_EQ(ops.channels[1].sound, "BEEP.WAV");
    EXPECT_FLOAT_EQ(ops.channels[1].pitch, 2.0f);
    frame();
    // A second frame in the same lock state must not start the tone again, as that would cut it
    // off and replay its beginning in every frame.
    EXPECT_EQ(ops.channels[1].starts, 1);
    world.human.lockState = 2;
    frame();
    EXPECT_EQ(ops.channels[1].sound, "TONE2.WAV");
    EXPECT_FLOAT_EQ(ops.channels[1].pitch, 28.0f);
    world.human.selectedWeapon = 0;  // the gun: no lock tone
    frame();
    EXPECT_EQ(ops.channels[1].sound, "");

    // A missile's weapon field is an index into this table, and the guidance found there selects
    // the pitch of the warning.
    world.mission.weaponTypes[1].guidance = 1;
    world.mission.weaponTypes[2].guidance = 2;
    sim::Missile heat;
    heat.weapon = 1;
    // Index 0 is the player, so this missile is the player's concern.
    heat.target = 0;
    world.missiles.push_back(heat);
    frame();
    EXPECT_EQ(ops.channels[2].sound, "BEEP.WAV");
    EXPECT_FLOAT_EQ(ops.channels[2].pitch, 0.5f);
    sim::Missile radar = heat;
    radar.weapon = 2;
    world.missiles.push_back(radar);
    frame();
    // The copy also targets the player. Both missiles share channel 2, and the pitch for guidance
    // 2 wins over the 0.5 of the first.
    EXPECT_FLOAT_EQ(ops.channels[2].pitch, 1.0f);
    view.paused = true;  // the engine counts as off: both tones stop
    frame();
    EXPECT_EQ(ops.channels[2].sound, "");
}

TEST_F(CuesTest, FlyBysOncePerUnitInFourSeconds) {
    player().onGround = 0;
    cues.flightStart(world);
    view.inside = false;
    // Two enemies rushing at the camera from ahead, 30 wu out.
    for (double x : {995.0, 1005.0}) {
        sim::Unit e = aircraft(x, 100, 1030, sim::kSideEnemy, true);
        // Heading pi points toward -z, from z = 1030 to the camera at z = 1000. The aircraft at x
        // = 995 passes on the left and the one at 1005 on the right, which gives the signs of the
        // two pans.
        e.heading = 3.14159265358979;
        e.speed = 2.0;  // 758 knots
        world.units.push_back(e);
    }
    cues.flightStart(world);
    ops.oneShots.clear();
    frame();
    ASSERT_EQ(ops.oneShots.size(), 2u);
    EXPECT_EQ(ops.oneShots[0].sound, "FLYBY.WAV");
    EXPECT_LT(ops.oneShots[0].pan, 0.0f);
    EXPECT_GT(ops.oneShots[1].pan, 0.0f);
    // Just short of four seconds nothing sounds, while at exactly 4.0 both aircraft sound again.
    // The limit is kept per unit, as both were heard in the same frame.
    world.missionTime = 3.9f;
    frame();
    EXPECT_EQ(ops.oneShots.size(), 2u);
    world.missionTime = 4.0f;
    frame();
    EXPECT_EQ(ops.oneShots.size(), 4u);
    // Receding aircraft make no fly-by.
    world.missionTime = 9.0f;
    // Turned to fly away along +z. At 9.0 the four seconds are long over, so the silence can come
    // only from the direction.
    for (size_t i = 1; i < 3; ++i)
        world.units[i].heading = 0;
    frame();
    EXPECT_EQ(ops.oneShots.size(), 4u);
}

TEST_F(CuesTest, MissionMusicFollowsTakeoffLandingKillsAndTheCrash) {
    sim::Unit enemy = aircraft(3000, 100, 3000, sim::kSideEnemy, true);
    sim::Unit friendly = aircraft(3000, 100, 3000, 8, true);
    world.units.push_back(enemy);
    world.units.push_back(friendly);
    cues.flightStart(world);
    EXPECT_EQ(ops.songs, (std::vector<std::string>{"play QINTRO.MID", "queue TAXILOOP.MID loop"}));
    EXPECT_EQ(cues.musicState(), kMusicGround);
    ops.songs.clear();

    frame();  // on the ground nothing changes and no dynamic update runs
    world.missionTime = 10;
    frame();
    EXPECT_TRUE(ops.songs.empty());

    player().onGround = 0;
    player().airborneMark = 1;
    frame();
    EXPECT_EQ(ops.songs, (std::vector<std::string>{"play TAKEOFF.MID", "queue SOARINTR.MID",
                                                   "queue SOARLOOP.MID loop"}));
    EXPECT_EQ(cues.musicState(), kMusicCruise);
    ops.songs.clear();

    // Changed through the world, because push_back stored copies of enemy and friendly.
    world.units[1].destroyed = 1;
    world.units[2].destroyed = 1;
    frame();
    // Two losses in one frame are each scored, in unit order, and each is followed by the loop of
    // the current cruise music.
    EXPECT_EQ(ops.songs, (std::vector<std::string>{"play ENEMYDIE.MID", "queue SOARLOOP.MID loop",
                                                   "play FR_DIE.MID", "queue SOARLOOP.MID loop"}));
    ops.songs.clear();

    player().onGround = 1;
    frame();
    EXPECT_EQ(ops.songs, (std::vector<std::string>{"play TAXILOOP.MID loop"}));
    ops.songs.clear();
    player().onGround = 0;  // the second takeoff is not scored
    frame();
    EXPECT_TRUE(ops.songs.empty());

    view.goalsDone = true;
    frame();
    // The goals stay done, so this second frame shows that the win music is played only once.
    frame();
    EXPECT_EQ(ops.songs, (std::vector<std::string>{"play VTRWIN.MID", "queue SOARLOOP.MID loop"}));
    ops.songs.clear();

    world.human.flight.crashed = 1;
    frame();
    frame();
    // Long after the crash the list must still hold just the crash music and its loop: neither a
    // repeat nor dynamic music may follow.
    world.missionTime = 30;
    frame();
    EXPECT_EQ(ops.songs, (std::vector<std::string>{"play CRSHBURN.MID", "queue DIELOOP.MID loop"}));
    EXPECT_EQ(cues.musicState(), kMusicCrashed);
}

TEST_F(CuesTest, DynamicMusicRisesWithTheThreatAndCalmsDown) {
    player().onGround = 0;
    player().airborneMark = 1;
    cues.flightStart(world);
    ops.songs.clear();
    float t = 0;
    // Moves the clock on by 0.6 s, enough for the cues to make a dynamic update in every call.
    auto update = [&] {
        t += 0.6f;
        world.missionTime = t;
        frame();
    };
    // Three airborne attackers: threat (3 + 2) >> 2 = 1; from cruise the intro comes first.
    for (int i = 0; i < 3; ++i) {
        sim::Unit e = aircraft(9000, 100, 9000, sim::kSideEnemy, true);
        // The target field makes an attacker; even at 9000, far from the player at 1000, the
        // aircraft counts.
        e.target = 0;
        world.units.push_back(e);
    }
    cues.flightStart(world);
    ops.songs.clear();
    update();
    EXPECT_EQ(ops.songs,
              (std::vector<std::string>{"play ACT3INTR.MID", "queue ACT3_LP1.MID loop"}));
    EXPECT_EQ(cues.musicState(), 3);
    ops.songs.clear();
    // Six attackers and a dogfight: threat 2 + 1 = 3.
    for (int i = 0; i < 3; ++i) {
        sim::Unit e = aircraft(9000, 100, 9000, sim::kSideEnemy, true);
        e.target = 0;
        world.units.push_back(e);
    }
    sim::Unit a = aircraft(9000, 100, 9000, 8, true);
    // Aims at unit 1, the first enemy, which makes the dogfight. The six attackers alone give (6 +
    // 2) >> 2 = 2.
    a.target = 1;
    world.units.push_back(a);
    cues.flightStart(world);
    ops.songs.clear();
    update();
    EXPECT_EQ(ops.songs, (std::vector<std::string>{"play ACT3_LP3.MID loop"}));
    EXPECT_EQ(cues.musicState(), 5);
    // Shots at the player feed the intensity, and the counters are spent by the update.
    world.counters.shotsAtPlayer = 400;
    update();
    // Spent here, so the same shots cannot raise the intensity again in the next update.
    EXPECT_EQ(world.counters.shotsAtPlayer, 0);
    EXPECT_EQ(cues.intensity(), 100);
    // Everyone gone: threat 0 goes back to cruising.
    for (size_t i = 1; i < world.units.size(); ++i)
        world.units[i].destroyed = 1;
    ops.songs.clear();
    t += 100;  // let the intensity die away in one long gap
    world.missionTime = t;
    cues.frame(world, view);
    // Eight updates are 4.8 s, enough to settle in cruise; the 70 further down add 42 s without a
    // threat and bring the calm music.
    for (int i = 0; i < 8; ++i)
        update();
    EXPECT_EQ(cues.musicState(), kMusicCruise);
    for (int i = 0; i < 70; ++i)
        update();
    EXPECT_EQ(cues.musicState(), kMusicCalm);
    // Only the last song is compared, since the destroyed units can add songs of their own to the
    // list.
    EXPECT_EQ(ops.songs.back(), "play SOARLOW.MID loop");
}

TEST_F(CuesTest, HeavyGroundThreatBringsTheHeavyMusic) {
    player().onGround = 0;
    player().airborneMark = 1;
    // A ground unit stays out of the count of airborne attackers and feeds a separate ground
    // threat.
    sim::Unit site;
    site.category = sim::kCategoryGround;
    site.side = sim::kSideEnemy;
    site.target = 0;
    world.units.push_back(site);
    cues.flightStart(world);
    ops.songs.clear();
    world.missionTime = 1;
    frame();
    // Ground threat 1 against a threat of (0 + 2) >> 2 = 0, from cruise (state < 4).
    EXPECT_EQ(ops.songs,
              (std::vector<std::string>{"play ACT5INTR.MID", "queue ACT5LOOP.MID loop"}));
    EXPECT_EQ(cues.musicState(), kMusicHeavy);
}

TEST(CuesOff, AudioOffOnlyDropsTheEvents) {
    RecordingOps ops;
    SoundCues cues(ops, false);
    sim::World world;
    world.postEvent(2, {0, 0, 0}, 255, 1.0, 1);
    // Switched off, smoothing has to empty the list as well as frame(), so the event is posted
    // again before frame() to test each alone.
    cues.engineSmoothing(world);
    EXPECT_TRUE(world.events.empty());
    world.postEvent(2, {0, 0, 0}, 255, 1.0, 1);
    cues.frame(world, CueView{});
    cues.flightStart(world);
    cues.menuMusic();
    EXPECT_TRUE(world.events.empty());
    EXPECT_TRUE(ops.oneShots.empty());
    EXPECT_TRUE(ops.songs.empty());
    // Even the menu music, which normally begins by stopping everything, must leave the mixer
    // untouched.
    EXPECT_EQ(ops.stopAlls, 0);
}

TEST(CuesMenu, MenuMusicStopsEverythingAndQueuesTheLoop) {
    RecordingOps ops;
    SoundCues cues(ops, true);
    cues.menuMusic();
    EXPECT_EQ(ops.stopAlls, 1);
    EXPECT_EQ(ops.songs,
              (std::vector<std::string>{"play MENUINTR.MID", "queue MENULOOP.MID loop"}));
}

}  // namespace
}  // namespace vtr

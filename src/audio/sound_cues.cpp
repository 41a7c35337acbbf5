/*
 * Turns the simulated world into calls on ops_: one-shot sounds, three looped channels and the
 * songs of the flight. flightStart sizes the per-unit tables and starts the engine loop, so it has
 * to run before frame and again when the unit list changes size. engineSmoothing moves engine_
 * toward the throttle once per step, and frame then reads it along with the events, missiles and
 * units. Event songs and the combat music share musicState_, which records the loop that should be
 * sounding, so each can tell whether a change of song is needed.
 */
#include "audio/sound_cues.h"

#include <algorithm>
#include <cmath>

#include "sim/torus.h"
#include "sim/world.h"

namespace vtr {
namespace {

using sim::V3;

// The index is the sound id, so id 0 and the gaps stay in place as null; removing one would shift
// every later sound.
constexpr std::array<const char*, 40> kSoundIds = {
    nullptr,      "FLYBY.WAV",  "EXPLODE.WAV", "DAMN.WAV",   "YEEHAW.WAV",  "OCV040.WAV",
    "MISSLE.WAV", "ENG2.WAV",   "OCV046.WAV",  "GEAR.WAV",   "SCREECH.WAV", "GUNS.WAV",
    "BANG.WAV",   "BANG2.WAV",  "BEEP.WAV",    "TONE2.WAV",  "OCV036.WAV",  "WNG005.WAV",
    "WNG002.WAV", "WNG003.WAV", "WNG009.WAV",  "WNG013.WAV", "AAA.WAV",     "FLARE.WAV",
    "BRAKE.WAV",  "FLAPS.WAV",  "BAY.WAV",     nullptr,      nullptr,       "EJECT.WAV",
    nullptr,      nullptr,      nullptr,       nullptr,      nullptr,       nullptr,
    nullptr,      nullptr,      nullptr,       nullptr,
};

// The state's loop after a kill song, by state + 1 clamped to 0..8.
constexpr std::array<const char*, 9> kStateLoops = {
    "DIELOOP.MID",  "TAXILOOP.MID", "SOARLOW.MID",  "SOARLOOP.MID", "ACT3_LP1.MID",
    "ACT3_LP2.MID", "ACT3_LP3.MID", "ACT3_LP3.MID", "ACT5LOOP.MID",
};

// These are indices into kSoundIds: 7, for example, picks ENG2.WAV.
constexpr int kFlyBySound = 1;
constexpr int kEngineSound = 7;
constexpr int kBeepSound = 14;
constexpr int kLockedSound = 15;
constexpr double kKnotsPerWuStep = 378.95;
constexpr float kMusicUpdateSeconds = static_cast<float>(32.0 / 60.0);
constexpr int kSideFriendly = 8;

// The render scale cancels in every ratio, so distances are taken in world units directly.
V3 offsetTo(const V3& from, const V3& to) {
    return sim::wrappedDifference(from, to);
}

// With heading and pitch 0 the unit moves along +z; a positive pitch turns part of the speed into
// +y.
V3 unitVelocity(const sim::Unit& u) {
    return V3{std::sin(u.heading) * std::cos(u.pitch), std::sin(u.pitch),
              std::cos(u.heading) * std::cos(u.pitch)} *
           u.speed;
}

bool airborneAircraft(const sim::Unit& u) {
    return u.category == sim::kCategoryAircraft && !u.onGround;
}

// The index is checked before it is used, so a negative or stale one gives false instead of a read
// outside the list.
bool liveUnit(const sim::World& w, int index) {
    return w.validUnit(index) && !w.units[static_cast<size_t>(index)].destroyed;
}

}  // namespace

// The sign is tested before the cast to size_t. Ids inside the table can still give null, such as
// 27, so callers check the result.
const char* soundFileOfId(int id) {
    return id >= 0 && static_cast<size_t>(id) < kSoundIds.size()
               ? kSoundIds[static_cast<size_t>(id)]
               : nullptr;
}

std::vector<std::string> soundIdFiles() {
    std::vector<std::string> out;
    for (const char* f : kSoundIds) {
        if (f)
            out.emplace_back(f);
    }
    return out;
}

// Nothing ties this list to the song names used further down, so a song added there has to be
// added here by hand.
std::vector<std::string> cueSongs() {
    return {"MENUINTR.MID", "MENULOOP.MID", "QINTRO.MID",   "TAXILOOP.MID", "TAKEOFF.MID",
            "SOARINTR.MID", "SOARLOOP.MID", "SOARLOW.MID",  "FR_DIE.MID",   "ENEMYDIE.MID",
            "VTRWIN.MID",   "CRSHBURN.MID", "DIELOOP.MID",  "ACT1.MID",     "ACT3INTR.MID",
            "ACT3_LP1.MID", "ACT3_LP2.MID", "ACT3_LP3.MID", "ACT5INTR.MID", "ACT5LOOP.MID"};
}

// The cross product of up and forward is the camera's right axis: up (0,1,0) and forward (0,0,1)
// give (1,0,0). A source directly to the right pans 0.8, one 45 degrees right of ahead about 0.57,
// and one straight ahead or behind 0.
float panToward(const V3& v, const V3& forward, const V3& up) {
    const double l = sim::length(v);
    // At almost no distance there is no direction, and the division below would blow up.
    if (l < 0.001)
        return 0.0f;
    const double p = 0.8 * sim::dot(sim::cross(up, forward), v) / l;
    return static_cast<float>(std::clamp(p, -0.8, 0.8));
}

void SoundCues::menuMusic() {
    if (!audio_)
        return;
    ops_.stopAll();
    playThenLoop("MENUINTR.MID", "MENULOOP.MID");
}

// The order matters: playing a song forgets the queue, so queueing the loop first would lose it.
void SoundCues::playThenLoop(const char* once, const char* loop) {
    ops_.playSong(once, false);
    ops_.queueSong(loop, true);
}

void SoundCues::flightStart(const sim::World& world) {
    engine_ = 0;
    lockTone_ = 0;
    warning_ = 0;
    // Starting 100 seconds in the past lets a fly-by sound from mission time 0 despite the
    // four-second hold for each unit.
    lastFlyBy_.assign(world.units.size(), -100.0f);
    // Units already destroyed at load are recorded as such, so killMusic does not take them for
    // new kills.
    destroyed_.resize(world.units.size());
    for (size_t i = 0; i < world.units.size(); ++i)
        destroyed_[i] = world.units[i].destroyed;
    const sim::Unit* p = world.player();
    const bool onGround = p ? p->onGround != 0 : true;
    airborneMusic_ = !onGround;
    onGroundLast_ = onGround;
    crashPlayed_ = false;
    successPlayed_ = false;
    intensity_ = combatCount_ = heavyCount_ = calmCount_ = 0;
    lastMusicUpdate_ = 0;
    eventCounts_.clear();
    // The reset above runs even without audio, so the tables already fit the unit list if audio is
    // switched on in mid-flight.
    if (!audio_)
        return;
    ops_.stopAll();
    // The loop starts silent and stays running; engineChannel only changes its volume, pan and
    // pitch. It has to come after stopAll, which would end it.
    ops_.startChannel(kEngineChannel, ops_.loadSound(soundFileOfId(kEngineSound)), 0.0f, 0.0f, 1.0f,
                      true);
    eventMusic(onGround ? 0 : 1);
}

// Moves engine_ by a 64th of the remaining distance, truncated. From 0 toward 34100 the first step
// is 532, and the value rests once it is less than 64 from the target. The rate depends on calls,
// so this belongs in the fixed step and not in the frame.
void SoundCues::engineSmoothing(sim::World& world) {
    if (!audio_) {
        world.events.clear();
        return;
    }
    // The throttle's high part picks the target: 100 gives (100 - 38) * 550 = 34100, the top value
    // 101 jumps to 42 * 1500 = 63000, and 59 gives 0. Values under 38 give a negative target,
    // which engineChannel covers with its lower pitch limit.
    const int a = std::min(world.human.flight.throttleActual >> 8, 101);
    double target = 0;
    if (a == 101)
        target = (a - 59) * 1500.0;
    else if (a != 59)
        target = (a - 38) * 550.0;
    engine_ += std::trunc((target - engine_) / 64.0);
}

// The order carries meaning. engineChannel sets engineOff for lockAndWarning, and of the music
// steps the later one wins, because a new song cuts the one before it. The combat music runs only
// in states above 0, so neither the ground nor the crash loop is replaced by it.
void SoundCues::frame(sim::World& world, const CueView& view) {
    if (!audio_) {
        world.events.clear();
        return;
    }
    playEvents(world, view);
    bool engineOff = false;
    engineChannel(world, view, engineOff);
    lockAndWarning(world, engineOff);
    flyBys(world, view);
    killMusic(world);
    missionMusic(world, view);
    if (musicState_ > 0 && world.missionTime - lastMusicUpdate_ >= kMusicUpdateSeconds)
        dynamicMusic(world);
}

// Plays each event once and then empties the list, so that the next frame does not repeat it. A
// sound named by the event takes precedence over the one its kind selects.
void SoundCues::playEvents(sim::World& world, const CueView& view) {
    for (const sim::WorldEvent& e : world.events) {
        // Counted before a sound is looked up, so events without one are included.
        ++eventCounts_[e.kind];
        int sound = -1;
        if (!e.soundName.empty())
            sound = ops_.loadSound(e.soundName);
        else if (const char* file = e.kind >= 1 && e.kind <= 39 ? soundFileOfId(e.kind) : nullptr)
            sound = ops_.loadSound(file);
        if (sound < 0)
            continue;
        float volume = static_cast<float>(e.volume) / 255.0f;
        const auto pitch = static_cast<float>(e.pitch);
        if (!e.positional) {
            ops_.playOneShot(sound, volume, 0.0f, pitch);
            continue;
        }
        const V3 source{e.x, e.y, e.z};
        const V3 v = offsetTo(view.cameraWu, source);
        double h = sim::length(v);
        const double t = sim::length(offsetTo(view.playerWu, source));
        float pan = 0.0f;
        // A source within 3 units of the player, heard from inside, keeps its full volume and
        // stays centred. Otherwise volume falls linearly to 0 at 128 units from the camera, or at
        // 64 for a source near the player: at 32 units that leaves 0.75 or 0.5.
        if (!(t < 3 && view.inside)) {
            h /= t < 3 ? 64.0 : 128.0;
            volume *= static_cast<float>(std::max(1.0 - h, 0.0));
            pan = panToward(v, view.forward, view.up);
        }
        if (volume > 0.01f)
            ops_.playOneShot(sound, volume, pan, pitch);
    }
    world.events.clear();
}

// Silence is volume 0 on a running channel, so the engine returns after a pause without a restart.
// Inside, the volume is fixed at 70/255; outside it falls with distance from the camera, down to
// 16/255 from 239 units on.
void SoundCues::engineChannel(const sim::World& world, const CueView& view, bool& engineOff) {
    engineOff = world.human.flight.crashed != 0 || view.paused;
    float volume = 0.0f;
    float pan = 0.0f;
    const V3 v = offsetTo(view.cameraWu, view.playerWu);
    if (!engineOff && engine_ > 2048) {
        if (view.inside) {
            volume = 70.0f / 255.0f;
        } else {
            volume = static_cast<float>(std::max(255.0 - sim::length(v), 16.0) / 255.0);
        }
    }
    if (!view.inside)
        pan = panToward(v, view.forward, view.up);
    // The lower limit keeps the pitch positive when engine_ is near zero or negative.
    const auto pitch = static_cast<float>(std::max(engine_ / 65536.0, 0.05));
    ops_.setChannel(kEngineChannel, volume, pan, pitch);
}

void SoundCues::lockAndWarning(const sim::World& world, bool engineOff) {
    const bool missileStation = world.human.selectedWeapon == 1 || world.human.selectedWeapon == 2;
    const int c = !engineOff && missileStation ? world.human.lockState : 0;
    // The channel is touched only when the state changes; starting it each frame would keep
    // throwing the tone back to its beginning.
    if (c != lockTone_) {
        lockTone_ = c;
        if (c == 1)
            ops_.startChannel(kLockToneChannel, ops_.loadSound(soundFileOfId(kBeepSound)),
                              0.6666667f, 0.0f, 2.0f, true);
        else if (c == 2)
            ops_.startChannel(kLockToneChannel, ops_.loadSound(soundFileOfId(kLockedSound)),
                              120.0f / 255.0f, 0.0f, 28.0f, true);
        else
            ops_.stopChannel(kLockToneChannel);
    }
    int d = 0;
    if (!engineOff) {
        for (const sim::Missile& m : world.missiles) {
            // The test for a negative player index keeps a missile without a target from matching
            // a world without a player.
            if (m.dead || m.target != world.playerIndex || world.playerIndex < 0)
                continue;
            const bool heat =
                m.weapon >= 0 && static_cast<size_t>(m.weapon) < world.mission.weaponTypes.size() &&
                world.mission.weaponTypes[static_cast<size_t>(m.weapon)].guidance == 1;
            // The highest level wins, so one missile without heat guidance outranks any number of
            // heat seekers. A weapon index outside the table counts as level 2.
            d = std::max(d, heat ? 1 : 2);
        }
    }
    if (d != warning_) {
        warning_ = d;
        if (d > 0)
            ops_.startChannel(kWarningChannel, ops_.loadSound(soundFileOfId(kBeepSound)),
                              150.0f / 255.0f, 0.0f, d == 2 ? 1.0f : 0.5f, true);
        else
            ops_.stopChannel(kWarningChannel);
    }
}

void SoundCues::flyBys(const sim::World& world, const CueView& view) {
    // The times are stored by unit index, so a list of another size cannot be matched to them.
    if (lastFlyBy_.size() != world.units.size())
        return;
    const V3 playerVelocity = world.human.flight.velocity;
    for (size_t i = 0; i < world.units.size(); ++i) {
        const sim::Unit& u = world.units[i];
        if (u.destroyed || static_cast<int>(i) == world.playerIndex || !airborneAircraft(u))
            continue;
        if (world.missionTime - lastFlyBy_[i] < 4.0f)
            continue;
        const V3 v = offsetTo(view.cameraWu, sim::World::position(u));
        const double d = sim::length(v);
        if (d > 40.0)
            continue;
        // Takes the unit's velocity relative to the player along the line from the camera; the
        // minus sign makes approach positive. A unit dead ahead with a relative velocity of 2
        // toward the camera gives 757.9 and sounds, while 1.4 gives 530.5 and does not.
        const double closing =
            -sim::dot(unitVelocity(u) - playerVelocity, v) / std::max(d, 0.001) * kKnotsPerWuStep;
        if (closing < 550.0)
            continue;
        // Set only when the sound plays, so a unit that passes too slowly or too far off does not
        // start its four-second hold.
        lastFlyBy_[i] = world.missionTime;
        ops_.playOneShot(ops_.loadSound(soundFileOfId(kFlyBySound)), 200.0f / 255.0f,
                         panToward(v, view.forward, view.up), 1.0f);
    }
}

void SoundCues::killMusic(const sim::World& world) {
    if (destroyed_.size() != world.units.size())
        return;
    for (size_t i = 0; i < world.units.size(); ++i) {
        const sim::Unit& u = world.units[i];
        const bool became = u.destroyed && !destroyed_[i];
        // Updated before the filters below, so a kill that is passed over, for instance after a
        // crash, does not bring its song later.
        destroyed_[i] = u.destroyed;
        if (!became || static_cast<int>(i) == world.playerIndex ||
            u.category == sim::kCategoryScenery || musicState_ == kMusicCrashed)
            continue;
        if (u.side == sim::kSideEnemy)
            eventMusic(3);
        else if (u.side == kSideFriendly && u.category == sim::kCategoryAircraft)
            eventMusic(2);
    }
}

// Each song answers a change, not a condition. airborneMusic_ is set at the first takeoff, or at
// the start of a flight that begins in the air, so the takeoff song plays at most once per flight.
// A crash takes the whole frame and bars the other songs in it.
void SoundCues::missionMusic(const sim::World& world, const CueView& view) {
    const sim::Unit* p = world.player();
    const bool onGround = p ? p->onGround != 0 : true;
    if (world.human.flight.crashed && !crashPlayed_) {
        crashPlayed_ = true;
        eventMusic(5);
    } else {
        if (view.goalsDone && !successPlayed_) {
            successPlayed_ = true;
            eventMusic(4);
        }
        if (p && !onGround && !airborneMusic_ && p->airborneMark) {
            airborneMusic_ = true;
            eventMusic(1);
        }
        if (onGround && !onGroundLast_ && airborneMusic_)
            eventMusic(6);
    }
    // Has to come last: the landing test above compares with the previous frame's value.
    onGroundLast_ = onGround;
}

// Sorts what aims at the player into ground threats and attackers, with live missiles among the
// attackers. Airborne aircraft, or missiles, aimed at another airborne aircraft only set dogfight,
// however many there are.
SoundCues::Threat SoundCues::countThreats(const sim::World& world) {
    Threat t;
    const int player = world.playerIndex;
    for (size_t i = 0; i < world.units.size(); ++i) {
        const sim::Unit& u = world.units[i];
        if (u.destroyed || static_cast<int>(i) == player || !world.validUnit(u.target))
            continue;
        const sim::Unit& target = world.units[static_cast<size_t>(u.target)];
        if (!airborneAircraft(u)) {
            if (u.target == player)
                ++t.groundThreat;
        } else if (u.target == player) {
            ++t.attackers;
        } else if (airborneAircraft(target)) {
            t.dogfight = true;
        }
    }
    for (const sim::Missile& m : world.missiles) {
        if (m.dead || !world.validUnit(m.target))
            continue;
        if (m.target == player)
            ++t.attackers;
        else if (airborneAircraft(world.units[static_cast<size_t>(m.target)]))
            t.dogfight = true;
    }
    // A locked target that is not an airborne aircraft is a ground threat within 5700 units even
    // if it aims at nobody. If it also targets the player, it counts twice.
    if (liveUnit(world, world.human.lockedTarget) && world.player()) {
        const sim::Unit& l = world.units[static_cast<size_t>(world.human.lockedTarget)];
        const double d =
            sim::length(offsetTo(sim::World::position(*world.player()), sim::World::position(l)));
        if (!airborneAircraft(l) && d <= 5700.0)
            ++t.groundThreat;
    }
    return t;
}

void SoundCues::dynamicMusic(sim::World& world) {
    lastMusicUpdate_ = world.missionTime;
    // A running average weighted three to one toward the past. A burst of 256 shots from 0 gives
    // 64, worth one threat level below; a quiet update then leaves 48, worth none.
    intensity_ =
        (3 * intensity_ + world.counters.shotsAtPlayer + world.counters.shotsByFriends) >> 2;
    // Cleared so that the next update sees only the shots fired since this one.
    world.counters.shotsAtPlayer = 0;
    world.counters.shotsByFriends = 0;
    const Threat c = countThreats(world);
    // One attacker alone adds nothing, two to five add 1 and six add 2.
    const int threat = (intensity_ >> 6) + ((c.attackers + 2) >> 2) + (c.dogfight ? 1 : 0);
    if (musicState_ == kMusicLongCombat && ops_.currentSongName() != "ACT1.MID")
        return;
    // Ground threats lead when there are any and they at least equal the air threat; then the
    // heavy music starts from a state below 4 or after long combat. Once they no longer lead, it
    // is held until heavyCount_ reaches 30, about 16 seconds of updates, so it does not flicker.
    const bool heavy = (c.groundThreat < threat || c.groundThreat == 0)
                           ? (musicState_ == kMusicHeavy && heavyCount_ < 30)
                           : (musicState_ < 4 || musicState_ == kMusicHeavy || combatCount_ >= 30);
    if (heavy) {
        if (musicState_ != kMusicHeavy) {
            playThenLoop("ACT5INTR.MID", "ACT5LOOP.MID");
            musicState_ = kMusicHeavy;
        }
        ++heavyCount_;
        return;
    }
    // Taken before musicState_ changes: the intro is played only when coming from calm, cruise or
    // heavy music, not when combat is easing off.
    const bool rising = musicState_ == 1 || musicState_ == 2 || musicState_ == kMusicHeavy;
    if (threat <= 0) {
        if (musicState_ != 1 && musicState_ != 2) {
            ops_.playSong("SOARLOOP.MID", true);
            musicState_ = kMusicCruise;
            combatCount_ = 0;
        }
        ++calmCount_;
    } else if (threat == 1) {
        if (musicState_ != 3) {
            if (rising)
                playThenLoop("ACT3INTR.MID", "ACT3_LP1.MID");
            else
                ops_.playSong("ACT3_LP1.MID", true);
            musicState_ = 3;
        }
        calmCount_ = 0;
    } else if (threat == 2) {
        if (musicState_ != 4) {
            ops_.playSong("ACT3_LP2.MID", true);
            musicState_ = 4;
        }
        ++combatCount_;
        calmCount_ = 0;
    } else {
        if (musicState_ != 5) {
            if (musicState_ == 3)
                playThenLoop("ACT3_LP2.MID", "ACT3_LP3.MID");
            else
                ops_.playSong("ACT3_LP3.MID", true);
            musicState_ = 5;
        }
        ++combatCount_;
        calmCount_ = 0;
    }
    // Counts updates at threat 2 or more; threat 1 neither adds nor resets. The 61st, after about
    // 32 seconds, brings the long combat song.
    if (combatCount_ > 60) {
        ops_.playSong("ACT1.MID", true);
        combatCount_ = 0;
        musicState_ = kMusicLongCombat;
    }
    // The state test is needed because calmCount_ keeps growing and would otherwise restart the
    // song at every update.
    if (calmCount_ > 60 && musicState_ != kMusicCalm) {
        ops_.playSong("SOARLOW.MID", true);
        musicState_ = kMusicCalm;
    }
    heavyCount_ = 0;
}

// Kill songs, types 2 and 3, leave musicState_ alone and queue the loop that belongs to it: state
// 3 returns to ACT3_LP1.MID. The other types set the state along with their song. An unknown type
// does nothing.
void SoundCues::eventMusic(int type) {
    if (!audio_)
        return;
    auto stateLoop = [this] {
        return kStateLoops[static_cast<size_t>(std::clamp(musicState_ + 1, 0, 8))];
    };
    switch (type) {
        case 0:
            playThenLoop("QINTRO.MID", "TAXILOOP.MID");
            musicState_ = kMusicGround;
            break;
        case 1:
            ops_.playSong("TAKEOFF.MID", false);
            ops_.queueSong("SOARINTR.MID", false);
            ops_.queueSong("SOARLOOP.MID", true);
            musicState_ = kMusicCruise;
            break;
        case 2:
            playThenLoop("FR_DIE.MID", stateLoop());
            break;
        case 3:
            playThenLoop("ENEMYDIE.MID", stateLoop());
            break;
        case 4:
            playThenLoop("VTRWIN.MID", "SOARLOOP.MID");
            musicState_ = kMusicCruise;
            break;
        case 5:
            playThenLoop("CRSHBURN.MID", "DIELOOP.MID");
            musicState_ = kMusicCrashed;
            break;
        case 6:
            ops_.playSong("TAXILOOP.MID", true);
            musicState_ = kMusicGround;
            break;
        default:
            break;
    }
}

}  // namespace vtr

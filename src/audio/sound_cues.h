// What is heard in flight and in the menus: the world's sound events with distance attenuation
// and pan from the camera, the engine, lock and missile-warning channels, fly-bys, the event
// songs and the music that follows the intensity of combat.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/audio_ops.h"
#include "sim/vec.h"

namespace sim {
class World;
}

namespace vtr {

// Fixed mixer channels.
inline constexpr int kEngineChannel = 0;
inline constexpr int kLockToneChannel = 1;
inline constexpr int kWarningChannel = 2;

// The file of a world sound id 1..39, or null for an id without one.
const char* soundFileOfId(int id);
// Every file of the id table, in id order.
std::vector<std::string> soundIdFiles();
// Every song the cues play.
std::vector<std::string> cueSongs();

// The listener as the frame's view places it.
struct CueView {
    sim::V3 cameraWu;  // camera position in world units
    sim::V3 forward{0, 0, 1};
    sim::V3 up{0, 1, 0};
    bool inside = true;  // camera modes 0, 1, 2, 5, 6
    sim::V3 playerWu;    // the player's interpolated position
    bool paused = false;
    bool goalsDone = false;  // required ≥ 1, done ≥ required, not failed
};

// −0.8..0.8 toward a source at offset v from a camera with these axes; positive is right.
float panToward(const sim::V3& v, const sim::V3& forward, const sim::V3& up);

// Music states.
enum : int {
    kMusicCrashed = -1,
    kMusicGround = 0,
    kMusicCalm = 1,
    kMusicCruise = 2,
    kMusicLongCombat = 6,
    kMusicHeavy = 7,
};

class SoundCues {
public:
    // audio false: every operation only discards the world's events.
    SoundCues(AudioOps& ops, bool audio) : ops_(ops), audio_(audio) {}
    void setAudio(bool on) { audio_ = on; }
    bool audio() const { return audio_; }

    // Stops every sound, plays "MENUINTR.MID" once and queues "MENULOOP.MID" looping.
    void menuMusic();
    // After a mission has loaded: resets the cue state; with audio starts the engine channel
    // and the start music.
    void flightStart(const sim::World& world);
    // Every simulation step (with audio off the step's events are dropped instead).
    void engineSmoothing(sim::World& world);
    // Every flight frame after the view update; empties the world's event list.
    void frame(sim::World& world, const CueView& view);
    // Event music of type 0..6; each cuts the current song.
    void eventMusic(int type);

    double engineValue() const { return engine_; }
    int musicState() const { return musicState_; }
    int intensity() const { return intensity_; }
    // Events played (or dropped for want of a sound) by kind since the flight start.
    const std::map<int, int>& eventCounts() const { return eventCounts_; }

    // The threat arithmetic of one dynamic update, for tests and reports.
    struct Threat {
        int groundThreat = 0;
        int attackers = 0;
        bool dogfight = false;
    };
    static Threat countThreats(const sim::World& world);

private:
    void playEvents(sim::World& world, const CueView& view);
    void engineChannel(const sim::World& world, const CueView& view, bool& engineOff);
    void lockAndWarning(const sim::World& world, bool engineOff);
    void flyBys(const sim::World& world, const CueView& view);
    void killMusic(const sim::World& world);
    void missionMusic(const sim::World& world, const CueView& view);
    void dynamicMusic(sim::World& world);
    void playThenLoop(const char* once, const char* loop);

    AudioOps& ops_;
    bool audio_;

    double engine_ = 0;
    int lockTone_ = 0;
    int warning_ = 0;
    std::vector<float> lastFlyBy_;
    std::vector<uint8_t> destroyed_;
    bool airborneMusic_ = false;
    bool onGroundLast_ = true;
    bool crashPlayed_ = false;
    bool successPlayed_ = false;
    int musicState_ = kMusicGround;
    int intensity_ = 0;
    int combatCount_ = 0;
    int heavyCount_ = 0;
    int calmCount_ = 0;
    float lastMusicUpdate_ = 0;
    std::map<int, int> eventCounts_;
};

}  // namespace vtr

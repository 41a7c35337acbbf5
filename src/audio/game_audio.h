// The program's one audio object as the shell, the flight and the front end use it: the mixer
// with its sequencer, the cues, and whether audio is on at all.
#pragma once

#include "audio/sound_cues.h"
#include "audio/sound_mixer.h"

namespace vtr {

class GameAudio {
public:
    inline static constexpr const char* kClickSound = "CLICK.WAV";
    inline static constexpr float kClickVolume = 200.0f / 255.0f;

    GameAudio() : cues_(mixer_, false) {}

    // Opens the devices and starts the threads; audio is on when either output opened.
    bool open(const ResourceArchive& archive, platform::Platform& platform) {
        cues_.setAudio(mixer_.open(archive, platform));
        return active();
    }
    bool open(const ResourceArchive& archive, AudioDevices devices) {
        cues_.setAudio(mixer_.open(archive, std::move(devices)));
        return active();
    }
    // Audio on without devices: the sound self-test renders the mixer by hand.
    void openOffline(const ResourceArchive& archive) {
        mixer_.openOffline(archive);
        cues_.setAudio(true);
    }
    void shutdown() { mixer_.shutdown(); }
    bool active() const { return cues_.audio(); }

    SoundMixer& mixer() { return mixer_; }
    SoundCues& cues() { return cues_; }

    // The option values: sound effect volume and music volume, 0..100.
    void setVolumeOptions(int effects, int music) {
        mixer_.setEffectsVolume(static_cast<float>(effects) / 100.0f);
        mixer_.setMusicVolume(static_cast<float>(music) / 100.0f);
    }
    // The menus' click: "CLICK.WAV" once at 200/255, centred (nothing with audio off).
    void playClick() {
        if (active())
            mixer_.playOneShot(mixer_.loadSound(kClickSound), kClickVolume, 0.0f, 1.0f);
    }
    // "MENUINTR.MID" once, then "MENULOOP.MID" looping, after stopping every sound.
    void menuMusic() { cues_.menuMusic(); }

private:
    SoundMixer mixer_;
    SoundCues cues_;
};

}  // namespace vtr

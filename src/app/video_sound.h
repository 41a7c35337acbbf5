// The video's sound track on the mixer: "KDV_L" and "KDV_R" on channels 6 and 7, whose left
// channel's position is the video's clock; the music is silenced while a track plays. With audio
// off every call is skipped, and videos run on the wall clock.
#pragma once

#include "audio/sound_mixer.h"
#include "media/kdv_player.h"

namespace vtr {

class MixerVideoSound : public KdvSoundTrack {
public:
    MixerVideoSound(SoundMixer& mixer, bool audioActive) : mixer_(mixer), active_(audioActive) {}
    void setAudioActive(bool on) { active_ = on; }

    bool enabled() const override { return active_ && mixer_.waveOpen(); }
    void stopAll() override {
        if (active_)
            mixer_.stopAll();
    }
    int registerSound(const std::string& name, std::span<const uint8_t> samples,
                      int sampleRate) override {
        return active_ ? mixer_.registerSound(name, samples, sampleRate) : -1;
    }
    void startChannel(int channel, int sound, float volume, float pan) override {
        if (!active_)
            return;
        // A video's own sound track is not to be heard over the music: the music stops with the
        // track's start, and the shell starts the menu music again after the videos.
        if (channel == SoundMixer::kVideoLeftChannel)
            mixer_.stopMusic();
        mixer_.startChannel(channel, sound, volume, pan, 1.0f, false);
    }
    void stopChannel(int channel) override {
        if (active_)
            mixer_.stopChannel(channel);
    }
    double channelPosition(int channel) const override {
        return active_ ? mixer_.channelPosition(channel) : -1.0;
    }

private:
    SoundMixer& mixer_;
    bool active_;
};

}  // namespace vtr

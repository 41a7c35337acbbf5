// The mixer and music operations the cues use; the audio object implements them, tests record
// them.
#pragma once

#include <string>

namespace vtr {

class AudioOps {
public:
    virtual ~AudioOps() = default;
    // Sound index, or −1 when the sound does not load.
    virtual int loadSound(const std::string& name) = 0;
    virtual void playOneShot(int sound, float volume, float pan, float pitch) = 0;
    virtual void startChannel(int channel, int sound, float volume, float pan, float pitch,
                              bool loop) = 0;
    virtual void setChannel(int channel, float volume, float pan, float pitch) = 0;
    virtual void stopChannel(int channel) = 0;
    virtual void stopAll() = 0;
    // False when the song does not parse (the music goes on as it was).
    virtual bool playSong(const std::string& name, bool loop) = 0;
    virtual bool queueSong(const std::string& name, bool loop) = 0;
    virtual std::string currentSongName() const = 0;
};

}  // namespace vtr

// The audio object: the sound table, the eight fixed channels and the one-shot voices mixed by
// the mixer thread into 44.1 kHz stereo for the wave output, and the music sequencer with its
// thread on the MIDI output. One lock guards the table, the voices and the song state.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_ops.h"
#include "audio/midi_song.h"
#include "audio/mixer_voice.h"
#include "audio/music_sequencer.h"
#include "platform/audio_output.h"

namespace vtr {

class ResourceArchive;
namespace platform {
class Platform;
}

// What the audio object runs on: its two devices (either may be null) and the clock the
// sequencer thread times with.
struct AudioDevices {
    std::unique_ptr<platform::WaveOutput> wave;
    std::unique_ptr<platform::MidiOutput> midi;
    std::function<uint64_t()> nowNanoseconds;
    std::function<void(int)> sleepMilliseconds;
};

// One row of the sound table, for reports.
struct SoundInfo {
    std::string name;
    int rate = 0;
    int channels = 0;
    int bits = 0;
    size_t sampleCount = 0;  // 0: a failed load
};

class SoundMixer : public AudioOps {
public:
    SoundMixer();
    ~SoundMixer() override;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Opens the platform's default wave and MIDI outputs and starts the threads; true when at
    // least one output opened.
    bool open(const ResourceArchive& archive, platform::Platform& platform);
    bool open(const ResourceArchive& archive, AudioDevices devices);
    // No device and no thread: the voices and songs work and mixBuffer renders by hand (the
    // sound self-test's render, the tests).
    void openOffline(const ResourceArchive& archive);
    // Stops the threads, then silences and closes the devices. Once; later calls do nothing.
    void shutdown();
    bool waveOpen() const { return waveOpen_; }
    bool midiOpen() const { return midi_ != nullptr && !shutDown_; }

    // Sounds.
    int loadSound(const std::string& name) override;
    // Unsigned 8-bit mono samples under name (replacing the entry of that name, keeping its
    // index); the video's sound track.
    int registerSound(const std::string& name, std::span<const uint8_t> samples, int rate);
    SoundInfo soundInfo(int index) const;
    size_t soundCount() const;

    // Voices (nothing happens while the wave output is not open, or for a negative index).
    void playOneShot(int sound, float volume, float pan, float pitch) override;
    void startChannel(int channel, int sound, float volume, float pan, float pitch,
                      bool loop) override;
    void setChannel(int channel, float volume, float pan, float pitch) override;
    void stopChannel(int channel) override;
    // Seconds played on the channel, −1 while it is not sounding.
    double channelPosition(int channel) const;
    void stopAll() override;
    // Copies of every rendered buffer are appended here (null: none). The vector must outlive
    // the capture.
    void setCapture(std::vector<uint8_t>* capture);

    // The video's sound track: stops all sounds, registers "KDV_L" and "KDV_R" (unsigned 8-bit)
    // at rate and, with the wave output open and left samples present, plays them on channels 6
    // and 7 panned fully left and right at volume 1. True when the track plays; its clock is
    // videoSoundPosition().
    bool startVideoSoundTrack(std::span<const uint8_t> left, std::span<const uint8_t> right,
                              int rate = 22050);
    double videoSoundPosition() const { return channelPosition(kVideoLeftChannel); }

    // Written every frame by the shell, read by the threads without the lock.
    void setEffectsVolume(float v) { effectsVolume_.store(v, std::memory_order_relaxed); }
    void setMusicVolume(float v) { musicVolume_.store(v, std::memory_order_relaxed); }
    float effectsVolume() const { return effectsVolume_.load(std::memory_order_relaxed); }
    float musicVolume() const { return musicVolume_.load(std::memory_order_relaxed); }

    // Music: a song that does not parse leaves the music as it was.
    bool playSong(const std::string& name, bool loop) override;
    bool queueSong(const std::string& name, bool loop) override;
    // Silences the music and forgets its queue (a video with its own sound track plays).
    void stopMusic() { sequencer_.stop(); }
    std::string currentSongName() const override { return sequencer_.currentName(); }
    // The song as the sequencer would play it; false when it does not parse.
    bool parseSong(const std::string& name, Song& song) const;
    MusicSequencer& sequencer() { return sequencer_; }

    // Mixes the next 20 ms of every voice into out (kFramesPerBuffer stereo frames) and appends
    // it to the capture. The mixer thread's work; called by hand after openOffline.
    void mixBuffer(int16_t* out);

    static constexpr int kVideoLeftChannel = 6;
    static constexpr int kVideoRightChannel = 7;

private:
    void mixerThread();
    void sequencerThread();
    int appendSound(const std::string& name, std::vector<float> samples, int rate, int channels,
                    int bits);

    const ResourceArchive* archive_ = nullptr;
    mutable std::mutex lock_;
    std::atomic<float> effectsVolume_{1.0f};
    std::atomic<float> musicVolume_{0.8f};
    std::atomic<bool> stop_{false};

    // Under lock_.
    std::vector<SoundInfo> info_;
    std::vector<std::vector<float>> samples_;
    std::map<std::string, int> byName_;
    std::array<Voice, kChannelCount> channels_{};
    std::vector<Voice> oneShots_;
    std::vector<uint8_t>* capture_ = nullptr;

    bool waveOpen_ = false;
    bool shutDown_ = false;
    std::unique_ptr<platform::WaveOutput> wave_;
    std::unique_ptr<platform::MidiOutput> midi_;
    std::function<uint64_t()> now_;
    std::function<void(int)> sleep_;
    MusicSequencer sequencer_;
    std::thread mixer_;
    std::thread sequencerThread_;
    std::vector<float> mix_;
};

}  // namespace vtr

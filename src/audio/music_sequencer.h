// The music sequencer: the current song and its queue (shared with the main thread under the
// audio object's lock), and the sequencer thread's playing state, stepped one pass at a time so
// that the thread's loop and the tests drive the same code.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "audio/midi_song.h"
#include "platform/audio_output.h"

namespace vtr {

class MusicSequencer {
public:
    // lock guards the song state; out may be null (no MIDI device: the state still runs, nothing
    // is sent); musicVolume is the mixer's music factor, read without the lock.
    MusicSequencer(std::mutex& lock, platform::MidiOutput* out, const std::atomic<float>& volume)
        : lock_(lock), out_(out), volume_(volume) {}

    void setOutput(platform::MidiOutput* out) { out_ = out; }

    // Main thread. play cuts the current song and forgets the queue; queue appends while a song
    // plays, else starts the song at once.
    void play(Song song);
    void queue(Song song);
    // Cuts the current song (notes off at the thread's next pass) and forgets the queue; the
    // sequencer stays idle until the next play or queue.
    void stop();
    std::string currentName() const;
    size_t queuedCount() const;

    // One pass of the sequencer thread at the monotonic time nowUs; returns the milliseconds to
    // sleep before the next pass (0: run the next pass at once).
    int service(uint64_t nowUs);

    // Controller 123 (all notes off) and 121 (reset all controllers) on the 16 channels.
    void silence();

    static constexpr int kIdleSleepMs = 20;
    static constexpr int kWaitSleepMs = 2;
    static constexpr uint32_t kDefaultTempo = 500000;

private:
    void send(uint8_t status, uint8_t data1, uint8_t data2);
    void sendVolumes(bool fromChannels, float volume);
    static uint8_t scaledVolume(double value, float volume);

    std::mutex& lock_;
    platform::MidiOutput* out_;
    const std::atomic<float>& volume_;

    // Shared with the main thread, under lock_.
    Song current_;
    std::deque<Song> queue_;
    bool playing_ = false;
    bool restart_ = false;
    float appliedVolume_ = -1;

    // The sequencer thread's own.
    Song copy_;
    bool playingCopy_ = false;
    size_t next_ = 0;
    uint32_t lastTick_ = 0;
    uint32_t tempo_ = kDefaultTempo;
    uint64_t lastTime_ = 0;
    uint64_t start_ = 0;
    std::array<int, 16> channelVolumes_{};
};

}  // namespace vtr

// The MIDI parser on any bytes, then the parsed song played by the sequencer on a virtual clock
// for a bounded stretch: no read outside the bytes, no endless loop, no unbounded memory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "audio/midi_song.h"
#include "audio/music_sequencer.h"

namespace {

class CountingMidi : public vtr::platform::MidiOutput {
public:
    bool open() override { return true; }
    void shortMessage(uint8_t, uint8_t, uint8_t) override { ++count; }
    void close() override {}
    uint64_t count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::Song song;
    if (!vtr::parseMidi(std::span(data, size), song))
        return 0;
    (void)vtr::songLengthMicroseconds(song);
    song.loop = (data[size - 1] & 1) != 0;
    std::mutex lock;
    std::atomic<float> volume{0.8f};
    CountingMidi out;
    vtr::MusicSequencer seq(lock, &out, volume);
    seq.play(song);
    uint64_t now = 0;
    // Every pass sends at most the song's events once, and the clock moves 20 ms whenever the
    // sequencer would sleep: a bounded amount of work whatever the file says. Once a song that
    // does not loop has played out the sequencer only idles.
    for (int pass = 0; pass < 2000; ++pass) {
        const int sleep = seq.service(now);
        if (sleep == vtr::MusicSequencer::kIdleSleepMs)
            break;
        if (sleep > 0)
            now += 20000;
    }
    return 0;
}

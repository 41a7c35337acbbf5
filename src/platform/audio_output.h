// The two audio devices of the program: the waveform output that plays the mixer's stream and
// the MIDI output that plays the music.
#pragma once

#include <cstdint>

namespace vtr::platform {

// The default waveform output at 44100 Hz, 2 channels, 16-bit signed little-endian samples, with
// a fixed set of buffers that are filled by the caller and played in the order written.
class WaveOutput {
public:
    virtual ~WaveOutput() = default;
    // Opens the device with bufferCount buffers of bufferBytes each; none is queued yet.
    virtual bool open(int bufferCount, int bufferBytes) = 0;
    // Queues buffer index with bufferBytes bytes; its done flag is clear until it has played.
    virtual void write(int index, const uint8_t* bytes) = 0;
    virtual bool bufferDone(int index) = 0;
    // Waits until a buffer has finished playing, wake() is called or timeoutMs passed.
    virtual void waitForBuffer(int timeoutMs) = 0;
    virtual void wake() = 0;
    // Stops playback, releases the buffers and closes the device.
    virtual void close() = 0;
};

// The default MIDI output device.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    virtual bool open() = 0;
    // False while the device cannot play yet (a synthesizer still loading its instruments after
    // open returned): a song is held back until then, so that it starts from its beginning with
    // its own program changes instead of losing them.
    virtual bool ready() { return true; }
    // One channel message (data2 is ignored for two-byte messages).
    virtual void shortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    virtual void close() = 0;
};

}  // namespace vtr::platform

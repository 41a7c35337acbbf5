// Writes the legacy sound and music formats: RIFF WAVE sounds and standard MIDI files, including
// the broken shapes (odd chunk sizes, cut data, missing end of track) that readers must survive.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace datakit {

// RIFF chunks in the order added, with the pad byte after an odd length.
class RiffWriter {
public:
    explicit RiffWriter(std::string_view form = "WAVE") : form_(form) {}
    // A chunk whose length field is claimed (not the real size) when claimedLength is given.
    RiffWriter& chunk(std::string_view id, std::span<const uint8_t> bytes);
    RiffWriter& chunkClaiming(std::string_view id, std::span<const uint8_t> bytes,
                              uint32_t claimedLength);
    std::vector<uint8_t> build() const;

private:
    std::string_view form_;
    std::vector<uint8_t> body_;
};

// The 16 bytes of a PCM "fmt " chunk.
std::vector<uint8_t> wavFormat(uint32_t rate, uint16_t channels, uint16_t bits);

// A PCM WAV from interleaved samples in −1..1 (8-bit unsigned or 16-bit signed).
std::vector<uint8_t> wavBytes(std::span<const float> interleaved, uint32_t rate, uint16_t channels,
                              uint16_t bits);

// One MIDI track's bytes; every event is written after its delta time in ticks.
class MidiTrack {
public:
    MidiTrack& noteOn(uint32_t delta, int channel, int note, int velocity);
    MidiTrack& noteOff(uint32_t delta, int channel, int note);
    MidiTrack& controller(uint32_t delta, int channel, int number, int value);
    MidiTrack& program(uint32_t delta, int channel, int program);
    MidiTrack& tempo(uint32_t delta, uint32_t microsecondsPerQuarter);
    // A delta followed by raw bytes (running status, sysex, odd meta events).
    MidiTrack& raw(uint32_t delta, std::initializer_list<uint8_t> bytes);
    MidiTrack& end(uint32_t delta = 0);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    static void putVarLength(std::vector<uint8_t>& out, uint32_t value);

private:
    std::vector<uint8_t> bytes_;
};

// "MThd" (format 1 unless told) and one "MTrk" per track.
std::vector<uint8_t> midiFile(uint16_t division, const std::vector<MidiTrack>& tracks,
                              uint16_t format = 1);

}  // namespace datakit

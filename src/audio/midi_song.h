// A standard MIDI file parsed into one time-sorted list of events, as the sequencer plays it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {

struct MidiEvent {
    uint32_t tick = 0;   // absolute, from the start of its track
    uint8_t status = 0;  // 0 for a tempo event
    uint8_t data1 = 0;
    uint8_t data2 = 0;   // 0 for two-byte messages
    uint8_t length = 0;  // 3, or 2 for 0xCn and 0xDn; 0 for a tempo event
    uint32_t tempo = 0;  // microseconds per quarter note, tempo events only
};

struct Song {
    std::string name;
    std::vector<MidiEvent> events;  // all tracks merged, sorted by tick (stable)
    int division = 240;             // ticks per quarter note
    bool loop = false;
};

inline constexpr int kDefaultDivision = 240;

// Parses the file's tracks into song.events and song.division; false when the bytes are not a
// MIDI file (shorter than 22 bytes, no "MThd") or hold no event. Sysex and meta events other than
// tempo are dropped; a track stops at its end, at an end-of-track event, at a data byte with no
// running status, or where an event is cut off.
bool parseMidi(std::span<const uint8_t> bytes, Song& song);

// Microseconds from the start to the last event when played from the start at 500000 µs per
// quarter until the first tempo event.
uint64_t songLengthMicroseconds(const Song& song);

}  // namespace vtr

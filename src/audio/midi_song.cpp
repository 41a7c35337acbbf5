/*
 * Flattens the tracks of a MIDI file into one list of events ordered by tick, and adds up how long
 * such a list lasts. parseMidi walks the chunks and hands each track to parseTrack, which appends
 * to one shared vector through a cursor that cannot pass the track's end. Sorting comes last, and
 * songLengthMicroseconds depends on it because it subtracts neighbouring ticks.
 */
#include "audio/midi_song.h"

#include <algorithm>
#include <cstring>

namespace vtr {
namespace {

uint32_t be16(const uint8_t* p) {
    return (uint32_t{p[0]} << 8) | p[1];
}
// Each byte is widened before its shift; as a promoted int, a first byte of 0x80 or more would
// overflow into the sign bit.
uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A cursor over one track; every read stops at the track's end.
struct TrackCursor {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool atEnd() const { return pos >= size; }
    bool byte(uint8_t& out) {
        if (pos >= size)
            return false;
        out = data[pos++];
        return true;
    }
    // 7 bits a byte, most significant first, while the top bit is set. False when the track
    // ends inside it.
    bool varLength(uint32_t& out) {
        out = 0;
        uint8_t b = 0;
        do {
            if (!byte(b))
                return false;
            // The bytes 0x81 0x48 give 1, then (1 << 7) | 72 = 200.
            out = (out << 7) | (b & 0x7Fu);
        } while (b & 0x80u);
        return true;
    }
    // Comparing with the bytes left, not adding first, keeps a huge length from wrapping pos; an
    // overlong skip lands on the end.
    void skip(uint32_t n) { pos = n >= size - pos ? size : pos + n; }
};

void parseTrack(TrackCursor t, std::vector<MidiEvent>& events) {
    uint32_t tick = 0;
    uint8_t running = 0;
    while (!t.atEnd()) {
        uint32_t delta = 0;
        if (!t.varLength(delta) || t.atEnd())
            return;
        // Time accumulates for dropped events too, otherwise the events after them would come
        // early.
        tick += delta;
        uint8_t b = 0;
        t.byte(b);
        if (b == 0xF0 || b == 0xF7) {
            uint32_t length = 0;
            if (!t.varLength(length))
                return;
            t.skip(length);
            continue;
        }
        if (b == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            if (!t.byte(type) || !t.varLength(length))
                return;
            if (type == 0x2F)
                return;
            // A tempo of another length, or one cut off by the track's end, is only skipped. The
            // bytes 07 A1 20 give 500000, and status stays 0 to mark the event.
            if (type == 0x51 && length == 3 && t.size - t.pos >= 3) {
                MidiEvent e;
                e.tick = tick;
                e.tempo = (uint32_t{t.data[t.pos]} << 16) | (uint32_t{t.data[t.pos + 1]} << 8) |
                          t.data[t.pos + 2];
                events.push_back(e);
            }
            t.skip(length);
            continue;
        }
        if (b & 0x80u) {
            running = b;
        } else {
            if (running == 0)
                return;
            --t.pos;  // the byte is the first data byte of a running-status event
        }
        const uint8_t kind = running & 0xF0u;
        const bool twoBytes = kind == 0xC0 || kind == 0xD0;
        MidiEvent e;
        e.tick = tick;
        e.status = running;
        e.length = twoBytes ? 2 : 3;
        if (!t.byte(e.data1))
            return;
        if (!twoBytes && !t.byte(e.data2))
            return;
        events.push_back(e);
    }
}

}  // namespace

bool parseMidi(std::span<const uint8_t> bytes, Song& song) {
    // 22 bytes are a 14-byte header and one 8-byte chunk header, so the fixed reads below stay in
    // range.
    if (bytes.size() < 22 || std::memcmp(bytes.data(), "MThd", 4) != 0)
        return false;
    const uint32_t division = be16(&bytes[12]);
    const uint32_t tracks = be16(&bytes[10]);
    std::vector<MidiEvent> events;
    // 64 bits, so that adding a 32-bit chunk length never wraps.
    uint64_t at = 8 + uint64_t{be32(&bytes[4])};
    for (uint32_t i = 0; i < tracks; ++i) {
        if (at > bytes.size() || bytes.size() - at < 8)
            break;
        const auto chunk = static_cast<size_t>(at);
        if (std::memcmp(&bytes[chunk], "MTrk", 4) != 0)
            break;
        const uint64_t length = be32(&bytes[chunk + 4]);
        const size_t begin = chunk + 8;
        // A length beyond the file is cut for reading, while at advances by the declared length
        // and so ends the loop.
        const auto size = static_cast<size_t>(std::min<uint64_t>(length, bytes.size() - begin));
        parseTrack(TrackCursor{bytes.data() + begin, size}, events);
        at = begin + length;
    }
    if (events.empty())
        return false;
    // Stability keeps track order within a tick: a tempo at tick 0 of the first track stays ahead
    // of later tracks' notes there.
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    song.events = std::move(events);
    song.division =
        (division == 0 || (division & 0x8000u)) ? kDefaultDivision : static_cast<int>(division);
    return true;
}

uint64_t songLengthMicroseconds(const Song& song) {
    uint64_t tempo = 500000;
    uint64_t time = 0;
    uint32_t lastTick = 0;
    const uint64_t division = static_cast<uint64_t>(std::max(song.division, 1));
    for (const MidiEvent& e : song.events) {
        // At division 240, 120 ticks at tempo 500000 take 250000 µs; a tempo event affects only
        // the ticks after it.
        time += uint64_t{e.tick - lastTick} * tempo / division;
        lastTick = e.tick;
        if (e.status == 0)
            tempo = e.tempo;
    }
    return time;
}

}  // namespace vtr

/*
 * Builds WAVE and MIDI files by appending to byte vectors. RIFF chunks collect in a body that gets
 * its outer header only at build, and MIDI events collect in a track that gets its chunk header
 * only in midiFile. RIFF numbers are little-endian and MIDI numbers big-endian, hence the separate
 * helpers. The chainable calls write in call order and do not check that the result is well
 * formed.
 */
#include "datakit/sound_writer.h"

#include <algorithm>
#include <cmath>

namespace datakit {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}
// Identifiers are exactly four bytes: a shorter one is filled with spaces and a longer one is cut.
void putId(std::vector<uint8_t>& out, std::string_view id) {
    for (size_t i = 0; i < 4; ++i)
        out.push_back(i < id.size() ? static_cast<uint8_t>(id[i]) : ' ');
}
uint8_t low7(int v) {
    return static_cast<uint8_t>(v & 0x7F);
}

}  // namespace

RiffWriter& RiffWriter::chunk(std::string_view id, std::span<const uint8_t> bytes) {
    return chunkClaiming(id, bytes, static_cast<uint32_t>(bytes.size()));
}

// The claim affects the length field alone. Three bytes claimed as 10 still write three bytes and
// one pad byte, since padding follows the real size.
RiffWriter& RiffWriter::chunkClaiming(std::string_view id, std::span<const uint8_t> bytes,
                                      uint32_t claimedLength) {
    putId(body_, id);
    put32(body_, claimedLength);
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    if (bytes.size() % 2 == 1)
        body_.push_back(0);
    return *this;
}

std::vector<uint8_t> RiffWriter::build() const {
    std::vector<uint8_t> out;
    putId(out, "RIFF");
    // The size covers the form identifier and the body, but not the 8 bytes of "RIFF" and the size
    // itself.
    put32(out, static_cast<uint32_t>(body_.size() + 4));
    // form_ is only a view, so the text given to the constructor must still be alive here.
    putId(out, form_);
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

std::vector<uint8_t> wavFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    std::vector<uint8_t> f;
    // Bytes per frame across all channels: 16-bit stereo gives 4, and at a rate of 44100 that
    // makes 176400 bytes per second.
    const uint32_t block = static_cast<uint32_t>(channels) * (bits / 8u);
    put16(f, 1);  // PCM
    put16(f, channels);
    put32(f, rate);
    put32(f, rate * block);
    put16(f, block);
    put16(f, bits);
    return f;
}

std::vector<uint8_t> wavBytes(std::span<const float> interleaved, uint32_t rate, uint16_t channels,
                              uint16_t bits) {
    std::vector<uint8_t> data;
    data.reserve(interleaved.size() * (bits / 8u));
    for (float s : interleaved) {
        // Clamping first keeps a sample such as 1.5 from wrapping round to a wrong value in the
        // narrow integer.
        const float c = std::clamp(s, -1.0f, 1.0f);
        if (bits == 8) {
            // Unsigned samples are centred on 128: -1 becomes 1, 0 becomes 128 and 1 becomes 255.
            data.push_back(static_cast<uint8_t>(std::lround(c * 127.0f) + 128));
        } else {
            put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
        }
    }
    return RiffWriter().chunk("fmt ", wavFormat(rate, channels, bits)).chunk("data", data).build();
}

// Collects 7-bit groups lowest first, then emits them highest first, with the top bit set on all
// but the last. 200 becomes 81 48 in hex. Five groups hold any 32-bit value, and the do loop makes
// zero still produce one byte.
void MidiTrack::putVarLength(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// Out-of-range arguments are masked, not rejected: channel 16 becomes 0 and so does note 128. A
// stray top bit would otherwise be read as a status byte.
MidiTrack& MidiTrack::noteOn(uint32_t delta, int channel, int note, int velocity) {
    return raw(delta, {static_cast<uint8_t>(0x90 | (channel & 15)), low7(note), low7(velocity)});
}
MidiTrack& MidiTrack::noteOff(uint32_t delta, int channel, int note) {
    return raw(delta, {static_cast<uint8_t>(0x80 | (channel & 15)), low7(note), 0});
}
MidiTrack& MidiTrack::controller(uint32_t delta, int channel, int number, int value) {
    return raw(delta, {static_cast<uint8_t>(0xB0 | (channel & 15)), low7(number), low7(value)});
}
MidiTrack& MidiTrack::program(uint32_t delta, int channel, int program) {
    return raw(delta, {static_cast<uint8_t>(0xC0 | (channel & 15)), low7(program)});
}
// The tempo is stored in three bytes, highest first, so 500000 is written as 07 A1 20 and bits
// above the 24th are dropped.
MidiTrack& MidiTrack::tempo(uint32_t delta, uint32_t us) {
    return raw(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16),
                       static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
}
MidiTrack& MidiTrack::raw(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    putVarLength(bytes_, delta);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}
// Must be called by whoever builds the track, as midiFile copies the bytes as they stand and adds
// no end event.
MidiTrack& MidiTrack::end(uint32_t delta) {
    return raw(delta, {0xFF, 0x2F, 0x00});
}

std::vector<uint8_t> midiFile(uint16_t division, const std::vector<MidiTrack>& tracks,
                              uint16_t format) {
    std::vector<uint8_t> out;
    putId(out, "MThd");
    put32be(out, 6);
    out.push_back(static_cast<uint8_t>(format >> 8));
    out.push_back(static_cast<uint8_t>(format));
    out.push_back(static_cast<uint8_t>(tracks.size() >> 8));
    out.push_back(static_cast<uint8_t>(tracks.size()));
    out.push_back(static_cast<uint8_t>(division >> 8));
    out.push_back(static_cast<uint8_t>(division));
    for (const MidiTrack& t : tracks) {
        putId(out, "MTrk");
        put32be(out, static_cast<uint32_t>(t.bytes().size()));
        out.insert(out.end(), t.bytes().begin(), t.bytes().end());
    }
    return out;
}

}  // namespace datakit

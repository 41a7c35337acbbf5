/*
 * Renders a short scripted flight to a wave file without a sound device and reports on the
 * archive's sounds and songs. runSoundTestScript lists the resources, then steps a small made-up
 * world in 20 ms buffers: it sets the throttle, events and lock state, runs the cues and the
 * sequencer, mixes the effects and lets NoteSynth add the music on top. The collected samples are
 * then measured by stereoLevels around the explosion and wrapped by waveFile. Time comes from the
 * buffer counter, not from a clock.
 */
#include "selftest/soundtest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "audio/game_audio.h"
#include "data/resource_archive.h"
#include "platform/audio_output.h"
#include "sim/world.h"

namespace vtr {
namespace {

// A line longer than 511 characters is cut by snprintf. Strings must be passed as C strings, since
// the arguments go straight into a variadic call.
void append(std::string& out, const char* format, auto... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    out += line;
}

// The low byte goes first, as the wave format requires: 0x1234 is written as 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

// Writes the 44-byte header for uncompressed 16-bit stereo and then the samples. Four bytes make
// one frame, hence rate * 4 bytes per second. The outer size leaves out its own first 8 bytes:
// 176,400 bytes of samples give 176,436.
std::vector<uint8_t> waveFile(const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> out;
    out.reserve(44 + pcm.size());
    putId(out, "RIFF");
    put32(out, static_cast<uint32_t>(36 + pcm.size()));
    putId(out, "WAVE");
    putId(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, 2);
    put32(out, kMixRate);
    put32(out, kMixRate * 4);
    put16(out, 4);
    put16(out, 16);
    putId(out, "data");
    put32(out, static_cast<uint32_t>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

// Every sound the program asks for by name besides the id table.
const char* const kNamedSounds[] = {"CLICK.WAV", "OCV032.WAV", "OCV033.WAV", "OCV047.WAV"};

// Lists what the archive holds and then what the program wants but the archive lacks. The sets
// sort the names and drop duplicates, so the report's order does not depend on the archive's. An
// unreadable sound is still included in the count on the first line.
void reportSounds(const ResourceArchive& archive, SoundMixer& mixer, std::string& out) {
    std::set<std::string> names;
    const std::string suffix = ".WAV";
    // The suffix is put back on because the wanted names carry it and the two sets are compared as
    // whole names.
    for (const std::string& n : archive.namesEndingWith(suffix))
        names.insert(n + suffix);
    std::set<std::string> wanted;
    for (const std::string& n : soundIdFiles())
        wanted.insert(n);
    for (const char* n : kNamedSounds)
        wanted.insert(n);
    append(out, "sounds %zu\n", names.size());
    for (const std::string& n : names) {
        const int index = mixer.loadSound(n);
        if (index < 0) {
            append(out, "%s unreadable\n", n.c_str());
            continue;
        }
        const SoundInfo s = mixer.soundInfo(index);
        append(out, "%s %d Hz %d ch %d bit %zu samples %.3f s\n", n.c_str(), s.rate, s.channels,
               s.bits, s.sampleCount, static_cast<double>(s.sampleCount) / s.rate);
    }
    for (const std::string& n : wanted) {
        if (!names.count(n))
            append(out, "%s missing\n", n.c_str());
    }
}

// Follows the same pattern as reportSounds, but parses each song into a local object and compares
// against the songs the cues use.
void reportSongs(const ResourceArchive& archive, SoundMixer& mixer, std::string& out) {
    std::set<std::string> names;
    const std::string suffix = ".MID";
    for (const std::string& n : archive.namesEndingWith(suffix))
        names.insert(n + suffix);
    append(out, "songs %zu\n", names.size());
    for (const std::string& n : names) {
        Song song;
        if (!mixer.parseSong(n, song)) {
            append(out, "%s unreadable\n", n.c_str());
            continue;
        }
        append(out, "%s %zu events division %d %.3f s\n", n.c_str(), song.events.size(),
               song.division, static_cast<double>(songLengthMicroseconds(song)) / 1e6);
    }
    for (const std::string& n : cueSongs()) {
        if (!names.count(n))
            append(out, "%s missing\n", n.c_str());
    }
}

// The flight the script hears: the player alone, airborne, heading along +z; the camera sits in
// the cockpit, so +x is to the right.
sim::World scriptWorld() {
    // playerIndex must match the place of the unit pushed here, and the script reads its position
    // from units[0]. The actual throttle is held in 256ths of a percent, so 80 is stored as 20480.
    sim::World w;
    sim::Unit p;
    p.name = "VTR";
    p.category = sim::kCategoryAircraft;
    p.side = sim::kSidePlayer;
    p.isPlayer = 1;
    p.onGround = 0;
    p.airborneMark = 1;
    p.x = 1000;
    p.y = 200;
    p.z = 1000;
    w.units.push_back(p);
    w.playerIndex = 0;
    w.human.flight.throttleCommand = 80;
    w.human.flight.throttleActual = 80 * 256;
    return w;
}

// A small stand-in for the MIDI device, so the render carries the music too: every sounding note
// is a soft square wave at its pitch, scaled by its velocity and its channel's volume; the drum
// channel gives short noise bursts.
class NoteSynth : public platform::MidiOutput {
public:
    bool open() override { return true; }
    void close() override {}
    void shortMessage(uint8_t status, uint8_t data1, uint8_t data2) override {
        // The low half of the status byte is the channel and the high half the kind of message.
        const int ch = status & 15;
        const int kind = status & 0xF0;
        // A note-on with velocity 0 is a note-off in MIDI, so it falls through to the next branch.
        if (kind == 0x90 && data2 > 0) {
            if (notes_.size() >= kMaxNotes)  // a song that never lets go keeps its newest notes
                notes_.erase(notes_.begin());
            notes_.push_back({ch, data1, data2 / 127.0, 0.0, 0});
        } else if (kind == 0x80 || kind == 0x90) {
            // Removes each matching note, so a key struck twice falls silent at its first release.
            std::erase_if(notes_, [&](const Note& n) { return n.channel == ch && n.key == data1; });
        } else if (kind == 0xB0 && data1 == 7) {
            // Controller 7 is the channel's volume and controller 123 turns all its notes off.
            volume_[static_cast<size_t>(ch)] = data2 / 127.0;
        } else if (kind == 0xB0 && data1 == 123) {
            std::erase_if(notes_, [&](const Note& n) { return n.channel == ch; });
        }
    }
    // Adds the next frames into interleaved 16-bit stereo.
    void render(int16_t* out, int frames) {
        for (int f = 0; f < frames; ++f) {
            double sum = 0;
            for (Note& n : notes_) {
                const double v = kLevel * n.velocity * volume_[static_cast<size_t>(n.channel)];
                // Channels count from 0 here, so 9 is MIDI's tenth, the drum channel. Its burst
                // fades out over 2000 samples; after that the note stays in the list, silent,
                // until it is released or pushed out.
                if (n.channel == 9) {
                    noise_ = noise_ * 1664525u + 1013904223u;
                    const double env = n.age < 2000 ? 1.0 - n.age / 2000.0 : 0.0;
                    // The upper 24 bits of the generator are scaled to the range from -1 to just
                    // under 1. It starts from a fixed value, so the noise repeats from run to run.
                    sum += v * env * (static_cast<double>(noise_ >> 8) / 8388608.0 - 1.0);
                } else {
                    // Key 69 is 440 Hz and 12 keys make an octave, so key 81 gives 880 Hz. The
                    // phase counts whole cycles and is cut back to its fraction, so it does not
                    // lose precision over a long note.
                    n.phase += 440.0 * std::pow(2.0, (n.key - 69) / 12.0) / kMixRate;
                    n.phase -= std::floor(n.phase);
                    sum += v * (n.phase < 0.5 ? 0.5 : -0.5);
                }
                ++n.age;
            }
            for (int c = 0; c < 2; ++c) {
                // Adds to what is already in the buffer, so the mixer has to fill it first. One
                // tone at full velocity and volume contributes 0.04 * 0.5 * 32000 = 640; 64 of
                // them would reach 40,960, which is why the sum is clamped.
                const double x = out[2 * f + c] + sum * 32000.0;
                out[2 * f + c] = static_cast<int16_t>(std::clamp(x, -32768.0, 32767.0));
            }
        }
    }

private:
    static constexpr double kLevel = 0.04;
    static constexpr size_t kMaxNotes = 64;
    struct Note {
        int channel;
        int key;
        double velocity;
        double phase;
        int age;
    };
    std::vector<Note> notes_;
    std::array<double, 16> volume_ = [] {
        // Channels start at 100 of 127 until the song sets a volume of its own.
        std::array<double, 16> v{};
        v.fill(100.0 / 127.0);
        return v;
    }();
    uint32_t noise_ = 1;
};

}  // namespace

// Gives the root mean square of each channel between two times in seconds. Times are clamped to
// the samples there are, negative ones to 0 before the unsigned cast. An empty window yields 0 for
// both sides, because the divisor is then 1.
StereoLevels stereoLevels(const std::vector<uint8_t>& pcm, double from, double to) {
    const size_t frames = pcm.size() / 4;
    const auto first = std::min(frames, static_cast<size_t>(std::max(from, 0.0) * kMixRate));
    const auto last = std::min(frames, static_cast<size_t>(std::max(to, 0.0) * kMixRate));
    double l = 0, r = 0;
    for (size_t f = first; f < last; ++f) {
        // The cast to 16 bits restores the sign: bytes FF FF join to 65535 and become -1.
        const auto left = static_cast<int16_t>(pcm[4 * f] | (pcm[4 * f + 1] << 8));
        const auto right = static_cast<int16_t>(pcm[4 * f + 2] | (pcm[4 * f + 3] << 8));
        l += static_cast<double>(left) * left;
        r += static_cast<double>(right) * right;
    }
    const double n = last > first ? static_cast<double>(last - first) : 1.0;
    return {std::sqrt(l / n), std::sqrt(r / n)};
}

SoundTestResult runSoundTestScript(const ResourceArchive& archive) {
    SoundTestResult result;
    GameAudio audio;
    audio.openOffline(archive);
    SoundMixer& mixer = audio.mixer();
    SoundCues& cues = audio.cues();
    reportSounds(archive, mixer, result.report);
    reportSongs(archive, mixer, result.report);

    std::vector<uint8_t> pcm;
    NoteSynth synth;
    mixer.sequencer().setOutput(&synth);
    sim::World world = scriptWorld();
    const sim::V3 player = sim::World::position(world.units[0]);
    CueView view;
    view.cameraWu = player;
    view.playerWu = player;
    cues.flightStart(world);

    // Fifty buffers of 20 ms make one second.
    const int buffers = static_cast<int>(kSoundTestSeconds * 50);
    std::vector<int16_t> buffer(size_t{kFramesPerBuffer} * 2);
    int steps = 0;
    std::string lastSong;
    std::string songs;
    bool launched = false, exploded = false;
    for (int b = 0; b < buffers; ++b) {
        const double t = b * 0.02;
        // The engine runs at 80 % and goes to afterburner at 4.5 s.
        const int throttle = t < 4.5 ? 80 : 110;
        world.human.flight.throttleCommand = throttle;
        world.human.flight.throttleActual = throttle * 256;
        world.missionTime = static_cast<float>(t);
        // The flag makes the event fire once, at the first buffer that reaches its time; here that
        // is buffer 100.
        if (!launched && t >= 2.0) {
            launched = true;
            world.postEvent(6, player, 255, 1.0, 1);
        }
        if (!exploded && t >= kSoundTestExplosionAt) {
            exploded = true;
            // Placed 40 world units toward -x, to the left of the cockpit, so the blast's left and
            // right levels in the report can be compared.
            world.postEvent(2, player + sim::V3{-40, 0, 0}, 255, 1.0, 1);
        }
        world.human.selectedWeapon = 1;
        // State 1 holds from 6.5 s to 7.5 s, state 2 from there to 9 s, and 0 applies otherwise.
        world.human.lockState = t >= 6.5 && t < 7.5 ? 1 : (t >= 7.5 && t < 9.0 ? 2 : 0);
        // Smoothing runs every 25 ms against buffers of 20 ms, so a buffer gets one step or none:
        // by 0.10 s four steps have run. The tiny margin keeps rounding from pushing a step that
        // is exactly due into the next buffer.
        while ((steps + 1) * 0.025 <= t + 1e-9) {
            ++steps;
            cues.engineSmoothing(world);
        }
        cues.frame(world, view);
        // The music runs through the sequencer's own timing into the built-in synthesizer; the
        // report also tells which songs played when.
        mixer.sequencer().service(static_cast<uint64_t>(b) * 20000);
        // Read after the cues and the sequencer have run for this buffer. lastSong starts empty,
        // so silence at the beginning is not listed.
        const std::string song = mixer.currentSongName();
        if (song != lastSong) {
            append(songs, "%.2f %s\n", t, song.empty() ? "(silence)" : song.c_str());
            lastSong = song;
        }
        mixer.mixBuffer(buffer.data());
        synth.render(buffer.data(), kFramesPerBuffer);
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
        pcm.insert(pcm.end(), bytes, bytes + kBufferBytes);
    }
    // The synthesizer is declared after the audio object and is destroyed before it, so the
    // sequencer must let go of it first.
    mixer.sequencer().setOutput(nullptr);

    append(result.report,
           "render %s %.3f s 44100 Hz stereo 16 bit, music by a simple built-in synthesizer\n",
           kSoundTestWaveName, static_cast<double>(pcm.size()) / 4 / kMixRate);
    for (const auto& [kind, count] : cues.eventCounts())
        append(result.report, "event %d played %d\n", kind, count);
    // The two windows are equally long and meet at the explosion, so the rise between them can be
    // read from the report.
    const StereoLevels before =
        stereoLevels(pcm, kSoundTestExplosionAt - kSoundTestExplosionWindow, kSoundTestExplosionAt);
    const StereoLevels blast =
        stereoLevels(pcm, kSoundTestExplosionAt, kSoundTestExplosionAt + kSoundTestExplosionWindow);
    append(result.report, "before explosion left %.1f right %.1f\n", before.left, before.right);
    append(result.report, "explosion left %.1f right %.1f\n", blast.left, blast.right);
    append(result.report, "engine value %.0f\n", cues.engineValue());
    result.report += "music\n" + songs;
    result.wave = waveFile(pcm);
    return result;
}

}  // namespace vtr

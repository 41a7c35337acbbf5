/*
 * Synthesises the demo's sound effects and composes its songs, then adds both to an archive. Each
 * effect is a function of time that make samples into floats, allSounds collects them by name, and
 * putDemoSounds encodes them as WAV. Each song is a row of kStyles that compose turns into timed
 * note events, which track converts into MIDI delta times. The random parts come from Noise
 * generators with fixed seeds, so the number and order of draws are part of the result: an extra
 * draw changes what follows from the same generator.
 */
#include "demodata/demo_sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "datakit/sound_writer.h"

namespace demodata {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A small deterministic generator, so that the demo's bytes are the same on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    double next() {
        // A linear congruential step whose overflow wraps on purpose. The low bits of such a
        // generator are its least random, so the lowest 8 are dropped; the other 24 map to -1 up
        // to just below 1.
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }
    // Noise through a one-pole low-pass; a is the share of the new sample (0..1).
    double lowpassed(double a) {
        // Takes one draw per call and shares its sequence with next(). A small share makes the
        // noise darker but also quieter, which is why callers often multiply the result.
        held_ += a * (next() - held_);
        return held_;
    }

private:
    uint32_t state_;
    double held_ = 0;
};

// One mono sound: samples in -1..1, at rate samples a second.
struct Sound {
    int rate;
    std::vector<float> s;
};

// Calls f once per sample in rising time, with t in seconds and u the same moment as a share of
// the length. Callbacks that keep a phase or a filter between calls depend on that order. The
// sample count is rounded down: 0.03 s at 11025 gives 330. Peaks beyond -1..1 are clipped.
Sound make(int rate, double seconds, const std::function<double(double t, double u)>& f) {
    Sound out{rate, {}};
    const auto n = static_cast<size_t>(seconds * rate);
    out.s.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        out.s[i] = static_cast<float>(std::clamp(f(t, t / seconds), -1.0, 1.0));
    }
    return out;
}

// Falls to about 0.37 after the given seconds and to 0.05 after three times as long.
double decay(double t, double seconds) {
    return std::exp(-t / seconds);
}
// Rises over a and falls over the last r of the unit time u.
double envelope(double u, double a, double r) {
    // With a = 0.05 and r = 0.1 the level is 0.5 at u = 0.025, full from 0.05 to 0.9, and 0.5
    // again at 0.95. Neither a nor r may be zero.
    return std::min({1.0, u / a, (1.0 - u) / r});
}

Sound explosion(uint32_t seed, double seconds, double dark, double thump) {
    Noise n(seed);
    return make(11025, seconds, [=](double t, double) mutable {
        const double rumble = n.lowpassed(dark) * 2.5;
        // Because the falling factor is multiplied by t once more, the pitch heard is 45 - 40t Hz:
        // it starts at 45 and has dropped to 39 after 0.15 s.
        const double boom = std::sin(kTwoPi * (45 - 20 * t) * t) * thump * decay(t, 0.15);
        // The last factor fades in over 5 ms, so the sound doesn't start with a click.
        return (rumble * decay(t, seconds * 0.3) + boom) * std::min(1.0, t * 200);
    });
}

Sound gunBurst(uint32_t seed, double seconds, double rate, double dark) {
    Noise n(seed);
    return make(11025, seconds, [=](double t, double) mutable {
        // The phase runs 0..1 between shots, and dividing it by rate gives the seconds since the
        // last one. At 25 shots a second, 0.32 s holds eight, each dying away over about 12 ms.
        const double phase = std::fmod(t * rate, 1.0);
        const double shot = decay(phase / rate, 0.012);
        return n.lowpassed(dark) * 2.2 * shot + std::sin(kTwoPi * 90 * t) * 0.4 * shot;
    });
}

Sound whine(uint32_t seed, double seconds, double from, double to, double level) {
    Noise n(seed);
    double phase = 0;
    return make(11025, seconds, [=](double t, double u) mutable {
        const double f = from + (to - from) * u;
        // The phase is summed sample by sample because the pitch glides; f * t would bend it
        // further than intended. The divisor must match the rate passed to make.
        phase += f / 11025;
        const double saw = 2 * (phase - std::floor(phase)) - 1;
        // A knock at each end. It is added outside the envelope, which is near zero there and
        // would mute it.
        const double clunk = (decay(t, 0.02) + decay(seconds - t, 0.02)) * n.next();
        return level * (0.5 * saw + 0.2 * n.lowpassed(0.3)) * envelope(u, 0.05, 0.1) + clunk * 0.6;
    });
}

// A radio call: a squelch, syllables of band-limited noise carrying a voice-like buzz, a
// squelch again.
Sound radio(uint32_t seed, int syllables) {
    Noise n(seed);
    // A second generator picks the pitches, 80 to 200 Hz, so the number of syllables doesn't shift
    // the noise drawn from n.
    Noise pick(seed + 77);
    std::vector<double> pitches;
    for (int i = 0; i < syllables; ++i)
        pitches.push_back(140 + 60 * pick.next());
    // Each syllable lasts 0.16 s; the extra 0.25 s is 0.08 before the first and 0.17 after the
    // last, which leaves room for both squelches.
    const double seconds = 0.16 * syllables + 0.25;
    double phase = 0;
    return make(11025, seconds, [=](double t, double) mutable {
        const double squelch = (t < 0.04 || t > seconds - 0.04) ? n.next() * 0.5 : 0.0;
        const double in = t - 0.08;
        // Must come before k is computed: pitches has entries for the syllables only, and a
        // negative time can't become an index. Faint hiss fills the gaps.
        if (in < 0 || in >= 0.16 * syllables)
            return squelch + n.next() * 0.03;
        const auto k = static_cast<size_t>(in / 0.16);
        const double local = std::fmod(in, 0.16) / 0.16;
        phase += pitches[k] * (1 + 0.1 * local) / 11025;
        const double buzz = std::sin(kTwoPi * phase) + 0.5 * std::sin(kTwoPi * 3 * phase) +
                            0.3 * std::sin(kTwoPi * 5 * phase);
        // Half a sine wave, zero at both ends of the syllable, so the jump to the next pitch falls
        // where the voice is silent.
        const double shape = std::sin(std::numbers::pi * local);
        return squelch + shape * (0.35 * buzz + 0.25 * n.lowpassed(0.5));
    });
}

// A square wave for the first on seconds, then silence up to the full length. BEEP.WAV sounds for
// 0.25 s of its 1 s, so repeating it gives a steady beep. The edges ramp over 2.5 ms to avoid
// clicks.
Sound tone(int rate, double seconds, double frequency, double on, double level) {
    return make(rate, seconds, [=](double t, double) {
        if (t >= on)
            return 0.0;
        const double edge = std::min({1.0, t * 400, (on - t) * 400});
        return level * edge * (std::sin(kTwoPi * frequency * t) >= 0 ? 1.0 : -1.0) * 0.6;
    });
}

// The engine loop: whole cycles of every partial in one second, so that it loops cleanly.
Sound engine() {
    Noise n(7);
    return make(22050, 1.0, [&](double t, double) {
        double s = 0;
        // Frequency in Hz and level. Frequencies must stay whole numbers: 470.5 would end the
        // second on half a cycle and click at the loop point.
        const double partials[][2] = {{110, 0.30}, {220, 0.22}, {330, 0.12},
                                      {470, 0.08}, {900, 0.05}, {1700, 0.03}};
        for (const auto& p : partials)
            s += p[1] * std::sin(kTwoPi * p[0] * t);
        return s + 0.35 * n.lowpassed(0.25) + 0.1 * n.next();
    });
}

// Renders the complete set on each call. The lambdas that capture by reference are safe to use
// because make runs them to the end before their block closes.
std::vector<std::pair<std::string, Sound>> allSounds() {
    std::vector<std::pair<std::string, Sound>> v;
    v.push_back({"ENG2.WAV", engine()});
    v.push_back({"EXPLODE.WAV", explosion(1, 1.6, 0.08, 0.9)});
    v.push_back({"BANG.WAV", explosion(2, 0.9, 0.2, 0.6)});
    v.push_back({"BANG2.WAV", explosion(3, 1.4, 0.04, 0.3)});  // far: darker, softer thump
    v.push_back({"GUNS.WAV", gunBurst(4, 0.32, 25, 0.5)});
    v.push_back({"AAA.WAV", gunBurst(5, 0.6, 8, 0.15)});
    {
        Noise n(6);
        v.push_back({"MISSLE.WAV", make(11025, 1.3, [&](double t, double u) {
                         const double pop = decay(t, 0.03) * n.next();
                         // The low-pass share climbs from 0.15 to 0.55, so the roar brightens as
                         // it goes.
                         const double roar = n.lowpassed(0.15 + 0.4 * u) * 2.0;
                         return pop + roar * envelope(u, 0.08, 0.6);
                     })});
    }
    {
        Noise n(8);
        double phase = 0;
        v.push_back({"FLYBY.WAV", make(11025, 1.6, [&](double, double u) {
                         // The pitch slides from 700 down to 250 Hz, like something passing by.
                         phase += (700 - 450 * u) / 11025;
                         // A bell curve peaking at 0.72 s of the 1.6. It is almost zero at both
                         // ends, so no separate envelope is needed.
                         const double swell = std::exp(-std::pow((u - 0.45) / 0.18, 2));
                         return swell *
                                (0.9 * n.lowpassed(0.35) * 2 + 0.3 * std::sin(kTwoPi * phase));
                     })});
    }
    v.push_back({"BEEP.WAV", tone(11025, 1.0, 800, 0.25, 0.8)});
    v.push_back({"TONE2.WAV", make(11025, 0.2, [](double t, double) {
                     return 0.5 * (std::sin(kTwoPi * 50 * t) >= 0 ? 1.0 : -1.0);
                 })});
    v.push_back({"GEAR.WAV", whine(9, 1.1, 90, 140, 0.6)});
    v.push_back({"FLAPS.WAV", whine(10, 0.7, 180, 240, 0.5)});
    {
        // The sounds in this block draw from one generator in turn, so changing the length of one,
        // or their order, changes the noise in those after it.
        Noise n(11);
        v.push_back({"BRAKE.WAV", make(11025, 0.5, [&](double, double u) {
                         return n.lowpassed(0.2 + 0.5 * u) * 1.6 * envelope(u, 0.2, 0.3);
                     })});
        v.push_back({"BAY.WAV", make(11025, 0.4, [&](double t, double u) {
                         return decay(t, 0.02) * n.next() +
                                0.5 * n.lowpassed(0.6) * envelope(u, 0.1, 0.5);
                     })});
        v.push_back({"FLARE.WAV", make(11025, 0.35, [&](double t, double u) {
                         return decay(t, 0.01) * n.next() + 0.6 * n.lowpassed(0.8) * (1 - u);
                     })});
        v.push_back({"EJECT.WAV", make(11025, 0.9, [&](double t, double u) {
                         return decay(t, 0.06) * n.lowpassed(0.3) * 3 + 0.5 * n.lowpassed(0.1) * u;
                     })});
        v.push_back({"SCREECH.WAV", make(11025, 0.6, [&](double t, double u) {
                         const double f = 1600 + 120 * std::sin(kTwoPi * 23 * t);
                         return (0.5 * std::sin(kTwoPi * f * t) + 0.3 * n.next()) *
                                envelope(u, 0.05, 0.5);
                     })});
        v.push_back({"CLICK.WAV", make(11025, 0.03, [&](double t, double) {
                         return decay(t, 0.004) * (std::sin(kTwoPi * 2000 * t) + 0.3 * n.next());
                     })});
    }
    // Radio calls and voices: each its own phrase.
    const std::array<std::pair<const char*, int>, 13> calls = {{
        {"DAMN.WAV", 1},
        {"YEEHAW.WAV", 2},
        {"OCV040.WAV", 4},
        {"OCV046.WAV", 3},
        {"OCV036.WAV", 3},
        {"OCV032.WAV", 2},
        {"OCV033.WAV", 2},
        {"OCV047.WAV", 3},
        {"WNG005.WAV", 4},
        {"WNG002.WAV", 3},
        {"WNG003.WAV", 4},
        {"WNG009.WAV", 5},
        {"WNG013.WAV", 3},
    }};
    // Seeds go by position in the list, so inserting a call in the middle gives the later ones new
    // phrases. Adding at the end leaves the others as they are.
    uint32_t seed = 100;
    for (const auto& [name, syllables] : calls)
        v.push_back({name, radio(seed++, syllables)});
    return v;
}

// ---- Music ----

constexpr uint16_t kDivision = 96;
// Four quarter notes, 384 ticks.
constexpr uint32_t kBar = 4 * kDivision;
// Channels count from 0 here, so 9 is General MIDI's percussion channel 10, where the key selects
// the drum.
constexpr int kDrums = 9;

// One song, as compose reads it. A song shorter than four bars uses only the start of its
// progression.
struct Style {
    const char* name;
    int bpm;
    int root;  // MIDI note of the key
    bool minor;
    int bars;
    std::array<int, 4> progression;  // scale degrees, one a bar, repeated
    int lead, pad, bass;             // General MIDI programs
    int drums;                       // 0 none, 1 light, 2 driving, 3 heavy
    int leadDensity;                 // notes a bar: 0, 2, 4 or 8
    bool ending;                     // ends on a held chord (an intro or a one-off)
};

// Degrees count from 0, seven to the octave, and may be negative. Major on root 60: degree 9 is
// octave 1, step 2, giving 60 + 12 + 4 = 76.
int scaleNote(int root, bool minor, int degree) {
    static constexpr int major[] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int natural[] = {0, 2, 3, 5, 7, 8, 10};
    // Rounds down where plain division would round towards zero: degree -1 gives octave -1 and
    // step 6, so root 60 yields 59, and d stays within 0..6.
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    const int d = degree - octave * 7;
    return root + 12 * octave + (minor ? natural[d] : major[d]);
}

// Events at absolute ticks, turned into one track's delta times.
struct Timed {
    uint32_t tick;
    int order;  // note-offs before note-ons at one tick
    std::array<uint8_t, 3> bytes;
    // How many of the bytes are sent: 2 for a program change, 3 for the others.
    int length;
};

// Sorting a copy lets callers push events in any order, and guarantees that the unsigned tick
// differences don't go below zero. Ticks 0, 92 and 96 become deltas 0, 92 and 4. The stable sort
// keeps events of equal tick and order as they were pushed.
datakit::MidiTrack track(std::vector<Timed> events, uint32_t end) {
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    datakit::MidiTrack t;
    uint32_t at = 0;
    for (const Timed& e : events) {
        if (e.length == 2)
            t.raw(e.tick - at, {e.bytes[0], e.bytes[1]});
        else
            t.raw(e.tick - at, {e.bytes[0], e.bytes[1], e.bytes[2]});
        at = e.tick;
    }
    // Pads the track to the song's full length, so that tracks with early last notes still end
    // together.
    t.end(end > at ? end - at : 0);
    return t;
}

// Pushes the start and the end of a note as a pair. The end gets the lower order: when a key
// repeats in the next bar, its old note-off comes first and can't cut the new note short. Only key
// is clamped; vel must already fit 1..127.
void note(std::vector<Timed>& ev, int channel, uint32_t tick, uint32_t length, int key, int vel) {
    const auto k = static_cast<uint8_t>(std::clamp(key, 0, 127));
    ev.push_back(
        {tick, 1, {static_cast<uint8_t>(0x90 | channel), k, static_cast<uint8_t>(vel)}, 3});
    ev.push_back({tick + length, 0, {static_cast<uint8_t>(0x80 | channel), k, 0}, 3});
}

// Selects the instrument and sets controller 7, the channel volume. Order 0 puts both ahead of
// notes starting at tick 0.
void setup(std::vector<Timed>& ev, int channel, int program, int volume) {
    ev.push_back(
        {0, 0, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program), 0}, 2});
    ev.push_back(
        {0, 0, {static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(volume)}, 3});
}

// Writes the song bar by bar into four event lists, then turns each into a track. The seed affects
// only the lead, since pad, bass and drums follow from the style alone.
std::vector<uint8_t> compose(const Style& s, uint32_t seed) {
    Noise pick(seed);
    const uint32_t end = kBar * static_cast<uint32_t>(s.bars);
    std::vector<Timed> lead, pad, bass, drums;
    setup(lead, 0, s.lead, 90);
    setup(pad, 1, s.pad, 70);
    setup(bass, 2, s.bass, 100);
    drums.push_back({0, 0, {0xB0 | kDrums, 7, 100}, 3});
    int melody = 7;  // scale degree above the root
    for (int bar = 0; bar < s.bars; ++bar) {
        const uint32_t t0 = kBar * static_cast<uint32_t>(bar);
        const bool last = s.ending && bar == s.bars - 1;
        // The pad stacks every second scale note on this degree: degree 3 in major on root 60
        // takes degrees 3, 5 and 7, which are keys 65, 69 and 72.
        const int degree = s.progression[static_cast<size_t>(bar % 4)];
        // Pad: the bar's triad, held.
        for (int i : {0, 2, 4})
            note(pad, 1, t0, kBar, scaleNote(s.root, s.minor, degree + i), last ? 90 : 64);
        // Bass: the chord root in eighths or quarters.
        const int bassNotes = s.drums >= 2 ? 8 : 4;
        // Every fourth note moves up to the chord's fifth (degree + 4). Notes stop 4 ticks early
        // so that repeated ones are struck separately. The closing bar holds a single note.
        for (int i = 0; i < (last ? 1 : bassNotes); ++i) {
            const uint32_t len = last ? kBar : kBar / static_cast<uint32_t>(bassNotes);
            note(bass, 2, t0 + i * len, len - 4,
                 scaleNote(s.root - 24, s.minor, degree + (i % 4 == 3 ? 4 : 0)), 96);
        }
        // Lead: a walk over the scale, starting near the chord.
        if (s.leadDensity > 0 && !last) {
            const uint32_t len = kBar / static_cast<uint32_t>(s.leadDensity);
            for (int i = 0; i < s.leadDensity; ++i) {
                const double r = pick.next();
                // Four equally likely steps: up or down by one or two scale degrees.
                melody += r > 0.5 ? 1 : (r < -0.5 ? -1 : (r > 0 ? 2 : -2));
                // Each bar restarts on the chord root an octave up, or on its third if the walk
                // stood more than two degrees above that. For degree 0 that means 7, or 9 when the
                // walk was above 9.
                if (i == 0)
                    melody = degree + 7 + (melody > degree + 9 ? 2 : 0);
                melody = std::clamp(melody, 4, 14);
                note(lead, 0, t0 + i * len, len - 6, scaleNote(s.root, s.minor, melody),
                     80 + static_cast<int>(20 * pick.next()));
            }
        } else if (last) {
            note(lead, 0, t0, kBar, scaleNote(s.root, s.minor, degree + 7), 100);
        }
        // Drums: kick, snare, hats (and crashes for the heavy style).
        if (s.drums > 0) {
            // Eight eighth-note steps of 48 ticks. The closing bar plays only the first, under the
            // held chord.
            for (int q = 0; q < 8; ++q) {
                const uint32_t t = t0 + static_cast<uint32_t>(q) * kDivision / 2;
                if (last && q > 0)
                    break;
                note(drums, kDrums, t, 40, 42, q % 2 == 0 ? 70 : 50);  // closed hat
                // Kick on beats 1 and 3, with one more just after beat 3 in the driving and heavy
                // styles. The snare or stick below answers on beats 2 and 4.
                if (q % 4 == 0 || (s.drums >= 2 && q == 5))
                    note(drums, kDrums, t, 40, 36, 110);  // kick
                if (q % 4 == 2)
                    note(drums, kDrums, t, 40, s.drums == 1 ? 37 : 38, 100);  // stick / snare
                if (s.drums == 3 && q == 0 && bar % 2 == 0)
                    note(drums, kDrums, t, 80, 49, 110);  // crash
            }
        }
    }
    std::vector<datakit::MidiTrack> tracks;
    datakit::MidiTrack tempo;
    // MIDI stores tempo as microseconds per quarter note: 120 bpm gives 500000. The tempo has its
    // own track, placed first.
    tempo.tempo(0, static_cast<uint32_t>(60000000 / s.bpm)).end(end);
    tracks.push_back(tempo);
    // A style without drums still gets its drum track, holding just the volume event.
    for (auto* ev : {&lead, &pad, &bass, &drums})
        tracks.push_back(track(*ev, end));
    return datakit::midiFile(kDivision, tracks);
}

// Programs: 48 strings, 61 brass, 81 saw lead, 30 distortion guitar, 89 warm pad, 33 bass,
// 38 synth bass, 19 organ, 56 trumpet, 0 piano.
const Style kStyles[] = {
    {"MENUINTR.MID", 100, 60, false, 4, {0, 3, 4, 0}, 61, 48, 33, 1, 2, true},
    {"MENULOOP.MID", 108, 57, true, 8, {0, 5, 3, 4}, 81, 89, 38, 2, 4, false},
    {"QINTRO.MID", 96, 62, false, 2, {0, 4, 0, 4}, 56, 48, 33, 0, 2, true},
    {"TAXILOOP.MID", 92, 62, false, 8, {0, 3, 0, 4}, 0, 89, 33, 1, 4, false},
    {"TAKEOFF.MID", 132, 64, false, 4, {0, 3, 4, 4}, 61, 48, 38, 2, 8, true},
    {"SOARINTR.MID", 120, 64, false, 2, {3, 4, 3, 4}, 81, 48, 33, 1, 4, true},
    {"SOARLOOP.MID", 120, 64, false, 8, {0, 5, 3, 4}, 81, 89, 33, 1, 4, false},
    {"SOARLOW.MID", 100, 64, false, 8, {0, 3, 5, 4}, 0, 89, 33, 0, 2, false},
    {"FR_DIE.MID", 70, 57, true, 2, {0, 5, 3, 4}, 48, 48, 33, 0, 2, true},
    {"ENEMYDIE.MID", 140, 60, false, 2, {4, 0, 4, 0}, 61, 48, 38, 2, 8, true},
    {"VTRWIN.MID", 116, 60, false, 4, {0, 3, 4, 0}, 56, 48, 33, 2, 4, true},
    {"CRSHBURN.MID", 80, 52, true, 3, {0, 6, 5, 4}, 19, 48, 33, 3, 2, true},
    {"DIELOOP.MID", 66, 52, true, 8, {0, 5, 3, 4}, 19, 89, 33, 0, 2, false},
    {"ACT1.MID", 150, 57, true, 8, {0, 6, 5, 4}, 30, 48, 38, 3, 8, false},
    {"ACT3INTR.MID", 138, 59, true, 2, {4, 4, 5, 4}, 30, 48, 38, 2, 4, true},
    {"ACT3_LP1.MID", 138, 59, true, 8, {0, 3, 4, 0}, 81, 48, 38, 2, 4, false},
    {"ACT3_LP2.MID", 144, 59, true, 8, {0, 5, 6, 4}, 30, 48, 38, 2, 8, false},
    {"ACT3_LP3.MID", 152, 59, true, 8, {0, 1, 5, 4}, 30, 61, 38, 3, 8, false},
    {"ACT5INTR.MID", 160, 55, true, 2, {0, 1, 0, 1}, 30, 61, 38, 3, 8, true},
    {"ACT5LOOP.MID", 160, 55, true, 8, {0, 6, 1, 4}, 30, 61, 38, 3, 8, false},
};

}  // namespace

// Takes the names from the same list that fills the archive, so the two can't drift apart. The
// price is rendering each sound just to read its name; keep the result if it is needed often.
std::vector<std::string> demoSoundNames() {
    std::vector<std::string> out;
    for (const auto& [name, sound] : allSounds())
        out.push_back(name);
    return out;
}

std::vector<std::string> demoSongNames() {
    std::vector<std::string> out;
    for (const Style& s : kStyles)
        out.emplace_back(s.name);
    return out;
}

void putDemoSounds(datakit::ArchiveWriter& archive) {
    for (const auto& [name, sound] : allSounds()) {
        // The engine keeps 16 bits (it plays loud and long); everything else is 8-bit.
        const uint16_t bits = name == "ENG2.WAV" ? 16 : 8;
        archive.add(name, datakit::wavBytes(sound.s, static_cast<uint32_t>(sound.rate), 1, bits));
    }
}

// The seed is the row's position plus one, so moving or inserting rows in kStyles changes the
// melodies of the songs that shift.
void putDemoSongs(datakit::ArchiveWriter& archive) {
    uint32_t seed = 1;
    for (const Style& s : kStyles)
        archive.add(s.name, compose(s, seed++));
}

}  // namespace demodata

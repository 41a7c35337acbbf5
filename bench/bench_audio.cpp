// The mixer's 20 ms buffer with every voice busy (8 looping channels and 25 one-shots, at pitches
// that exercise the interpolation), the parse of the longest demo song, and the music's timing:
// how late the sequencer sends its notes when its sleeps last whole timer ticks, and where the
// notes start on a synthesizer that renders 1,024-frame device blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <vector>

#include "audio/midi_song.h"
#include "audio/music_sequencer.h"
#include "audio/sound_mixer.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/sound_writer.h"
#include "demodata/demo_sounds.h"
#include "platform/midi_render_queue.h"

namespace {

// Builds an archive in memory on first use, holding one synthetic sound and the demo songs, and
// feeds it to two benchmarks. The mixer benchmark loads the sound, sets all voices playing it and
// mixes one buffer per iteration; the parser benchmark picks the song with the most bytes and
// parses it into a new Song per iteration. Both fetch what they need from the archive ahead of
// their timed loops.
vtr::ResourceArchive& archive() {
    static vtr::ResourceArchive a = [] {
        datakit::ArchiveWriter w;
        std::vector<float> s(1 << 20);
        // The remainder lies in 0 to 2000, so the samples stay within -1 to 1: i = 1 gives 7919 %
        // 2001 = 1916, hence 0.916.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<float>((i * 7919) % 2001) / 1000.0f - 1.0f;
        w.add("LONG.WAV", datakit::wavBytes(s, 22050, 1, 16));
        demodata::putDemoSongs(w);
        vtr::ResourceArchive r;
        r.openBytes(w.build(), w.key());
        return r;
    }();
    return a;
}

// Stopping everything first gives each restart the same full set of voices. Channel pitches run
// from 0.7 to 1.4 and one-shot pitches from 0.9 to 1.38.
void startVoices(vtr::SoundMixer& m, int sound) {
    m.stopAll();
    for (int c = 0; c < vtr::kChannelCount; ++c)
        m.startChannel(c, sound, 0.3f, -0.5f + 0.125f * c, 0.7f + 0.1f * c, true);
    for (int i = 0; i < vtr::kMaxOneShots; ++i)
        m.playOneShot(sound, 0.2f, 0.03f * i - 0.4f, 0.9f + 0.02f * i);
}

void BM_MixBufferAllVoices(benchmark::State& state) {
    vtr::SoundMixer mixer;
    mixer.openOffline(archive());
    const int sound = mixer.loadSound("LONG.WAV");
    std::vector<int16_t> out(size_t{vtr::kFramesPerBuffer} * 2);
    // Tested before it is incremented, so the first iteration starts the voices as well.
    int n = 0;
    for (auto _ : state) {
        // The one-shots would run out after about a thousand buffers; restart them well before.
        if (n++ % 500 == 0)
            startVoices(mixer, sound);
        mixer.mixBuffer(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("8 channels + 25 one-shots, 882 frames");
}
BENCHMARK(BM_MixBufferAllVoices)->Unit(benchmark::kMicrosecond);

void BM_ParseLongestDemoSong(benchmark::State& state) {
    vtr::MemberView longest;
    std::string name;
    for (const std::string& n : demodata::demoSongNames()) {
        const vtr::MemberView m = archive().find(n);
        if (m.size > longest.size) {
            longest = m;
            name = n;
        }
    }
    size_t events = 0;
    for (auto _ : state) {
        vtr::Song song;
        vtr::parseMidi(longest.span(), song);
        events = song.events.size();
        benchmark::DoNotOptimize(song.events.data());
    }
    state.SetLabel(name + ", " + std::to_string(longest.size) + " bytes, " +
                   std::to_string(events) + " events");
}
BENCHMARK(BM_ParseLongestDemoSong)->Unit(benchmark::kMicrosecond);

// 200 notes 37.5 ms apart (division 480 at the default tempo: 36 ticks each).
vtr::Song evenNotes() {
    datakit::MidiTrack t;
    for (int n = 0; n < 200; ++n)
        t.noteOn(n == 0 ? 0 : 36, 0, 60, 100);
    vtr::Song song;
    vtr::parseMidi(datakit::midiFile(480, {t.end()}), song);
    return song;
}

// Records the time of every note-on as the fake clock shows it.
class NoteTimes : public vtr::platform::MidiOutput {
public:
    explicit NoteTimes(const uint64_t& now) : now_(now) {}
    bool open() override { return true; }
    void shortMessage(uint8_t status, uint8_t, uint8_t) override {
        if ((status & 0xF0) == 0x90)
            sent.push_back(now_);
    }
    void close() override {}
    std::vector<uint64_t> sent;

private:
    const uint64_t& now_;
};

// The sequencer thread on a clock whose sleeps end at the first timer tick at least the asked
// time away (the way a Windows sleep behaves): range(0) is the tick in microseconds, 15625 the
// system default, 1000 with the resolution raised to 1 ms. Counters: the notes' lateness.
void BM_SequencerLatenessOnTimerTicks(benchmark::State& state) {
    const auto tickUs = static_cast<uint64_t>(state.range(0));
    const vtr::Song song = evenNotes();
    double meanMs = 0, maxMs = 0, spreadMs = 0;
    for (auto _ : state) {
        std::mutex lock;
        std::atomic<float> volume{1.0f};
        uint64_t nowUs = 0;
        NoteTimes out(nowUs);
        vtr::MusicSequencer seq(lock, &out, volume);
        seq.play(song);
        while (out.sent.size() < 200) {
            const int ms = seq.service(nowUs);
            if (ms > 0)
                nowUs = (nowUs + static_cast<uint64_t>(ms) * 1000 + tickUs - 1) / tickUs * tickUs;
        }
        double sum = 0, lo = 1e9, hi = 0;
        for (size_t n = 0; n < out.sent.size(); ++n) {
            const double late = static_cast<double>(out.sent[n] - n * 37500) / 1000.0;
            sum += late;
            lo = std::min(lo, late);
            hi = std::max(hi, late);
        }
        meanMs = sum / static_cast<double>(out.sent.size());
        maxMs = hi;
        spreadMs = hi - lo;
    }
    state.counters["late_mean_ms"] = meanMs;
    state.counters["late_max_ms"] = maxMs;
    state.counters["late_spread_ms"] = spreadMs;
    state.SetLabel(tickUs == 15625 ? "15.6 ms ticks (default)" : "1 ms ticks (raised)");
}
BENCHMARK(BM_SequencerLatenessOnTimerTicks)->Arg(15625)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Notes posted when due onto a device asking for 1,024-frame blocks at 44.1 kHz, its callbacks up
// to 2 ms early or late. range(0) = 0: each message goes to the synthesizer as it arrives and so
// sounds from the start of the next block; 1: each is rendered at its own sample. Counters: the
// spread of (output sample − the note's time in samples) over the notes, and its worst distance
// from the mean.
void BM_MusicOnsetsOnDeviceBlocks(benchmark::State& state) {
    const bool ownSample = state.range(0) != 0;
    constexpr int kRate = 44100, kBlock = 1024, kNotes = 400;
    double spread = 0, worst = 0;
    for (auto _ : state) {
        vtr::platform::MidiRenderQueue queue(kRate);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> jitter(-0.002, 0.002);
        std::vector<double> times;
        for (int n = 0; n < kNotes; ++n)
            times.push_back(0.2 + n * 0.0373);
        std::vector<int64_t> onsets;
        int64_t rendered = 0;
        size_t posted = 0;
        for (int64_t block = 0; onsets.size() < times.size(); ++block) {
            const double now = 0.05 + static_cast<double>(block) * kBlock / kRate + jitter(random);
            while (posted < times.size() && times[posted] <= now) {
                if (ownSample)
                    queue.post({static_cast<uint64_t>(times[posted] * 1e9), 0x90, 60, 100});
                else
                    onsets.push_back(rendered);  // heard from this block's first sample
                ++posted;
            }
            if (ownSample)
                queue.render(
                    static_cast<uint64_t>(now * 1e9), kBlock, [&](int n) { rendered += n; },
                    [&](const vtr::platform::TimedMidiMessage&) { onsets.push_back(rendered); });
            else
                rendered += kBlock;
        }
        std::vector<double> errors;
        double mean = 0;
        for (size_t n = 0; n < onsets.size(); ++n) {
            errors.push_back(static_cast<double>(onsets[n]) - times[n] * kRate);
            mean += errors.back();
        }
        mean /= static_cast<double>(errors.size());
        const auto [lo, hi] = std::minmax_element(errors.begin(), errors.end());
        spread = *hi - *lo;
        worst = std::max(*hi - mean, mean - *lo);
        benchmark::DoNotOptimize(onsets.data());
    }
    state.counters["onset_spread_samples"] = spread;
    state.counters["onset_worst_samples"] = worst;
    state.SetLabel(ownSample ? "each note at its own sample" : "notes at the block start");
}
BENCHMARK(BM_MusicOnsetsOnDeviceBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

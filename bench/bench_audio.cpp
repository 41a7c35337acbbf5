// The mixer's 20 ms buffer with every voice busy (8 looping channels and 25 one-shots, at pitches
// that exercise the interpolation), and the parse of the longest demo song.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/midi_song.h"
#include "audio/sound_mixer.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/sound_writer.h"
#include "demodata/demo_sounds.h"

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

}  // namespace

BENCHMARK_MAIN();

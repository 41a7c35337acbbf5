/*
 * Builds an in-memory archive of generated sounds and one short song, runs the sound self-test
 * script on it and checks both results. The text report must list readable, broken and absent
 * entries alike. The rendered WAV is then measured by channel over two time windows, so panning is
 * judged from the samples themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/sound_writer.h"
#include "selftest/soundtest.h"

namespace vtr {
namespace {

// A linear congruential generator whose 32-bit wraparound is well defined, so a given seed yields
// the same samples on every run. The top 24 bits, 0 to 16777215, fit a float exactly and map to -1
// up to just below 1.
std::vector<float> noise(size_t n, uint32_t seed) {
    std::vector<float> s(n);
    for (float& x : s) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return s;
}

std::vector<float> sine(size_t n, double f, int rate) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(0.5 *
                                  std::sin(6.283185307179586 * f * static_cast<double>(i) / rate));
    return s;
}

TEST(SoundTest, ReportsEverySoundAndSongAndHearsTheExplosionOnTheLeft) {
    datakit::ArchiveWriter w;
    w.add("ENG2.WAV", datakit::wavBytes(sine(22050, 200, 22050), 22050, 1, 16));
    w.add("EXPLODE.WAV", datakit::wavBytes(noise(11025, 3), 11025, 1, 8));
    w.add("MISSLE.WAV", datakit::wavBytes(noise(5000, 4), 11025, 1, 8));
    w.add("BEEP.WAV", datakit::wavBytes(sine(11025, 800, 11025), 11025, 1, 8));
    // Starts like a WAV but holds no valid chunks; it still counts among the five sounds and gets
    // its own report line.
    w.add("BROKEN.WAV", std::string_view("RIFF but nothing after it, not a sound at all"));
    datakit::MidiTrack t;
    // The note lasts 96 ticks at 96 per quarter, one beat, which is 0.500 s at MIDI's default 120
    // beats per minute.
    t.noteOn(0, 0, 60, 100).noteOff(96, 0, 60).end();
    w.add("TAKEOFF.MID", datakit::midiFile(96, {t}));
    ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(w.build(), w.key()));

    const SoundTestResult r = runSoundTestScript(archive);
    const std::string& rep = r.report;
    EXPECT_NE(rep.find("sounds 5\n"), std::string::npos) << rep;
    EXPECT_NE(rep.find("ENG2.WAV 22050 Hz 1 ch 16 bit 22050 samples 1.000 s\n"), std::string::npos);
    EXPECT_NE(rep.find("EXPLODE.WAV 11025 Hz 1 ch 8 bit"), std::string::npos);
    EXPECT_NE(rep.find("BROKEN.WAV unreadable\n"), std::string::npos);
    EXPECT_NE(rep.find("FLYBY.WAV missing\n"), std::string::npos);
    EXPECT_NE(rep.find("TAKEOFF.MID 2 events division 96 0.500 s\n"), std::string::npos) << rep;
    EXPECT_NE(rep.find("ACT1.MID missing\n"), std::string::npos);
    EXPECT_NE(rep.find("event 2 played 1\n"), std::string::npos);
    EXPECT_NE(rep.find("0.00 TAKEOFF.MID\n"), std::string::npos);

    // A 44100 Hz stereo 16-bit WAV of exactly ten seconds.
    ASSERT_EQ(r.wave.size(), 44u + 441000u * 4);
    EXPECT_EQ(std::string(r.wave.begin(), r.wave.begin() + 4), "RIFF");
    // Skips the 44-byte header so that only interleaved sample data is measured.
    const std::vector<uint8_t> pcm(r.wave.begin() + 44, r.wave.end());
    const StereoLevels engine = stereoLevels(pcm, 4.0, 5.0);
    const StereoLevels blast =
        stereoLevels(pcm, kSoundTestExplosionAt, kSoundTestExplosionAt + 0.25);
    EXPECT_GT(engine.left, 100);  // the engine runs, centred
    EXPECT_NEAR(engine.left, engine.right, 1.0);
    EXPECT_GT(blast.left, 1.5 * blast.right);
}

}  // namespace
}  // namespace vtr

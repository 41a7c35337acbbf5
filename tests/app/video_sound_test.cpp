// The video's sound track through the mixer: its left channel's position is the video's clock,
// "KDV_L" plays fully left and "KDV_R" fully right; with audio off the mixer is not touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/video_sound.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/kdv_writer.h"
#include "datakit/sound_writer.h"

namespace {

// Each message pump renders 20 ms of sound; the wall clock moves only while sleeping.
class MixingHost : public vtr::KdvPlaybackHost {
public:
    // The mixer may be null; the host then renders no sound and only the wall clock moves.
    explicit MixingHost(vtr::SoundMixer* mixer) : mixer_(mixer) {}
    uint64_t nowNanoseconds() override { return now; }
    // Nothing else moves the clock, so a player that waits without sleeping or pumping would never
    // get on. 1 ms is 1,000,000 ns.
    void sleepMilliseconds(int ms) override { now += static_cast<uint64_t>(ms) * 1'000'000; }
    void pumpMessages() override {
        // Called before the buffer is mixed, so it sees the mixer as playback left it.
        if (onPump)
            onPump();
        if (mixer_) {
            // Left and right samples alternate, hence two values a frame: out[0] is left and
            // out[1] is right.
            std::vector<int16_t> out(vtr::kFramesPerBuffer * 2);
            mixer_->mixBuffer(out.data());
            for (int i = 0; i < vtr::kFramesPerBuffer; ++i) {
                leftPeak = std::max<int>(leftPeak, std::abs(out[i * 2]));
                rightPeak = std::max<int>(rightPeak, std::abs(out[i * 2 + 1]));
            }
            ++buffers;
        }
    }
    void setPlaybackActive(bool) override {}
    bool interrupted() const override { return false; }
    bool quitRequested() const override { return false; }
    std::span<uint32_t> picture() override { return pixels; }
    void showPicture(int) override { ++shown; }

    std::function<void()> onPump;
    uint64_t now = 0;
    int shown = 0;
    int buffers = 0;
    int leftPeak = 0, rightPeak = 0;
    // Owned here because picture() hands out a span into it.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(640 * 480);

private:
    vtr::SoundMixer* mixer_;
};

// Picture and sound both last one second: 30 frames at 30 a second and 22050 samples a channel at
// 22050 Hz. Left holds a constant 0xC0, while right holds 0x80, the silent middle of unsigned
// 8-bit sound.
vtr::KdvDecoder videoWithSound(bool withSound = true) {
    datakit::KdvWriter w(4, 4, 4);  // 30 frames a second
    if (withSound)
        w.stereoSound(std::vector<uint8_t>(22050, 0xC0), std::vector<uint8_t>(22050, 0x80));
    for (int n = 0; n < 30; ++n) {
        datakit::KdvFrameWriter f;
        f.fill(static_cast<uint8_t>(n + 1));
        w.frame(f.payload());
    }
    vtr::KdvDecoder d;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(d.openBytes(w.build()));
    return d;
}

TEST(VideoSound, TheMixerPlaysTheTrackAndClocksThePictures) {
    vtr::ResourceArchive archive;
    vtr::SoundMixer mixer;
    // No sound device runs the mixer; it advances only when the host calls mixBuffer.
    mixer.openOffline(archive);
    vtr::MixerVideoSound sound(mixer, true);
    MixingHost host(&mixer);
    vtr::KdvDecoder d = videoWithSound();
    EXPECT_TRUE(vtr::playKdv(d, host, sound));
    EXPECT_EQ(host.shown, 30);
    // One second of sound in 20 ms buffers, the wall clock standing still.
    EXPECT_NEAR(host.buffers, 50, 2);
    // 0xC0 is 64 above the middle, about 16384 in 16 bits before any volume is applied.
    EXPECT_GT(host.leftPeak, 10000);
    // The right track is silent, so any other value would be the left track leaking across.
    EXPECT_EQ(host.rightPeak, 0);
    // A negative position means that the channel is not playing.
    EXPECT_LT(mixer.channelPosition(6), 0.0);  // stopped at the end
    std::vector<std::string> names;
    for (size_t i = 0; i < mixer.soundCount(); ++i) {
        names.push_back(mixer.soundInfo(static_cast<int>(i)).name);
        EXPECT_EQ(mixer.soundInfo(static_cast<int>(i)).rate, 22050);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"KDV_L", "KDV_R"}));
}

TEST(VideoSound, ATrackSilencesTheMusicAndASilentVideoLeavesIt) {
    datakit::ArchiveWriter songs;
    songs.add("MENULOOP.MID",
              datakit::midiFile(96, {datakit::MidiTrack().noteOn(0, 0, 60, 100).end(96)}));
    vtr::ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(songs.build(), songs.key()));
    for (bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "with a sound track" : "silent");
        vtr::SoundMixer mixer;
        mixer.openOffline(archive);
        ASSERT_TRUE(mixer.playSong("MENULOOP.MID", true));
        vtr::MixerVideoSound sound(mixer, true);
        MixingHost host(&mixer);
        std::vector<std::string> heard;
        host.onPump = [&] { heard.push_back(mixer.currentSongName()); };
        vtr::KdvDecoder d = videoWithSound(withSound);
        EXPECT_TRUE(vtr::playKdv(d, host, sound));
        // With no names collected, the count below would compare 0 with 0 and pass.
        ASSERT_FALSE(heard.empty());
        // An empty name means that no song is current, as expected while a track plays.
        const std::string music = withSound ? "" : "MENULOOP.MID";
        // Holds only if every single pump saw the expected name, the first one included.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), music), std::ssize(heard));
    }
}

TEST(VideoSound, WithAudioOffTheWallClockRunsAndTheMixerIsUntouched) {
    vtr::ResourceArchive archive;
    vtr::SoundMixer mixer;
    mixer.openOffline(archive);
    vtr::MixerVideoSound sound(mixer, false);
    // No mixer is given to the host, so a playback that waited for the sound position would not
    // advance.
    MixingHost host(nullptr);
    vtr::KdvDecoder d = videoWithSound();
    EXPECT_TRUE(vtr::playKdv(d, host, sound));
    EXPECT_EQ(host.shown, 30);
    // 30 frames at 30 a second take 1.0 s of sleeping.
    EXPECT_NEAR(static_cast<double>(host.now) / 1e9, 1.0, 0.01);
    // The video does carry a track, yet neither KDV_L nor KDV_R was added to the mixer.
    EXPECT_EQ(mixer.soundCount(), 0u);
}

}  // namespace

/*
 * Tests the mixing code at three depths. The first tests call mixVoice, voiceStep and softClip
 * directly on hand-built voices, so each expected value can be worked out on paper. The fixture
 * tests then open a SoundMixer offline on a small in-memory archive: a name is loaded to an index,
 * the index starts a voice, and a render moves the voices on by one buffer of 882 frames. No clock
 * or thread takes part there, so positions depend on the number of renders alone. The last test
 * opens a mixer with no devices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/mixer_voice.h"
#include "audio/sound_mixer.h"
#include "audio_fixture.h"

namespace vtr {
namespace {

using audiotest::archiveOf;
using audiotest::constantWav;

// The result interleaves two floats a frame: left at 2 * f, right at 2 * f + 1. It starts as
// zeros, so frames after a voice has ended read as 0. The voice comes by reference so that the
// caller can check afterwards whether it is still active.
std::vector<float> mixOnce(Voice& v, const std::vector<float>& samples, float effects = 1.0f) {
    std::vector<float> mix(size_t{kFramesPerBuffer} * 2, 0.0f);
    mixVoice(v, samples, effects, mix.data());
    return mix;
}

// The step is in source samples per output frame: 1.0 plays one sample a frame, 0.5 makes each
// sample last two.
Voice voiceAt(double step, float volume = 1.0f, float pan = 0.0f, bool loop = false) {
    Voice v;
    v.sound = 0;
    v.step = step;
    v.volume = volume;
    v.pan = pan;
    v.loop = loop;
    v.active = true;
    return v;
}

// With samples of 1 each side shows its own gain: volume × effects × pan factor. Panning lowers
// only the opposite side, so pan 0.5 gives left 1 − 0.5 = 0.5 and right 1, and pan −0.8 gives
// right 0.2.
TEST(MixerVoice, VolumeAndPanLaws) {
    struct Case {
        float volume, effects, pan, left, right;
    };
    const Case cases[] = {
        {1, 1, 0, 1, 1},       {1, 1, -1, 1, 0},       {1, 1, 1, 0, 1},
        {1, 1, 0.5f, 0.5f, 1}, {1, 1, -0.8f, 1, 0.2f}, {0.5f, 0.5f, 0, 0.25f, 0.25f},
        {1, 0, 0, 0, 0},
    };
    const std::vector<float> ones(5000, 1.0f);
    for (const Case& c : cases) {
        Voice v = voiceAt(1.0, c.volume, c.pan);
        const auto mix = mixOnce(v, ones, c.effects);
        EXPECT_NEAR(mix[0], c.left, 1e-6) << c.pan;
        EXPECT_NEAR(mix[1], c.right, 1e-6) << c.pan;
        // Frame 881 is the last of the buffer; at one sample a frame the 5000 samples reach it
        // with plenty left, so the gain must hold throughout.
        EXPECT_NEAR(mix[2 * 881 + 1], c.right, 1e-6);
    }
}

// The step is rate × pitch / 44100, so 22050 × 1 and 11025 × 2 both give 0.5. A negative or NaN
// pitch gives 0, which keeps a voice from running backwards or taking a NaN position.
TEST(MixerVoice, HalfRateStepsHalfASampleWithInterpolation) {
    EXPECT_DOUBLE_EQ(voiceStep(22050, 1.0f), 0.5);
    EXPECT_DOUBLE_EQ(voiceStep(11025, 2.0f), 0.5);
    EXPECT_DOUBLE_EQ(voiceStep(22050, -1.0f), 0.0);
    EXPECT_DOUBLE_EQ(voiceStep(22050, NAN), 0.0);
    const std::vector<float> ramp = {0.0f, 1.0f, 0.0f, -1.0f};
    Voice v = voiceAt(voiceStep(22050, 1.0f));
    const auto mix = mixOnce(v, ramp);
    // The positions are 0, 0.5, 1 and so on up to 3.5. Position 1.5 lies between 1 and 0 and gives
    // 0.5; position 3.5 has no next sample, so the last one, −1, is held.
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -1.0f};
    for (int f = 0; f < 8; ++f)
        EXPECT_FLOAT_EQ(mix[2 * f], expected[f]) << f;
    // Four samples at half a sample per frame last eight frames, then the voice ends.
    EXPECT_FALSE(v.active);
    EXPECT_EQ(mix[2 * 8], 0.0f);
}

TEST(MixerVoice, A22050HzOneShotLastsTwiceItsSampleCount) {
    const std::vector<float> s(300, 0.5f);
    Voice v = voiceAt(0.5);
    const auto mix = mixOnce(v, s);
    EXPECT_FALSE(v.active);
    // Frame 599 is at position 299.5, past the last whole sample, and still has the full 0.5: the
    // end is held, not faded towards 0.
    EXPECT_EQ(mix[2 * 599], 0.5f);
    EXPECT_EQ(mix[2 * 600], 0.0f);
}

TEST(MixerVoice, LoopsWrapAndInterpolateIntoTheFirstSample) {
    const std::vector<float> s = {1.0f, 0.0f};
    Voice v = voiceAt(0.5, 1, 0, true);
    const auto mix = mixOnce(v, s);
    EXPECT_TRUE(v.active);
    // Frame 3 is at position 1.5, between the last sample 0 and the first sample 1, hence 0.5. A
    // one-shot would hold 0 there.
    const float expected[] = {1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    for (int f = 0; f < 5; ++f)
        EXPECT_FLOAT_EQ(mix[2 * f], expected[f]) << f;

    // A step longer than the sound restarts at position 0 every time.
    const std::vector<float> three = {0.25f, 0.5f, 0.75f};
    Voice big = voiceAt(7.0, 1, 0, true);
    // Taking the remainder would give 7 mod 3 = 1 and the value 0.5; 0.25 in the frames checked
    // shows that the position goes back to 0 instead.
    const auto m2 = mixOnce(big, three);
    for (int f = 0; f < 4; ++f)
        EXPECT_FLOAT_EQ(m2[2 * f], 0.25f) << f;
    EXPECT_TRUE(big.active);
}

TEST(MixerVoice, EmptyAndRunawayVoicesStaySafe) {
    // A loop over no samples has no position to wrap to, so the voice must end even though it is
    // set to loop.
    Voice empty = voiceAt(1.0, 1, 0, true);
    mixOnce(empty, {});
    EXPECT_FALSE(empty.active);
    // A position of 1e300 fits no integer index, so it has to be reduced before it is converted.
    // mix[2] belongs to frame 1, the first to use the position after a step.
    Voice huge = voiceAt(1e300, 1, 0, true);
    const std::vector<float> s(10, 0.5f);
    const auto mix = mixOnce(huge, s);
    EXPECT_FLOAT_EQ(mix[2], 0.5f);
}

TEST(MixerVoice, SoftClip) {
    struct Case {
        float in;
        int out;
    };
    // The curve is symmetric and levels off at ±32000, below the 16-bit limit. It bends on the
    // way: 0.5 gives 13617, more than half of the 23703 for 1. Infinity goes to the limit and NaN
    // to 0, since converting either directly to an integer is undefined.
    const Case cases[] = {{0, 0},       {1, 23703},     {-1, -23703},      {0.5f, 13617},
                          {100, 32000}, {-100, -32000}, {INFINITY, 32000}, {NAN, 0},
                          {1e-6f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(softClip(c.in), c.out) << c.in;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two channels differ in size and sign, so their mean, (0.5 − 0.25) / 2 = 0.125,
        // cannot be mistaken for one channel or for the sum, 0.25.
        std::vector<float> stereo;
        for (int i = 0; i < 100; ++i) {
            stereo.push_back(0.5f);
            stereo.push_back(-0.25f);
        }
        archive = archiveOf({
            {"CLICK.WAV", constantWav(0.5f, 2000)},
            {"HALF.WAV", constantWav(0.5f, 100, 22050)},
            {"STEREO.WAV", datakit::wavBytes(stereo, 44100, 2, 16)},
            {"EIGHT.WAV", datakit::wavBytes(std::vector<float>(100, -0.5f), 11025, 1, 8)},
        });
        mixer.openOffline(archive);
    }
    // Each call moves the voices on by 882 frames, 20 ms at 44100 Hz, so a test controls time by
    // how often it calls this.
    std::vector<int16_t> render() {
        std::vector<int16_t> out(size_t{kFramesPerBuffer} * 2);
        mixer.mixBuffer(out.data());
        return out;
    }
    // Members are destroyed in reverse order, so the mixer goes before the archive it was opened
    // on; keep them in this order.
    ResourceArchive archive;
    SoundMixer mixer;
};

TEST_F(MixerTest, NamesLoadOnceInAnyCaseAndFailuresAreRemembered) {
    const int a = mixer.loadSound("click.wav");
    EXPECT_GE(a, 0);
    EXPECT_EQ(mixer.loadSound("CLICK.WAV"), a);
    EXPECT_EQ(mixer.loadSound("MISSING.WAV"), -1);
    EXPECT_EQ(mixer.loadSound("missing.wav"), -1);
    // The missing name keeps a slot of its own, with no samples, although loadSound returns −1 for
    // it. Four calls with two distinct names therefore make two sounds.
    EXPECT_EQ(mixer.soundCount(), 2u);
    EXPECT_EQ(mixer.soundInfo(1).sampleCount, 0u);
}

TEST_F(MixerTest, SourcesDecodeAsMonoFloats) {
    const SoundInfo stereo = mixer.soundInfo(mixer.loadSound("STEREO.WAV"));
    EXPECT_EQ(stereo.channels, 2);
    // The 200 interleaved values count as 100 samples, one a frame, while channels, bits and rate
    // still describe the source.
    EXPECT_EQ(stereo.sampleCount, 100u);
    const SoundInfo eight = mixer.soundInfo(mixer.loadSound("EIGHT.WAV"));
    EXPECT_EQ(eight.bits, 8);
    EXPECT_EQ(eight.rate, 11025);
    // The stereo sound plays as the mean of its channels: 0.125 on both sides.
    mixer.playOneShot(mixer.loadSound("STEREO.WAV"), 1.0f, 0.0f, 1.0f);
    const auto out = render();
    EXPECT_EQ(out[0], softClip(0.125f));
    EXPECT_EQ(out[1], softClip(0.125f));
}

TEST_F(MixerTest, TheTwentySixthOneShotDropsTheOldest) {
    const int half = mixer.loadSound("HALF.WAV");    // 200 frames long
    const int click = mixer.loadSound("CLICK.WAV");  // longer than a buffer
    // The old sound is heard only on the left and the clicks only on the right, so the left side
    // alone tells whether it was dropped. It and 24 clicks fill the 25 places; the next click
    // takes its place, and the right side sums 25 × 0.01 × 0.5 = 0.125 before clipping.
    mixer.playOneShot(half, 1.0f, -1.0f, 1.0f);      // the oldest: left only
    for (int i = 0; i < 24; ++i)
        mixer.playOneShot(click, 0.01f, 1.0f, 1.0f);
    mixer.playOneShot(click, 0.01f, 1.0f, 1.0f);  // the 26th
    const auto out = render();
    EXPECT_EQ(out[0], 0);  // nothing left on the left side
    EXPECT_EQ(out[1], softClip(25 * 0.01f * 0.5f));
}

TEST_F(MixerTest, ChannelsRestartStopAndTellTheirPosition) {
    const int click = mixer.loadSound("CLICK.WAV");
    EXPECT_EQ(mixer.channelPosition(3), -1);
    mixer.startChannel(3, click, 1.0f, 0.0f, 1.0f, false);
    render();
    // Positions are in seconds of the sound: 882 samples make 0.02 s. Starting a busy channel goes
    // back to 0, while setChannel changes the pitch of the running voice, which then covers 1764
    // samples in a buffer.
    EXPECT_DOUBLE_EQ(mixer.channelPosition(3), 882.0 / 44100.0);
    mixer.startChannel(3, click, 1.0f, 0.0f, 1.0f, false);
    EXPECT_DOUBLE_EQ(mixer.channelPosition(3), 0.0);
    mixer.setChannel(3, 1.0f, 0.0f, 2.0f);
    render();
    EXPECT_DOUBLE_EQ(mixer.channelPosition(3), 2 * 882.0 / 44100.0);
    render();
    render();  // 2000 samples at two a frame are played out within the third buffer
    EXPECT_EQ(mixer.channelPosition(3), -1);
    // Channels 8 and −1 are out of range, and −1 is also what loadSound returns on failure; such
    // starts must be ignored.
    mixer.startChannel(8, click, 1, 0, 1, true);
    mixer.startChannel(-1, click, 1, 0, 1, true);
    mixer.startChannel(0, -1, 1, 0, 1, true);
    EXPECT_EQ(mixer.channelPosition(0), -1);
    mixer.startChannel(0, click, 1, 0, 1, true);
    mixer.playOneShot(click, 1, 0, 1);
    // A channel and a one-shot are both playing here, and either one left running would make
    // out[0] nonzero.
    mixer.stopAll();
    const auto out = render();
    EXPECT_EQ(out[0], 0);
}

TEST_F(MixerTest, EffectsVolumeZeroSilencesAndTheCaptureCollectsBuffers) {
    std::vector<uint8_t> capture;
    mixer.setCapture(&capture);
    mixer.startChannel(0, mixer.loadSound("CLICK.WAV"), 1.0f, 0.0f, 1.0f, true);
    EXPECT_EQ(render()[0], softClip(0.5f));
    mixer.setEffectsVolume(0.0f);
    // The channel loops, so this silence comes from the effects volume and not from the end of the
    // sound. The silent buffer is captured all the same.
    EXPECT_EQ(render()[0], 0);
    EXPECT_EQ(capture.size(), 2u * kBufferBytes);
    mixer.setCapture(nullptr);
    render();
    EXPECT_EQ(capture.size(), 2u * kBufferBytes);
}

TEST_F(MixerTest, RegisteredSoundsReplaceInPlaceAndFeedTheVideoTrack) {
    // Unsigned 8-bit samples centre on 128. At 22050 Hz the 441 samples last 882 output frames,
    // exactly one buffer, and the position afterwards still reads 0.02 s.
    const std::vector<uint8_t> left(441, 192), right(441, 64);
    ASSERT_TRUE(mixer.startVideoSoundTrack(left, right, 22050));
    const int l = mixer.loadSound("KDV_L");
    // Registering a known name, in any case, must return the same index, so that holders of the
    // index stay valid.
    EXPECT_EQ(mixer.registerSound("kdv_l", left, 22050), l);
    const auto out = render();
    EXPECT_EQ(out[0], softClip(0.5f));   // left: (192 − 128) / 128
    EXPECT_EQ(out[1], softClip(-0.5f));  // right: (64 − 128) / 128
    EXPECT_DOUBLE_EQ(mixer.videoSoundPosition(), 441.0 / 22050.0);
}

TEST(MixerClosed, WithoutAWaveOutputVoicesDoNothing) {
    ResourceArchive archive = archiveOf({{"CLICK.WAV", constantWav(0.5f, 2000)}});
    SoundMixer mixer;
    AudioDevices none;
    // open fails without a wave output, but the sounds can still be loaded; starting a channel
    // then leaves it idle at −1.
    EXPECT_FALSE(mixer.open(archive, std::move(none)));
    const int click = mixer.loadSound("CLICK.WAV");
    EXPECT_GE(click, 0);
    mixer.startChannel(0, click, 1, 0, 1, true);
    EXPECT_EQ(mixer.channelPosition(0), -1);
    std::vector<uint8_t> empty;
    EXPECT_FALSE(mixer.startVideoSoundTrack(empty, empty));
}

}  // namespace
}  // namespace vtr

/*
 * Plays small synthetic videos through playKdv and playKdvList against a fake host and a fake
 * sound track, then checks which pictures appeared, when they appeared and which sound calls were
 * made. Time is simulated: the player reads the host's clock, which its own sleeps and pictures
 * advance, so timings do not depend on the machine. video() encodes the input with the writer and
 * opens it in the real decoder, each frame filled with one colour. Hooks on the fakes bring in a
 * key press, a quit request, a failed allocation or a sound position during playback. The scaler
 * is tested apart, on plain arrays.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>

#include "datakit/kdv_writer.h"
#include "media/kdv_player.h"

namespace {

using datakit::KdvFrameWriter;
using datakit::KdvWriter;
using vtr::KdvDecoder;

// A clock that moves only when the player sleeps or shows a picture.
class FakeHost : public vtr::KdvPlaybackHost {
public:
    uint64_t now = 1'000'000'000;
    uint64_t showCostNs = 1'000'000;
    std::vector<int> shown;
    std::vector<uint64_t> shownAt;
    bool active = false;
    bool skip = false;
    bool quit = false;
    int activations = 0;
    // Runs at the end of showPicture, when the picture is already in shown and its cost is on the
    // clock, so a hook can act on the number of pictures so far.
    std::function<void(FakeHost&)> onShow;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(640 * 480, 0);

    uint64_t nowNanoseconds() override { return now; }
    void sleepMilliseconds(int ms) override { now += static_cast<uint64_t>(ms) * 1'000'000; }
    void pumpMessages() override {}
    // Clears skip when switching on and when switching off, so a key press in one video does not
    // carry over into the next. Only switching on raises activations.
    void setPlaybackActive(bool on) override {
        active = on;
        skip = false;
        activations += on ? 1 : 0;
    }
    bool interrupted() const override { return skip; }
    bool quitRequested() const override { return quit; }
    std::span<uint32_t> picture() override { return pixels; }
    void showPicture(int frame) override {
        EXPECT_TRUE(active);
        shown.push_back(frame);
        // Taken before the cost is added: shownAt holds the moment a picture starts to show, which
        // is what the timing test compares with the frame's due time.
        shownAt.push_back(now);
        now += showCostNs;
        if (onShow)
            onShow(*this);
    }
};

// Logs the calls as text in the order they arrive, so a test can compare a whole playback with one
// list.
class FakeSound : public vtr::KdvSoundTrack {
public:
    bool on = true;
    bool outOfMemory = false;  // storing a sound fails as an allocation does
    std::vector<std::string> calls;
    std::map<std::string, std::vector<uint8_t>> sounds;
    // The position in seconds for channel 6 alone; channel 7 reports -1 whatever this returns.
    std::function<double()> position = [] { return -1.0; };

    bool enabled() const override { return on; }
    void stopAll() override { calls.push_back("stopAll"); }
    int registerSound(const std::string& name, std::span<const uint8_t> samples,
                      int rate) override {
        EXPECT_EQ(rate, 22050);
        // Thrown before anything is stored or logged, so a refused sound leaves no "register"
        // entry in calls.
        if (outOfMemory)
            throw std::bad_alloc();
        sounds[name].assign(samples.begin(), samples.end());
        calls.push_back("register " + name);
        // The two sounds get different handles, so a "start" entry shows which one went to which
        // channel.
        return name == "KDV_L" ? 10 : 11;
    }
    void startChannel(int channel, int sound, float volume, float pan) override {
        // The casts drop fractions: a volume of 0.5 would be logged as 0.
        calls.push_back("start " + std::to_string(channel) + " " + std::to_string(sound) + " " +
                        std::to_string(static_cast<int>(volume)) + " " +
                        std::to_string(static_cast<int>(pan)));
    }
    void stopChannel(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
    double channelPosition(int channel) const override { return channel == 6 ? position() : -1.0; }
};

// frames frames of 8×8, frame n filled with colour n + 1, at the given rate value.
KdvDecoder video(int frames, int32_t rate, int claimed = -1, bool withSound = false) {
    KdvWriter w(8, 8, rate);
    datakit::KdvPalette palette{};
    // Only red is set, so a converted pixel gives its colour index back in the low byte: colour 30
    // becomes 0xFF00001E.
    for (int i = 0; i < 256; ++i)
        palette[i * 3] = static_cast<uint8_t>(i);
    w.palette(palette);
    if (withSound)
        w.monoSound(std::vector<uint8_t>(22050, 0x80));
    for (int n = 0; n < frames; ++n) {
        KdvFrameWriter f;
        // An 8×8 frame is four 4×4 blocks, here a fill and three repeats of it. Colours start at 1
        // because colour 0 keeps the previous frame's pixels; from 256 frames on, the byte would
        // wrap to 0.
        f.fill(static_cast<uint8_t>(n + 1)).repeat().repeat().repeat();
        w.frame(f.payload());
    }
    // Changes the count in the header only; no frame chunks are added.
    if (claimed >= 0)
        w.setFrameCount(claimed);
    KdvDecoder d;
    EXPECT_TRUE(d.openBytes(w.build()));
    return d;
}

TEST(KdvPlayer, FramesFollowTheWallClockToTheEnd) {
    struct Case {
        int32_t rate;
        int frames;
        int claimed;
        double seconds;  // when playback ends
    };
    // 15 frames a second for rate values 0 and 8, 30 for 4; a header claiming more frames than
    // the chunks hold ends when the clock passes the last frame there is.
    const Case cases[] = {
        {0, 30, -1, 2.0}, {8, 30, -1, 2.0}, {4, 30, -1, 1.0}, {4, 10, 100, 10.0 / 30}};
    for (const Case& c : cases) {
        KdvDecoder d = video(c.frames, c.rate, c.claimed);
        FakeHost host;
        vtr::KdvSoundTrack silent;
        const uint64_t start = host.now;
        EXPECT_TRUE(vtr::playKdv(d, host, silent));
        ASSERT_EQ(host.shown.size(), static_cast<size_t>(c.frames)) << c.rate;
        for (int n = 0; n < c.frames; ++n) {
            EXPECT_EQ(host.shown[n], n);
            // Shown no earlier than its time, and within the 2 ms sleep and a show after it.
            const double at = static_cast<double>(host.shownAt[n] - start) / 1e9;
            const double due = static_cast<double>(n) / d.framesPerSecond();
            // The 1e-9 absorbs floating-point rounding. The upper bound is one 2 ms sleep plus a 1
            // ms show, with 0.1 ms to spare.
            EXPECT_GE(at + 1e-9, due) << n;
            EXPECT_LT(at, due + 0.0031) << n;
        }
        // The last frame keeps its full time on screen: with 30 frames at 15 a second it is due at
        // 29/15 = 1.933 s, but playback ends at 2.0 s.
        EXPECT_NEAR(static_cast<double>(host.now - start) / 1e9, c.seconds, 0.004) << c.rate;
        EXPECT_FALSE(host.active);
        // The last frame, red channel = its colour.
        EXPECT_EQ(host.pixels[0], 0xFF000000u | static_cast<uint32_t>(c.frames));
    }
}

TEST(KdvPlayer, AKeyInterruptsAndEndsTheList) {
    std::vector<std::string> opened;
    FakeHost host;
    host.onShow = [](FakeHost& h) {
        if (h.shown.size() == 5)
            h.skip = true;
    };
    vtr::KdvSoundTrack silent;
    const auto open = [&opened](const std::string& name, KdvDecoder& d) {
        opened.push_back(name);
        // For the missing name d stays unopened, which counts as played, so the list moves on to
        // A.KDV.
        if (name != "MISSING.KDV")
            d = video(30, 4);
    };
    EXPECT_FALSE(vtr::playKdvList({"MISSING.KDV", "A.KDV", "B.KDV"}, true, open, host, silent));
    EXPECT_EQ(opened, (std::vector<std::string>{"MISSING.KDV", "A.KDV"}));
    EXPECT_EQ(host.shown.size(), 5u);
    EXPECT_FALSE(host.skip);         // cleared after the list
    EXPECT_EQ(host.activations, 1);  // the missing video never became active

    // Without stop on skip the list goes on.
    opened.clear();
    // The hook fires when shown holds exactly 5 pictures, so the list must start empty for A.KDV
    // to be interrupted again. B.KDV then plays on past 5 undisturbed, and the result is still
    // false.
    host.shown.clear();
    EXPECT_FALSE(vtr::playKdvList({"A.KDV", "B.KDV"}, false, open, host, silent));
    EXPECT_EQ(opened.size(), 2u);

    // A quit request ends the video and the rest of the list, and counts as no interrupt.
    FakeHost quitting;
    quitting.onShow = [](FakeHost& h) { h.quit = true; };
    opened.clear();
    EXPECT_TRUE(vtr::playKdvList({"A.KDV", "B.KDV"}, true, open, quitting, silent));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(quitting.shown.size(), 1u);
}

TEST(KdvPlayer, FramesToShowAreNotSkippedBySlowPictures) {
    KdvDecoder d = video(120, 4);
    FakeHost host;
    // 150 ms is 4.5 frame times, so the 4 s video has room for about 27 of its 120 pictures.
    host.showCostNs = 150'000'000;  // far slower than 30 frames a second
    vtr::KdvSoundTrack silent;
    vtr::KdvPlayOptions options;
    options.framesToShow = {20, 60, 100};
    EXPECT_TRUE(vtr::playKdv(d, host, silent, options));
    for (int f : options.framesToShow)
        EXPECT_NE(std::find(host.shown.begin(), host.shown.end(), f), host.shown.end()) << f;
    EXPECT_LT(host.shown.size(), 60u);  // the others are skipped as usual

    KdvDecoder plain = video(120, 4);
    FakeHost slow;
    slow.showCostNs = 150'000'000;
    EXPECT_TRUE(vtr::playKdv(plain, slow, silent));
    // Without framesToShow the same slow host passes over frame 20, which shows that the option
    // made the difference above.
    EXPECT_EQ(std::find(slow.shown.begin(), slow.shown.end(), 20), slow.shown.end());
}

TEST(KdvPlayer, TheSoundTrackDrivesTheClock) {
    KdvDecoder d = video(30, 4, -1, true);
    FakeHost host;
    FakeSound sound;
    // The sound runs at half the wall clock's speed; the pictures follow the sound.
    const uint64_t start = host.now;
    // Two seconds on the host's clock give one second of sound, so 30 frames at 30 a second take 2
    // s.
    sound.position = [&host, start] { return static_cast<double>(host.now - start) / 2e9; };
    EXPECT_TRUE(vtr::playKdv(d, host, sound));
    EXPECT_EQ(host.shown.size(), 30u);
    EXPECT_NEAR(static_cast<double>(host.now - start) / 1e9, 2.0, 0.01);
    EXPECT_EQ(sound.calls,
              (std::vector<std::string>{"stopAll", "register KDV_L", "register KDV_R",
                                        "start 6 10 1 -1", "start 7 11 1 1", "stop 6", "stop 7"}));
    EXPECT_EQ(sound.sounds["KDV_L"].size(), 22050u);
    EXPECT_EQ(sound.sounds["KDV_R"], sound.sounds["KDV_L"]);

    // Without samples, or with sound off, the channels are not started: the wall clock runs.
    for (bool withSamples : {false, true}) {
        KdvDecoder quiet = video(30, 4, -1, withSamples);
        FakeHost h;
        FakeSound s;
        s.on = !withSamples;
        // A position that stands still: if the player took its time from it, the video would not
        // advance.
        s.position = [] { return 0.0; };
        EXPECT_TRUE(vtr::playKdv(quiet, h, s));
        // The seven calls listed above less the two starts.
        EXPECT_EQ(s.calls.size(), 5u);
        EXPECT_EQ(h.shown.size(), 30u);
    }
}

TEST(KdvPlayer, ASoundTrackThatCannotBeStoredLeavesTheVideoSilentOnTheWallClock) {
    KdvDecoder d = video(30, 4, -1, true);
    FakeHost host;
    FakeSound sound;
    sound.outOfMemory = true;
    sound.position = [] { return 0.0; };  // a clock that would never move
    const uint64_t start = host.now;
    EXPECT_TRUE(vtr::playKdv(d, host, sound));
    EXPECT_EQ(host.shown.size(), 30u);
    EXPECT_NEAR(static_cast<double>(host.now - start) / 1e9, 1.0, 0.01);
    // Both channels are stopped at the end even though neither was started.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stopAll", "stop 6", "stop 7"}));
}

TEST(KdvPlayer, ScalesToThePictureByNearestNeighbour) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{640, 480}, Case{320, 240}, Case{4, 4}, Case{2048, 16}}) {
        std::vector<uint32_t> frame(static_cast<size_t>(c.w) * c.h);
        // Each source pixel holds its own index, so a wrong pick shows exactly which pixel was
        // read.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint32_t>(i);
        std::vector<uint32_t> picture(640 * 480, 7);
        vtr::scaleKdvFrame(frame, c.w, c.h, picture);
        for (int y : {0, 1, 239, 240, 479}) {
            for (int x : {0, 1, 319, 320, 639}) {
                // Integer division rounds down. For a width of 2048, x = 639 gives 639 * 2048 /
                // 640 = 2044; for a height of 16, y = 479 gives 479 * 16 / 480 = 15.
                const int sx = c.w == 640 ? x : x * c.w / 640;
                const int sy = c.h == 480 ? y : y * c.h / 480;
                EXPECT_EQ(picture[y * 640 + x], frame[sy * c.w + sx])
                    << c.w << " " << x << "," << y;
            }
        }
    }
}

TEST(KdvPlayer, AVideoThatDidNotOpenCountsAsPlayed) {
    KdvDecoder closed;
    EXPECT_FALSE(closed.openBytes({1, 2, 3}));
    FakeHost host;
    FakeSound sound;
    // The player returns before it touches the host or the sound track: not even stopAll is
    // called.
    EXPECT_TRUE(vtr::playKdv(closed, host, sound));
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_EQ(host.activations, 0);
}

}  // namespace

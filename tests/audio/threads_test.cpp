// The mixer and sequencer threads against fake devices on the real clock: what the main thread
// does meanwhile must reach the devices, and shutdown must stop both threads and silence the
// music. (ThreadSanitizer runs this program in scripts/test.)
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

#include "audio/game_audio.h"
#include "audio_fixture.h"

namespace vtr {
namespace {

using audiotest::archiveOf;
using audiotest::constantWav;
using audiotest::RecordingMidi;

// Plays each written buffer in 5 ms on its own thread, as a sound card would.
class FakeWave : public platform::WaveOutput {
public:
    // A std::thread that is still joinable when destroyed ends the program, so the destructor goes
    // through close() even when the owner has not called it.
    ~FakeWave() override { close(); }
    bool open(int count, int bytes) override {
        // The marks are filled before the device thread starts, which is why this needs no lock.
        // They begin as not done, and play() sets one after its index has come through write().
        done_.assign(static_cast<size_t>(count), false);
        bytes_ = bytes;
        device_ = std::thread([this] { play(); });
        return true;
    }
    // Takes the index back from "done" and queues it for play(). The samples are not kept: the
    // first 16-bit sample stands for the whole buffer, which is enough because the test's sound is
    // a constant level.
    void write(int index, const uint8_t* bytes) override {
        std::lock_guard<std::mutex> hold(lock_);
        done_[static_cast<size_t>(index)] = false;
        int16_t first = 0;
        std::memcpy(&first, bytes, 2);
        if (first != 0)
            ++loudBuffers;
        ++writes;
        queue_.push_back(index);
    }
    bool bufferDone(int index) override {
        std::lock_guard<std::mutex> hold(lock_);
        return done_[static_cast<size_t>(index)];
    }
    // Works as an event that resets itself: event_ stays set until one waiter has consumed it, so
    // a wake() or a finished buffer that comes before the wait is not lost. A timeout simply
    // returns.
    void waitForBuffer(int timeoutMs) override {
        std::unique_lock<std::mutex> hold(lock_);
        signal_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return event_; });
        event_ = false;
    }
    void wake() override {
        std::lock_guard<std::mutex> hold(lock_);
        event_ = true;
        signal_.notify_all();
    }
    // May run twice, once from the owner and once from the destructor; joinable() makes the second
    // run pass over the join. The lock is released before joining because play() needs it to see
    // stop_ and leave its loop.
    void close() override {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
            closed = true;
        }
        signal_.notify_all();
        if (device_.joinable())
            device_.join();
    }
    int writeCount() {
        std::lock_guard<std::mutex> hold(lock_);
        return writes;
    }
    int loudCount() {
        std::lock_guard<std::mutex> hold(lock_);
        return loudBuffers;
    }
    bool closed = false;

private:
    // Finishes at most one buffer per pass, in the order written. The wait has no predicate and
    // shares signal_ with wake(), so a wake can end a pass before its 5 ms are over. The lock is
    // held except while waiting.
    void play() {
        std::unique_lock<std::mutex> hold(lock_);
        while (!stop_) {
            signal_.wait_for(hold, std::chrono::milliseconds(5));
            if (!queue_.empty()) {
                done_[static_cast<size_t>(queue_.front())] = true;
                queue_.pop_front();
                event_ = true;
                signal_.notify_all();
            }
        }
    }
    std::mutex lock_;
    std::condition_variable signal_;
    std::vector<bool> done_;
    std::deque<int> queue_;
    std::thread device_;
    int bytes_ = 0;
    int writes = 0;
    int loudBuffers = 0;
    bool event_ = false;
    bool stop_ = false;
};

uint64_t steadyNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

TEST(AudioThreads, MixAndPlayWhileTheMainThreadWorksThenShutDown) {
    // Forty notes, each 4 ticks long with 4 ticks of rest between them. At 96 ticks a quarter and
    // the default half second per quarter a tick is about 5.2 ms, so the notes span 316 ticks,
    // about 1.6 s.
    datakit::MidiTrack t;
    for (int i = 0; i < 40; ++i)
        t.noteOn(i == 0 ? 0 : 4, 0, 60 + i % 12, 100).noteOff(4, 0, 60 + i % 12);
    ResourceArchive archive = archiveOf(
        {{"ENG2.WAV", constantWav(0.5f, 4000)}, {"SONG.MID", datakit::midiFile(96, {t.end()})}});
    auto wave = std::make_unique<FakeWave>();
    auto midi = std::make_unique<RecordingMidi>();
    // Ownership moves into the GameAudio below, so plain pointers are kept for the checks. They
    // are still read after shutdown(), which therefore must not destroy the devices.
    FakeWave* w = wave.get();
    RecordingMidi* m = midi.get();
    GameAudio audio;
    AudioDevices devices{std::move(wave), std::move(midi), steadyNs, [](int ms) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                         }};
    ASSERT_TRUE(audio.open(archive, std::move(devices)));
    ASSERT_TRUE(audio.active());
    SoundMixer& mixer = audio.mixer();
    EXPECT_TRUE(mixer.playSong("SONG.MID", true));
    const int engine = mixer.loadSound("ENG2.WAV");
    // Runs for some 200 ms while both threads work. The two getters are called for their locking
    // alone, so their results are dropped.
    for (int i = 0; i < 40; ++i) {
        mixer.startChannel(0, engine, 1.0f, 0.0f, 1.0f + 0.01f * i, true);
        mixer.playOneShot(engine, 0.2f, -0.5f, 1.5f);
        mixer.setMusicVolume(0.5f + 0.01f * i);
        mixer.setEffectsVolume(1.0f - 0.01f * i);
        (void)mixer.channelPosition(0);
        (void)mixer.currentSongName();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Polls for enough output instead of sleeping a fixed time: a fast machine goes on quickly, a
    // slow one gets up to 5 s before the checks fail.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((w->loudCount() < 4 || m->count() < 40) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio.shutdown();
    EXPECT_GE(w->writeCount(), 8);
    EXPECT_GE(w->loudCount(), 4);
    EXPECT_TRUE(w->closed);
    EXPECT_TRUE(m->closed);
    // The messages are read here without the recorder's lock, which relies on shutdown() having
    // ended the sequencer thread.
    int notes = 0;
    for (const auto& msg : m->messages)
        notes += (msg.status & 0xF0) == 0x90;
    EXPECT_GT(notes, 0);
    // The last messages silence all 16 channels.
    ASSERT_GE(m->messages.size(), 32u);
    // 0xBF is a controller message on channel 15 and controller 121 resets the controllers, so the
    // silencing must end with the last channel's reset. The 32 messages are two for each of 16
    // channels.
    EXPECT_EQ(m->messages.back().status, 0xBF);
    EXPECT_EQ(m->messages.back().data1, 121);
    audio.shutdown();  // a second shutdown does nothing
}

// A synthesizer whose instruments still load hears nothing, and the song then starts from its
// first note with its program change, however long the load took.
TEST(AudioThreads, SongWaitsForAnOutputThatIsNotReady) {
    datakit::MidiTrack t;
    t.program(0, 0, 19);
    for (int i = 0; i < 20; ++i)
        t.noteOn(i == 0 ? 0 : 4, 0, 60 + i, 100).noteOff(4, 0, 60 + i);
    ResourceArchive archive = archiveOf({{"SONG.MID", datakit::midiFile(96, {t.end()})}});
    auto midi = std::make_unique<RecordingMidi>();
    RecordingMidi* m = midi.get();
    // Set before the device is handed over, so the sequencer thread cannot find it ready in its
    // first passes.
    m->readyNow = false;
    GameAudio audio;
    AudioDevices devices{nullptr, std::move(midi), steadyNs, [](int ms) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                         }};
    ASSERT_TRUE(audio.open(archive, std::move(devices)));
    ASSERT_TRUE(audio.mixer().playSong("SONG.MID", true));
    // Longer than the first notes of the song take.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Notes start 8 ticks apart, about 42 ms, so some seven steps of the song would have gone by.
    // The count covers every message, so a program change sent early would fail here too.
    EXPECT_EQ(m->count(), 0u);
    m->readyNow = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The sequencer thread is still adding messages, so the search holds the recorder's lock.
    const auto hasNote = [m] {
        std::lock_guard<std::mutex> hold(m->lock);
        for (const auto& msg : m->messages)
            if ((msg.status & 0xF0) == 0x90)
                return true;
        return false;
    };
    while (!hasNote() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.shutdown();
    // Keeps the first of each kind, with -1 for none seen. Had the song's clock run during the 300
    // ms wait, the first note heard would be about 68 instead of 60.
    int program = -1, firstNote = -1;
    for (const auto& msg : m->messages) {
        if ((msg.status & 0xF0) == 0xC0 && program < 0)
            program = msg.data1;
        if ((msg.status & 0xF0) == 0x90 && firstNote < 0)
            firstNote = msg.data1;
    }
    EXPECT_EQ(program, 19);
    EXPECT_EQ(firstNote, 60);
}

// With no wave output and a MIDI output that refuses to open, open() must report failure, and the
// calls after it must still be harmless.
TEST(AudioThreads, DevicesThatDoNotOpenLeaveAudioOff) {
    ResourceArchive archive = archiveOf({});
    auto midi = std::make_unique<RecordingMidi>();
    midi->opens = false;
    GameAudio audio;
    AudioDevices devices{nullptr, std::move(midi), steadyNs, [](int) {}};
    EXPECT_FALSE(audio.open(archive, std::move(devices)));
    EXPECT_FALSE(audio.active());
    audio.playClick();
    audio.menuMusic();
}

}  // namespace
}  // namespace vtr

#include <gtest/gtest.h>

#include "audio/midi_song.h"
#include "audio/music_sequencer.h"
#include "audio_fixture.h"

namespace vtr {
namespace {

using audiotest::MidiMessage;
using audiotest::RecordingMidi;
using datakit::midiFile;
using datakit::MidiTrack;

Song parsed(const std::vector<uint8_t>& bytes, bool loop = false, const char* name = "SONG") {
    Song s;
    EXPECT_TRUE(parseMidi(bytes, s));
    s.name = name;
    s.loop = loop;
    return s;
}

std::vector<MidiMessage> notes(const std::vector<MidiMessage>& all) {
    std::vector<MidiMessage> out;
    for (const MidiMessage& m : all) {
        if ((m.status & 0xF0) == 0x90)
            out.push_back(m);
    }
    return out;
}

// Drives the sequencer as its thread would, on a clock of whole milliseconds.
class SequencerTest : public ::testing::Test {
protected:
    SequencerTest() : seq(lock, &midi, volume) { midi.now = &nowUs; }
    void runUntil(uint64_t us) {
        while (nowUs < us) {
            int sleep = seq.service(nowUs);
            if (sleep > 0)
                nowUs += 1000;  // the poll's granularity here: one millisecond
        }
    }
    std::mutex lock;
    std::atomic<float> volume{1.0f};
    RecordingMidi midi;
    MusicSequencer seq;
    uint64_t nowUs = 0;
};

TEST(MidiParser, MergesTracksAndReadsRunningStatusAndTempo) {
    MidiTrack a, b;
    a.noteOn(0, 0, 60, 100).raw(10, {62, 90}).program(5, 1, 7).end();
    b.tempo(10, 250000).noteOn(0, 2, 40, 80).end();
    Song s = parsed(midiFile(0, {a, b}));
    EXPECT_EQ(s.division, 240);
    ASSERT_EQ(s.events.size(), 5u);
    EXPECT_EQ(s.events[1].data1, 62);  // running status, track order at tick 10
    EXPECT_EQ(s.events[1].status, 0x90);
    EXPECT_EQ(s.events[2].status, 0);  // the second track's tempo at the same tick
    EXPECT_EQ(s.events[2].tempo, 250000u);
    EXPECT_EQ(s.events[3].status, 0x92);
    EXPECT_EQ(s.events[4].length, 2);  // program change
    EXPECT_EQ(s.events[4].tick, 15u);
}

TEST(MidiParser, SurvivesBrokenTracks) {
    struct Case {
        const char* what;
        MidiTrack track;
        size_t events;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"running status at the start", MidiTrack().raw(0, {60, 100}).noteOn(0, 0, 1, 1), 0});
    cases.push_back({"data byte before any status ends the track",
                     MidiTrack().noteOn(0, 0, 60, 1).raw(0, {0xFF, 0x01, 0x00}).end(), 1});
    cases.push_back({"sysex length past the end",
                     MidiTrack().noteOn(0, 0, 60, 1).raw(0, {0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 1}), 1});
    cases.push_back({"meta length past the end",
                     MidiTrack().noteOn(0, 0, 60, 1).raw(0, {0xFF, 0x05, 0x8F, 0xFF, 0xFF, 0x7F}),
                     1});
    cases.push_back({"no end of track", MidiTrack().noteOn(0, 0, 60, 1).noteOn(1, 0, 61, 1), 2});
    cases.push_back({"event cut off", MidiTrack().noteOn(0, 0, 60, 1).raw(0, {0x90, 60}), 1});
    cases.push_back({"short tempo ignored",
                     MidiTrack().raw(0, {0xFF, 0x51, 0x02, 1, 2}).noteOn(0, 0, 60, 1), 1});
    for (const Case& c : cases) {
        Song s;
        const bool ok = parseMidi(midiFile(96, {c.track}), s);
        EXPECT_EQ(ok, c.events > 0) << c.what;
        EXPECT_EQ(s.events.size(), c.events) << c.what;
    }
    // A track chunk claiming more than the file holds is read to the file's end.
    std::vector<uint8_t> bytes = midiFile(96, {MidiTrack().noteOn(0, 0, 60, 1)});
    bytes[18] = 0x7F;
    Song s;
    EXPECT_TRUE(parseMidi(bytes, s));
    EXPECT_FALSE(parseMidi(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 21), s));
    std::vector<uint8_t> notHeader = bytes;
    notHeader[0] = 'X';
    EXPECT_FALSE(parseMidi(notHeader, s));
    // A time-code division falls back to 240.
    std::vector<uint8_t> smpte = midiFile(0xE728, {MidiTrack().noteOn(0, 0, 60, 1)});
    EXPECT_TRUE(parseMidi(smpte, s));
    EXPECT_EQ(s.division, 240);
}

TEST_F(SequencerTest, EventTimesToTheMillisecond) {
    // 120 ticks a quarter at the default tempo: tick 240 sounds at 1 s. Then tempo 250000
    // at tick 480 (division 480 in the second song) doubles the pace from 0.5 s on.
    seq.play(parsed(midiFile(120, {MidiTrack().noteOn(240, 0, 60, 100).end()})));
    runUntil(2000000);
    auto n = notes(midi.messages);
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].timeUs, 1000000u);

    midi.messages.clear();
    const uint64_t start = nowUs;
    seq.play(parsed(midiFile(
        480,
        {MidiTrack().noteOn(480, 0, 60, 100).tempo(0, 250000).noteOn(480, 0, 62, 100).end()})));
    runUntil(start + 2000000);
    n = notes(midi.messages);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].timeUs - start, 500000u);
    EXPECT_EQ(n[1].timeUs - start, 750000u);
    EXPECT_EQ(seq.currentName(), "");  // ended without loop or queue
}

TEST_F(SequencerTest, VolumeScalesControllerSeven) {
    volume = 0.8f;
    seq.play(parsed(midiFile(96, {MidiTrack().controller(0, 3, 7, 100).noteOn(96, 3, 60, 1).end()}),
                    true));
    runUntil(10000);
    auto volumeOf = [&](int channel) {
        int last = -1;
        for (const MidiMessage& m : midi.messages) {
            if (m.status == (0xB0 | channel) && m.data1 == 7)
                last = m.data2;
        }
        return last;
    };
    EXPECT_EQ(volumeOf(3), 80);
    EXPECT_EQ(volumeOf(0), 80);  // every channel starts at 100 × the volume
    volume = 0.5f;
    runUntil(20000);
    EXPECT_EQ(volumeOf(3), 50);
    EXPECT_EQ(volumeOf(15), 50);
    volume = 2.0f;
    runUntil(30000);
    EXPECT_EQ(volumeOf(3), 127);
}

TEST_F(SequencerTest, QueueLoopsAndCuts) {
    const auto intro = midiFile(96, {MidiTrack().noteOn(96, 0, 60, 1).end()});  // 0.5 s
    const auto loop = midiFile(96, {MidiTrack().noteOn(0, 0, 70, 1).noteOff(96, 0, 70).end()});
    seq.play(parsed(intro, false, "INTRO"));
    seq.queue(parsed(loop, true, "LOOP"));
    EXPECT_EQ(seq.currentName(), "INTRO");
    runUntil(600000);
    EXPECT_EQ(seq.currentName(), "LOOP");
    runUntil(3000000);
    EXPECT_EQ(seq.currentName(), "LOOP");
    const auto n = notes(midi.messages);
    ASSERT_GE(n.size(), 5u);  // the intro's note, then the loop every 0.5 s
    EXPECT_EQ(n[0].data1, 60);
    EXPECT_EQ(n[2].timeUs - n[1].timeUs, 500000u);

    // Playing a new song drops the queued one and silences the old one at once.
    seq.queue(parsed(intro, false, "QUEUED"));
    EXPECT_EQ(seq.queuedCount(), 1u);
    midi.messages.clear();
    seq.play(parsed(intro, false, "NEW"));
    EXPECT_EQ(seq.queuedCount(), 0u);
    seq.service(nowUs);
    int notesOff = 0, resets = 0;
    for (const MidiMessage& m : midi.messages) {
        notesOff += (m.status & 0xF0) == 0xB0 && m.data1 == 123;
        resets += (m.status & 0xF0) == 0xB0 && m.data1 == 121;
    }
    EXPECT_EQ(notesOff, 16);
    EXPECT_EQ(resets, 16);
    runUntil(nowUs + 1000000);
    EXPECT_EQ(seq.currentName(), "");

    // Stopping silences the song at the next pass, forgets the queue and stays idle.
    seq.play(parsed(loop, true, "LOOP"));
    seq.queue(parsed(intro, false, "QUEUED"));
    runUntil(nowUs + 100000);
    seq.stop();
    EXPECT_EQ(seq.currentName(), "");
    EXPECT_EQ(seq.queuedCount(), 0u);
    midi.messages.clear();
    EXPECT_EQ(seq.service(nowUs), MusicSequencer::kIdleSleepMs);
    EXPECT_EQ(midi.messages.size(), 32u);  // notes off and controller reset on every channel
    runUntil(nowUs + 2000000);
    EXPECT_EQ(midi.messages.size(), 32u);
}

TEST_F(SequencerTest, QueueingWhileIdleStartsAtOnceAndIdlePollsSlowly) {
    EXPECT_EQ(seq.service(0), MusicSequencer::kIdleSleepMs);
    seq.queue(parsed(midiFile(96, {MidiTrack().noteOn(0, 0, 60, 1).end()}), true, "ONLY"));
    EXPECT_EQ(seq.currentName(), "ONLY");
    // A looping song of one instant waits a poll between repeats instead of spinning.
    EXPECT_EQ(seq.service(0), MusicSequencer::kWaitSleepMs);
    EXPECT_EQ(seq.service(1000), MusicSequencer::kWaitSleepMs);
    EXPECT_EQ(notes(midi.messages).size(), 2u);
}

}  // namespace
}  // namespace vtr

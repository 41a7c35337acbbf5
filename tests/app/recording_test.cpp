/*
 * Writes flight recordings in memory, reads them back and checks that nothing is lost or made up.
 * A hand-built flight goes through record(), which drives a RecordingWriter, and the bytes go to a
 * RecordingReader whose steps readAll() collects. The tests compare the steps field by field, cut
 * the bytes at every length, overwrite single bytes and measure what unchanged steps cost. ok()
 * speaks for the header alone, so complete(), truncated() and the errors in later records are
 * looked at once the steps have been read.
 */
#include "app/recording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vtr::RecordedKey;
using vtr::RecordedStep;
using vtr::RecordingHeader;
using vtr::RecordingReader;
using vtr::RecordingWriter;

RecordingHeader sampleHeader() {
    RecordingHeader h;
    h.programVersion = "vtrnative 0.9";
    h.missionId = "TRAIN01";
    // The sixteen bytes of the two hashes all differ, so swapped fields or a byte order that
    // differs between writer and reader would show.
    h.archiveHash = 0x0123456789ABCDEFull;
    h.imageHash = 0xFEDCBA9876543210ull;
    // Negative, so the sign has to survive the round trip.
    h.timeOfDayOverride = -3;
    h.aiVm = true;
    return h;
}

// A flight with long quiet stretches, stick movement, keys of every modifier and a restart.
std::vector<RecordedStep> sampleFlight() {
    std::vector<RecordedStep> steps(400);
    for (size_t i = 0; i < steps.size(); ++i) {
        sim::ControlSample& s = steps[i].sample;
        // The stick crosses zero with a new value on each step, from 50 - 65 = -15 up to 79 - 65 =
        // 14, while stickY holds -127.
        if (i >= 50 && i < 80) {
            s.stickX = static_cast<int32_t>(i) - 65;
            s.stickY = -127;
        }
        if (i >= 80)
            s.rudder = 127;
        // Single-step presses at steps 5, 102, 199, 296 and 393, each released on the next step.
        s.fire = (i % 97 == 5) ? 1 : 0;
        s.airbrake = (i > 300) ? 1 : 0;
    }
    steps[0].keys.push_back({0x0C, false, false, false, false, false, 0xBD});
    // Two keys on one step, so their order within the step has to be kept too.
    steps[10].keys.push_back({0x22, false, true, false, false, false, 'G'});
    steps[10].keys.push_back({0x47, true, false, true, true, true, 0x24});
    // Extreme values: all 32 bits set in the first field, -1 in the last and every flag on.
    steps[81].keys.push_back({0xFFFFFFFFu, true, true, true, true, true, -1});
    // Restarts on two steps in a row, the first with a key and the second without.
    steps[200].restart = true;
    steps[200].keys.push_back({0x13, false, false, false, false, false, 'R'});
    steps[201].restart = true;
    // The flight ends on a key before its next step runs.
    RecordedStep last;
    // record() makes no step() call for this entry, so the reader has to give the leftover key as
    // an element of its own, the 401st.
    last.ranStep = false;
    last.keys.push_back({0x01, false, false, false, false, false, 0x1B});
    steps.push_back(last);
    return steps;
}

// Replays the steps in the order restart, keys, step(), because step() ends the entry that the
// calls before it belong to. With finish false the bytes come from partial(), without the end
// record; for an empty list that is the header alone, which gives the tests their header size.
std::vector<uint8_t> record(const RecordingHeader& header, const std::vector<RecordedStep>& steps,
                            bool finish = true) {
    RecordingWriter w(header);
    for (const RecordedStep& s : steps) {
        if (s.restart)
            w.restart();
        for (const RecordedKey& k : s.keys)
            w.key(k);
        if (s.ranStep)
            w.step(s.sample);
    }
    return finish ? w.finish() : w.partial();
}

// Puts the step's index in each message, since hundreds of steps are compared in a loop. The keys
// are compared as whole lists, so their number and order count.
void expectSameStep(const RecordedStep& a, const RecordedStep& b, size_t i) {
    EXPECT_EQ(a.ranStep, b.ranStep) << "step " << i;
    EXPECT_EQ(a.restart, b.restart) << "step " << i;
    EXPECT_EQ(a.keys, b.keys) << "step " << i;
    EXPECT_EQ(a.sample.stickX, b.sample.stickX) << "step " << i;
    EXPECT_EQ(a.sample.stickY, b.sample.stickY) << "step " << i;
    EXPECT_EQ(a.sample.rudder, b.sample.rudder) << "step " << i;
    EXPECT_EQ(a.sample.fire, b.sample.fire) << "step " << i;
    EXPECT_EQ(a.sample.airbrake, b.sample.airbrake) << "step " << i;
}

// One RecordedStep is reused for every call, so next() must not leave keys or a restart flag over
// from the step before. On a refused header next() has to return false, which gives an empty list.
std::vector<RecordedStep> readAll(RecordingReader& r) {
    std::vector<RecordedStep> out;
    RecordedStep s;
    while (r.next(s))
        out.push_back(s);
    return out;
}

TEST(Recording, RoundTripKeepsHeaderAndEveryStep) {
    const std::vector<RecordedStep> flight = sampleFlight();
    const std::vector<uint8_t> bytes = record(sampleHeader(), flight);
    RecordingReader r(bytes);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.header().programVersion, "vtrnative 0.9");
    EXPECT_EQ(r.header().missionId, "TRAIN01");
    EXPECT_EQ(r.header().archiveHash, 0x0123456789ABCDEFull);
    EXPECT_EQ(r.header().imageHash, 0xFEDCBA9876543210ull);
    EXPECT_EQ(r.header().timeOfDayOverride, -3);
    EXPECT_TRUE(r.header().aiVm);
    const std::vector<RecordedStep> back = readAll(r);
    EXPECT_TRUE(r.complete());
    EXPECT_FALSE(r.truncated());
    EXPECT_EQ(r.error(), "");
    // Stops the test on a mismatch, because the loop below indexes back by the flight's length.
    ASSERT_EQ(back.size(), flight.size());
    for (size_t i = 0; i < flight.size(); ++i)
        expectSameStep(back[i], flight[i], i);
}

TEST(Recording, QuietStepsCostAlmostNothing) {
    std::vector<RecordedStep> quiet(100000);
    // The stick moves at step 0 and returns to zero at step 1; the remaining 99998 steps change
    // nothing.
    quiet[0].sample.stickY = 20;
    // An empty but finished recording, so the end record is subtracted along with the header and
    // the 32 bytes are left for the steps.
    const size_t header = record(sampleHeader(), {}).size();
    EXPECT_LT(record(sampleHeader(), quiet).size() - header, 32u);
}

// Every cut of a recording either refuses the header or gives exactly the whole steps before the
// cut, flagged as cut short, and never reads past the bytes it was given.
TEST(Recording, EveryTruncationGivesTheWholeStepsBeforeTheCut) {
    const std::vector<RecordedStep> flight = sampleFlight();
    const std::vector<uint8_t> bytes = record(sampleHeader(), flight);
    const size_t headerSize = record(sampleHeader(), {}, false).size();
    // The number of steps from the next shorter cut: one more byte may add steps but must not take
    // any away.
    size_t previous = 0;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // A copy of exactly the cut length, so the sanitizer catches a read past it.
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        RecordingReader r(part);
        if (cut < headerSize) {
            EXPECT_FALSE(r.ok()) << "cut " << cut;
            EXPECT_FALSE(r.error().empty());
            continue;
        }
        ASSERT_TRUE(r.ok()) << "cut " << cut << ": " << r.error();
        const std::vector<RecordedStep> back = readAll(r);
        // A cut exactly between two records counts as cut short as well, since the end record is
        // missing.
        EXPECT_TRUE(r.truncated()) << "cut " << cut;
        EXPECT_FALSE(r.complete());
        EXPECT_EQ(r.error(), "") << "cut " << cut;
        ASSERT_LE(back.size(), flight.size());
        EXPECT_GE(back.size(), previous) << "cut " << cut;
        previous = back.size();
        for (size_t i = 0; i < back.size(); ++i)
            expectSameStep(back[i], flight[i], i);
    }
    // Keeps the test from passing with a reader that gives no steps: the longest cut must yield
    // more than 401 / 2 = 200.
    EXPECT_GT(previous, flight.size() / 2);
}

TEST(Recording, BadHeadersAndRecordsAreRefusedWithAReason) {
    const std::vector<uint8_t> good = record(sampleHeader(), sampleFlight());
    const size_t headerSize = record(sampleHeader(), {}, false).size();
    // One byte of a good recording is overwritten per case. headerRefused tells whether ok() is
    // already false or the error appears only while the steps are read.
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
        bool headerRefused;
        const char* error;
        size_t keep = 0;  // bytes kept; 0: all
    };
    const Case cases[] = {
        {"magic", 0, 'X', true, "not a flight recording"},
        {"version", 8, 2, true,
         "flight recording of format version 2 (this program reads version 1)"},
        {"program version length", 10, 0xFF, true, "flight recording cut short in its header", 200},
        {"flags", headerSize - 1, 0x80, true, "flight recording with a corrupt header"},
        {"record tag", headerSize, 0x7F, false, "flight recording with an unknown record at byte"},
        {"end count", good.size() - 1, 0x55, false, "flight recording with a corrupt end record"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        // With 200 bytes kept, a text length of 255 must run past the end of the data.
        if (c.keep != 0)
            bad.resize(c.keep);
        RecordingReader r(bad);
        EXPECT_EQ(!r.ok(), c.headerRefused) << c.name;
        readAll(r);
        // Only the start is compared, because a message may go on with details such as the byte
        // position.
        EXPECT_EQ(r.error().substr(0, std::strlen(c.error)), c.error) << c.name;
        EXPECT_FALSE(r.complete()) << c.name;
    }
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    RecordingReader r(trailing);
    readAll(r);
    EXPECT_NE(r.error().find("bytes after its end"), std::string::npos);
}

TEST(Recording, Fnv1aMatchesKnownValues) {
    // With no input the hash is its own start value.
    EXPECT_EQ(vtr::fnv1a64({}), 0xCBF29CE484222325ull);
    const uint8_t a[] = {'a'};
    EXPECT_EQ(vtr::fnv1a64(a), 0xAF63DC4C8601EC8Cull);
}

}  // namespace

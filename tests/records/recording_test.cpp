/*
 * Checks that a flight written by RecordingWriter comes back from RecordingReader step for step,
 * and that damaged, cut or older data is refused or read as far as it is whole. sampleFlight()
 * builds the steps, record() plays them into a writer, readAll() drains a reader and
 * expectSameStep() compares the two. The damage tests change, cut or extend good bytes by hand, so
 * they depend on the layout: the version at byte 8, the flags and brightness at the end of the
 * sample header, then the records.
 */
#include "records/recording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sim/world.h"

namespace {

using vtr::RecordedInput;
using vtr::RecordedKey;
using vtr::RecordedStep;
using vtr::RecordingHeader;
using vtr::RecordingReader;
using vtr::RecordingWriter;

// The two hashes differ, the time of day is negative and some options are switched on, so a field
// that is swapped or loses its sign shows up in the round trip.
RecordingHeader sampleHeader() {
    RecordingHeader h;
    h.programVersion = "vtrnative 0.9";
    h.missionId = "TRAIN01";
    h.archiveHash = 0x0123456789ABCDEFull;
    h.imageHash = 0xFEDCBA9876543210ull;
    h.timeOfDayOverride = -3;
    h.aiVm = true;
    h.hudBrightness = 0.6f;
    h.invertedElevator = true;
    return h;
}

// A reader gives a key twice: in keys, and in inputs among the step's other commands in the order
// they came. Both lists are filled here because expectSameStep() compares both.
void addKey(RecordedStep& s, const RecordedKey& k) {
    s.keys.push_back(k);
    s.inputs.push_back({RecordedInput::Kind::Key, k, 0});
}

// The flag says that the step had a restart; only the entry in inputs tells whether it came before
// or after a key, as in step 200.
void addRestart(RecordedStep& s) {
    s.restart = true;
    s.inputs.push_back({RecordedInput::Kind::Restart, {}, 0});
}

void addInput(RecordedStep& s, RecordedInput::Kind kind, int32_t value = 0) {
    s.inputs.push_back({kind, {}, value});
}

// A flight with long quiet stretches, stick movement, keys of every modifier and a restart.
std::vector<RecordedStep> sampleFlight() {
    std::vector<RecordedStep> steps(400);
    for (size_t i = 0; i < steps.size(); ++i) {
        sim::ControlSample& s = steps[i].sample;
        if (i >= 50 && i < 80) {
            // Runs from -15 at step 50 to 14 at step 79, through both signs and zero, with a new
            // value in each step.
            s.stickX = static_cast<int32_t>(i) - 65;
            s.stickY = -127;
        }
        if (i >= 80)
            s.rudder = 127;
        // Fires for single steps at 5, 102, 199, 296 and 393, which breaks up the quiet stretches.
        s.fire = (i % 97 == 5) ? 1 : 0;
        s.airbrake = (i > 300) ? 1 : 0;
    }
    addKey(steps[0], {0x0C, false, false, false, false, false, 0xBD});
    addKey(steps[10], {0x22, false, true, false, false, false, 'G'});
    addKey(steps[10], {0x47, true, false, true, true, true, 0x24});
    // The extremes of a key: the largest 32-bit scan code, all the flags and a negative virtual
    // key.
    addKey(steps[81], {0xFFFFFFFFu, true, true, true, true, true, -1});
    addRestart(steps[200]);
    addKey(steps[200], {0x13, false, false, false, false, false, 'R'});
    addRestart(steps[201]);
    // Controller commands between keys, in the order they came.
    addInput(steps[120], RecordedInput::Kind::Command, 5);
    addKey(steps[120], {0x22, false, false, false, false, false, 'G'});
    addInput(steps[120], RecordedInput::Kind::Throttle, 87);
    addInput(steps[120], RecordedInput::Kind::ThrottleStep, -1);
    addInput(steps[300], RecordedInput::Kind::EndNotice);
    // State checks once a second, before the next step's inputs.
    for (size_t i = 40; i < steps.size(); i += 40)
        steps[i].stateHash = 0x1000 + i;
    // The flight ends on a key before its next step runs.
    RecordedStep last;
    // These inputs have no step after them, so the reader must hand out a 401st entry that ran
    // nothing, behind the 400 that did.
    last.ranStep = false;
    last.stateHash = 0xABCDEF;
    addKey(last, {0x01, false, false, false, false, false, 0x1B});
    steps.push_back(last);
    return steps;
}

// With finish false the recording stays open, without its end record. record(header, {}, false) is
// therefore the bare header, and the tests use its size to find the first record.
std::vector<uint8_t> record(const RecordingHeader& header, const std::vector<RecordedStep>& steps,
                            bool finish = true) {
    RecordingWriter w(header);
    for (const RecordedStep& s : steps) {
        // The check goes in before the step's inputs; a reader calls one that follows a key
        // misplaced.
        if (s.stateHash)
            w.stateHash(*s.stateHash);
        for (const RecordedInput& in : s.inputs) {
            switch (in.kind) {
                case RecordedInput::Kind::Key:
                    w.key(in.key);
                    break;
                case RecordedInput::Kind::Restart:
                    w.restart();
                    break;
                case RecordedInput::Kind::Command:
                    w.command(in.value);
                    break;
                case RecordedInput::Kind::Throttle:
                    w.throttle(in.value);
                    break;
                case RecordedInput::Kind::ThrottleStep:
                    w.throttleStep(in.value);
                    break;
                case RecordedInput::Kind::EndNotice:
                    w.endNotice();
                    break;
            }
        }
        if (s.ranStep)
            w.step(s.sample);
    }
    return finish ? w.finish() : w.partial();
}

void expectSameStep(const RecordedStep& a, const RecordedStep& b, size_t i) {
    EXPECT_EQ(a.ranStep, b.ranStep) << "step " << i;
    EXPECT_EQ(a.restart, b.restart) << "step " << i;
    EXPECT_EQ(a.keys, b.keys) << "step " << i;
    EXPECT_EQ(a.inputs, b.inputs) << "step " << i;
    EXPECT_EQ(a.stateHash, b.stateHash) << "step " << i;
    EXPECT_EQ(a.sample.stickX, b.sample.stickX) << "step " << i;
    EXPECT_EQ(a.sample.stickY, b.sample.stickY) << "step " << i;
    EXPECT_EQ(a.sample.rudder, b.sample.rudder) << "step " << i;
    EXPECT_EQ(a.sample.fire, b.sample.fire) << "step " << i;
    EXPECT_EQ(a.sample.airbrake, b.sample.airbrake) << "step " << i;
}

// next() returns false at the end, at a cut and at an error alike, so the caller asks the reader
// which it was. The same RecordedStep is passed each time and next() has to clear it: otherwise
// the keys of step 10 would turn up again in step 11.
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
    EXPECT_EQ(r.header().hudBrightness, 0.6f);
    EXPECT_TRUE(r.header().invertedElevator);
    EXPECT_FALSE(r.header().optionalUnits);
    EXPECT_FALSE(r.header().missionOptions.has_value());
    EXPECT_TRUE(r.checksState());
    const std::vector<RecordedStep> back = readAll(r);
    EXPECT_TRUE(r.complete());
    EXPECT_FALSE(r.truncated());
    EXPECT_EQ(r.error(), "");
    // Stops the test on a different count, because the loop below indexes both lists by the
    // flight's size.
    ASSERT_EQ(back.size(), flight.size());
    for (size_t i = 0; i < flight.size(); ++i)
        expectSameStep(back[i], flight[i], i);
}

TEST(Recording, QuietStepsCostAlmostNothing) {
    std::vector<RecordedStep> quiet(100000);
    // Only step 0 differs, so the other 99999 steps are one long repeat. The size subtracted below
    // includes an end record, which leaves the 32 bytes to the steps.
    quiet[0].sample.stickY = 20;
    const size_t header = record(sampleHeader(), {}).size();
    EXPECT_LT(record(sampleHeader(), quiet).size() - header, 32u);
}

// Every cut of a recording either refuses the header or gives exactly the whole steps before the
// cut, flagged as cut short, and never reads past the bytes it was given.
TEST(Recording, EveryTruncationGivesTheWholeStepsBeforeTheCut) {
    const std::vector<RecordedStep> flight = sampleFlight();
    const std::vector<uint8_t> bytes = record(sampleHeader(), flight);
    // A cut below this size must be refused; a cut exactly at it leaves a good header with no
    // steps.
    const size_t headerSize = record(sampleHeader(), {}, false).size();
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
        EXPECT_TRUE(r.truncated()) << "cut " << cut;
        EXPECT_FALSE(r.complete());
        EXPECT_EQ(r.error(), "") << "cut " << cut;
        ASSERT_LE(back.size(), flight.size());
        // One more byte may add steps but never take any away.
        EXPECT_GE(back.size(), previous) << "cut " << cut;
        previous = back.size();
        for (size_t i = 0; i < back.size(); ++i)
            expectSameStep(back[i], flight[i], i);
    }
    // The flight has 401 entries, so the longest cut must have given more than 200. A reader that
    // returned nothing would pass the checks in the loop.
    EXPECT_GT(previous, flight.size() / 2);
}

TEST(Recording, BadHeadersAndRecordsAreRefusedWithAReason) {
    const std::vector<uint8_t> good = record(sampleHeader(), sampleFlight());
    const size_t headerSize = record(sampleHeader(), {}, false).size();
    // One byte of a good recording to overwrite, and what must come of it. headerRefused tells
    // whether the reader fails at once or only when the records are read; error is the beginning
    // of the message, which may go on with a byte position.
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
        bool headerRefused;
        const char* error;
        size_t keep = 0;  // bytes kept; 0: all
    };
    // The sample header has no mission options or generator state, so it ends with the flags at
    // headerSize - 5 and the four bytes of the brightness. The length of "vtrnative 0.9" at byte
    // 10 is 13; made 255 with only 200 bytes kept, it runs past the end.
    const Case cases[] = {
        {"magic", 0, 'X', true, "not a flight recording"},
        {"version", 8, 3, true,
         "flight recording of format version 3 (this program reads versions 1 to 2)"},
        {"version 0", 8, 0, true, "flight recording of format version 0"},
        {"program version length", 10, 0xFF, true, "flight recording cut short in its header", 200},
        {"flags", headerSize - 5, 0x80, true, "flight recording with a corrupt header"},
        // 0x7F in the brightness's top byte: +infinity (or NaN); the keys keep it within 0.2..1.
        {"HUD brightness", headerSize - 1, 0x7F, true, "flight recording with a corrupt header"},
        {"record tag", headerSize, 0x7F, false, "flight recording with an unknown record at byte"},
        {"end count", good.size() - 1, 0x55, false, "flight recording with a corrupt end record"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        if (c.keep != 0)
            bad.resize(c.keep);
        RecordingReader r(bad);
        EXPECT_EQ(!r.ok(), c.headerRefused) << c.name;
        // Runs for refused headers too: reading on must leave the first reason in place.
        readAll(r);
        EXPECT_EQ(r.error().substr(0, std::strlen(c.error)), c.error) << c.name;
        EXPECT_FALSE(r.complete()) << c.name;
    }
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    RecordingReader r(trailing);
    readAll(r);
    EXPECT_NE(r.error().find("bytes after its end"), std::string::npos);
}

// The records a controller gives carry values only within what the shell can give; a state check
// stands before the inputs of its step.
TEST(Recording, ControllerRecordsOutOfRangeAndMisplacedChecksAreCorrupt) {
    const size_t headerSize = record(sampleHeader(), {}, false).size();
    struct Case {
        const char* name;
        std::vector<uint8_t> records;
        const char* error;
    };
    // Signed values are stored as 2n, or -2n - 1 when negative, seven bits to a byte with the
    // lowest first: DE 01 is 94 + 128 = 222, a throttle of 111, and 01 is -1. The command is
    // stored as it is: 80 02 is 2 * 128 = 256.
    const Case cases[] = {
        {"throttle 111", {0x06, 0xDE, 0x01}, "flight recording with a corrupt controller record"},
        {"throttle -1", {0x06, 0x01}, "flight recording with a corrupt controller record"},
        {"throttle step 2", {0x07, 0x04}, "flight recording with a corrupt controller record"},
        {"command 256", {0x05, 0x80, 0x02}, "flight recording with a corrupt controller record"},
        {"check after a key",
         {0x02, 0x22, 0x00, 0x8E, 0x01, 0x09, 1, 2, 3, 4, 5, 6, 7, 8},
         "flight recording with a misplaced state check"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = record(sampleHeader(), {}, false);
        bytes.insert(bytes.end(), c.records.begin(), c.records.end());
        bytes.insert(bytes.end(), {0x04, 0x01, 0x00, 0x01});  // one step, the end
        RecordingReader r(bytes);
        ASSERT_TRUE(r.ok()) << c.name;
        // A good step follows the bad record, yet none may come out: the reader stops at the
        // error.
        EXPECT_TRUE(readAll(r).empty()) << c.name;
        EXPECT_EQ(r.error().substr(0, std::strlen(c.error)), c.error) << c.name;
        // For the check after a key this is where the key begins, 5 bytes before the check itself:
        // the message names the start of that step's records.
        EXPECT_NE(r.error().find("at byte " + std::to_string(headerSize)), std::string::npos)
            << c.name << ": " << r.error();
    }
}

TEST(Recording, StartOfAFlightFromTheMenusRoundTrips) {
    RecordingHeader h = sampleHeader();
    h.optionalUnits = true;
    sim::MissionOptions o;
    // The negative skill, INT32_MAX and INT32_MIN show that the options keep the full signed
    // 32-bit range.
    o.foreign[2] = {3, -2, 7};
    o.friendly[1] = {1, 2, 2};
    o.groundObjective = 2;
    o.aaGunCount = INT32_MAX;
    o.timeOfDay = 4;
    o.startingAmmo = {4, INT32_MIN, 0};
    h.missionOptions = o;
    std::mt19937 generator(sim::World::kRandomSeed);
    // Takes the generator away from its seeding. A fresh one is not recorded, and the test would
    // have no state to compare.
    generator.discard(8);
    h.generator = vtr::recordedGenerator(generator);
    ASSERT_TRUE(h.generator.has_value());
    const std::vector<uint8_t> bytes = record(h, sampleFlight());
    RecordingReader r(bytes);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.header().generator, h.generator);
    std::mt19937 replayed = vtr::replayGenerator(r.header());
    // 1000 draws run past the engine's block of 624 words, so the restored state must also produce
    // the next block.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(replayed(), generator()) << "draw " << i;
    EXPECT_TRUE(r.header().optionalUnits);
    ASSERT_TRUE(r.header().missionOptions.has_value());
    const sim::MissionOptions& b = *r.header().missionOptions;
    EXPECT_EQ(b.foreign[2].type, 3);
    EXPECT_EQ(b.foreign[2].skill, -2);
    EXPECT_EQ(b.foreign[2].count, 7);
    EXPECT_EQ(b.friendly[1].count, 2);
    EXPECT_EQ(b.groundObjective, 2);
    EXPECT_EQ(b.aaGunCount, INT32_MAX);
    EXPECT_EQ(b.timeOfDay, 4);
    EXPECT_EQ(b.startingAmmo, o.startingAmmo);
    // The longer header must not shift the records behind it.
    EXPECT_EQ(readAll(r).size(), sampleFlight().size());
    EXPECT_TRUE(r.complete());
}

// Version 1 (no start values, no controller records, no checks) still reads; a version 2 record
// in it is an unknown one.
TEST(Recording, VersionOneRecordingsStillRead) {
    RecordingHeader h = sampleHeader();
    // Version 1 has no brightness, so the 1.0 expected below is supplied by the reader and not
    // read. The inverted elevator is switched off to keep it out of the header that is turned into
    // version 1.
    h.hudBrightness = 1.0f;
    h.invertedElevator = false;
    std::vector<uint8_t> bytes = record(h, {}, false);
    bytes[8] = 1;
    bytes.resize(bytes.size() - 4);  // the brightness
    const size_t v1Header = bytes.size();
    std::vector<uint8_t> good = bytes;
    // Key record 02: scan code 22, no flags, and 8E 01 = 14 + 128 = 142, halved to 71, 'G'. Sample
    // record 03: stickX 1 stored as 2, two zeros, fire 1 and a last zero. 04 03 repeats that
    // sample for three more steps, and the end record 00 holds the total, 1 + 3 = 4.
    good.insert(good.end(), {0x02, 0x22, 0x00, 0x8E, 0x01, 0x03, 0x02, 0x00, 0x00, 0x01, 0x00, 0x04,
                             0x03, 0x00, 0x04});
    RecordingReader r(good);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_FALSE(r.checksState());
    EXPECT_EQ(r.header().hudBrightness, 1.0f);
    const std::vector<RecordedStep> back = readAll(r);
    EXPECT_TRUE(r.complete()) << r.error();
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].sample.stickX, 1);
    EXPECT_EQ(back[0].keys.size(), 1u);
    EXPECT_EQ(back[3].sample.fire, 1);

    std::vector<uint8_t> newer = bytes;
    // 08 belongs to version 2. The valid step and end behind it must not hide the error, which
    // names the first byte after the header.
    newer.insert(newer.end(), {0x08, 0x04, 0x01, 0x00, 0x01});
    RecordingReader old(newer);
    ASSERT_TRUE(old.ok());
    readAll(old);
    EXPECT_EQ(old.error(),
              "flight recording with an unknown record at byte " + std::to_string(v1Header));
}

// The generator's state words, taken at every place within the engine's blocks of 624 words,
// give back an engine that draws on the same numbers.
TEST(Recording, GeneratorStateDrawsOnTheSameNumbers) {
    for (uint32_t seed : {sim::World::kRandomSeed, 5489u}) {
        // The engine makes a new word from the old ones at its own place, the next place and 397
        // places on, wrapping at 624. The counts therefore lie on both sides of 624 - 397 = 227,
        // of 397 and of the block ends 624 and 1248.
        for (int drawn : {0, 1, 226, 227, 396, 397, 623, 624, 625, 1247, 1248, 9999}) {
            std::mt19937 original(seed);
            original.discard(static_cast<unsigned long long>(drawn));
            const vtr::GeneratorState state = vtr::generatorState(original);
            std::mt19937 back = vtr::generatorFromState(state);
            EXPECT_EQ(vtr::generatorState(back), state) << seed << " after " << drawn;
            // 2000 draws span more than three blocks, so a wrong word that first matters in a
            // later block is found too.
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ(back(), original()) << seed << " after " << drawn << ", draw " << i;
        }
    }
    // A first flight's generator is the World's seeding: the recording keeps nothing, and a
    // replay starts from the seeding.
    std::mt19937 fresh(sim::World::kRandomSeed);
    EXPECT_FALSE(vtr::recordedGenerator(fresh).has_value());
    std::mt19937 replayed = vtr::replayGenerator(RecordingHeader{});
    // This draws one number from fresh, and that is enough for the next check: its state is no
    // longer the seeding and has to be kept.
    EXPECT_EQ(replayed(), fresh());
    EXPECT_TRUE(vtr::recordedGenerator(fresh).has_value()) << "one number drawn";
}

TEST(Recording, Fnv1aMatchesKnownValues) {
    // With no bytes the hash is its start value. One byte is first combined by exclusive or and
    // then multiplied, the order that makes it FNV-1a and not FNV-1; the value for "a" tells the
    // two apart.
    EXPECT_EQ(vtr::fnv1a64({}), 0xCBF29CE484222325ull);
    const uint8_t a[] = {'a'};
    EXPECT_EQ(vtr::fnv1a64(a), 0xAF63DC4C8601EC8Cull);
}

}  // namespace

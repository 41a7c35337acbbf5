// The game's recorder over an in-memory folder: names that sort by time, the rewrites every few
// seconds that keep a crashed flight readable, the newest recordings kept (and only ours
// deleted), and a failing disk reported once without stopping anything.
#include "records/flight_recorder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "records/recording.h"
#include "sim/world.h"

namespace {

using namespace vtr;

// The disk, clock and warning log that a FlightRecorder sees. The functions from store() hold a
// pointer to this object, so it must outlive the recorder and stay where it is.
struct MemoryFolder {
    std::map<std::string, std::vector<uint8_t>> files;  // path -> bytes
    std::string stamp = "20261218-235959";
    bool failWrites = false;
    int writes = 0;
    int durableWrites = 0;
    bool quickRewrites = false;  // a store with a rewrite that does not wait for the disk
    std::vector<std::string> warnings;

    // quickRewrites is read once, here, and must be set before the call; failWrites and stamp are
    // read each time the recorder uses the store.
    RecordingStore store() {
        RecordingStore s;
        s.write = [this](const std::string& path, std::span<const uint8_t> bytes) {
            // Counted before the failure is decided, so writes is the number of attempts and not
            // of successes.
            ++writes;
            ++durableWrites;
            if (failWrites)
                return false;
            // The bytes replace the whole file, so a rewrite must bring the recording from its
            // beginning.
            files[path].assign(bytes.begin(), bytes.end());
            return true;
        };
        if (quickRewrites) {
            // Leaves durableWrites alone, which is how a test tells the two ways of writing apart.
            s.rewrite = [this](const std::string& path, std::span<const uint8_t> bytes) {
                ++writes;
                if (failWrites)
                    return false;
                files[path].assign(bytes.begin(), bytes.end());
                return true;
            };
        }
        s.list = [this](const std::string& folder) {
            std::vector<std::string> names;
            for (const auto& [path, bytes] : files)
                if (path.starts_with(folder + "/"))
                    names.push_back(path.substr(folder.size() + 1));
            // Names come back without the folder, unlike the keys of files.
            return names;
        };
        s.remove = [this](const std::string& path) { return files.erase(path) == 1; };
        s.makeFolder = [](const std::string&) { return true; };
        s.timeStamp = [this] { return stamp; };
        s.warn = [this](const std::string& text) { warnings.push_back(text); };
        return s;
    }
};

RecordingHeader header(const std::string& mission) {
    RecordingHeader h;
    h.programVersion = "vtrnative";
    h.missionId = mission;
    return h;
}

uint64_t wholeSteps(const std::vector<uint8_t>& bytes, bool& complete) {
    RecordingReader r(bytes);
    RecordedStep s;
    while (r.next(s)) {
    }
    complete = r.complete();
    return r.stepsRead();
}

TEST(FlightRecorder, NamesSortByTimeAndOnlyOurOwnAreEverPruned) {
    EXPECT_EQ(recordingFileName("20261218-235959", "C1M1", 1), "20261218-235959-C1M1.vtrrec");
    EXPECT_EQ(recordingFileName("20261218-235959", "C1M1", 3), "20261218-235959-3-C1M1.vtrrec");
    // Dots, slashes and spaces are dropped, so a mission id cannot lead out of the folder. An
    // empty id becomes FLIGHT, and the number is written only from 2 on.
    EXPECT_EQ(recordingFileName("20261218-235959", "../X Y", 1), "20261218-235959-XY.vtrrec");
    EXPECT_EQ(recordingFileName("20261218-235959", "", 1), "20261218-235959-FLIGHT.vtrrec");
    for (const char* ours : {"20261218-235959-C1M1.vtrrec", "20261218-235959-2-DM01.vtrrec"})
        EXPECT_TRUE(isRecordingFileName(ours)) << ours;
    for (const char* other :
         {"flight.vtrrec", "20261218-235959-C1M1.vtrrec.tmp", "2026121-235959-C1M1.vtrrec",
          "20261218-235959-.vtrrec", "20261218-235959-a b.vtrrec", "vtrnative.sav"})
        EXPECT_FALSE(isRecordingFileName(other)) << other;

    // Two of one second: the second (with its number) is the newer.
    const std::vector<std::string> pruned = recordingsToPrune(
        {"20261219-000000-2-DM01.vtrrec", "notes.txt", "20261219-000000-DM01.vtrrec",
         "20261218-120000-ZZ.vtrrec", "20261219-000001-AA.vtrrec"},
        2);
    // Four of the five names are ours and two are kept, so two go, the oldest first. Comparing
    // plain text would not do: '2' sorts before 'D' and would make the second recording of that
    // second the older one.
    EXPECT_EQ(pruned, (std::vector<std::string>{"20261218-120000-ZZ.vtrrec",
                                                "20261219-000000-DM01.vtrrec"}));
}

TEST(FlightRecorder, TheFolderKeepsTheNewestFiftyOfOurOwn) {
    MemoryFolder folder;
    folder.files["rec/notes.txt"] = {1};
    folder.files["rec/flight.vtrrec"] = {2};
    // The stamps run from 20260101-000000 to 20260101-000059, older than the one the recorder will
    // use.
    for (int i = 0; i < 60; ++i) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "20260101-%06d", i);
        folder.files["rec/" + recordingFileName(stamp, "OLD", 1)] = {3};
    }
    FlightRecorder recorder(folder.store());
    recorder.begin(header("DM01"), "rec");
    recorder.finish();
    EXPECT_EQ(recorder.lastPath(), "rec/20261218-235959-DM01.vtrrec");
    // 60 old recordings and the new one make 61, so the oldest 11, numbers 0 to 10, are deleted
    // and number 11 stays. The other 2 are the notes and the file whose name is not in our form;
    // they neither count nor go.
    EXPECT_EQ(folder.files.size(), kRecordingsKept + 2);
    EXPECT_TRUE(folder.files.count("rec/notes.txt") && folder.files.count("rec/flight.vtrrec"));
    EXPECT_TRUE(folder.files.count(recorder.lastPath()));
    EXPECT_FALSE(folder.files.count("rec/20260101-000010-OLD.vtrrec"));
    EXPECT_TRUE(folder.files.count("rec/20260101-000011-OLD.vtrrec"));

    // The next flight in the same second does not overwrite it.
    recorder.begin(header("DM01"), "rec");
    recorder.finish();
    // The clock of the folder stands still, so the name is already taken and gets the number 2.
    EXPECT_EQ(recorder.lastPath(), "rec/20261218-235959-2-DM01.vtrrec");
}

TEST(FlightRecorder, ACrashedFlightKeepsAllButItsLastSecondsAndChecksEverySecond) {
    MemoryFolder folder;
    folder.quickRewrites = true;
    FlightRecorder recorder(folder.store());
    recorder.begin(header("DM01"), "rec");
    const std::string path = recorder.path();
    sim::World world;
    sim::ControlSample s;
    for (int i = 0; i < 450; ++i) {
        // Gives a different stick position from one step to the next, so the steps cannot be
        // stored as one repeated sample.
        s.stickX = i % 7;
        recorder.step(s, world);
    }
    // No finish(): the process died here. The file holds the steps up to the last rewrite.
    bool complete = true;
    EXPECT_EQ(wholeSteps(folder.files[path], complete), 2 * kRecordingFlushSteps);
    EXPECT_FALSE(complete);
    // One write more than the two flushes whose steps are in the file.
    EXPECT_EQ(folder.writes, 3);
    EXPECT_EQ(folder.durableWrites, 0) << "no frame waits for the disk during the flight";

    recorder.finish();
    EXPECT_EQ(folder.durableWrites, 1);
    // finish() adds the steps since the last flush and the end record, so the reader now finds the
    // recording complete.
    EXPECT_EQ(wholeSteps(folder.files[path], complete), 450u);
    EXPECT_TRUE(complete);
    RecordingReader r(folder.files[path]);
    RecordedStep step;
    int checks = 0;
    while (r.next(step))
        checks += step.stateHash ? 1 : 0;
    // Whole division: the steps after the last full interval bring no check.
    EXPECT_EQ(checks, 450 / static_cast<int>(kRecordingCheckSteps));
}

TEST(FlightRecorder, AFailingDiskIsReportedOnceAndOffersNoReplay) {
    MemoryFolder folder;
    folder.failWrites = true;
    FlightRecorder recorder(folder.store());
    recorder.begin(header("DM01"), "rec");
    sim::World world;
    for (int i = 0; i < 1000; ++i)
        recorder.step({}, world);
    recorder.finish();
    // The attempts go on after the first failure, so the single warning is not the result of
    // giving up.
    EXPECT_GT(folder.writes, 3);
    ASSERT_EQ(folder.warnings.size(), 1u);
    EXPECT_NE(folder.warnings[0].find("rec/20261218-235959-DM01.vtrrec"), std::string::npos);
    // Nothing was saved, so there is no path to offer.
    EXPECT_EQ(recorder.lastPath(), "");
}

}  // namespace

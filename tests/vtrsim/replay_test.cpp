// vtrsim --record and --replay: a scripted flight recorded and replayed writes the same trace,
// only on the data it was made on, and a recording cut short replays its whole steps.
#include <string>
#include <vector>

#include "data/file_bytes.h"
#include "records/recording.h"
#include "vtrsim_fixture.h"

namespace {

using namespace vtrsimtest;

class ReplayFixture : public DataFolder {
protected:
    void SetUp() override { writeMission(30000); }

    void writeMission(int jetZ) {
        datakit::MissionWriter mission;
        mission.setRegion(1);
        mission.setTimeOfDay(1);
        mission.add("VTR", 32768, -16, jetZ, 0, 2).id = 1;
        mission.add("RUNWAY", 32768, -16, 30500, 3, 16).id = 2;
        writeData({{"M01", mission}});
    }

    Run replay(const fs::path& recording) {
        std::ostringstream out, err;
        Run r;
        r.code = vtr::runVtrsim({"--res", (dir_ / "RESOURCE.RES").string(), "--every", "3",
                                 "--replay", recording.string()},
                                out, err);
        r.out = out.str();
        r.err = err.str();
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);)
            r.lines.push_back(l);
        return r;
    }

    fs::path recordingPath() const { return dir_ / "flight.vtrrec"; }
};

// Take-off, gear up, a dive into the ground, a restart, a roll and the end key: keys with
// modifiers, held keys, a restart and a flight that ends on a key before its step.
constexpr const char* kFlight =
    "1 press Minus\n680 hold Down\n698 release Down\n720 press G\n760 hold Up\n"
    "1100 press Enter\n1101 release Up\n1110 hold Shift\n1110 press Tab\n1111 release Shift\n"
    "1120 hold Left\n1140 release Left\n1150 press Escape\n";

TEST_F(ReplayFixture, RecordedFlightReplaysToTheSameTrace) {
    const Run recorded =
        run(kFlight, {"--steps", "1300", "--every", "3", "--record", recordingPath().string()});
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    ASSERT_TRUE(fs::exists(recordingPath()));
    EXPECT_FALSE(fs::exists(recordingPath().string() + ".tmp"));
    // The flight ended on its Escape, before step 1150 ran.
    EXPECT_EQ(states(recorded.lines).back().step, 1149 / 3 * 3);

    const Run replayed = replay(recordingPath());
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
    EXPECT_EQ(replayed.out, recorded.out);
}

TEST_F(ReplayFixture, RecordingOfOtherDataOrFormatIsRefused) {
    ASSERT_EQ(run(kFlight, {"--steps", "200", "--record", recordingPath().string()}).code, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(vtr::readFileBytes(recordingPath().string(), bytes));

    std::vector<uint8_t> otherVersion = bytes;
    otherVersion[8] = static_cast<uint8_t>(vtr::kRecordingFormatVersion + 1);
    const fs::path otherVersionPath = dir_ / "version.vtrrec";
    ASSERT_TRUE(vtr::writeFileBytes(otherVersionPath.string(), otherVersion));
    const Run version = replay(otherVersionPath);
    EXPECT_EQ(version.code, 1);
    EXPECT_TRUE(version.err.starts_with("vtrsim: recording made on other data")) << version.err;
    EXPECT_EQ(version.out, "");

    writeMission(30010);  // the same mission id in another archive (the folder is made anew)
    ASSERT_TRUE(vtr::writeFileBytes(recordingPath().string(), bytes));
    const Run other = replay(recordingPath());
    EXPECT_EQ(other.code, 1);
    EXPECT_EQ(other.err, "vtrsim: recording made on other data\n");
    EXPECT_EQ(other.out, "");
}

TEST_F(ReplayFixture, RecordingCutShortReplaysUpToItsLastWholeStep) {
    const Run recorded =
        run(kFlight, {"--steps", "1300", "--every", "3", "--record", recordingPath().string()});
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(vtr::readFileBytes(recordingPath().string(), bytes));
    bytes.resize(bytes.size() / 2);
    const fs::path cutPath = dir_ / "cut.vtrrec";
    ASSERT_TRUE(vtr::writeFileBytes(cutPath.string(), bytes));

    const Run cut = replay(cutPath);
    ASSERT_EQ(cut.code, 0) << cut.err;
    EXPECT_TRUE(cut.err.starts_with("vtrsim: recording cut short after step ")) << cut.err;
    const int64_t lastStep = std::stoll(cut.err.substr(cut.err.rfind(' ') + 1));
    EXPECT_GT(lastStep, 0);
    EXPECT_LT(lastStep, 1149);
    // Everything but the outcome is the recorded trace up to that step.
    ASSERT_GE(cut.lines.size(), 2u);
    const std::vector<StateView> s = states(cut.lines);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().step, lastStep / 3 * 3);
    for (size_t i = 0; i + 1 < cut.lines.size(); ++i)
        ASSERT_EQ(cut.lines[i], recorded.lines[i]) << "line " << i;
    EXPECT_TRUE(cut.lines.back().starts_with("{\"type\":\"outcome\""));
}

}  // namespace

// vtrsim scenarios on a mission of our own: a flat island with a runway and the player's jet on
// it, flown by key scripts through the same key table and control sampling as the game.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "script.h"
#include "vtrsim_fixture.h"

namespace {

using namespace vtrsimtest;

// Each test gets its data folder anew from SetUp, holding the single mission M01, and the base
// class's TearDown removes it. A test that needs other data calls writeData again, which clears
// the folder before filling it.
class VtrsimFixture : public DataFolder {
protected:
    void SetUp() override {
        datakit::MissionWriter mission;
        // The region must be 1, because writeData builds its small terrain for that region alone.
        mission.setRegion(1);
        mission.setTimeOfDay(1);
        // The jet on the runway's threshold, heading along +z; the airfield beside it.
        mission.add("VTR", 32768, -16, 30000, 0, 2).id = 1;
        // The runway is placed 500 further along z than the jet, which therefore has the strip
        // ahead of it.
        mission.add("RUNWAY", 32768, -16, 30500, 3, 16).id = 2;
        writeData({{"M01", mission}});
    }
};

// Full afterburner from a standstill, a short pull at about 190 knots, gear up once airborne.
constexpr const char* kTakeoff =
    "# takeoff\n"
    "1 press Minus   # afterburner\n"
    "680 hold Down\n"
    "698 release Down\n";

// A state is written after every step here, so s[i] holds step i + 1. Script steps count from 1:
// the G pressed at step 720 shows first in s[719]. The indices below all follow from this shift.
TEST_F(VtrsimFixture, ScriptedTakeoffSpoolsClimbsAndRaisesTheGear) {
    const Run r = run(std::string(kTakeoff) + "720 press G\n", {"--steps", "900"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto s = states(r.lines);
    ASSERT_EQ(s.size(), 900u);
    // The key pressed at step 1 already counts in step 1, so the command is at 110 in the very
    // first state.
    EXPECT_EQ(s[0].player("throttleCommand"), 110);
    // The actual throttle follows the command with a delay. By step 401 it has caught up, and it
    // is kept in 256ths: 110 * 256 = 28160.
    EXPECT_LT(s[0].player("throttleActual"), s[40].player("throttleActual"));
    EXPECT_EQ(s[400].player("throttleActual"), 110 * 256);
    // Compares steps 1 and 101, then 101 and 201, up to 501 and 601. All of these lie before the
    // pull at step 680, so the speed must still be rising.
    for (size_t i = 100; i < 680; i += 100)
        EXPECT_LT(s[i - 100].player("knots"), s[i].player("knots")) << "step " << s[i].step;
    EXPECT_GT(s[679].player("knots"), 185);
    EXPECT_TRUE(hasNotice(r.lines, "Airborne! G: retract the gear"));
    EXPECT_TRUE(hasNotice(r.lines, "Gear UP"));
    // Step 719 is the last one before the G key and step 720 the one that takes it, which pins the
    // change to exactly one step.
    EXPECT_EQ(s[718].player("gearUpCommand"), 0);
    EXPECT_EQ(s[719].player("gearUpCommand"), 1);
    // Carries the highest gear position seen so far: the gear may pause but must never move back,
    // and it has to end fully raised at 64.
    double gear = 0;
    for (size_t i = 719; i < s.size(); ++i) {
        EXPECT_GE(s[i].player("gearPosition"), gear);
        gear = s[i].player("gearPosition");
        EXPECT_EQ(s[i].player("onGround"), 0);
        EXPECT_EQ(s[i].player("crashed"), 0);
    }
    EXPECT_EQ(gear, 64);
}

// Up is held from step 760 and flies the jet into the ground; Enter at step 1100 then starts the
// mission over within the same run and trace.
TEST_F(VtrsimFixture, CrashThenEnterRestartsAtTheStart) {
    const Run r = run(std::string(kTakeoff) + "720 press G\n760 hold Up\n1100 press Enter\n",
                      {"--steps", "1200"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto s = states(r.lines);
    ASSERT_EQ(s.size(), 1200u);
    // Step 1099, the last one before Enter, still shows the wreck together with the hint that
    // offers the restart.
    EXPECT_EQ(s[1098].player("crashed"), 1);
    EXPECT_NE(s[1098].line.find("Enter: restart"), std::string::npos);
    const StateView& after = s[1099];  // step 1100, the first one after the restart
    EXPECT_EQ(after.player("crashed"), 0);
    // Both states are taken one step after a start, so position and mission time must match
    // exactly, with no tolerance. A difference would mean that something of the first flight
    // survived the restart.
    EXPECT_EQ(after.player("x"), s[0].player("x"));
    EXPECT_EQ(after.player("z"), s[0].player("z"));
    EXPECT_EQ(after.player("y"), s[0].player("y"));
    EXPECT_EQ(number(after.line, "time"), number(s[0].line, "time"));
    // The restart's own notice belongs to the step whose key caused it.
    bool restartNotice = false;
    // Both conditions must hold on one line. A search for the text alone would also accept a
    // takeoff notice from another step, such as one from the start of the run.
    for (const std::string& l : r.lines)
        restartNotice |= l.starts_with("{\"type\":\"notice\",\"step\":1100,") &&
                         l.find("Takeoff:") != std::string::npos;
    EXPECT_TRUE(restartNotice);
}

// This is the takeoff script without the G key: the gear stays down, the short pull only lifts the
// jet for a while, and it comes down again within the 1500 steps.
TEST_F(VtrsimFixture, HopWithTheGearDownLandsAtTheAirfield) {
    const Run r = run(kTakeoff, {"--steps", "1500"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto s = states(r.lines);
    EXPECT_TRUE(hasNotice(r.lines, "You have landed - B: brake"));
    EXPECT_EQ(s.back().player("landed"), 1);
    EXPECT_EQ(s.back().player("crashed"), 0);
    EXPECT_NE(r.lines.back().find("\"landed\":1"), std::string::npos);
    EXPECT_NE(r.lines.back().find("\"score\":1500"), std::string::npos) << r.lines.back();
}

// Compares whole outputs as bytes, so any unseeded randomness, clock time or uninitialised value
// reaching the trace would show. States come at multiples of 7, the last at step 798, which makes
// 800 / 7 = 114 of them.
TEST_F(VtrsimFixture, SameInputsWriteIdenticalBytes) {
    const std::string script = std::string(kTakeoff) + "720 press G\n730 press Comma\n";
    const Run a = run(script, {"--steps", "800", "--every", "7"});
    const Run b = run(script, {"--steps", "800", "--every", "7"});
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(states(a.lines).size(), 800u / 7);
}

// The mission itself asks for time of day 1. A value of 3 overrides it, while 0 and 9 leave the
// mission's own value in force instead of ending the run with an error.
TEST_F(VtrsimFixture, MissionLineCarriesTheTimeOfDayInForce) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {{{}, "\"timeOfDay\":1,"},
                 {{"--tod", "3"}, "\"timeOfDay\":3,"},
                 {{"--tod", "0"}, "\"timeOfDay\":1,"},
                 {{"--tod", "9"}, "\"timeOfDay\":1,"}};
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--steps", "1"});
        const Run r = run("", args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.lines.front().starts_with("{\"type\":\"mission\",\"id\":\"M01\""));
        EXPECT_NE(r.lines.front().find(c.expected), std::string::npos) << r.lines.front();
    }
}

TEST_F(VtrsimFixture, FailuresEndWithExitCodeOneAndAMessage) {
    struct Case {
        std::string script;
        std::vector<std::string> args;
        std::string mission;
        std::string message;
    } cases[] = {
        {"", {}, "x", "No such mission: X"},
        {"1 hold Minus\n", {}, "m01", "script line 1: \"Minus\" cannot be held"},
        {"# fine\n\n0 press G\n", {}, "m01", "script line 3: bad step"},
        {"5 push G\n", {}, "m01", "unknown verb"},
        {"5 press\n", {}, "m01", "expected STEP VERB KEY"},
        {"", {"--steps", "many"}, "m01", "--steps needs a whole number"},
        {"", {"--image", "/nonexistent/image.bin"}, "m01", "Decrypted image"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.script, c.args, c.mission);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The runner refuses what the game refuses: a mission whose terrain cannot be loaded.
TEST_F(VtrsimFixture, BrokenTerrainIsRefusedWithTheGamesText) {
    // SetUp has already written a good mission; this one replaces it in each case below.
    datakit::MissionWriter mission;
    mission.setRegion(1);
    mission.add("VTR", 32768, -16, 30000, 0, 2).id = 1;
    struct Case {
        const char* name;
        // Runs after writeData has added the complete terrain and before the archive is saved, so
        // each case can damage exactly one entry.
        std::function<void(datakit::ArchiveWriter&)> edit;
        const char* message;
    } cases[] = {
        {"no tile set", [](datakit::ArchiveWriter& a) { a.remove("BIN01.BIN"); },
         "Missing terrain data: M01"},
        {"no cell map", [](datakit::ArchiveWriter& a) { a.remove("M01.REF"); },
         "Missing terrain data: M01"},
        {"short cell map",
         [](datakit::ArchiveWriter& a) {
             // The entry is removed first so that the short text takes its place: the name is
             // still found, but its content is unusable.
             a.remove("M01.REF");
             a.add("M01.REF", std::string_view("short"));
         },
         "Missing terrain data: M01"},
        {"no shading", [](datakit::ArchiveWriter& a) { a.remove("SHADOW01.PCX"); },
         "Missing SHADOW01.PCX"},
        {"shading not a picture",
         [](datakit::ArchiveWriter& a) {
             a.remove("SHADOW01.PCX");
             a.add("SHADOW01.PCX", std::string_view("not a picture at all"));
         },
         "Missing SHADOW01.PCX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for each case, so damage from one case cannot cause the refusal in
        // the next.
        writeData({{"M01", mission}}, c.edit);
        const Run r = run("");
        EXPECT_EQ(r.code, 1);
        // The error must be exactly this one line, and the trace must be empty: the refusal comes
        // before even the mission line is written.
        EXPECT_EQ(r.err, std::string(c.message) + "\n");
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// The run ends on the key before step 10 is flown, which leaves the states of steps 1 to 9. Ending
// early still counts as a normal exit and still writes the outcome line.
TEST_F(VtrsimFixture, EscapeEndsTheRunWithItsOutcome) {
    const Run r = run("10 press Escape\n", {"--steps", "100"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(states(r.lines).size(), 9u);
    EXPECT_TRUE(r.lines.back().starts_with("{\"type\":\"outcome\",\"success\":0,\"failed\":0,"));
}

// No --res is given, so the archive is searched for from the program's path. It is found in the
// program's own folder and up to three levels above it (a/b/c), but not four levels above
// (a/b/c/d). The subfolders are never created; only the path matters.
TEST_F(VtrsimFixture, FindsTheDataAboveTheProgramFolderLikeTheGame) {
    const std::vector<std::string> args{"--steps", "1", "--every", "0", "M01"};
    struct Case {
        fs::path program;
        int code;
    } cases[] = {{dir_ / "vtrsim", 0},
                 {dir_ / "a" / "b" / "c" / "vtrsim", 0},
                 {dir_ / "a" / "b" / "c" / "d" / "vtrsim", 1}};
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(vtr::runVtrsim(args, out, err, c.program.string()), c.code) << c.program;
        EXPECT_EQ(out.str().starts_with("{\"type\":\"mission\""), c.code == 0);
        EXPECT_EQ(err.str().starts_with("RESOURCE.RES not found."), c.code == 1);
    }
}

TEST(JsonLine, NumbersReadBackAndTextsStayValidJson) {
    struct Case {
        double value;
        const char* text;
    } numbers[] = {{0.1, "0.10000000000000001"},
                   {-2.5, "-2.5"},
                   {1e300 * 1e10, "null"},
                   {std::nan(""), "null"}};
    for (const Case& c : numbers)
        EXPECT_EQ(vtr::JsonLine::number(c.value), c.text);
    EXPECT_EQ(vtr::JsonLine::quoted("a\"b\\c\n\x01\x7f\xe9"),
              "\"a\\\"b\\\\c\\u000a\\u0001\\u007f\\u00e9\"");
}

}  // namespace

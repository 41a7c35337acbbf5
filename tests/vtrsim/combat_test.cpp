// vtrsim scenarios of a fighting mission: goals completing into the outcome, a dogfight with
// missiles fired, decoyed and hitting, a missile site engaging the player, and a computer flight
// taxiing out, taking off and flying its route. Each mission is our own, on flat ground 40 wu up.
#include <algorithm>
#include <string>
#include <vector>

#include "vtrsim_fixture.h"

namespace {

using namespace vtrsimtest;
using datakit::GoalRecord;
using datakit::MissionWriter;

// The object record's y of a height in wu.
constexpr int32_t yField(int32_t wu) {
    // The field holds sixteenths of a wu, so 1500 wu becomes 24000. Heights written as plain
    // numbers in the missions below, such as -16 or -1, are already in field units and must not
    // pass through here.
    return wu * 16;
}

// The small integers convert silently into one another, so a swapped kind, condition or action
// still compiles. Keep the order of the calls: kind, condition, subject, action, then the action's
// two optional values.
GoalRecord goalRecord(uint8_t kind, uint8_t condition, uint16_t subject, uint8_t action,
                      uint8_t param = 0, uint8_t arg = 0) {
    GoalRecord g;
    g.subjectKind = kind;
    g.condition = condition;
    g.subject = subject;
    g.action = action;
    g.actionParam = param;
    g.actionArg = arg;
    return g;
}

// The player is added first and the runway second, which makes them units 0 and 1; whatever a test
// adds next starts at unit 2. Tests rely on these indexes, which are separate from the ids set
// here.
MissionWriter onRunway() {
    MissionWriter m;
    m.add("VTR", 32768, -16, 30000, 0, 2).id = 1;
    m.add("RUNWAY", 32768, -16, 30500, 3, 16).id = 2;
    return m;
}

// The player in level flight at 1500 wu along +z.
MissionWriter inTheAir() {
    MissionWriter m;
    m.add("VTR", 32768, yField(1500), 20000, 0, 2).id = 1;
    return m;
}

// The owner and target are unit indexes in the order the objects were added, not the ids of the
// mission records: 0 is the player, and a target of -1 is no unit.
struct Missile {
    int weapon, owner, target;
};

// Every missile of every state line.
std::vector<Missile> missilesOf(const std::vector<StateView>& states) {
    // A missile in flight appears once for each state line that lists it, so the result holds
    // sightings and its size is no count of launches.
    std::vector<Missile> out;
    for (const StateView& s : states) {
        const std::string& l = s.line;
        const size_t list = l.find("\"missileList\":[");
        const size_t end = l.find(']', list);
        // A line without the list leaves all three positions at npos, and the loop does not start.
        // Otherwise the first closing bracket bounds the search, which works as long as a
        // missile's own fields hold no array.
        for (size_t at = l.find("{\"weapon\":", list); at < end;
             at = l.find("{\"weapon\":", at + 1))
            out.push_back({static_cast<int>(number(l, "weapon", at)),
                           static_cast<int>(number(l, "owner", at)),
                           static_cast<int>(number(l, "target", at))});
    }
    return out;
}

// The outcome is the last line of a run. The run must have written at least one line, since back()
// on an empty vector is undefined; the tests check the exit code first.
double outcome(const Run& r, const std::string& key) {
    return number(r.lines.back(), key);
}

bool anyEvent(const Run& r, int64_t step, int kind, const std::string& sound) {
    // The match relies on type, step and kind being written first and in this order. The closing
    // comma keeps kind 3 from matching kind 38.
    const std::string head = "{\"type\":\"event\",\"step\":" + std::to_string(step) +
                             ",\"kind\":" + std::to_string(kind) + ",";
    for (const std::string& l : r.lines)
        if (l.starts_with(head) && l.find("\"sound\":\"" + sound + "\"") != std::string::npos)
            return true;
    return false;
}

class Combat : public DataFolder {};

TEST_F(Combat, GoalsCompleteIntoTheOutcome) {
    MissionWriter win = onRunway();
    win.add("TANK", 33000, -16, 33000, 1, 4).id = 5;
    win.texts = {{"PUSH TO THE BRIDGE", "RADIO01.WAV"}};
    // The first two goals come true with no input at all. The third watches the tank with id 5,
    // which nobody attacks, so it stays open to the end of the run.
    win.goals = {goalRecord(3, 0, 0, 3, 0), goalRecord(3, 0, 0, 2, 0, 0),
                 goalRecord(1, 0, 5, 3, 1)};
    MissionWriter lose = onRunway();
    // Both goals complete at the same step, the first as a met primary objective and the second,
    // with param 3, as a failure. The failure decides the outcome.
    lose.goals = {goalRecord(3, 0, 0, 3, 0), goalRecord(3, 0, 0, 3, 3)};
    writeData({{"G01", win}, {"F01", lose}});

    const struct {
        const char* mission;
        const char* goalNotice;  // the second goal's, posted at step 8
        const char* endNotice;   // posted before step 9
        const char* record;
    } cases[] = {
        {"G01", "PUSH TO THE BRIDGE", "ALL GOALS DONE",
         "\"success\":1,\"failed\":0,\"crashed\":0,\"aborted\":0,"},
        {"F01", "MISSION FAILED", "MISSION FAILED",
         "\"success\":0,\"failed\":1,\"crashed\":0,\"aborted\":0,"},
    };
    for (const auto& c : cases) {
        const Run r = run("", {"--steps", "40", "--every", "0"}, c.mission);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(noticeStep(r.lines, "PRIMARY OBJECTIVE COMPLETED"), 8) << c.mission;
        EXPECT_EQ(noticeStep(r.lines, c.goalNotice), 8) << c.mission;
        // There is no break, so the last match wins. F01 needs this: its goal notice and end
        // notice share the text MISSION FAILED, the first at step 8 and the other at step 9.
        int64_t end = -1;  // the end notice comes after the goal's own
        for (const std::string& l : r.lines)
            if (l.find("\"text\":\"" + std::string(c.endNotice) + "\"") != std::string::npos)
                end = static_cast<int64_t>(number(l, "step"));
        EXPECT_EQ(end, 9) << c.mission;
        EXPECT_TRUE(r.lines.back().starts_with(std::string("{\"type\":\"outcome\",") + c.record))
            << r.lines.back();
    }
    const Run r = run("", {"--steps", "40", "--every", "0"}, "G01");
    EXPECT_TRUE(anyEvent(r, 8, 38, "RADIO01.WAV"));
    // The action's param picks the slot: the primary goal fills slot 0 in both lists, while the
    // tank's goal is required in slot 1 and not done. The mission still counts as a success.
    EXPECT_NE(r.lines.back().find("\"goalsRequired\":[1,1,0,0],\"goalsDone\":[1,0,0,0]"),
              std::string::npos)
        << r.lines.back();
}

TEST_F(Combat, DogfightWithMissilesFiredDecoyedAndHitting) {
    MissionWriter m = inTheAir();
    // Two fighters coming head-on, 1800 and 2200 wu ahead.
    for (int32_t z : {21800, 22200}) {
        // The offset puts the first fighter at x 32768 and the second at 32868, so they do not fly
        // in one line behind each other.
        auto& o = m.add("MIG29", 32768 + (z - 21800) / 4, yField(1500), z, 0, 4);
        o.heading = 128;
        o.mobile = 1;
        o.skill = 3;
    }
    writeData({{"D01", m}});
    std::string script =
        "1 press 2       # heat seekers\n"
        "2 press Enter   # nearest enemy as the target\n"
        "20 hold Space\n"
        "30 release Space\n"
        "200 press Enter\n"
        "220 hold Space\n"
        "230 release Space\n";
    // This adds 45 presses spread over the fight, as the step of an enemy shot is not known
    // beforehand. They are appended after the lines for steps 220 and 230, so the script is not in
    // step order.
    for (int s = 100; s <= 1200; s += 25)
        script += std::to_string(s) + " press C\n";
    const Run r = run(script, {"--steps", "1500", "--every", "5"}, "D01");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto s = states(r.lines);
    const auto missiles = missilesOf(s);
    const bool playerFired = std::any_of(missiles.begin(), missiles.end(),
                                         [](const Missile& x) { return x.owner == 0; });
    // An owner above 0 is one of the fighters, and target 0 means the shot is aimed at the player.
    const bool enemyFired = std::any_of(missiles.begin(), missiles.end(), [](const Missile& x) {
        return x.owner > 0 && x.target == 0;
    });
    EXPECT_TRUE(playerFired);
    ASSERT_TRUE(enemyFired) << "the computer fighters fire at the player";
    EXPECT_TRUE(hasNotice(r.lines, "MISSILE LAUNCH! (G: countermeasures)"));
    EXPECT_TRUE(std::any_of(s.begin(), s.end(),
                            [](const StateView& v) { return v.field("countermeasures") > 0; }));
    EXPECT_TRUE(hasNotice(r.lines, "The missile lost its target!"));
    EXPECT_GE(outcome(r, "airKills"), 1);
    EXPECT_GE(outcome(r, "enemyAircraftDestroyed"), 1);
    EXPECT_GE(outcome(r, "missilesFired"), 1);
}

TEST_F(Combat, MissileSiteEngagesThePlayer) {
    MissionWriter m;
    m.add("VTR", 32768, yField(800), 20000, 0, 2).id = 1;
    // With the player as unit 0, the site becomes unit 1 and the launcher unit 2, whatever their
    // ids say. The site's fields are filled in before the launcher is added, so its reference is
    // not used across another add.
    auto& site = m.add("SA2SITE", 32768, -1, 21200, 1, 4);
    site.subtype = 2;
    site.id = 10;
    auto& launcher = m.add("SA2", 32868, -1, 21200, 1, 4);
    launcher.subtype = 1;
    launcher.id = 11;
    writeData({{"S01", m}});
    const Run r = run("", {"--steps", "600", "--every", "1"}, "S01");
    ASSERT_EQ(r.code, 0) << r.err;
    // One launcher: one shot, as its reload takes 4800 steps.
    int launches = 0;
    // With no launch notice this stays -1, a step no event carries, and the two event checks below
    // fail as well.
    int64_t launchStep = -1;
    for (const std::string& l : r.lines) {
        if (l.starts_with("{\"type\":\"notice\"") &&
            l.find("MISSILE LAUNCH! (G: countermeasures)") != std::string::npos) {
            ++launches;
            launchStep = static_cast<int64_t>(number(l, "step"));
        }
    }
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(anyEvent(r, launchStep, 16, ""));
    EXPECT_TRUE(anyEvent(r, launchStep, 6, ""));
    EXPECT_EQ(outcome(r, "missilesFired"), 0) << "the site's shots are not the player's";
    const auto missiles = missilesOf(states(r.lines));
    ASSERT_FALSE(missiles.empty()) << "the site's missile must leave the ground";
    for (const Missile& x : missiles) {
        EXPECT_EQ(x.weapon, 4);
        EXPECT_EQ(x.owner, 2) << "the launcher fires, not the site";
        // A missile in flight may drop its target, so -1 is accepted beside the player; any other
        // unit would be a wrong target.
        EXPECT_TRUE(x.target == 0 || x.target == -1);
    }
}

TEST_F(Combat, ComputerFlightTaxisTakesOffAndFliesItsRoute) {
    MissionWriter m = onRunway();
    const struct {
        int32_t x;
        uint8_t slot;
    } flight[] = {{20000, 0}, {19980, 1}};
    // The two aircraft become units 2 and 3 after the player and the runway. They share group 7,
    // with slot 0 leading and slot 1 as its wingman, 20 wu to the side.
    for (const auto& f : flight) {
        auto& o = m.add("F16", f.x, -1, 20000, 0, 2);
        o.group = 7;
        o.wingSlot = f.slot;
        o.mobile = 1;
        o.taxiNetwork = 0;
        o.route = 0;
    }
    using datakit::toFixed;
    // Release the wingman, then the runway start heading along +z.
    m.taxiNetworks = {
        {{toFixed(20000), toFixed(20010), 2, 0}, {toFixed(20000), toFixed(20030), 1, 0}}};
    // The leader starts at z 20000, so both points lie well ahead of it, at a height of 400 wu.
    m.routes = {{{toFixed(20000), toFixed(400), toFixed(26000), 6, 0},
                 {toFixed(26000), toFixed(400), toFixed(26000), 0, 0}}};
    // These goals name the flight by its group number, 7, and not by an object id, which is why
    // the aircraft are given none.
    m.goals = {goalRecord(0, 1, 7, 3, 1), goalRecord(0, 2, 7, 3, 2)};
    writeData({{"T01", m}});

    const Run r = run("", {"--steps", "4000", "--every", "20"}, "T01");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto s = states(r.lines);
    ASSERT_FALSE(s.empty());
    constexpr size_t kLeader = 2, kWingman = 3;
    // The leader's states in the order they first appear.
    std::vector<int> order;
    for (const StateView& v : s) {
        const int state = static_cast<int>(v.unit(kLeader, "aiState"));
        // Repeats in a row are dropped, so 1, 1, 2, 2, 3 becomes 1, 2, 3. States are sampled every
        // 20 steps, so a shorter one could be missed.
        if (order.empty() || order.back() != state)
            order.push_back(state);
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], 1) << "taxi";
    EXPECT_EQ(order[1], 2) << "takeoff";
    EXPECT_EQ(order[2], 3) << "route";
    EXPECT_EQ(s.back().unit(kLeader, "onGround"), 0);
    EXPECT_EQ(s.back().unit(kLeader, "airborneMark"), 1);
    EXPECT_EQ(s.front().unit(kWingman, "aiState"), 0) << "waits for the release node";
    EXPECT_EQ(s.back().unit(kWingman, "onGround"), 0);
    EXPECT_EQ(s.back().unit(kWingman, "aiState"), 4) << "in formation on its leader";
    EXPECT_GT(s.back().unit(kLeader, "z"), 20100) << "along the route";
    EXPECT_GE(noticeStep(r.lines, "SECONDARY OBJECTIVE COMPLETED"), 1);
}

}  // namespace

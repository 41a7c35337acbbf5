/*
 * Checks what happens between the end of a mission and the next briefing: the outcome is booked
 * into the pilot's career and the all-time statistics, the pilot moves on through the campaigns,
 * and medals and text screens are drawn up from the roster. The helpers build a roster with one
 * pilot and a fixed outcome, which the tests then alter for their edge cases. recordResult and
 * continueCampaign both work on a Roster and a DebriefState, but they are tested apart, so the
 * campaign tests set the success flag by hand. The screen functions are checked through the texts
 * and positions they return.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "frontend/debriefing.h"
#include "frontend/front_end.h"

namespace {

using vtr::ContinueScreen;
using vtr::DebriefState;
using vtr::MissionSelection;
using vtr::Roster;
using Campaigns = std::vector<std::vector<vtr::MissionEntry>>;

// Each campaign gets n default-made entries, so the tests that use this depend on mission counts
// alone: {8, 7} gives mission indexes 0 to 7 and 0 to 6.
Campaigns campaignsOfSizes(std::vector<size_t> sizes) {
    Campaigns c;
    for (const size_t n : sizes)
        c.emplace_back(n);
    return c;
}

// The five campaigns of the legacy mission file.
const Campaigns kFive = campaignsOfSizes({8, 7, 8, 8, 5});

// Campaign and mission count from 0, so (1, 4) is shown as campaign 2, mission 5. The pilot sits
// in slot 2 and the other slots stay empty, which lets a test point currentPilot at an empty one.
Roster rosterWithPilot(int32_t campaign, int32_t mission, int32_t score = 0) {
    Roster r;
    r.currentPilot = 2;
    r.slots[2].campaign = campaign;
    r.slots[2].mission = mission;
    r.slots[2].name = "TOP GUN";
    r.slots[2].highestCampaign = campaign;
    r.slots[2].career[vtr::kCareerScore] = score;
    return r;
}

sim::MissionOutcome sampleOutcome() {
    sim::MissionOutcome o;
    o.success = 1;
    o.landed = 1;
    o.airKills = 3;
    o.groundKills = 2;
    o.enemyAircraftDestroyed = 5;
    o.enemyGroundDestroyed = 4;
    o.missilesFired = 6;
    // The fraction is cut off, not rounded: 754 whole seconds are 12 minutes and 34 seconds, and
    // the career gains 12 minutes.
    o.missionTime = 754.9f;  // 12:34
    o.score = 5600;
    // Rounds fired and hits, missiles fired and hits, then JDAMs fired and targets destroyed; the
    // career keeps them in this order as its last six entries.
    o.weaponCounters = {400, 120, 6, 4, 2, 1};
    // The first three entries are the primary, secondary and bonus goals. Three bonus goals done
    // against one required test that the screen caps the count, and the 0 for secondary goals that
    // it leaves their line out.
    o.goalsRequired = {2, 0, 1, 0};
    o.goalsDone = {2, 0, 3, 0};
    return o;
}

// The second campaign has seven missions and the fifth has five, so (1, 7) and (4, 5) lie just
// past their ends and score 0. Negative indexes give the first mission's 3700.
TEST(Debriefing, PassScoresAndRanks) {
    const struct {
        int32_t campaign, mission, score;
    } passes[] = {{0, 0, 3700}, {0, 7, 8000}, {1, 7, 0}, {2, 2, 9700},  {3, 5, 2300},
                  {4, 4, 6000}, {4, 5, 0},    {9, 9, 0}, {3, 20, 5000}, {-1, -1, 3700}};
    for (const auto& c : passes)
        EXPECT_EQ(vtr::passScore(c.campaign, c.mission), c.score) << c.campaign << "/" << c.mission;

    // Most limits are tried from both sides, as a rank starts exactly at its score: 14999 is still
    // a lieutenant, 15000 a captain.
    const struct {
        int32_t score;
        const char* rank;
    } ranks[] = {{INT32_MIN, "1ST LIEUTENANT"},
                 {0, "1ST LIEUTENANT"},
                 {14999, "1ST LIEUTENANT"},
                 {15000, "CAPTAIN"},
                 {29999, "CAPTAIN"},
                 {30000, "MAJOR"},
                 {55000, "LIEUTENANT COLONEL"},
                 {99999, "LIEUTENANT COLONEL"},
                 {100000, "COLONEL"},
                 {159999, "COLONEL"},
                 {160000, "BRIGADIER GENERAL"},
                 {INT32_MAX, "BRIGADIER GENERAL"}};
    for (const auto& c : ranks)
        EXPECT_STREQ(vtr::rankName(c.score), c.rank) << c.score;
}

TEST(Debriefing, CampaignMissionAddsToTheCareer) {
    Roster r = rosterWithPilot(0, 1);
    DebriefState state;
    const sim::MissionOutcome o = sampleOutcome();
    vtr::recordResult(r, {true, 0, 1}, o, state);
    EXPECT_EQ(state.result.score, 5600);
    EXPECT_EQ(state.passFlag, 1);  // exactly the pass score of campaign 1, mission 2
    // In order: score, air kills, ground kills, crashes, ejections, landings, whole minutes, then
    // the six weapon counters.
    EXPECT_EQ(r.slots[2].career,
              (std::array<int32_t, 13>{5600, 3, 2, 0, 0, 1, 12, 400, 120, 6, 4, 2, 1}));
    // Unlike the career's whole minutes, the all-time hours keep their fraction.
    EXPECT_EQ(r.stats, (vtr::AllTimeStats{5, 0, 1, 1, 6, 754.9f / 3600.0}));

    sim::MissionOutcome low = o;
    low.score = 5599;
    low.success = 0;
    low.failed = 1;
    low.crashed = 1;
    low.ejected = 1;
    low.landed = 0;
    // The same roster and state are used again, so the sums must grow (5600 + 5599 = 11199) and
    // the pass flag left at 1 by the first call must be cleared.
    vtr::recordResult(r, {true, 0, 1}, low, state);
    EXPECT_EQ(state.passFlag, 0);
    EXPECT_EQ(r.slots[2].career[vtr::kCareerScore], 11199);
    EXPECT_EQ(r.slots[2].career[vtr::kCareerCrashes], 1);
    EXPECT_EQ(r.slots[2].career[vtr::kCareerEjections], 1);
    // Still 1 from the first mission, since this one ended without a landing.
    EXPECT_EQ(r.slots[2].career[vtr::kCareerLandings], 1);
    EXPECT_EQ(r.stats.missionsFlown, 2);
    EXPECT_EQ(r.stats.missionsWon, 1);
    EXPECT_EQ(r.stats.crashes, 1);
    EXPECT_EQ(r.stats.kills, 10);
}

TEST(Debriefing, QuickMissionsAndMissingPilotsTouchOnlyWhatTheyMay) {
    const sim::MissionOutcome o = sampleOutcome();
    {
        // A quick mission: landings, ejections, crashes and minutes only; no pass flag.
        Roster r = rosterWithPilot(1, 3);
        DebriefState state;
        // Set beforehand so that a flag left over from an earlier mission would show.
        state.passFlag = 1;
        vtr::recordResult(r, {true, -1, 0}, o, state);
        EXPECT_EQ(state.passFlag, 0);
        EXPECT_EQ(r.slots[2].career,
                  (std::array<int32_t, 13>{0, 0, 0, 0, 0, 1, 12, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(r.stats.missionsFlown, 1);
        EXPECT_EQ(r.stats.kills, 5);
        EXPECT_EQ(state.result.score, 5600);  // shown, not added
    }
    // Slot 5 is one that rosterWithPilot leaves empty.
    for (const int32_t current : {-1, 5}) {
        // No current pilot, or an empty current slot: a scratch career takes the mission.
        Roster r = rosterWithPilot(1, 3);
        r.currentPilot = current;
        const Roster before = r;
        DebriefState state;
        vtr::recordResult(r, {true, 1, 3}, o, state);
        // Just the slots are compared, because the all-time statistics do count the mission even
        // without a pilot.
        EXPECT_EQ(r.slots, before.slots);
        EXPECT_EQ(r.stats.missionsFlown, 1);
    }
    {
        // Counters at their ends stay there.
        Roster r = rosterWithPilot(0, 0, INT32_MAX - 10);
        // With 10 left to the limit, adding 5600 would overflow; the counters have to stop at
        // INT32_MAX instead of wrapping to a negative value.
        r.stats.kills = INT32_MAX;
        sim::MissionOutcome big = o;
        // A time that is not a number must count as 0. Converting it to an integer is undefined,
        // and once added to the hours it would spoil every later sum.
        big.missionTime = std::numeric_limits<float>::quiet_NaN();
        DebriefState state;
        vtr::recordResult(r, {true, 0, 0}, big, state);
        EXPECT_EQ(r.slots[2].career[vtr::kCareerScore], INT32_MAX);
        EXPECT_EQ(r.slots[2].career[vtr::kCareerFlightMinutes], 0);
        EXPECT_EQ(r.stats.kills, INT32_MAX);
        EXPECT_EQ(r.stats.hoursFlown, 0.0);
    }
}

TEST(Debriefing, ContinueMovesThroughTheCampaigns) {
    struct Case {
        const char* what;
        int32_t campaign, mission, score;
        bool success;
        Campaigns campaigns;
        ContinueScreen next;
        int32_t nextIndex;  // the selected mission afterwards (-1: none)
        // The pilot's place after the step; a pilot who has finished has campaign -1 and mission
        // 0.
        int32_t pilotCampaign, pilotMission;
        bool finished;
        // Completing a campaign raises this to its index plus one, so completing the fifth, index
        // 4, gives 5, one past the last index.
        int32_t highest;
        std::vector<std::string> videos;
    };
    // The fifth campaign opens only if the file has one and the score reaches 175000. The cases at
    // 174999 and with a file of four campaigns each break one of these conditions, and the pilot
    // then finishes after campaign 4.
    const Case cases[] = {
        {"failed: the same briefing",
         1,
         3,
         0,
         false,
         kFive,
         ContinueScreen::Briefing,
         3,
         1,
         3,
         false,
         1,
         {}},
        {"won: the next mission",
         1,
         3,
         0,
         true,
         kFive,
         ContinueScreen::Briefing,
         4,
         1,
         4,
         false,
         1,
         {}},
        {"campaign 1 completed",
         0,
         7,
         0,
         true,
         kFive,
         ContinueScreen::MedalScreen,
         -1,
         1,
         0,
         false,
         1,
         {"HAIR.KDV"}},
        {"campaign 2 of seven missions completed",
         1,
         6,
         0,
         true,
         kFive,
         ContinueScreen::MedalScreen,
         -1,
         2,
         0,
         false,
         2,
         {"HFLY.KDV"}},
        {"campaign 4 with 175000 opens campaign 5",
         3,
         7,
         175000,
         true,
         kFive,
         ContinueScreen::MedalScreen,
         -1,
         4,
         0,
         false,
         4,
         {"HAFC.KDV", "HEND.KDV"}},
        {"campaign 4 with 174999 finishes",
         3,
         7,
         174999,
         true,
         kFive,
         ContinueScreen::MedalScreen,
         -1,
         -1,
         0,
         true,
         4,
         {"HAFC.KDV", "HEND.KDV"}},
        {"campaign 4 of a file of four finishes",
         3,
         7,
         200000,
         true,
         campaignsOfSizes({8, 7, 8, 8}),
         ContinueScreen::MedalScreen,
         -1,
         -1,
         0,
         true,
         4,
         {"HAFC.KDV", "HEND.KDV"}},
        {"campaign 5 completed",
         4,
         4,
         200000,
         true,
         kFive,
         ContinueScreen::MedalScreen,
         -1,
         -1,
         0,
         true,
         5,
         {"HPRES.KDV", "HSECRET.KDV"}},
    };
    for (const Case& c : cases) {
        Roster r = rosterWithPilot(c.campaign, c.mission, c.score);
        DebriefState state;
        // recordResult is not run here, so the success flag that continueCampaign reads is set
        // directly.
        state.result.success = c.success ? 1 : 0;
        const vtr::ContinueStep step =
            vtr::continueCampaign(r, {true, c.campaign, c.mission}, state, c.campaigns);
        EXPECT_EQ(step.next, c.next) << c.what;
        EXPECT_EQ(step.selection.selected, c.nextIndex >= 0) << c.what;
        if (c.nextIndex >= 0) {
            EXPECT_EQ(step.selection.campaign, c.campaign) << c.what;
            EXPECT_EQ(step.selection.index, c.nextIndex) << c.what;
        }
        // A failed mission leaves the pilot where he was, so there is nothing to save.
        EXPECT_EQ(step.saveRoster, c.success) << c.what;
        const vtr::PilotSlot& p = r.slots[2];
        EXPECT_EQ(p.campaign, c.pilotCampaign) << c.what;
        EXPECT_EQ(p.mission, c.pilotMission) << c.what;
        EXPECT_EQ(p.finished, c.finished) << c.what;
        EXPECT_EQ(p.highestCampaign, c.highest) << c.what;
        EXPECT_EQ(step.videos, c.videos) << c.what;
    }

    // With nothing selected the way leads to the main menu, and a quick mission (campaign -1)
    // returns to its own briefing even when won. The roster is compared after both calls, so
    // neither may touch it.
    Roster r = rosterWithPilot(0, 0);
    const Roster before = r;
    DebriefState state;
    state.result.success = 1;
    EXPECT_EQ(vtr::continueCampaign(r, {}, state, kFive).next, ContinueScreen::MainMenu);
    const vtr::ContinueStep quick = vtr::continueCampaign(r, {true, -1, 4}, state, kFive);
    EXPECT_EQ(quick.next, ContinueScreen::Briefing);
    EXPECT_EQ(quick.selection.index, 4);
    EXPECT_FALSE(quick.saveRoster);
    EXPECT_EQ(r, before);

    // A replayed lower campaign does not lower the highest campaign reached.
    Roster veteran = rosterWithPilot(0, 7);
    veteran.slots[2].highestCampaign = 3;
    // The state still holds the success set above. The pilot moves to campaign index 1, while the
    // highest stays at 3.
    vtr::continueCampaign(veteran, {true, 0, 7}, state, kFive);
    EXPECT_EQ(veteran.slots[2].highestCampaign, 3);
    EXPECT_EQ(veteran.slots[2].campaign, 1);
}

// A medal is earned when its index is below highestCampaign, so 2 gives medals 0 and 1.
TEST(Debriefing, MedalsOfThePilot) {
    Roster r = rosterWithPilot(2, 0);  // highestCampaign 2
    const auto list = vtr::medalList(r);
    EXPECT_STREQ(list[0].name, "AIR MEDAL");
    EXPECT_STREQ(list[4].citation, "FOR COMPLETION OF CAMPAIGN 5");
    EXPECT_TRUE(list[0].earned);
    EXPECT_TRUE(list[1].earned);
    EXPECT_FALSE(list[2].earned);

    // Medal 0 covers x 118 to 203 and y 103 to 286 with both ends included, so x 204 misses. The
    // points (450, 150) and (280, 310) belong to medals 3 and 4, which count as a miss until they
    // are earned.
    const struct {
        int x, y, medal;
    } points[] = {{118, 103, 0},  {203, 286, 0},  {204, 103, -1}, {224, 200, 1},
                  {331, 103, -1}, {450, 150, -1}, {280, 310, -1}, {0, 0, -1}};
    for (const auto& p : points)
        EXPECT_EQ(vtr::medalUnderMouse(r, p.x, p.y), p.medal) << p.x << "," << p.y;

    r.slots[2].highestCampaign = 5;
    EXPECT_EQ(vtr::medalUnderMouse(r, 280, 310), 4);  // the ribbon
    EXPECT_EQ(vtr::medalUnderMouse(r, 437 + 85, 103 + 183), 3);
    // Slot 2 still holds all five campaigns, but without a current pilot no medal may count as
    // earned.
    r.currentPilot = -1;
    for (const auto& m : vtr::medalList(r))
        EXPECT_FALSE(m.earned);
}

// Folds each text into its y and its words, as in "84 ~3MISSION COMPLETE", so that a whole screen
// compares as one list. The x is the same for the whole column and is checked here against the
// caller's value.
std::vector<std::string> lines(const std::vector<vtr::ScreenText>& texts, int x) {
    std::vector<std::string> out;
    for (const vtr::ScreenText& t : texts) {
        EXPECT_EQ(t.x, x) << t.text;
        out.push_back(std::to_string(t.y) + " " + t.text);
    }
    return out;
}

TEST(Debriefing, DebriefingScreenTexts) {
    sim::MissionOutcome o = sampleOutcome();
    // A tilde and one digit form a code in front of the text, so "~25600" is the code ~2 followed
    // by the score 5600.
    EXPECT_EQ(lines(vtr::debriefingTexts(o), 66),
              (std::vector<std::string>{
                  "84 ~3MISSION COMPLETE", "103 ~2  5 ENEMY AIR KILLS,  3 BY YOU",
                  "116 ~2  4 ENEMY GROUND KILLS,  2 BY YOU", "129 ~2  6 MISSILES FIRED",
                  "148 ~1MISSION GOALS", "161 ~2PRIMARY: 2 OF 2", "174 ~2BONUS: 1 OF 1",
                  "187 ~1SCORE: ~25600", "200 ~1FLIGHT TIME: ~212:34"}));
    o = sim::MissionOutcome{};
    o.failed = 1;
    o.crashed = 1;
    o.ejected = 1;
    // Cut to 0:59; rounding would show 1:00.
    o.missionTime = 59.5f;
    EXPECT_EQ(lines(vtr::debriefingTexts(o), 66),
              (std::vector<std::string>{
                  "84 ~4MISSION FAILED", "103 ~2  0 ENEMY AIR KILLS,  0 BY YOU",
                  "116 ~2  0 ENEMY GROUND KILLS,  0 BY YOU", "129 ~2  0 MISSILES FIRED",
                  "148 ~1MISSION GOALS", "161 ~4AIRCRAFT LOST", "174 ~4EJECTED", "187 ~1SCORE: ~20",
                  "200 ~1FLIGHT TIME: ~20:59"}));
    o = sim::MissionOutcome{};
    o.aborted = 1;
    o.goalsRequired = {0, 3, 0, 0};
    o.goalsDone = {0, 1, 0, 0};
    const auto aborted = lines(vtr::debriefingTexts(o), 66);
    EXPECT_EQ(aborted[0], "84 ~4MISSION ABORTED");
    // Index 5 is the first line under the goals heading. No primary goals are required, so the
    // secondary line moves up into their place.
    EXPECT_EQ(aborted[5], "161 ~2SECONDARY: 1 OF 3");
    // With a recording of the flight, a hint closes the texts a line apart.
    const auto offered = lines(vtr::debriefingTexts(o, true), 66);
    ASSERT_EQ(offered.size(), aborted.size() + 1);
    EXPECT_EQ(offered.back(), "213 ~1PRESS R ~2TO REPLAY THE FLIGHT");
}

TEST(Debriefing, PilotStatisticsTexts) {
    Roster r = rosterWithPilot(1, 4, 31000);
    // Chosen for the arithmetic: 185 minutes are 3:05, 333 hits of 1000 rounds give 33%, and no
    // missiles fired must give 0% and not a division by zero.
    r.slots[2].career = {31000, 12, 7, 2, 1, 9, 185, 1000, 333, 0, 0, 4, 3};
    std::vector<std::string> all;
    for (const vtr::ScreenText& t : vtr::pilotStatisticsTexts(r))
        all.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
    EXPECT_EQ(all, (std::vector<std::string>{
                       "92,100 ~1CALLSIGN: ~2TOP GUN", "400,100 ~1SCORE: ~231000",
                       "92,120 ~1RANK: ~2MAJOR", "92,140 ~2CAMPAIGN 2  MISSION 5",
                       "92,180 ~1KILLS: ~212", "92,200 ~1CRASHES: ~22", "92,220 ~1EJECTIONS: ~21",
                       "92,240 ~1LANDINGS: ~29", "92,260 ~1SERVICE HOURS: ~23:05",
                       "92,296 ~1BULLETS - FIRED: ~21000  ~1HIT: ~2333  -  33%",
                       "92,320 ~1MISSILES - FIRED: ~20  ~1HIT: ~20  -  0%",
                       "92,344 ~1JDAMS FIRED: ~24  ~1TARGETS DESTROYED: ~23"}));

    r.currentPilot = -1;
    const auto none = vtr::pilotStatisticsTexts(r);
    // The lines after the rank move up by one, so index 9 is the missiles here but the bullets
    // further down, where there is a pilot again.
    ASSERT_EQ(none.size(), 11u);  // no campaign line without a pilot
    EXPECT_EQ(none[0].text, "~1CALLSIGN: ~2");
    EXPECT_EQ(none[2].text, "~1RANK: ~21ST LIEUTENANT");
    EXPECT_EQ(none[9].text, "~1MISSILES - FIRED: ~20  ~1HIT: ~20  -  0%");

    // Values a damaged file may hold do not overflow the percentage.
    r = rosterWithPilot(0, 0);
    r.slots[2].career[vtr::kCareerGunRoundsFired] = 1;
    r.slots[2].career[vtr::kCareerGunHits] = INT32_MAX;
    // One round fired and 2147483647 hits would be 214748364700%, which does not fit 32 bits, so
    // the figure stops at INT32_MAX.
    EXPECT_EQ(vtr::pilotStatisticsTexts(r)[9].text,
              "~1BULLETS - FIRED: ~21  ~1HIT: ~22147483647  -  2147483647%");
}

}  // namespace

/*
 * Turns the outcome of a flown mission into roster changes, a choice of the next screen, and the
 * text lines of the debriefing and the pilot's statistics. recordResult has to run before
 * continueCampaign, which reads the outcome stored in DebriefState and the career score that was
 * just raised. Both change the roster in memory only; continueCampaign asks for a save through
 * saveRoster. Medals are not stored one by one: medalList derives them from highestCampaign, which
 * continueCampaign raises when a campaign is completed.
 */
#include "frontend/debriefing.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "frontend/front_end.h"

namespace vtr {

namespace {

// Rows are campaigns and columns are missions, both counted from 0. An entry of 0 is passed by any
// score that is not negative.
constexpr std::array<std::array<int32_t, 8>, 5> kPassScores = {{
    {3700, 5600, 6000, 4000, 7200, 4500, 5900, 8000},
    {4100, 6800, 4800, 7000, 4100, 7200, 6700, 0},
    {4800, 6500, 9700, 6300, 5300, 5600, 6400, 9100},
    {7600, 3600, 7900, 2900, 7200, 2300, 4600, 5000},
    {6700, 5300, 3500, 4800, 6000, 0, 0, 0},
}};

struct Rank {
    int32_t threshold;
    const char* name;
};
// The thresholds must stay in falling order, because rankName takes the first one the score
// reaches: 54999 gives MAJOR, 55000 gives LIEUTENANT COLONEL.
constexpr std::array<Rank, 6> kRanks = {{
    {160000, "BRIGADIER GENERAL"},
    {100000, "COLONEL"},
    {55000, "LIEUTENANT COLONEL"},
    {30000, "MAJOR"},
    {15000, "CAPTAIN"},
    {0, "1ST LIEUTENANT"},
}};

// Campaign 5 is open only to pilots whose career score exceeds this.
constexpr int32_t kSecretCampaignScore = 174999;

// Whole seconds of a mission time; a time that is no number counts as none.
int64_t wholeSeconds(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // The cap comes before the conversion because casting a double beyond the int64_t range is
    // undefined behaviour.
    return static_cast<int64_t>(std::min(static_cast<double>(seconds), 1e12));
}

// Declared separately so that the compiler can check arguments against the format string; GCC does
// not accept the attribute in this place on a definition.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string format(const char* fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0)
        return {};
    // vsnprintf returns the length the whole text would have had, which can exceed the buffer. The
    // limit cuts long text to 255 characters and avoids reading past the end.
    return std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

int32_t hitPercent(int32_t fired, int32_t hits) {
    if (fired == 0)
        return 0;
    // The product is taken in 64 bits because hits above about 21 million would overflow 32 when
    // multiplied by 100. The fraction is dropped: 2 hits from 3 fired give 66.
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{hits} * 100 / fired, INT32_MIN, INT32_MAX));
}

}  // namespace

// The position is the campaign index counted from 0, so entry 0 belongs to campaign 1. medalList
// and continueCampaign both index by it, and the last field becomes a video name once ".KDV" is
// added.
const std::array<MedalInfo, kMedalCount> kMedals = {{
    {"AIR MEDAL", "FOR COMPLETION OF CAMPAIGN 1", "HAIR"},
    {"FLYING CROSS", "FOR COMPLETION OF CAMPAIGN 2", "HFLY"},
    {"SILVER STAR", "FOR COMPLETION OF CAMPAIGN 3", "HSTAR"},
    {"AIR FORCE CROSS", "FOR COMPLETION OF CAMPAIGN 4", "HAFC"},
    {"PRESIDENT UNIT CITATION", "FOR COMPLETION OF CAMPAIGN 5", "HPRES"},
}};

// Must keep the order of kMedals, since medalUnderMouse uses one index for both tables.
const std::array<MedalPicture, kMedalCount> kMedalPictures = {{
    {0, 0, 86, 184, 118, 103},
    {191, 0, 86, 184, 224, 103},
    {381, 0, 86, 184, 331, 103},
    {571, 0, 86, 184, 437, 103},
    {761, 0, 86, 30, 277, 300},
}};

int32_t passScore(int32_t campaign, int32_t mission) {
    // Out-of-range numbers use the nearest row or column instead of reading outside the table:
    // campaign -1 counts as 0, mission 9 as 7.
    const size_t row = static_cast<size_t>(std::clamp<int32_t>(campaign, 0, 4));
    const size_t column = static_cast<size_t>(std::clamp<int32_t>(mission, 0, 7));
    return kPassScores[row][column];
}

const char* rankName(int32_t careerScore) {
    for (const Rank& rank : kRanks) {
        if (careerScore >= rank.threshold)
            return rank.name;
    }
    // Reached only by a negative score, which is below even the last threshold of 0.
    return kRanks.back().name;
}

std::array<MedalEntry, kMedalCount> medalList(const Roster& roster) {
    const PilotSlot* pilot = currentPilotSlot(roster);
    std::array<MedalEntry, kMedalCount> list{};
    for (size_t i = 0; i < kMedals.size(); ++i) {
        // highestCampaign is one more than the index of the furthest completed campaign, so a
        // value of 2 earns medals 0 and 1.
        const bool earned = pilot != nullptr && pilot->highestCampaign > static_cast<int32_t>(i);
        list[i] = {kMedals[i].name, kMedals[i].citation, earned};
    }
    return list;
}

void recordResult(Roster& roster, const MissionSelection& selection,
                  const sim::MissionOutcome& result, DebriefState& state) {
    state.result = result;
    // Without a current pilot the career changes go into this throwaway slot, while the all-time
    // statistics below are still updated.
    PilotSlot scratch;
    PilotSlot* pilot = currentPilotSlot(roster);
    std::array<int32_t, kCareerValueCount>& career = (pilot ? *pilot : scratch).career;

    const int64_t seconds = wholeSeconds(result.missionTime);
    if (result.landed)
        career[kCareerLandings] = addSaturated(career[kCareerLandings], 1);
    if (result.ejected)
        career[kCareerEjections] = addSaturated(career[kCareerEjections], 1);
    if (result.crashed)
        career[kCareerCrashes] = addSaturated(career[kCareerCrashes], 1);
    // Only full minutes are added and the rest is lost for each flight: 119 seconds count as 1.
    // The hoursFlown total below keeps the fraction.
    career[kCareerFlightMinutes] = addSaturated(career[kCareerFlightMinutes], seconds / 60);

    state.passFlag = 0;
    // Score, kills and weapon counters enter the career only for campaign missions; landings,
    // ejections, crashes and flight time above count for every mission.
    if (selection.isCampaignMission()) {
        career[kCareerScore] = addSaturated(career[kCareerScore], result.score);
        career[kCareerAirKills] = addSaturated(career[kCareerAirKills], result.airKills);
        career[kCareerGroundKills] = addSaturated(career[kCareerGroundKills], result.groundKills);
        for (size_t k = 0; k < result.weaponCounters.size(); ++k) {
            // The career values from kCareerGunRoundsFired onwards must follow the order of
            // weaponCounters, because they are paired by position.
            int32_t& value = career[kCareerGunRoundsFired + k];
            value = addSaturated(value, result.weaponCounters[k]);
        }
        // The flag depends on the score alone. continueCampaign does not read it and advances on
        // result.success.
        state.passFlag = result.score >= passScore(selection.campaign, selection.index) ? 1 : 0;
    }

    AllTimeStats& s = roster.stats;
    s.missionsFlown = addSaturated(s.missionsFlown, 1);
    if (result.success)
        s.missionsWon = addSaturated(s.missionsWon, 1);
    if (result.crashed)
        s.crashes = addSaturated(s.crashes, 1);
    // Widening the first operand makes the sum 64-bit, so two large kill counts cannot overflow
    // before addSaturated gets them.
    s.kills = addSaturated(s.kills, int64_t{result.airKills} + result.groundKills);
    s.missilesFired = addSaturated(s.missilesFired, result.missilesFired);
    // One NaN added here would turn the running total into NaN for good, so such times are
    // skipped.
    if (std::isfinite(result.missionTime) && result.missionTime > 0)
        s.hoursFlown += static_cast<double>(result.missionTime) / 3600.0;
}

ContinueStep continueCampaign(Roster& roster, const MissionSelection& selection,
                              const DebriefState& state,
                              const std::vector<std::vector<MissionEntry>>& campaigns) {
    ContinueStep step;
    step.selection = selection;
    if (!selection.selected) {
        step.next = ContinueScreen::MainMenu;
        return step;
    }
    const int32_t c = selection.campaign;
    // A failed mission, or a selection with a negative campaign, skips this block: the same
    // selection goes back to the briefing and no save is requested.
    if (c >= 0 && state.result.success) {
        // n is the index of the next mission. In a campaign of 8, index 6 gives 7 and play goes
        // on, while index 7 gives 8 and completes the campaign. A campaign outside the list has 0
        // missions and so counts as complete at once.
        const int64_t n = int64_t{selection.index} + 1;
        const int64_t missions =
            static_cast<size_t>(c) < campaigns.size()
                ? static_cast<int64_t>(campaigns[static_cast<size_t>(c)].size())
                : 0;
        PilotSlot* pilot = currentPilotSlot(roster);
        if (n >= missions) {
            if (pilot != nullptr) {
                pilot->mission = 0;
                int32_t next = c + 1;
                // Taking the maximum means that completing an earlier campaign again does not
                // remove medals already earned.
                pilot->highestCampaign = std::max(pilot->highestCampaign, next);
                // After campaign index 3, next is 4. A career score of 174999 leaves 4 playable
                // and finishes the pilot; 175000 makes it 5 and opens the last campaign, provided
                // that many campaigns are loaded.
                int64_t playable = pilot->career[kCareerScore] > kSecretCampaignScore ? 5 : 4;
                playable = std::min<int64_t>(playable, static_cast<int64_t>(campaigns.size()));
                if (next >= playable) {
                    pilot->finished = true;
                    // The negative value also makes pilotStatisticsTexts leave out the campaign
                    // line.
                    next = -1;
                }
                pilot->campaign = next;
            }
            // The test keeps the index inside kMedals. The medal video is queued ahead of any
            // ending video, so index 3 gives HAFC.KDV and then HEND.KDV, with or without a current
            // pilot.
            if (c < kMedalCount)
                step.videos.push_back(std::string(kMedals[static_cast<size_t>(c)].videoBaseName) +
                                      ".KDV");
            if (c == 3)
                step.videos.push_back("HEND.KDV");
            else if (c == 4)
                step.videos.push_back("HSECRET.KDV");
            step.saveRoster = true;
            step.selection = MissionSelection{};
            step.next = ContinueScreen::MedalScreen;
            return step;
        }
        // The selection to be briefed and the pilot's stored progress must move together, or a
        // reloaded roster would name a different mission.
        step.selection.index = static_cast<int32_t>(n);
        if (pilot != nullptr)
            pilot->mission = static_cast<int32_t>(n);
        step.saveRoster = true;
    }
    step.next = ContinueScreen::Briefing;
    return step;
}

std::vector<ScreenText> debriefingTexts(const sim::MissionOutcome& r, bool replayHint) {
    constexpr int x = 66;
    std::vector<ScreenText> texts;
    const char* title = r.success   ? "~3MISSION COMPLETE"
                        : r.aborted ? "~4MISSION ABORTED"
                                    : "~4MISSION FAILED";
    texts.push_back({x, 84, title});
    texts.push_back(
        {x, 103,
         format("~2%3d ENEMY AIR KILLS,  %d BY YOU", r.enemyAircraftDestroyed, r.airKills)});
    texts.push_back(
        {x, 116,
         format("~2%3d ENEMY GROUND KILLS,  %d BY YOU", r.enemyGroundDestroyed, r.groundKills)});
    texts.push_back({x, 129, format("~2%3d MISSILES FIRED", r.missilesFired)});
    texts.push_back({x, 148, "~1MISSION GOALS"});
    int y = 161;
    constexpr std::array<const char*, 3> sections = {"PRIMARY", "SECONDARY", "BONUS"};
    // From here on y is the next free line. A section that requires no goals is skipped and leaves
    // no gap.
    for (size_t s = 0; s < sections.size(); ++s) {
        const int32_t total = r.goalsRequired[s];
        if (total <= 0)
            continue;
        // Goals done beyond the requirement are not shown: 5 done of 3 reads "3 OF 3".
        texts.push_back(
            {x, y, format("~2%s: %d OF %d", sections[s], std::min(r.goalsDone[s], total), total)});
        y += 13;
    }
    if (r.crashed) {
        texts.push_back({x, y, "~4AIRCRAFT LOST"});
        y += 13;
    }
    if (r.ejected) {
        texts.push_back({x, y, "~4EJECTED"});
        y += 13;
    }
    texts.push_back({x, y, format("~1SCORE: ~2%d", r.score)});
    y += 13;
    const int64_t seconds = wholeSeconds(r.missionTime);
    // The seconds are padded to two digits, so 125 seconds read "2:05".
    texts.push_back({x, y,
                     format("~1FLIGHT TIME: ~2%lld:%02d", static_cast<long long>(seconds / 60),
                            static_cast<int>(seconds % 60))});
    if (replayHint)
        texts.push_back({x, y + 26, "~1PRESS R ~2TO REPLAY THE FLIGHT"});
    return texts;
}

std::vector<ScreenText> pilotStatisticsTexts(const Roster& roster) {
    const PilotSlot* pilot = currentPilotSlot(roster);
    // Stands in when there is no current pilot, so the statistics can still be laid out from a
    // default slot.
    const PilotSlot none;
    const PilotSlot& p = pilot ? *pilot : none;
    const std::array<int32_t, kCareerValueCount>& c = p.career;
    std::vector<ScreenText> texts;
    texts.push_back({92, 100, format("~1CALLSIGN: ~2%s", cleanPilotName(p.name).c_str())});
    texts.push_back({400, 100, format("~1SCORE: ~2%d", c[kCareerScore])});
    texts.push_back({92, 120, format("~1RANK: ~2%s", rankName(c[kCareerScore]))});
    if (pilot != nullptr && p.campaign >= 0) {
        // Stored numbers count from 0 and are shown from 1: campaign 0, mission 2 reads "CAMPAIGN
        // 1  MISSION 3". Widening before the addition avoids overflow at the largest int32_t.
        texts.push_back(
            {92, 140,
             format("~2CAMPAIGN %lld  MISSION %lld", static_cast<long long>(p.campaign) + 1,
                    static_cast<long long>(p.mission) + 1)});
    }
    texts.push_back({92, 180, format("~1KILLS: ~2%d", c[kCareerAirKills])});
    texts.push_back({92, 200, format("~1CRASHES: ~2%d", c[kCareerCrashes])});
    texts.push_back({92, 220, format("~1EJECTIONS: ~2%d", c[kCareerEjections])});
    texts.push_back({92, 240, format("~1LANDINGS: ~2%d", c[kCareerLandings])});
    // The career holds minutes, so 135 is shown as "2:15".
    texts.push_back({92, 260,
                     format("~1SERVICE HOURS: ~2%d:%02d", c[kCareerFlightMinutes] / 60,
                            c[kCareerFlightMinutes] % 60)});
    texts.push_back(
        {92, 296,
         format("~1BULLETS - FIRED: ~2%d  ~1HIT: ~2%d  -  %d%c", c[kCareerGunRoundsFired],
                c[kCareerGunHits], hitPercent(c[kCareerGunRoundsFired], c[kCareerGunHits]), '%')});
    texts.push_back({92, 320,
                     format("~1MISSILES - FIRED: ~2%d  ~1HIT: ~2%d  -  %d%c",
                            c[kCareerMissilesFired], c[kCareerMissileHits],
                            hitPercent(c[kCareerMissilesFired], c[kCareerMissileHits]), '%')});
    texts.push_back({92, 344,
                     format("~1JDAMS FIRED: ~2%d  ~1TARGETS DESTROYED: ~2%d",
                            c[kCareerJdamsDropped], c[kCareerJdamTargetsDestroyed])});
    return texts;
}

int medalUnderMouse(const Roster& roster, int x, int y) {
    const std::array<MedalEntry, kMedalCount> medals = medalList(roster);
    for (size_t i = 0; i < kMedalPictures.size(); ++i) {
        const MedalPicture& m = kMedalPictures[i];
        // Medals not yet earned do not react to the mouse. The right and bottom edges lie outside
        // the picture, and -1 means that no earned medal was hit.
        if (medals[i].earned && x >= m.screenX && x < m.screenX + m.width && y >= m.screenY &&
            y < m.screenY + m.height)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace vtr

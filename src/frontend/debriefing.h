// After a mission: the result added to the pilot's career and the all-time statistics, the
// pass scores, the move through the campaigns, the ranks and the medals, and the texts of the
// debriefing, pilot statistics and medal screens. The screens themselves draw these texts and
// switch screens; everything here works on the roster and plain values only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/roster.h"
#include "sim/goals.h"

namespace vtr {

struct MissionEntry;

inline constexpr int kMedalCount = 5;

// The mission chosen in the front end: none, a quick mission (campaign -1) or mission index of
// campaign campaign.
struct MissionSelection {
    bool selected = false;
    int32_t campaign = -1;
    int32_t index = 0;
    bool isCampaignMission() const { return selected && campaign >= 0; }
};

// What the front end keeps of the last mission until the next one ends.
struct DebriefState {
    sim::MissionOutcome result;
    // Set when the last campaign mission reached its pass score; handed once to the next
    // campaign flight.
    uint8_t passFlag = 0;
    // The flight's recording was written: the debriefing offers replaying it (on R).
    bool replayOffered = false;
};

// Minimum score of mission (0-based) of campaign (0-based); indexes past the table are held at
// its last row and column.
int32_t passScore(int32_t campaign, int32_t mission);

// The rank of a career score.
const char* rankName(int32_t careerScore);

struct MedalInfo {
    const char* name;
    const char* citation;
    const char* videoBaseName;
};
extern const std::array<MedalInfo, kMedalCount> kMedals;

struct MedalEntry {
    const char* name;
    const char* citation;
    bool earned;
};
// The five medals and whether the current pilot has earned each (none without a pilot).
std::array<MedalEntry, kMedalCount> medalList(const Roster& roster);

// Scores a finished mission: keeps the record in state, adds it to the current pilot's career
// (a quick mission only adds landings, ejections, crashes and flight minutes) and to the
// all-time statistics, and sets the pass flag. The caller then saves the roster and shows the
// debriefing screen (8) with no button hovered.
void recordResult(Roster& roster, const MissionSelection& selection,
                  const sim::MissionOutcome& result, DebriefState& state);

enum class ContinueScreen {
    MainMenu,     // screen 0
    MedalScreen,  // screen 12, its back action leading to the main menu
    Briefing,     // screen 4, for the mission in ContinueStep::selection
};

struct ContinueStep {
    ContinueScreen next = ContinueScreen::MainMenu;
    MissionSelection selection;       // the selected mission from now on (may be cleared)
    bool saveRoster = false;          // the roster changed and is to be written
    std::vector<std::string> videos;  // to append to the video queue, in order
};

// The debriefing's continue action: moves the current pilot on when a campaign mission was won
// and says where the front end goes next. campaigns are the mission file's campaign lists.
ContinueStep continueCampaign(Roster& roster, const MissionSelection& selection,
                              const DebriefState& state,
                              const std::vector<std::vector<MissionEntry>>& campaigns);

// A left-anchored text of a screen, with its colour codes.
struct ScreenText {
    int x = 0;
    int y = 0;
    std::string text;
};

// The texts of the debriefing screen (8) for a result; with replayHint, the line that says R
// replays the flight closes them.
std::vector<ScreenText> debriefingTexts(const sim::MissionOutcome& result, bool replayHint = false);

// The texts of the pilot statistics screen (7) for the current pilot (zeros without one).
std::vector<ScreenText> pilotStatisticsTexts(const Roster& roster);

// Where the medal screen (12) draws the pictures cut from "MSTRIP.PCX": medals 0..3 and the
// citation ribbon (4).
struct MedalPicture {
    int sourceX, sourceY, width, height;  // in MSTRIP.PCX
    int screenX, screenY;
};
extern const std::array<MedalPicture, kMedalCount> kMedalPictures;
// Centre of the name and citation lines of the medal under the mouse.
inline constexpr int kMedalNameX = 320, kMedalNameY = 340, kMedalCitationY = 358;

// The earned medal whose picture is under (x, y) (frame pixels), or -1.
int medalUnderMouse(const Roster& roster, int x, int y);

}  // namespace vtr

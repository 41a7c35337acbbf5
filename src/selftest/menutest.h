// The menu self-test picture run (--menutest): every screen drawn once with sample content,
// one 640 × 480 picture each and a list of what was drawn; and the flow test's pieces
// (--flowtest): a scripted mission outcome and the lines of its report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/goals.h"

namespace vtr {

class Frame640;
struct FrontEnd;

inline constexpr const char* kMenuTestReportName = "menutest.txt";
inline constexpr const char* kFlowTestReportName = "flowtest.txt";
// The flow test keeps its pilots apart from the player's.
inline constexpr const char* kFlowTestSaveName = "flowtest.sav";
// Pictures 0..12 are the screens, 13 the loading picture, 14 the CONTROLS screen.
inline constexpr int kMenuTestPictures = 15;
inline constexpr int kMenuTestLoading = 13;
inline constexpr int kMenuTestControls = 14;

struct MenuTestShot {
    int number = 0;
    std::string name;
    std::string picture;
    std::string file;
};

// "menutest_%02d.bmp"
std::string menuTestFileName(int number);
// Shows picture number on the front end with sample content: a pilot who has earned every
// medal, the first quick mission selected, a won mission on the debriefing. The roster is
// replaced and the front end no longer saves.
void prepareMenuTestPicture(FrontEnd& fe, int number);
// Draws picture number into the frame.
void drawMenuTestPicture(FrontEnd& fe, Frame640& frame, int number);
MenuTestShot menuTestShot(int number);
// "NN name picture file" per line.
std::string menuTestReport(const std::vector<MenuTestShot>& shots);

// The frame as a 32-bit BMP file.
std::vector<uint8_t> frameBmp(const Frame640& frame);

// The flow test's outcome: the flown record with every goal done, two air kills and a
// landing, so that the mission passes.
sim::MissionOutcome flowTestOutcome(const sim::MissionOutcome& flown);

}  // namespace vtr

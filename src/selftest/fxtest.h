// The effects self-test run (--fxtest [MISSION]): a missile's smoke trail seen from beside and
// from behind, then one unit of each category (aircraft, ground unit, structure, and a structure
// at sea level as a ship) destroyed in front of a fixed camera, pictured at a few moments of its
// effects, with a list of the effect kinds and particle counts of every picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vtr {

class SelfTestFlight;

inline constexpr const char* kFxTestReportName = "fxtest.txt";
inline constexpr int kFxTestLeadSteps = 40;
// Steps after each destruction at which a picture is taken.
inline constexpr int kFxTestMoments[] = {3, 30, 120, 400};

struct FxTestShot {
    std::string file;
    std::string what;  // "trail from beside" / "from behind", or the subject and unit name
    int step = 0;      // steps since the missile's launch or the destruction
    std::string counts;
};

// "fxtest_%02d.bmp"
std::string fxTestFileName(int number);

// Runs on the started mission. capture draws the frame from the camera as placed and saves it;
// a picture that cannot be saved is left out.
std::vector<FxTestShot> takeFxTestShots(SelfTestFlight& session,
                                        const std::function<bool(const std::string&)>& capture);

// The effect models present, then one line per picture.
std::string fxTestReport(const SelfTestFlight& session, const std::vector<FxTestShot>& shots);

}  // namespace vtr

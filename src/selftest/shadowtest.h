// The shadow self-test run (--shadowtest [MISSION]): the player's aircraft, lifted a little off
// the ground, and a ground unit pictured from straight above under four suns, each picture
// drawn once with its projected shadow and once without; the pixels the shadow darkens must lie
// on the side away from the sun.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/vec.h"

namespace vtr {

class SelfTestFlight;

inline constexpr const char* kShadowTestReportName = "shadowtest.txt";
inline constexpr int kShadowTestSuns = 4;
inline constexpr double kShadowTestAzimuthsDeg[kShadowTestSuns] = {45, 135, 225, 315};
// The elevation of the time-of-day presets' sun.
inline constexpr double kShadowTestElevationDeg = 35.26;
inline constexpr double kShadowTestLiftMetres = 8;  // the aircraft above its ground
// The camera above the subject's ground: the aircraft, a ground unit, a structure.
inline constexpr double kShadowTestCameraMetres[3] = {60, 24, 90};

// What the back buffer reads: B, G, R, A bytes, bottom row first.
struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
    bool valid() const {
        return width > 0 && height > 0 &&
               bgra.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
};

// Where the subject's ground point lies on the picture and which way its shadow must fall, in
// pixels with y counted from the top.
struct ShadowExpectation {
    double x = 0, y = 0;
    double awayX = 0, awayY = 0;
};

struct ShadowMeasure {
    int darkPixels = 0;  // darker with the shadow drawn than without it
    int awayPixels = 0;  // of those, on the side away from the sun
    double centreX = 0, centreY = 0;
    double distance = 0;      // from the subject to the dark pixels' centre, pixels
    double directionDeg = 0;  // of that centre on the picture: 0 right, 90 up
    double expectedDeg = 0;   // of the away direction
    bool pass = false;
};

inline constexpr int kShadowMinPixels = 50;
// Shadows are cast onto a plane a quarter metre above the ground, so what reaches below it
// throws a thin rim toward the sun: a small ground unit's rim is a fair share of its shadow.
inline constexpr double kShadowMinAwayShare = 0.65;
inline constexpr double kShadowMaxAngleDeg = 45;

// Compares the two pictures of one scene. It passes when at least kShadowMinPixels are darker,
// at least kShadowMinAwayShare of them lie beyond the subject's point on the away side, and
// their centre lies within kShadowMaxAngleDeg of the away direction.
ShadowMeasure measureShadow(const ScreenPicture& shadowed, const ScreenPicture& plain,
                            const ShadowExpectation& expected);

// The sun's direction (toward the sun) at an azimuth from +z toward +x and an elevation.
sim::V3 shadowTestSun(double azimuthDeg, double elevationDeg);

struct ShadowTestShot {
    std::string file;     // empty when the subject is missing or nothing could be drawn
    std::string subject;  // "aircraft VTR", "ground unit SA2"
    double azimuthDeg = 0;
    sim::V3 sun;
    sim::V3 camera;           // metres
    double cameraHeight = 0;  // metres above the subject's ground
    ShadowMeasure measure;
    std::string problem;  // why there is no measure
};

// Draws the scene from the camera as placed, under the given sun, with or without the projected
// shadows, and reads it back (an invalid picture when that fails).
using ShadowDraw = std::function<ScreenPicture(const std::array<float, 3>& sun, bool shadows)>;
using ShadowSave = std::function<bool(const std::string& file, const ScreenPicture& picture)>;

// "shadowtest_%02d.bmp"
std::string shadowTestFileName(int number);

// Runs on the started mission without stepping it: the player's aircraft first, then the first
// live ground unit (a structure when the mission has no ground unit), each under the four suns.
// The aircraft is put back where it was afterwards.
std::vector<ShadowTestShot> takeShadowTestShots(SelfTestFlight& session, const ShadowDraw& draw,
                                                const ShadowSave& save);

// One "PASS file: ..." or "FAIL ...: ..." line per picture or missing subject.
std::string shadowTestReport(const std::vector<ShadowTestShot>& shots);
// True when there are shots and every one passed.
bool shadowTestPassed(const std::vector<ShadowTestShot>& shots);

}  // namespace vtr

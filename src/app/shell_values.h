#pragma once

#include <string>

namespace vtr {

// Shell values that the flight keys change. HUD brightness, the inverted elevator and the radar
// range last for the whole run; the goals panel, pause and time compression are reset at every
// mission start. The shell's step loop reads paused and timeCompression.
struct ShellValues {
    float hudBrightness = 1.0f;  // 0.2 .. 1.0
    bool invertedElevator = false;
    int radarRangeIndex = 1;  // 0..3: radar ranges 10, 20, 40, 80
    bool goalsPanel = false;
    bool paused = false;
    int timeCompression = 1;  // 1, 2, 4 or 6
    // The pilot's G-effects option, pushed by the front end: the blackout and redout overlay.
    bool gEffects = true;
    // With --fps: the last second's frame rate, drawn in the corner of the flight picture.
    std::string frameRateText{};
    // The display settings' wide HUD, pushed with the other display settings.
    bool hudWide = false;
};

}  // namespace vtr

// The pilot's vision under load: blackout above 5 g and redout below −0.5 g build up and recover
// frame by frame, and a full-screen pass over the 3D picture turns them into a closing grey
// tunnel and a red veil. The levels are plain arithmetic; only draw touches GL.
#pragma once

#include <optional>
#include <string>

#include "render/gl_functions.h"

namespace vtr {

inline constexpr const char* kGTestVariable = "VTR_GTEST";

// What the levels follow this frame.
struct GLoadInput {
    double gLoad = 1;
    bool crashed = false;
    bool paused = false;
    bool onGround = false;
    // VTR_GTEST's value: forces the levels (positive blackout, negative redout).
    std::optional<double> forced;
};

// The variable's text read as the C library's atof reads it (leading number, else 0); none when
// the variable is not set. Values that are not finite count as 0.
std::optional<double> parseGTest(const std::optional<std::string>& text);

class GOverlay {
public:
    static constexpr double kMaxFrameSeconds = 0.25;
    static constexpr float kDrawThreshold = 0.01f;

    // Once per displayed frame of the 3D picture while the G-effects option is on.
    void update(double dt, const GLoadInput& in);
    // The option is off: no build-up carries over.
    void clear() { blackout_ = redout_ = 0; }
    bool visible() const { return blackout_ >= kDrawThreshold || redout_ >= kDrawThreshold; }
    // Over the whole viewport, depth test off and blending on for the pass; nothing (not even a
    // GL call) while both levels are below the threshold. The program and its empty vertex array
    // are made on the first frame that shows something.
    void draw(const GlFunctions& gl);

    float blackout() const { return blackout_; }
    float redout() const { return redout_; }
    void setLevels(float blackout, float redout) {
        blackout_ = blackout;
        redout_ = redout;
    }

private:
    float blackout_ = 0;
    float redout_ = 0;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLint uBlack_ = -1;
    GLint uRed_ = -1;
};

}  // namespace vtr

/*
 * Integrates two vision levels, blackout and redout, from the load on the pilot, and blends them
 * over the finished picture. Each update moves both levels by a rate times the frame time and
 * clamps them to 0..1; draw reads the stored levels and passes them to the shader as uniforms. A
 * level therefore carries over from frame to frame until update, clear or setLevels changes it.
 * Draw needs a current GL context and loaded entry points once something is visible.
 */
#include "render/g_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/programs.h"

namespace vtr {
namespace {

constexpr double kBlackoutOnset = 5.0;
constexpr double kBlackoutRate = 0.35;
constexpr double kBlackoutRecovery = 0.45;
constexpr double kRedoutOnset = -0.5;
constexpr double kRedoutRate = 0.6;
constexpr double kRedoutRecovery = 0.7;

// NaN is replaced before the clamp, because std::clamp would let it through and it would then stay
// in the level for good.
float clampLevel(double v) {
    return static_cast<float>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0));
}

}  // namespace

std::optional<double> parseGTest(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    const double v = std::strtod(text->c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

void GOverlay::update(double dt, const GLoadInput& in) {
    dt = std::clamp(std::isnan(dt) ? 0.0 : dt, 0.0, kMaxFrameSeconds);
    double g = in.gLoad;
    // A load of 1 lies between both onsets, so the two levels fade out instead of freezing.
    if (in.crashed || in.paused || in.onGround || !std::isfinite(g))
        g = 1;
    const double b = std::max(g - kBlackoutOnset, 0.0);
    // At 7 g the excess is 2, so blackout grows by 0.7 per second and is full after about 1.4 s;
    // from full it clears in about 2.2 s.
    double black = blackout_ + (b > 0 ? kBlackoutRate * b : -kBlackoutRecovery) * dt;
    const double c = std::max(kRedoutOnset - g, 0.0);
    double red = redout_ + (c > 0 ? kRedoutRate * c : -kRedoutRecovery) * dt;
    // Forcing replaces the integrated values: −0.4 gives redout 0.4 and blackout 0 at once,
    // whatever dt is.
    if (in.forced) {
        black = std::max(*in.forced, 0.0);
        red = std::max(-*in.forced, 0.0);
    }
    blackout_ = clampLevel(black);
    redout_ = clampLevel(red);
}

void GOverlay::draw(const GlFunctions& gl) {
    if (!visible())
        return;
    if (program_ == 0) {
        program_ = buildProgramById(gl, ProgramId::GOverlay);
        // The id stays 0 after a failed build, so the next visible frame tries again.
        if (program_ == 0)
            return;
        gl.glGenVertexArrays(1, &vertexArray_);
        uBlack_ = gl.glGetUniformLocation(program_, "uBlack");
        uRed_ = gl.glGetUniformLocation(program_, "uRed");
    }
    gl.glUseProgram(program_);
    gl.glUniform1f(uBlack_, blackout_);
    gl.glUniform1f(uRed_, redout_);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glBindVertexArray(vertexArray_);
    // Four corners without any vertex attributes; a core profile still wants a vertex array bound
    // for the draw.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glBindVertexArray(0);
    // Sets fixed states rather than the earlier ones: later passes find blending off and depth
    // testing on.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vtr

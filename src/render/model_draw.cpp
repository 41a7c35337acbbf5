/*
 * Draws model instances in two stages: a plan made on the CPU lists the visible parts of one pass
 * with their pose, texture and colour, then the renderer turns each step into uniforms and a draw
 * call. beginPass makes the program current and sets what all items share, so it has to run before
 * drawItem or drawShadow. drawShadow wraps an ordinary solid drawItem in shadow uniforms and
 * blend, depth and stencil state, then puts the shared state back for the items that follow.
 */
#include "render/model_draw.h"

#include <cmath>

#include "render/programs.h"

// GL 1.1 stencil entry points the shared declarations leave out.
extern "C" {
void VTR_GLAPI glStencilFunc(GLenum func, GLint ref, GLuint mask);
void VTR_GLAPI glStencilOp(GLenum fail, GLenum zfail, GLenum zpass);
}

namespace vtr {

namespace {

constexpr GLenum kGlNotEqual = 0x0205;
constexpr GLenum kGlKeep = 0x1E00;
constexpr GLenum kGlReplace = 0x1E01;
constexpr float kFramesPerSecond = 8;
constexpr Mat3f kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

bool hasAngles(const PartPose& p) {
    return p.a != 0 || p.b != 0 || p.c != 0;
}

}  // namespace

// With time 2.0, start time 0.5 and 5 frames, 1.5 s gives raw frame 12, which wraps to 2. An
// explicit item frame wraps the same way.
int animationFrame(const DrawItem& item, size_t frameCount, float time) {
    if (frameCount == 0)
        return 0;
    const double count = static_cast<double>(frameCount);
    double raw = item.frame >= 0
                     ? static_cast<double>(item.frame)
                     : std::floor((static_cast<double>(time) - item.startTime) * kFramesPerSecond);
    // A NaN or infinite time would make the integer conversion below undefined, so it shows frame
    // 0.
    if (!std::isfinite(raw))
        return 0;
    raw = std::fmod(raw, count);
    // fmod keeps the sign of its first operand, so a start time still ahead gives a negative
    // remainder: raw -3 with 5 frames becomes 2.
    if (raw < 0)
        raw += count;
    const int index = static_cast<int>(raw);
    return index < static_cast<int>(frameCount) ? index : 0;
}

std::vector<PartDrawStep> planItemDraw(const DrawItem& item, int pass, float time) {
    std::vector<PartDrawStep> steps;
    if (item.model == nullptr)
        return steps;
    // Tracks whether the steps planned so far leave a part rotation set in the program. A reset is
    // emitted just on the change back: for parts turned, still, still, the second resets and the
    // third needs nothing.
    bool rotated = false;
    const auto& parts = item.model->parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        const ModelPart& part = parts[i];
        // Parts filtered out here, or hidden below, leave rotated untouched, so a pending reset
        // passes on to the next part that is really planned.
        if ((pass == kPassModulating) != (part.mode == kModeModulating))
            continue;
        if (item.hiddenParts != nullptr && item.hiddenParts->count(part.partName) != 0)
            continue;
        PartDrawStep step;
        step.part = i;
        const bool inTable = !item.partPoses.empty() && part.poseSlot >= 0 &&
                             static_cast<size_t>(part.poseSlot) < item.partPoses.size();
        if (inTable) {
            const PartPose& pose = item.partPoses[static_cast<size_t>(part.poseSlot)];
            if (pose.hidden)
                continue;
            if (hasAngles(pose)) {
                step.setRotation = true;
                step.rotation = partRotation(pose);
                step.pivot = part.pivot;
                rotated = true;
            } else if (rotated) {
                step.resetRotation = true;
                rotated = false;
            }
        } else if (rotated) {
            step.resetRotation = true;
            rotated = false;
        }
        if (part.frames.empty()) {
            step.texture = part.texture;
            step.colour = part.colour;
        } else {
            const ModelFrame& f =
                part.frames[static_cast<size_t>(animationFrame(item, part.frames.size(), time))];
            step.texture = f.texture;
            step.colour = f.colour;
        }
        steps.push_back(step);
    }
    return steps;
}

void ModelRenderer::beginPass(const ModelPassParams& p) {
    gl_.glUseProgram(program_.program);
    gl_.glUniformMatrix4fv(u(kModelVP), 1, GL_FALSE, p.viewProjection.data());
    gl_.glUniform3f(u(kModelSky), p.sky[0], p.sky[1], p.sky[2]);
    // The matrix is stored row by row, hence GL_TRUE for transpose; the other matrices here are
    // column-major and pass GL_FALSE.
    gl_.glUniformMatrix3fv(u(kModelTodM), 1, GL_TRUE, p.todMatrix.data());
    gl_.glUniform3f(u(kModelTodC), p.todOffset[0], p.todOffset[1], p.todOffset[2]);
    gl_.glUniform1f(u(kModelFog), p.fog);
    gl_.glUniform1f(u(kModelSh), 0);
    // The sampler uniform and the active unit must agree, because drawItem binds its textures
    // without choosing a unit.
    gl_.glUniform1i(u(kModelTex), 0);
    gl_.glActiveTexture(GL_TEXTURE0);
}

void ModelRenderer::drawItem(const DrawItem& item, const Vec3f& eye, int pass, float time) {
    if (item.model == nullptr)
        return;
    if (item.polygonOffset) {
        // Enough to keep the terrain under a flat object from showing through it, and no more:
        // the slope term pulls the object toward the eye by factor × one pixel's depth step,
        // which over ground seen low comes to about factor × (pixel angle) × distance in height,
        // so a large factor lets runway paint cover a jet's wheels and wing standing on it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-0.25f, -64);
    }
    // Subtracting the eye on the CPU keeps the values sent to the shader small near the viewer,
    // where float precision matters most.
    gl_.glUniform3f(u(kModelOrigin), item.position[0] - eye[0], item.position[1] - eye[1],
                    item.position[2] - eye[2]);
    gl_.glUniformMatrix3fv(u(kModelR), 1, GL_FALSE, item.rotation.data());
    gl_.glUniform1f(u(kModelScale), item.scale);
    // The previous item may have ended on a rotated part, and the plan assumes that every item
    // starts from identity.
    gl_.glUniformMatrix3fv(u(kModelPR), 1, GL_FALSE, kIdentity.data());
    gl_.glUniform3f(u(kModelPivot), 0, 0, 0);

    for (const PartDrawStep& step : planItemDraw(item, pass, time)) {
        const ModelPart& part = item.model->parts[step.part];
        if (step.setRotation) {
            gl_.glUniformMatrix3fv(u(kModelPR), 1, GL_FALSE, step.rotation.data());
            gl_.glUniform3f(u(kModelPivot), step.pivot[0], step.pivot[1], step.pivot[2]);
        } else if (step.resetRotation) {
            gl_.glUniformMatrix3fv(u(kModelPR), 1, GL_FALSE, kIdentity.data());
        }
        // This check follows the rotation uniforms on purpose: later steps rely on this step's set
        // or reset having been applied, even if the part itself is not drawn.
        if (part.vertexArray == 0 || part.vertexCount == 0)
            continue;  // nothing was uploaded for it; the core profile refuses array 0
        gl_.glUniform1i(u(kModelMode), part.mode);
        gl_.glUniform1i(u(kModelUnlit), part.unlit ? 1 : 0);
        gl_.glUniform3f(u(kModelColor), step.colour[0], step.colour[1], step.colour[2]);
        gl_.glUniform1i(u(kModelHasTex), step.texture != 0 ? 1 : 0);
        if (step.texture != 0)
            glBindTexture(GL_TEXTURE_2D, step.texture);
        gl_.glBindVertexArray(part.vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, part.vertexCount);
    }
    gl_.glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void ModelRenderer::drawShadow(const DrawItem& item, const Vec3f& eye, const ShadowLight& light,
                               float time) {
    // Written as a negated <= so that a NaN height is rejected too; the default kNoShadow of 1e9
    // lies above the 1e8 limit.
    if (item.model == nullptr || !(item.shadowHeight <= kShadowLimit))
        return;
    gl_.glUniform1f(u(kModelSh), 1);
    // The height is made relative to the eye, like the item's origin, and raised by 0.25 m: ground
    // at 100 with the eye at 130 gives -29.75.
    gl_.glUniform1f(u(kModelShY), item.shadowHeight - eye[1] + 0.25f);
    gl_.glUniform3f(u(kModelShL), light.sunDirection[0], light.sunDirection[1],
                    light.sunDirection[2]);
    gl_.glUniform1f(u(kModelShA), light.opacity);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-8, -256);
    glEnable(GL_STENCIL_TEST);
    // Clearing for each item lets shadows of different items darken the same pixel, while the
    // marks below stop one item from doing so twice.
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(kGlNotEqual, 1, 255);
    // A pixel is marked 1 when it passes both stencil and depth tests, and glStencilFunc then
    // refuses it to this item's later triangles. Fragments failing either test leave the mark
    // unchanged.
    glStencilOp(kGlKeep, kGlKeep, kGlReplace);

    // Works on a copy with the flag cleared, since drawItem would otherwise replace the stronger
    // offset set above with its own.
    DrawItem flat = item;
    flat.polygonOffset = false;
    drawItem(flat, eye, kPassSolid, time);

    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Later drawItem calls do not set this uniform themselves, so leaving it at 1 would draw them
    // as shadows.
    gl_.glUniform1f(u(kModelSh), 0);
}

}  // namespace vtr

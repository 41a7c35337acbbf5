// Drawing model instances with the model program: the opaque and alpha-tested pass, the
// modulating pass and the stencilled projected shadow. What each part needs (pose rotation,
// texture, colour) is planned on the CPU first, so the rules are testable without a driver.
#pragma once

#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/model.h"
#include "render/shader_program.h"

namespace vtr {

inline constexpr float kNoShadow = 1e9f;
inline constexpr float kShadowLimit = 1e8f;

// One model instance in one frame.
struct DrawItem {
    const Model* model = nullptr;               // null: nothing drawn
    Vec3f position{};                           // metres, absolute drawing coordinates
    Mat3f rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // model frame to drawing frame, column-major
    float scale = 1;
    float startTime = 0;  // seconds; origin of the texture animation
    const std::unordered_set<std::string>* hiddenParts = nullptr;
    bool polygonOffset = false;           // flat objects lying on the ground
    std::span<const PartPose> partPoses;  // per pose slot; empty = none
    int frame = -1;                       // texture animation frame; negative = from the time
    float shadowHeight = kNoShadow;       // ground height under the item (metres)
};

// Pass 0: opaque and alpha-tested parts; pass 1: modulating parts.
enum ModelPass : int { kPassSolid = 0, kPassModulating = 1 };

// What one drawn part needs, in draw order.
struct PartDrawStep {
    size_t part = 0;
    bool setRotation = false;    // set uPR to rotation and uPivot to pivot first
    bool resetRotation = false;  // set uPR back to identity first
    Mat3f rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vec3f pivot{};
    GLuint texture = 0;
    Vec3f colour{1, 1, 1};
};

// Frame of an animated part: the item's frame when it is 0 or more, else eight frames per
// second since the start time; wrapped into [0, frameCount).
int animationFrame(const DrawItem& item, size_t frameCount, float time);

std::vector<PartDrawStep> planItemDraw(const DrawItem& item, int pass, float time);

struct ModelPassParams {
    std::array<float, 16> viewProjection{};  // column-major
    Vec3f eye{};                             // metres
    float fog = 1;
    Vec3f sky{};
    std::array<float, 9> todMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
    Vec3f todOffset{};
};

struct ShadowLight {
    Vec3f sunDirection{0, 1, 0};
    float opacity = 0;
};

// Draws with the model program; `program` must have been built with kModelUniforms.
class ModelRenderer {
public:
    ModelRenderer(const GlFunctions& gl, const ShaderProgram& program)
        : gl_(gl), program_(program) {}

    void beginPass(const ModelPassParams& params);
    void drawItem(const DrawItem& item, const Vec3f& eye, int pass, float time);
    // Only items with a shadow height at most 1e8; each pixel darkens at most once per item.
    // The time picks the animation frame, whose texels decide what the alpha test cuts away.
    void drawShadow(const DrawItem& item, const Vec3f& eye, const ShadowLight& light,
                    float time = 0);

private:
    GLint u(int index) const { return program_.uniform(static_cast<size_t>(index)); }

    const GlFunctions& gl_;
    const ShaderProgram& program_;
};

}  // namespace vtr

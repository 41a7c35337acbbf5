// A model as the renderer draws it: the meshes of one package variant split by material into
// parts, each with its own vertex list (CPU side until uploaded), colour, texture and pivot.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/gl_core.h"
#include "render/model_package.h"

namespace vtr {

using Vec3f = std::array<float, 3>;
using Mat3f = std::array<float, 9>;  // column-major

// File units (16.16 wu) to metres: 4.8768 / 65536.
inline constexpr float kModelUnitMetres = 7.441406e-5f;
inline constexpr float kNoLowestHeight = 1e9f;

// One interleaved vertex: position, normal, texture coordinate (32 bytes, attributes 0, 1, 2).
struct ModelVertex {
    float px = 0, py = 0, pz = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(ModelVertex) == 32);

struct ModelFrame {
    GLuint texture = 0;
    Vec3f colour{1, 1, 1};
};

struct ModelPart {
    GLuint vertexArray = 0;
    GLsizei vertexCount = 0;
    int mode = kModeOpaque;
    bool unlit = false;
    Vec3f colour{1, 1, 1};
    GLuint texture = 0;
    std::string partName;     // the mesh name (hidden-part sets match it)
    std::string textureName;  // the material's picture name
    int poseSlot = 0;         // the mesh's index within the variant
    Vec3f pivot{};            // the mesh's child offset in metres, drawing axes
    std::vector<ModelFrame> frames;
    // Kept until the upload; a model that is never uploaded (headless runs) keeps them.
    std::vector<ModelVertex> vertices;
};

struct Model {
    std::vector<ModelPart> parts;                       // mesh order, then ascending material index
    float radius = 2;                                   // wu
    int variant = 0;                                    // the variant the package gave
    std::map<std::string, float, std::less<>> lowestY;  // per mesh name, drawing y in metres

    // kNoLowestHeight for an unknown name or a mesh without faces.
    float lowestHeight(std::string_view meshName) const;
};

// Per-slot pose of a model's meshes (the player's control surfaces, gear, canopy...).
struct PartPose {
    float a = 0, b = 0, c = 0;  // radians
    bool hidden = false;
};
static_assert(sizeof(PartPose) == 16);

// R = Ry(-a) · Rx(b) · Rz(-c), column-major.
Mat3f partRotation(const PartPose& pose);

// File point or normal to drawing axes: (x, y, z) becomes (-x, z, y).
inline Vec3f toDrawingAxes(float x, float y, float z) {
    return {-x, z, y};
}

// Gives the GL texture for a picture name and mode (0 when it cannot be loaded).
using ModelTextureLoader = std::function<GLuint(const std::string& picture, int mode)>;

// Builds the parts of a parsed variant. With a null loader no texture is looked up: textured
// parts keep colour white and texture 0 (what a headless run needs).
Model buildModel(const PackageVariant& variant, const ModelTextureLoader& loadTexture);

}  // namespace vtr

// The seven GLSL programs of the system and the uniform names cached for the two programs drawn
// many times per frame.
#pragma once

#include <array>

#include "render/shader_program.h"

namespace vtr {

enum class ProgramId { Terrain, Model, Cloud, Billboard, GOverlay, Canvas, Picture };
inline constexpr int kProgramCount = 7;

struct ProgramSource {
    const char* vertex = nullptr;
    const char* fragment = nullptr;
};

ProgramSource programSource(ProgramId id);

// Terrain program uniform locations, in cache order.
inline constexpr std::array<const char*, 13> kTerrainUniforms = {
    "uDepth",  "uHMax",       "uMapSize", "uVP",  "uEye",  "uTiles", "uMapTex",
    "uShadow", "uShadowNorm", "uFog",     "uSky", "uTodM", "uTodC"};
enum TerrainUniform {
    kTerrainDepth,
    kTerrainHMax,
    kTerrainMapSize,
    kTerrainVP,
    kTerrainEye,
    kTerrainTiles,
    kTerrainMapTex,
    kTerrainShadow,
    kTerrainShadowNorm,
    kTerrainFog,
    kTerrainSky,
    kTerrainTodM,
    kTerrainTodC
};

// Model program uniform locations, in cache order.
inline constexpr std::array<const char*, 19> kModelUniforms = {
    "uVP",  "uOrigin", "uR",    "uScale", "uTex",   "uColor", "uMode", "uHasTex", "uUnlit", "uSky",
    "uFog", "uTodM",   "uTodC", "uPR",    "uPivot", "uSh",    "uShY",  "uShL",    "uShA"};
enum ModelUniform {
    kModelVP,
    kModelOrigin,
    kModelR,
    kModelScale,
    kModelTex,
    kModelColor,
    kModelMode,
    kModelHasTex,
    kModelUnlit,
    kModelSky,
    kModelFog,
    kModelTodM,
    kModelTodC,
    kModelPR,
    kModelPivot,
    kModelSh,
    kModelShY,
    kModelShL,
    kModelShA
};

// The programs built at start, before anything is drawn.
struct StartupPrograms {
    ShaderProgram terrain;
    ShaderProgram model;
    GLuint cloud = 0;
    GLuint billboard = 0;
    GLuint skyVertexArray = 0;  // empty: the sky quads take their corners from the vertex index
    GLuint canvas = 0;
};

// Builds terrain, model, cloud and billboard programs, the sky's vertex array, then the canvas
// program, in that order. False when any build failed (the failure handler has been called).
bool buildStartupPrograms(const GlFunctions& gl, StartupPrograms& out);

// Builds one program by id (the overlay and picture programs are built on first use).
GLuint buildProgramById(const GlFunctions& gl, ProgramId id);

}  // namespace vtr

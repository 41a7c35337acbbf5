/*
 * Holds the GLSL sources as strings, pairs them by program id and builds them. The terrain and
 * model programs are built together with a list of uniform names, while the others are built from
 * their sources alone. The sky, overlay and picture shaders need no vertex data, since they derive
 * their corners from gl_VertexID. Startup building runs in a fixed order and stops at the first
 * program that fails.
 */
#include "render/programs.h"

namespace vtr {

namespace {

// Corners of a vertex-less quad drawn as a 4-vertex strip: (0,0), (1,0), (0,1), (1,1).
#define VTR_CORNER "vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1))"

// The height texel is found by rounding aPos * 512 and wrapping with 511, so the far edge (aPos =
// 1, texel 512) reads texel 0 and meets the near edge. The eye is subtracted before uVP is
// applied, so that matrix must not translate by the eye again.
const char* const kTerrainVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform sampler2D uDepth;
uniform float uHMax;
uniform float uMapSize;
uniform mat4 uVP;
uniform vec3 uEye;
out vec2 vUV;
out vec2 vCell;
out float vDist;
void main() {
    ivec2 g = ivec2(floor(aPos * 512.0 + 0.5)) & 511;
    float h = texelFetch(uDepth, g, 0).r * uHMax;
    vec3 p = vec3(aPos.x * uMapSize, h, aPos.y * uMapSize) - uEye;
    vUV = aPos;
    vCell = aPos * 128.0;
    vDist = length(p);
    gl_Position = uVP * vec4(p, 1.0);
}
)";

// Red of the map texel picks the tile layer; green bits 1 and 0 mirror y and x, and bit 2 then
// swaps the axes. The order matters: with bits 0 and 2 set, (0.2, 0.3) becomes (0.8, 0.3), then
// (0.3, 0.8). Derivatives come from the continuous vCell and get the same turns, since fract jumps
// at cell borders and would pick wrong mip levels there. The clamp keeps the cell index at 127 or
// less. A stored shadow byte equal to uShadowNorm leaves the colour unchanged.
const char* const kTerrainFragment = R"(#version 330 core
in vec2 vUV;
in vec2 vCell;
in float vDist;
uniform sampler2DArray uTiles;
uniform usampler2D uMapTex;
uniform sampler2D uShadow;
uniform float uShadowNorm;
uniform float uFog;
uniform vec3 uSky;
uniform mat3 uTodM;
uniform vec3 uTodC;
out vec4 o;
void main() {
    vec2 c = clamp(vCell, 0.0, 128.0 - 1e-4);
    uvec2 m = texelFetch(uMapTex, ivec2(floor(c)), 0).rg;
    vec2 f = fract(c);
    vec2 dx = dFdx(vCell);
    vec2 dy = dFdy(vCell);
    if ((m.g & 2u) != 0u) {
        f.y = 1.0 - f.y;
        dx.y = -dx.y;
        dy.y = -dy.y;
    }
    if ((m.g & 1u) != 0u) {
        f.x = 1.0 - f.x;
        dx.x = -dx.x;
        dy.x = -dy.x;
    }
    if ((m.g & 4u) != 0u) {
        f = f.yx;
        dx = dx.yx;
        dy = dy.yx;
    }
    vec3 col = textureGrad(uTiles, vec3(f, float(m.r)), dx, dy).rgb;
    col *= texture(uShadow, vUV).r * 255.0 / uShadowNorm;
    col = clamp(uTodM * col + uTodC, 0.0, 1.0);
    float q = vDist / uFog;
    float fog = clamp(1.0 - exp(-(q * q)), 0.0, 1.0);
    o = vec4(mix(col, uSky, fog), 1.0);
}
)";

// The part turns about uPivot in model space first, then the whole model is scaled, rotated and
// moved. In the shadow pass each vertex slides along the light direction to the height uShY, so
// uShL must not be horizontal. With L = (0.6, 0.8, 0) and a vertex 8 above the plane, it moves 10
// along -L: 8 down and 6 sideways. Normals skip the scale, because it is uniform and the fragment
// shader normalizes them.
const char* const kModelVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec2 aUV;
uniform mat4 uVP;
uniform vec3 uOrigin;
uniform mat3 uR;
uniform float uScale;
uniform mat3 uPR;
uniform vec3 uPivot;
uniform float uSh;
uniform float uShY;
uniform vec3 uShL;
out vec3 vN;
out vec2 vUV;
out float vDist;
void main() {
    vec3 lp = uPR * (aPos - uPivot) + uPivot;
    vec3 w = uOrigin + uR * (lp * uScale);
    if (uSh > 0.5) {
        vec3 L = normalize(uShL);
        w = w - L * ((w.y - uShY) / L.y);
    }
    vN = uR * (uPR * aNrm);
    vUV = aUV;
    vDist = length(w);
    gl_Position = uVP * vec4(w, 1.0);
}
)";

const char* const kModelFragment = R"(#version 330 core
in vec3 vN;
in vec2 vUV;
in float vDist;
uniform sampler2D uTex;
uniform vec3 uColor;
uniform int uMode;
uniform bool uHasTex;
uniform bool uUnlit;
uniform vec3 uSky;
uniform float uFog;
uniform mat3 uTodM;
uniform vec3 uTodC;
uniform float uSh;
uniform float uShA;
out vec4 o;
void main() {
    vec4 t = uHasTex ? texture(uTex, vUV) : vec4(1.0);
    float q = vDist / uFog;
    float fog = clamp(1.0 - exp(-(q * q)), 0.0, 1.0);
    if (uSh > 0.5) {
        if (uMode == 2 || (uMode == 1 && t.a < 0.5)) discard;
        o = vec4(0.0, 0.0, 0.0, uShA * (1.0 - fog));
        return;
    }
    if (uMode == 2) {
        o = vec4(mix(uHasTex ? t.rgb : uColor, vec3(0.5, 0.5, 0.5), fog), 1.0);
        return;
    }
    if (uMode == 1 && t.a < 0.5) discard;
    vec3 n = gl_FrontFacing ? normalize(vN) : normalize(-vN);
    float l = uUnlit ? 1.0 : 0.55 + 0.6 * max(dot(n, normalize(vec3(-0.5, 0.8, -0.35))), 0.0);
    vec3 c = clamp(uTodM * (t.rgb * uColor * l) + uTodC, 0.0, 1.0);
    o = vec4(mix(c, uSky, fog), 1.0);
}
)";

// The quad stays centred on the viewer and reaches uR to each side. Adding uEye to the texture
// coordinates keeps the clouds fixed over the ground while the quad moves along.
const char* const kCloudVertex = R"(#version 330 core
uniform mat4 uVP;
uniform vec3 uEye;
uniform float uH;
uniform float uR;
uniform float uTile;
out vec2 vUV;
out vec2 vXZ;
void main() {
    vec2 corner = )" VTR_CORNER R"(;
    vec2 q = corner * 2.0 - 1.0;
    vec3 p = vec3(q.x * uR, uH, q.y * uR);
    vUV = (p.xz + uEye.xz) / uTile;
    vXZ = p.xz;
    gl_Position = uVP * vec4(p, 1.0);
}
)";

// The length is taken per fragment: the four corners are equally far from the centre, so a
// distance interpolated from them would give the same fog everywhere.
const char* const kCloudFragment = R"(#version 330 core
in vec2 vUV;
in vec2 vXZ;
uniform sampler2D uTex;
uniform float uFog;
uniform vec3 uSky;
uniform mat3 uTodM;
uniform vec3 uTodC;
out vec4 o;
void main() {
    vec3 c = clamp(uTodM * texture(uTex, vUV).rgb + uTodC, 0.0, 1.0);
    float q = length(vXZ) / uFog;
    float fog = clamp(1.0 - exp(-(q * q)), 0.0, 1.0);
    o = vec4(mix(c, uSky, fog), 1.0);
}
)";

// uS is half the side, since the corners run from -1 to 1 along uRt and uUp. The v coordinate is
// flipped so that v = 0 lies at the top.
const char* const kBillboardVertex = R"(#version 330 core
uniform mat4 uVP;
uniform vec3 uC;
uniform vec3 uRt;
uniform vec3 uUp;
uniform float uS;
out vec2 vUV;
void main() {
    vec2 q = )" VTR_CORNER R"(;
    vUV = vec2(q.x, 1.0 - q.y);
    vec3 p = uC + (uRt * (2.0 * q.x - 1.0) + uUp * (2.0 * q.y - 1.0)) * uS;
    gl_Position = uVP * vec4(p, 1.0);
}
)";

// Texture alpha only decides whether a texel is kept; the opacity of kept texels is uA.
const char* const kBillboardFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform float uA;
out vec4 o;
void main() {
    vec4 t = texture(uTex, vUV);
    if (t.a < 0.5) discard;
    o = vec4(t.rgb, uA);
}
)";

const char* const kGOverlayVertex = R"(#version 330 core
out vec2 vP;
void main() {
    vP = )" VTR_CORNER R"( * 2.0 - 1.0;
    gl_Position = vec4(vP, 0.0, 1.0);
}
)";

// Black closes in from the edge while the centre darkens with the square of uBlack: at 0.5 the
// ring runs from radius 0.625 to 0.85 and the centre is 0.225 opaque. Red is capped at 0.92 and
// shows only where it is more opaque than the black; the two are not mixed.
const char* const kGOverlayFragment = R"(#version 330 core
in vec2 vP;
uniform float uBlack;
uniform float uRed;
out vec4 o;
void main() {
    float r = length(vP);
    float tun = smoothstep(1.25 - 1.25 * uBlack, 1.45 - 1.2 * uBlack, r);
    float k = clamp(tun + 0.9 * uBlack * uBlack, 0.0, 1.0);
    vec4 colour = vec4(0.0, 0.0, 0.0, k);
    float rr = clamp(0.75 * uRed + 0.25 * uRed * r, 0.0, 0.92);
    if (rr > k) colour = vec4(0.75, 0.02, 0.02, rr);
    o = colour;
}
)";

// Shared by the canvas overlay and the full-screen picture.
const char* const kQuadVertex = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vUV = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
}
)";

// Reads the channels in reversed order and turns brightness into opacity, so black becomes
// transparent. A brightest channel of 0.5 at uBright 1 is scaled up to full colour with alpha 0.8.
// The 1e-3 floor avoids dividing by zero on black.
const char* const kCanvasFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform float uBright;
out vec4 o;
void main() {
    vec3 c = texture(uTex, vUV).bgr;
    float a = max(c.r, max(c.g, c.b));
    o = vec4(c / max(a, 1e-3) * min(uBright, 1.0), clamp(a * 1.6 * uBright, 0.0, 1.0));
}
)";

const char* const kPictureFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
out vec4 o;
void main() { o = vec4(texture(uTex, vUV).rgb, 1.0); }
)";

#undef VTR_CORNER

}  // namespace

ProgramSource programSource(ProgramId id) {
    switch (id) {
        case ProgramId::Terrain:
            return {kTerrainVertex, kTerrainFragment};
        case ProgramId::Model:
            return {kModelVertex, kModelFragment};
        case ProgramId::Cloud:
            return {kCloudVertex, kCloudFragment};
        case ProgramId::Billboard:
            return {kBillboardVertex, kBillboardFragment};
        case ProgramId::GOverlay:
            return {kGOverlayVertex, kGOverlayFragment};
        case ProgramId::Canvas:
            return {kQuadVertex, kCanvasFragment};
        case ProgramId::Picture:
            return {kQuadVertex, kPictureFragment};
    }
    // Reached only by a value outside the enum, and gives two null pointers.
    return {};
}

GLuint buildProgramById(const GlFunctions& gl, ProgramId id) {
    ProgramSource source = programSource(id);
    return buildProgram(gl, source.vertex, source.fragment);
}

bool buildStartupPrograms(const GlFunctions& gl, StartupPrograms& out) {
    ProgramSource terrain = programSource(ProgramId::Terrain);
    // The name array and the TerrainUniform enum must keep the same order, because the enum values
    // index the cached locations. The same holds for the model pair below.
    out.terrain = buildProgramWithUniforms(gl, terrain.vertex, terrain.fragment, kTerrainUniforms);
    if (out.terrain.program == 0) {
        return false;
    }
    ProgramSource model = programSource(ProgramId::Model);
    out.model = buildProgramWithUniforms(gl, model.vertex, model.fragment, kModelUniforms);
    if (out.model.program == 0) {
        return false;
    }
    out.cloud = buildProgramById(gl, ProgramId::Cloud);
    if (out.cloud == 0) {
        return false;
    }
    out.billboard = buildProgramById(gl, ProgramId::Billboard);
    if (out.billboard == 0) {
        return false;
    }
    // A core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes. On a later failure this object and the programs already built stay in out;
    // nothing is deleted here.
    gl.glGenVertexArrays(1, &out.skyVertexArray);
    out.canvas = buildProgramById(gl, ProgramId::Canvas);
    return out.canvas != 0;
}

}  // namespace vtr

// The sky: the cloud layer seen from below and the sun or moon billboard, drawn first in every
// frame. Texture building and the draw decisions are plain CPU code; only the upload and the
// draw itself touch GL.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "media/png.h"
#include "render/gl_functions.h"
#include "render/time_of_day.h"

namespace vtr {

class ResourceArchive;
struct IndexedImage;

inline constexpr float kCloudLayerMetres = 9753.6f;    // 2000 wu
inline constexpr float kCloudClearanceMetres = 50.0f;  // closer to the layer than this: no clouds
inline constexpr float kCloudHalfSizeMetres = 400000.0f;
inline constexpr float kCloudTileMetres = 19975.4f;  // 4096 wu
inline constexpr float kSkyBodyDistanceMetres = 5000.0f;

// "SKY5.BMP": an uncompressed 8-bit BMP with its colour table, expanded to opaque RGBA. False
// unless the file holds the colour table and the whole pixel array.
bool decodeCloudBmp(std::span<const uint8_t> file, RgbaImage& out);
// "SUN01.PCX" / "MOON64.PCX": palette colours, with the index of the top-left texel
// transparent; the sun also gets its faded edge.
bool buildSkyBodyTexture(const IndexedImage& picture, bool fadeEdge, RgbaImage& out);
// Fades alpha towards the rim of the inscribed disc (full inside r = 0.53, none from 0.98).
void fadeDiscEdge(RgbaImage& image);

// The three sky pictures from the archive; a missing or bad one stays empty.
struct SkyPictures {
    RgbaImage cloud, sun, moon;
};
SkyPictures loadSkyPictures(const ResourceArchive& archive);

// What one frame's sky draw does and with which values.
struct SkyDrawPlan {
    bool clouds = false;
    float cloudHeight = 0;  // uH: the layer's height above the eye
    SkyBody body = SkyBody::None;
    std::array<float, 3> bodyCentre{};  // uC, camera-relative
    float bodyHalfSize = 0;             // uS
};
SkyDrawPlan planSky(const SkyState& state, bool hasCloudTexture, bool hasSunTexture,
                    bool hasMoonTexture, float eyeY);

// GL side. Programs and the empty vertex array come from the start-up programs.
struct SkyGl {
    GLuint cloudProgram = 0;
    GLuint billboardProgram = 0;
    GLuint vertexArray = 0;
    GLuint cloudTexture = 0;  // 0 when the picture is missing
    GLuint sunTexture = 0;
    GLuint moonTexture = 0;
};

// Uploads with mipmaps, trilinear filtering, anisotropy 8; repeat or clamp-to-edge wrapping.
// 0 for an empty picture.
GLuint uploadSkyTexture(const GlFunctions& gl, const RgbaImage& image, bool repeat);
// Takes the programs and vertex array, loads and uploads the three pictures.
void setupSky(const GlFunctions& gl, GLuint cloudProgram, GLuint billboardProgram,
              GLuint vertexArray, const ResourceArchive& archive, SkyGl& out);
// Depth test and writes are off while drawing and back on afterwards.
void drawSky(const GlFunctions& gl, const SkyGl& sky, const SkyState& state,
             const std::array<float, 16>& viewProjection, const std::array<float, 3>& eye,
             const std::array<float, 3>& cameraRight, const std::array<float, 3>& cameraUp,
             float fogDistance);

}  // namespace vtr

/*
 * Decodes the cloud, sun and moon pictures, uploads them as textures and draws them as the
 * backdrop of each frame. Set-up runs from loadSkyPictures through uploadSkyTexture into a SkyGl,
 * where texture 0 stands for a picture that could not be used. For each frame planSky decides,
 * without any GL call, what is visible and where, and drawSky carries that plan out. The sky must
 * be drawn before the rest of the scene, because it ignores depth and leaves none behind.
 */
#include "render/sky.h"

#include <algorithm>
#include <cmath>

#include "data/byte_reader.h"
#include "data/indexed_image.h"
#include "data/resource_archive.h"

namespace vtr {

namespace {

// GL_TEXTURE_MAX_ANISOTROPY (core in 4.6, the same value as the extension's).
constexpr GLenum kMaxAnisotropy = 0x84FE;

// Points the sampler at texture unit 0, the unit drawSky makes active. Like the two helpers below
// it writes to the program in use, so glUseProgram must come first.
void setTexture(const GlFunctions& gl, GLuint program, const char* name) {
    gl.glUniform1i(gl.glGetUniformLocation(program, name), 0);
}
void setVec3(const GlFunctions& gl, GLuint program, const char* name,
             const std::array<float, 3>& v) {
    gl.glUniform3f(gl.glGetUniformLocation(program, name), v[0], v[1], v[2]);
}
void setFloat(const GlFunctions& gl, GLuint program, const char* name, float v) {
    gl.glUniform1f(gl.glGetUniformLocation(program, name), v);
}

}  // namespace

// Accepts 8-bit palette pictures and produces opaque RGBA with the top row first. On failure out
// is left untouched.
bool decodeCloudBmp(std::span<const uint8_t> file, RgbaImage& out) {
    // 1078 is 14 bytes of file header, 40 of info header and 1024 of palette; a usable file needs
    // at least one byte more.
    if (file.size() <= 1078 || file[0] != 'B' || file[1] != 'M')
        return false;
    uint32_t dataOffset = 0, infoSize = 0;
    int32_t width = 0, storedHeight = 0;
    uint16_t bitsPerPixel = 0;
    if (!readU32LE(file, 10, dataOffset) || !readU32LE(file, 14, infoSize) ||
        !readI32LE(file, 18, width) || !readI32LE(file, 22, storedHeight) ||
        !readU16LE(file, 28, bitsPerPixel) || bitsPerPixel != 8)
        return false;
    // A negative height marks rows stored top first, so -64 means 64 rows. Widening to 64 bits
    // before negating matters because the lowest 32-bit value has no positive 32-bit counterpart.
    const uint64_t height = storedHeight < 0
                                ? uint64_t{0} - static_cast<uint64_t>(int64_t{storedHeight})
                                : static_cast<uint64_t>(storedHeight);
    if (width <= 0 || height == 0)
        return false;
    // The palette follows the info header, whose length the file states itself: 40 puts it at byte
    // 54. All 256 entries must be present, so any pixel value can be looked up without a further
    // check.
    const uint64_t paletteAt = uint64_t{14} + infoSize;
    if (paletteAt + 1024 > file.size())
        return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
    // The offset is tested first, since the unsigned subtraction would wrap if it lay past the
    // end. Dividing instead of multiplying avoids overflow, and the last row must have its padding
    // too.
    if (dataOffset > file.size() || (file.size() - dataOffset) / stride < height)
        return false;

    RgbaImage image;
    image.width = width;
    image.height = static_cast<int>(height);
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const uint8_t* palette = file.data() + paletteAt;
    for (uint64_t y = 0; y < height; ++y) {
        // Rows stored bottom first are flipped: with 4 rows, output row 0 reads stored row 3.
        const uint64_t stored = storedHeight < 0 ? y : height - 1 - y;
        const uint8_t* src = file.data() + dataOffset + stored * stride;
        uint8_t* dst = image.rgba.data() + y * static_cast<uint64_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x, dst += 4) {
            const uint8_t* entry = palette + 4 * src[x];
            // Palette entries are blue, green, red and an unused byte, so the order is reversed
            // here.
            dst[0] = entry[2];
            dst[1] = entry[1];
            dst[2] = entry[0];
            dst[3] = 255;
        }
    }
    out = std::move(image);
    return true;
}

// Expands a palette picture to RGBA, making the background transparent and, if asked, softening
// the rim. On failure out is left untouched.
bool buildSkyBodyTexture(const IndexedImage& picture, bool fadeEdge, RgbaImage& out) {
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    if (picture.pixels.size() < count)
        return false;
    RgbaImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgba.resize(count * 4);
    // The top-left pixel names the background, so it must not belong to the disc. The match is by
    // index: another entry of the same colour stays opaque.
    const uint8_t clear = picture.pixels[0];
    for (size_t i = 0; i < count; ++i) {
        const uint8_t index = picture.pixels[i];
        image.rgba[i * 4 + 0] = picture.palette[index * 3u + 0];
        image.rgba[i * 4 + 1] = picture.palette[index * 3u + 1];
        image.rgba[i * 4 + 2] = picture.palette[index * 3u + 2];
        image.rgba[i * 4 + 3] = index == clear ? 0 : 255;
    }
    image.hasTransparency = true;
    // The fade scales the alpha already there, so it has to follow the background test.
    if (fadeEdge)
        fadeDiscEdge(image);
    out = std::move(image);
    return true;
}

// Multiplies alpha by a smooth falloff from the centre, measuring the radius in half-widths and
// half-heights. It is full up to 0.53 and zero from 0.98. At 0.755, m is 0.5 and the factor 0.5,
// so 255 becomes 127.
void fadeDiscEdge(RgbaImage& image) {
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || image.rgba.size() / 4 / static_cast<size_t>(w) < static_cast<size_t>(h))
        return;
    for (int y = 0; y < h; ++y) {
        // Measuring at pixel centres keeps the fade symmetric: in 64 rows the first lies at -0.984
        // and the last at +0.984.
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2.0f - 1.0f;
        for (int x = 0; x < w; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            const float m = std::clamp((0.98f - r) / 0.45f, 0.0f, 1.0f);
            uint8_t& a = image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) +
                                     static_cast<size_t>(x)) *
                                        4 +
                                    3];
            a = static_cast<uint8_t>(std::trunc(static_cast<float>(a) * m * m * (3.0f - 2.0f * m)));
        }
    }
}

// Results are not checked because a failed picture keeps its default RgbaImage, and the others
// still load.
SkyPictures loadSkyPictures(const ResourceArchive& archive) {
    SkyPictures pictures;
    if (const MemberView m = archive.find("SKY5.BMP"))
        decodeCloudBmp(m.span(), pictures.cloud);
    IndexedImage picture;
    if (loadPcx(archive, "SUN01.PCX", picture))
        buildSkyBodyTexture(picture, true, pictures.sun);
    // Starts the moon from an empty picture, so nothing of the sun's can carry over.
    picture = IndexedImage{};
    if (loadPcx(archive, "MOON64.PCX", picture))
        buildSkyBodyTexture(picture, false, pictures.moon);
    return pictures;
}

SkyDrawPlan planSky(const SkyState& state, bool hasCloudTexture, bool hasSunTexture,
                    bool hasMoonTexture, float eyeY) {
    SkyDrawPlan plan;
    // Height of the layer above the eye. Clouds are drawn only from below, and they stop once the
    // eye comes within the clearance.
    plan.cloudHeight = kCloudLayerMetres - eyeY;
    plan.clouds = hasCloudTexture && state.cloudsOn && plan.cloudHeight > kCloudClearanceMetres;
    const TimeOfDay& preset = timeOfDayPreset(state.index);
    // The moon belongs to preset index 2; other presets that have a body use the sun texture.
    const bool moon = state.index == 2;
    if (preset.body != SkyBody::None && (moon ? hasMoonTexture : hasSunTexture)) {
        plan.body = moon ? SkyBody::Moon : SkyBody::Sun;
        // Sun and moon share this direction. The centre is relative to the camera, with no eye
        // position added, so flying on never brings the body nearer.
        const std::array<float, 3> d = sunDirection();
        for (size_t i = 0; i < 3; ++i)
            plan.bodyCentre[i] = kSkyBodyDistanceMetres * d[i];
        constexpr double kDegrees = 3.14159265358979323846 / 180.0;
        // Half the angular size becomes a length at that distance: 1 degree at 1000 m would give
        // about 17.46 m.
        plan.bodyHalfSize = static_cast<float>(kSkyBodyDistanceMetres *
                                               std::tan(preset.bodyHalfSizeDegrees * kDegrees));
    }
    return plan;
}

// Returns 0 for an empty image or one with too few bytes, which planSky later sees as a missing
// texture.
GLuint uploadSkyTexture(const GlFunctions& gl, const RgbaImage& image, bool repeat) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() <
            static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GL_RGBA8), image.width, image.height, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // Must follow the upload of the base level; the minifying filter below needs the full mipmap
    // chain for the texture to be complete.
    gl.glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GL_LINEAR));
    // The cloud picture tiles across the layer. Sun and moon are clamped, so filtering does not
    // bleed one edge into the opposite one.
    const auto wrap = static_cast<GLint>(repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The loop below reads at most four errors, so a context that keeps reporting one cannot hang
    // the start-up.
    glTexParameteri(GL_TEXTURE_2D, kMaxAnisotropy, 8);
    // Drivers without anisotropic filtering reject the parameter; that is not an error here.
    for (int i = 0; i < 4 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The programs and vertex array are taken by name from the caller; only the three textures are
// created here. A GL context must be current.
void setupSky(const GlFunctions& gl, GLuint cloudProgram, GLuint billboardProgram,
              GLuint vertexArray, const ResourceArchive& archive, SkyGl& out) {
    out = SkyGl{};
    out.cloudProgram = cloudProgram;
    out.billboardProgram = billboardProgram;
    out.vertexArray = vertexArray;
    const SkyPictures pictures = loadSkyPictures(archive);
    out.cloudTexture = uploadSkyTexture(gl, pictures.cloud, true);
    out.sunTexture = uploadSkyTexture(gl, pictures.sun, false);
    out.moonTexture = uploadSkyTexture(gl, pictures.moon, false);
}

void drawSky(const GlFunctions& gl, const SkyGl& sky, const SkyState& state,
             const std::array<float, 16>& viewProjection, const std::array<float, 3>& eye,
             const std::array<float, 3>& cameraRight, const std::array<float, 3>& cameraUp,
             float fogDistance) {
    const SkyDrawPlan plan =
        planSky(state, sky.cloudTexture != 0, sky.sunTexture != 0, sky.moonTexture != 0, eye[1]);
    // With neither test nor writes, the sky leaves the cleared depth as it was, and whatever is
    // drawn later covers it, however near the cloud layer lies.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    gl.glBindVertexArray(sky.vertexArray);
    gl.glActiveTexture(GL_TEXTURE0);
    if (plan.clouds) {
        const GLuint p = sky.cloudProgram;
        gl.glUseProgram(p);
        gl.glUniformMatrix4fv(gl.glGetUniformLocation(p, "uVP"), 1, GL_FALSE,
                              viewProjection.data());
        setVec3(gl, p, "uEye", eye);
        setFloat(gl, p, "uH", plan.cloudHeight);
        setFloat(gl, p, "uR", kCloudHalfSizeMetres);
        setFloat(gl, p, "uTile", kCloudTileMetres);
        setFloat(gl, p, "uFog", fogDistance);
        setVec3(gl, p, "uSky", state.sky);
        // GL_TRUE because this matrix is handed over row by row, unlike the view-projection above.
        gl.glUniformMatrix3fv(gl.glGetUniformLocation(p, "uTodM"), 1, GL_TRUE, state.matrix.data());
        setVec3(gl, p, "uTodC", state.offset);
        setTexture(gl, p, "uTex");
        glBindTexture(GL_TEXTURE_2D, sky.cloudTexture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // Comes after the clouds, so with depth testing off the body goes over them.
    if (plan.body != SkyBody::None) {
        const GLuint p = sky.billboardProgram;
        gl.glUseProgram(p);
        gl.glUniformMatrix4fv(gl.glGetUniformLocation(p, "uVP"), 1, GL_FALSE,
                              viewProjection.data());
        // No eye is passed here because the centre is already relative to the camera. The right
        // and up axes keep the quad facing the viewer.
        setVec3(gl, p, "uC", plan.bodyCentre);
        setVec3(gl, p, "uRt", cameraRight);
        setVec3(gl, p, "uUp", cameraUp);
        setFloat(gl, p, "uS", plan.bodyHalfSize);
        setFloat(gl, p, "uA", 1.0f);
        setTexture(gl, p, "uTex");
        // The plan names a body only when its texture exists, so this never binds 0.
        glBindTexture(GL_TEXTURE_2D, plan.body == SkyBody::Moon ? sky.moonTexture : sky.sunTexture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    gl.glBindVertexArray(0);
    // Terrain and models drawn next rely on both depth writes and the depth test being on again.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vtr

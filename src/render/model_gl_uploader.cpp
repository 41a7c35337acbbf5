/*
 * Turns CPU vertex lists and pictures into OpenGL objects. A mesh becomes a vertex array over one
 * static buffer, with the interleaved layout of ModelVertex on attributes 0 to 2. Textures take
 * two steps, creating a name and then filling it, so the same name can be refilled when the
 * settings change. These calls need a current context and change its texture binding.
 */
#include "render/model_gl_uploader.h"

#include <cstddef>

#include "render/texture_anisotropy.h"
#include "render/texture_scale.h"

namespace vtr {

namespace {

constexpr GLint kAnisotropy = 8;

}  // namespace

GLuint GlModelUploader::uploadMesh(const std::vector<ModelVertex>& vertices) {
    GLuint vao = 0, buffer = 0;
    gl_.glGenVertexArrays(1, &vao);
    // The vertex array must be bound before the attribute calls, which record their state in it.
    // Each glVertexAttribPointer also captures the buffer bound at that moment, so clearing the
    // buffer binding at the end does not detach it.
    gl_.glBindVertexArray(vao);
    gl_.glGenBuffers(1, &buffer);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl_.glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(vertices.size() * sizeof(ModelVertex)),
                     vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = sizeof(ModelVertex);
    gl_.glEnableVertexAttribArray(0);
    gl_.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ModelVertex, px)));
    gl_.glEnableVertexAttribArray(1);
    gl_.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ModelVertex, nx)));
    gl_.glEnableVertexAttribArray(2);
    gl_.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ModelVertex, u)));
    gl_.glBindVertexArray(0);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
    return vao;
}

GLuint GlModelUploader::createTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

void GlModelUploader::uploadTexture(GLuint texture, const RgbaImage& picture,
                                    const TextureUploadChoice& choice) {
    RgbaImage doubled;
    if (choice.doubled)
        doubled = doubleTexture(picture);
    // Falls back to the source picture when no doubling was asked for or the doubled image came
    // out empty.
    const RgbaImage& pixels = doubled.rgba.empty() ? picture : doubled;
    // Returns before binding, so a malformed picture leaves the texture's earlier contents in
    // place.
    if (!isWellFormed(pixels))
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GL_RGBA8), pixels.width, pixels.height, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    // Has to follow the upload of level 0, from which the smaller levels are computed; the
    // minifying filter below reads them.
    gl_.glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    static_cast<GLint>(choice.linear ? GL_LINEAR : GL_NEAREST));
    // A re-upload keeps the texture name and its parameters: without smooth textures the
    // anisotropy of an earlier smooth upload is switched off again.
    setTextureDetail(GL_TEXTURE_2D, lowDetail_, choice.linear ? kAnisotropy : 1, pixels.width,
                     pixels.height);
}

}  // namespace vtr

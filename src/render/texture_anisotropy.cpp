/*
 * Sets filtering parameters on whichever texture is bound to the target, so the caller must bind
 * it first.
 */
#include "render/texture_anisotropy.h"

namespace vtr {

void setTextureAnisotropy(GLenum target, GLint level) {
    glTexParameteri(target, kGlTextureMaxAnisotropy, level);
    glGetError();
}

void setTextureDetail(GLenum target, bool low, GLint anisotropy, int width, int height) {
    constexpr GLenum kTextureBaseLevel = 0x813C;  // GL_TEXTURE_BASE_LEVEL
    // One side above 1 is enough: 2 x 1 still has a 1 x 1 level.
    const bool hasSecondLevel = width > 1 || height > 1;
    glTexParameteri(target, kTextureBaseLevel, low && hasSecondLevel ? 1 : 0);
    setTextureAnisotropy(target, low ? 1 : anisotropy);
}

}  // namespace vtr

/*
 * Sends the level to GL and discards one error code afterwards.
 */
#include "render/texture_anisotropy.h"

namespace vtr {

void setTextureAnisotropy(GLenum target, GLint level) {
    glTexParameteri(target, kGlTextureMaxAnisotropy, level);
    glGetError();
}

}  // namespace vtr

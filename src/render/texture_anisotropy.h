// Anisotropic filtering of the bound texture, on drivers with and without it.
#pragma once

#include "render/gl_core.h"

namespace vtr {

// GL_TEXTURE_MAX_ANISOTROPY: core since GL 4.6, the same value as the older extension's.
inline constexpr GLenum kGlTextureMaxAnisotropy = 0x84FE;

// Sets the bound texture's anisotropy (1 = off). A driver without anisotropic filtering refuses
// the parameter; its error is cleared here, so that it is not read as a later call's error.
void setTextureAnisotropy(GLenum target, GLint level);

// Texture detail of the bound texture with its mip levels made: low detail samples from the
// second level down (half the resolution) without anisotropic filtering; high detail from the
// full picture with the given anisotropy. A texture of a single pixel has only the one level.
void setTextureDetail(GLenum target, bool low, GLint anisotropy, int width, int height);

}  // namespace vtr

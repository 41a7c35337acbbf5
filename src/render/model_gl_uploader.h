// Uploads model geometry and textures through the GL table: static interleaved vertex buffers,
// RGBA8 textures with mipmaps.
#pragma once

#include "render/gl_functions.h"
#include "render/model_cache.h"

namespace vtr {

class GlModelUploader : public ModelUploader {
public:
    explicit GlModelUploader(const GlFunctions& gl) : gl_(gl) {}

    GLuint uploadMesh(const std::vector<ModelVertex>& vertices) override;
    GLuint createTexture() override;
    void uploadTexture(GLuint texture, const RgbaImage& picture,
                       const TextureUploadChoice& choice) override;

private:
    const GlFunctions& gl_;
};

}  // namespace vtr

// Uploads model geometry and textures through the GL table: static interleaved vertex buffers,
// RGBA8 textures with mipmaps.
#pragma once

#include "render/gl_functions.h"
#include "render/model_cache.h"

namespace vtr {

class GlModelUploader : public ModelUploader {
public:
    explicit GlModelUploader(const GlFunctions& gl) : gl_(gl) {}
    // Low texture detail for the uploads from now on (the cache re-uploads what it keeps).
    void setLowDetail(bool low) { lowDetail_ = low; }
    bool lowDetail() const { return lowDetail_; }

    GLuint uploadMesh(const std::vector<ModelVertex>& vertices) override;
    GLuint createTexture() override;
    void uploadTexture(GLuint texture, const RgbaImage& picture,
                       const TextureUploadChoice& choice) override;

private:
    const GlFunctions& gl_;
    bool lowDetail_ = false;
};

}  // namespace vtr

// The model and texture caches over the resource archive. Geometry and pictures are prepared on
// the CPU; a ModelUploader (GL in the game, a recorder in tests, none in headless runs) turns
// them into GL objects.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "render/model.h"
#include "render/model_texture.h"

namespace vtr {

class ResourceArchive;

class ModelUploader {
public:
    virtual ~ModelUploader() = default;
    // A vertex array holding the vertices; 0 on failure.
    virtual GLuint uploadMesh(const std::vector<ModelVertex>& vertices) = 0;
    // A new texture name.
    virtual GLuint createTexture() = 0;
    // (Re)fills the texture in place with the picture as the choice says.
    virtual void uploadTexture(GLuint texture, const RgbaImage& picture,
                               const TextureUploadChoice& choice) = 0;
};

struct TextureEntry {
    GLuint texture = 0;  // 0 = the picture could not be loaded
    PreparedTexture prepared;
};

class ModelCache {
public:
    // Without an uploader models are parsed and built but nothing is uploaded and no texture is
    // decoded (the headless runner takes unit data from the packages, never pixels).
    explicit ModelCache(const ResourceArchive& archive, ModelUploader* uploader = nullptr);

    // name + ".PAK", variant -1 = the default detail. Null for a missing or bad package; the
    // result (a model or its absence) is cached under name + "@" + variant.
    const Model* load(std::string_view name, int variant = -1);
    // The same model, for the one change made after loading: the live cockpit displays take
    // over the textures of the cockpit's screens.
    Model* loadForChange(std::string_view name, int variant);
    // GL texture of a picture in a mode, 0 when it cannot be loaded; cached by name and mode.
    GLuint loadTexture(const std::string& picture, int mode);

    void setTextureSettings(TextureSettings settings) { settings_ = std::move(settings); }
    const TextureSettings& textureSettings() const { return settings_; }
    // The export mode writes each decoded picture that has no replacement into the folder.
    void setExportMode(bool on) { settings_.exportMode = on; }
    // Re-uploads every kept picture (same texture names) when the setting changes.
    void setSmoothTextures(bool on);
    bool smoothTextures() const { return smooth_; }
    void reuploadTextures();

    // The reason the last failed load of this key failed (empty when it loaded or was not tried).
    std::string loadError(std::string_view key) const;
    static std::string cacheKey(std::string_view name, int variant);
    size_t modelCount() const { return models_.size(); }
    const TextureEntry* textureEntry(const std::string& picture, int mode) const;
    size_t textureCount() const { return textures_.size(); }

private:
    const ResourceArchive& archive_;
    ModelUploader* uploader_;
    TextureSettings settings_;
    bool smooth_ = false;
    std::map<std::string, std::unique_ptr<Model>, std::less<>> models_;
    std::map<std::string, std::string, std::less<>> errors_;
    std::map<std::string, TextureEntry, std::less<>> textures_;
};

}  // namespace vtr

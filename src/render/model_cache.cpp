/*
 * Loads models and textures on first request and answers later requests from maps, failures
 * included. load parses the package, builds the parts and, when there is an uploader, hands
 * buildModel a callback into loadTexture, so the pictures it asks for land in the texture map
 * during the build. Prepared pictures stay in memory, which lets a smoothing change refill the
 * same GL textures without decoding again or touching the models.
 */
#include "render/model_cache.h"

#include "data/resource_archive.h"

namespace vtr {

// The archive and the uploader are borrowed, not owned, so both must outlive the cache.
ModelCache::ModelCache(const ResourceArchive& archive, ModelUploader* uploader)
    : archive_(archive), uploader_(uploader) {}

std::string ModelCache::cacheKey(std::string_view name, int variant) {
    return std::string(name) + "@" + std::to_string(variant);
}

Model* ModelCache::loadForChange(std::string_view name, int variant) {
    if (!load(name, variant))
        return nullptr;
    // load returns a const pointer, so the model is fetched again from the map, which holds it
    // non-const.
    const auto it = models_.find(cacheKey(name, variant));
    return it == models_.end() ? nullptr : it->second.get();
}

const Model* ModelCache::load(std::string_view name, int variant) {
    const std::string key = cacheKey(name, variant);
    if (const auto it = models_.find(key); it != models_.end())
        return it->second.get();

    // The empty slot is made before anything can fail. Each early return below leaves a null model
    // under the key, so a repeat request ends at the lookup above. The reference stays valid when
    // other keys are added to the map.
    std::unique_ptr<Model>& slot = models_[key];
    const MemberView member = archive_.find(std::string(name) + ".PAK");
    if (!member) {
        errors_[key] = "no package " + std::string(name) + ".PAK";
        return nullptr;
    }
    PackageVariant variantData;
    std::string error;
    if (!parseModelPackage(member.span(), variant, variantData, &error)) {
        errors_[key] = error;
        return nullptr;
    }
    ModelTextureLoader loader;
    if (uploader_ != nullptr)
        loader = [this](const std::string& picture, int mode) {
            return loadTexture(picture, mode);
        };
    auto model = std::make_unique<Model>(buildModel(variantData, loader));
    if (uploader_ != nullptr) {
        for (ModelPart& part : model->parts) {
            part.vertexArray = uploader_->uploadMesh(part.vertices);
            // clear alone would keep the capacity. Drawing goes by vertexArray and vertexCount,
            // not by this list.
            part.vertices.clear();
            part.vertices.shrink_to_fit();
        }
    }
    slot = std::move(model);
    return slot.get();
}

GLuint ModelCache::loadTexture(const std::string& picture, int mode) {
    const std::string key = picture + "#" + std::to_string(mode);
    if (const auto it = textures_.find(key); it != textures_.end())
        return it->second.texture;
    TextureEntry& entry = textures_[key];
    if (uploader_ == nullptr ||
        !prepareModelTexture(archive_, picture, mode, settings_, entry.prepared)) {
        return 0;  // remembered as missing: the picture is not decoded again
    }
    entry.texture = uploader_->createTexture();
    uploader_->uploadTexture(entry.texture, entry.prepared.picture,
                             chooseTextureUpload(entry.prepared, smooth_));
    return entry.texture;
}

void ModelCache::setSmoothTextures(bool on) {
    if (on == smooth_)
        return;
    smooth_ = on;
    reuploadTextures();
}

void ModelCache::reuploadTextures() {
    if (uploader_ == nullptr)
        return;
    for (auto& [key, entry] : textures_) {
        if (entry.texture != 0) {
            uploader_->uploadTexture(entry.texture, entry.prepared.picture,
                                     chooseTextureUpload(entry.prepared, smooth_));
        }
    }
}

std::string ModelCache::loadError(std::string_view key) const {
    const auto it = errors_.find(key);
    return it == errors_.end() ? std::string() : it->second;
}

const TextureEntry* ModelCache::textureEntry(const std::string& picture, int mode) const {
    const auto it = textures_.find(picture + "#" + std::to_string(mode));
    return it == textures_.end() ? nullptr : &it->second;
}

}  // namespace vtr

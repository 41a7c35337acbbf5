// Model textures on the CPU: legacy pictures expanded to RGBA per material mode, replacement
// pictures from the textures folder, the export mode's written copies, and the choices the
// upload makes (doubling, filtering). The GL side only uploads what this prepares.
#pragma once

#include <string>
#include <string_view>

#include "data/indexed_image.h"
#include "media/png.h"

namespace vtr {

class ResourceArchive;

// A picture name from a package becomes a file name in the textures folder only when it cannot
// leave that folder or confuse the file system: no path separator, no "..", no drive prefix
// (no colon at all), no control character, not empty.
bool isSafeTextureName(std::string_view name);

// The picture name up to its first ".", upper-cased (ASCII).
std::string replacementBaseName(std::string_view pictureName);

// folder + name with a separator between them when the folder does not end in one.
std::string textureFilePath(const std::string& folder, const std::string& fileName);

// Mode 2 keeps the palette index as grey; the others take the palette colour, and mode 1 makes
// index 0 fully transparent.
RgbaImage expandLegacyPicture(const IndexedImage& picture, int mode);

// Alpha of each replacement texel from the legacy picture by nearest sampling: 0 where the
// legacy index is 0, else 255.
void maskFromLegacy(RgbaImage& replacement, const IndexedImage& legacy);

struct TextureSettings {
    std::string folder;       // the textures folder; empty = no replacements, no export
    bool exportMode = false;  // write decoded pictures that have no replacement yet
};

struct PreparedTexture {
    RgbaImage picture;
    int mode = 0;
    bool replaced = false;
};

// Decodes the picture from the archive, expands it and, for modes 0 and 1, takes a replacement
// ("<BASE>.png" then "<BASE>.bmp") or writes the export copy. False when the picture is missing
// or does not decode.
bool prepareModelTexture(const ResourceArchive& archive, const std::string& pictureName, int mode,
                         const TextureSettings& settings, PreparedTexture& out);

struct TextureUploadChoice {
    bool doubled = false;  // run the doubler first
    bool linear = false;   // linear magnification and anisotropy 8
};

// Smooth textures double legacy pictures of up to 262144 texels; smooth textures or a
// replacement give linear magnification.
TextureUploadChoice chooseTextureUpload(const PreparedTexture& texture, bool smoothTextures);

}  // namespace vtr

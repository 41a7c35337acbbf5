/*
 * Prepares one model texture on the CPU. prepareModelTexture decodes the legacy picture, expands
 * it to RGBA, and may then swap in a picture from the textures folder or write an export copy
 * there. The legacy picture is always made first, because it is both the fallback and the source
 * of a missing alpha mask. chooseTextureUpload later reads the result, including whether it was
 * replaced, to pick doubling and filtering.
 */
#include "render/model_texture.h"

#include <filesystem>
#include <system_error>

#include "data/resource_archive.h"

namespace vtr {

namespace {

// Counts texels, not bytes or a side length: 512 x 512 just reaches it, and so does 1024 x 256.
constexpr int64_t kDoubleLimit = 262144;

// The first file that reads wins, so a PNG hides a BMP of the same base name, and a PNG that does
// not read falls through to the BMP.
bool readReplacement(const std::string& folder, const std::string& base, RgbaImage& out) {
    for (const char* ext : {".png", ".bmp"}) {
        if (readPicture(textureFilePath(folder, base + ext), out))
            return true;
    }
    return false;
}

void writeExportCopy(const std::string& folder, const std::string& base, const RgbaImage& picture) {
    std::error_code ec;
    // The error code overload keeps a failed directory creation from throwing.
    std::filesystem::create_directories(std::filesystem::path(folder), ec);
    // A failed write only loses the copy; the texture itself is fine.
    writePng(textureFilePath(folder, base + ".png"), picture.width, picture.height, picture.rgba);
}

}  // namespace

bool isSafeTextureName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos)
        return false;
    for (char ch : name) {
        // Without the cast, bytes above 0x7F would be negative where char is signed and would be
        // refused as control characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

std::string replacementBaseName(std::string_view pictureName) {
    // With no dot, find gives npos and the whole name is kept. "hull.pcx" gives "HULL", while
    // ".pcx" gives an empty base, which prepareModelTexture then refuses for file use.
    std::string base(pictureName.substr(0, pictureName.find('.')));
    for (char& c : base) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return base;
}

std::string textureFilePath(const std::string& folder, const std::string& fileName) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + fileName;
    return folder + "/" + fileName;
}

RgbaImage expandLegacyPicture(const IndexedImage& picture, int mode) {
    RgbaImage out;
    if (picture.width <= 0 || picture.height <= 0)
        return out;
    // Both sides are widened before the multiplication, so the product is not formed in int. Too
    // few pixels for the size gives an empty picture, which prepareModelTexture reports as
    // failure.
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    if (picture.pixels.size() < count)
        return out;
    out.width = picture.width;
    out.height = picture.height;
    out.rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t index = picture.pixels[i];
        uint8_t* p = &out.rgba[i * 4];
        if (mode == 2) {
            p[0] = p[1] = p[2] = index;
            p[3] = 255;
        } else {
            p[0] = picture.palette[index * 3u];
            p[1] = picture.palette[index * 3u + 1];
            p[2] = picture.palette[index * 3u + 2];
            p[3] = (mode == 1 && index == 0) ? 0 : 255;
        }
    }
    out.hasTransparency = mode == 1;
    return out;
}

void maskFromLegacy(RgbaImage& replacement, const IndexedImage& legacy) {
    const int64_t w = replacement.width, h = replacement.height;
    const int64_t lw = legacy.width, lh = legacy.height;
    if (w <= 0 || h <= 0 || lw <= 0 || lh <= 0 ||
        replacement.rgba.size() < static_cast<size_t>(w * h * 4) ||
        legacy.pixels.size() < static_cast<size_t>(lw * lh)) {
        return;
    }
    for (int64_t y = 0; y < h; ++y) {
        const int64_t ly = y * lh / h;
        for (int64_t x = 0; x < w; ++x) {
            // Integer scaling keeps the index in range because x is less than w: with 256 texels
            // over a legacy width of 64, x = 255 gives 63.
            const int64_t lx = x * lw / w;
            const uint8_t index = legacy.pixels[static_cast<size_t>(ly * lw + lx)];
            replacement.rgba[static_cast<size_t>((y * w + x) * 4 + 3)] = index == 0 ? 0 : 255;
        }
    }
}

bool prepareModelTexture(const ResourceArchive& archive, const std::string& pictureName, int mode,
                         const TextureSettings& settings, PreparedTexture& out) {
    out = {};
    IndexedImage legacy;
    if (!loadPcx(archive, pictureName, legacy))
        return false;
    out.picture = expandLegacyPicture(legacy, mode);
    out.mode = mode;
    if (out.picture.rgba.empty())
        return false;
    if (mode == 2 || settings.folder.empty())
        return true;
    const std::string base = replacementBaseName(pictureName);
    // Both forms are checked because each can fail alone: ".pcx" passes as a name but has an empty
    // base, and "A./B" has the plain base "A".
    if (!isSafeTextureName(pictureName) || !isSafeTextureName(base))
        return true;  // the legacy picture still draws; no file is touched for this name

    RgbaImage replacement;
    if (!readReplacement(settings.folder, base, replacement)) {
        if (settings.exportMode)
            writeExportCopy(settings.folder, base, out.picture);
        return true;
    }
    // A replacement flagged as having transparency keeps its own alpha; otherwise mode 1 would
    // have no holes, so they are taken from the legacy picture.
    if (mode == 1 && !replacement.hasTransparency)
        maskFromLegacy(replacement, legacy);
    out.picture = std::move(replacement);
    out.replaced = true;
    return true;
}

TextureUploadChoice chooseTextureUpload(const PreparedTexture& texture, bool smoothTextures) {
    const int64_t texels = static_cast<int64_t>(texture.picture.width) * texture.picture.height;
    TextureUploadChoice choice;
    // A replacement is never doubled, whatever its size, though it still gets linear filtering.
    choice.doubled = smoothTextures && !texture.replaced && texels <= kDoubleLimit;
    choice.linear = smoothTextures || texture.replaced;
    return choice;
}

}  // namespace vtr

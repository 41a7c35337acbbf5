/*
 * Builds the names and paths of a terrain set's picture files, loads replacement tiles from the
 * textures folder and saves the set's own tiles there. Reading and writing a tile both get their
 * path from the same name and path builders, so a saved tile is found again under the same set and
 * tile number. An empty path means the name was refused, and both directions stop on it before
 * touching the disk. No state is kept between calls.
 */
#include "render/terrain_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "data/resource_archive.h"
#include "render/terrain_tile_set.h"
#include "render/texture_scale.h"

namespace vtr {

namespace {

// Paths are UTF-8 throughout, as the picture reader and writer take them.
std::filesystem::path toPath(const std::string& utf8) {
    // The char8_t string tells path that the bytes are UTF-8. A plain char string would be taken
    // in the platform's native encoding, which on Windows need not be UTF-8.
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

std::string terrainShadingFileName(int set) {
    char name[32];
    std::snprintf(name, sizeof name, "SHADOW%02d.PCX", set);
    return name;
}

std::string terrainReplacementFileName(int set, int tile) {
    char name[48];
    // Set 3, tile 7 gives "terrain_T3_007.png".
    std::snprintf(name, sizeof name, "terrain_T%d_%03d.png", set, tile);
    return name;
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    for (const char ch : name) {
        // Where char is signed, UTF-8 bytes above 0x7F are negative and would fail the c < 0x20
        // test without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

std::string textureFilePath(const std::string& folder, std::string_view name) {
    if (!isPlainFileName(name))
        return {};
    // An empty folder gets no separator, so the name stays relative instead of pointing at the
    // root.
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    path += name;
    return path;
}

bool readReplacementTile(const std::string& folder, int set, int tile, RgbaImage& out) {
    out = {};
    const std::string path = textureFilePath(folder, terrainReplacementFileName(set, tile));
    if (path.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(toPath(path), ec))
        return false;
    RgbaImage picture;
    if (!readPicture(path, picture) || !isWellFormed(picture) || picture.width != picture.height)
        return false;
    out = std::move(picture);
    return true;
}

bool exportTerrainTile(const std::string& folder, int set, int tile, const RgbaImage& picture) {
    const std::string path = textureFilePath(folder, terrainReplacementFileName(set, tile));
    if (path.empty() || !isWellFormed(picture))
        return false;
    std::error_code ec;
    // An error while checking counts as "exists", so a file whose state is unknown is not
    // overwritten.
    if (std::filesystem::exists(toPath(path), ec) || ec)
        return false;
    if (!folder.empty())
        std::filesystem::create_directories(toPath(folder), ec);
    return writePng(path, picture.width, picture.height, picture.rgba);
}

bool exportTerrainSet(const ResourceArchive& archive, int set, const std::string& folder) {
    const MemberView member = archive.find(TerrainTileSet::fileName(set));
    TerrainTileSet tiles;
    if (!member || !tiles.decode(member.span()))
        return false;
    // The result of each tile is ignored, because false is normal for a file left by an earlier
    // run.
    for (int t = 0; t < TerrainTileSet::kTileCount; ++t)
        exportTerrainTile(folder, set, t, tiles.tiles[static_cast<size_t>(t)]);
    return true;
}

}  // namespace vtr

// Terrain file names, and the replacement tiles that live as picture files in the textures
// folder: reading them, and writing the tile set's own tiles there in the export run.
#pragma once

#include <string>
#include <string_view>

#include "media/png.h"

namespace vtr {

class ResourceArchive;

// "SHADOW%02d.PCX"
std::string terrainShadingFileName(int set);
// "terrain_T%d_%03d.png": set without leading zeros, tile with three digits.
std::string terrainReplacementFileName(int set, int tile);

// A bare file name that cannot leave its folder: not empty, no '/' or '\', no "..", no drive or
// stream colon, no control character. Names failing this are never read or written.
bool isPlainFileName(std::string_view name);
// folder + name, with a separator added when the folder has none at its end; empty when the name
// is not plain.
std::string textureFilePath(const std::string& folder, std::string_view name);

// Reads replacement `tile` of `set`; true only when it reads and is square.
bool readReplacementTile(const std::string& folder, int set, int tile, RgbaImage& out);
// Writes the picture as the tile's replacement file unless that file already exists, creating
// the folder first. True when a file was written.
bool exportTerrainTile(const std::string& folder, int set, int tile, const RgbaImage& picture);

// The export run's terrain step: decodes "BIN%02d.BIN" of the set and writes each of its 128
// tiles whose file is not yet in the folder. True when the tile set decoded.
bool exportTerrainSet(const ResourceArchive& archive, int set, const std::string& folder);

}  // namespace vtr

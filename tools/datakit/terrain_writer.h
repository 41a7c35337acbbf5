// Terrain fixtures: tile sets ("BIN%02d.BIN"), cell maps (mission + ".REF") and shading
// pictures ("SHADOW%02d.PCX"), laid out as the terrain reader expects them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datakit {

constexpr int kTerrainTiles = 128;
constexpr int kTerrainTileSize = 128;
constexpr int kTerrainCells = 128;

struct TileSetContent {
    // index(tile, row, column) gives the palette index of a tile texel.
    std::function<uint8_t(int tile, int row, int column)> index;
    // R, G, B per palette entry.
    std::array<uint8_t, 256 * 3> palette{};
    // Where each tile's pixels start, counted from 0x208; by default tile t at t * 0x4000.
    // Offsets are written as 24 bits; tiles may share pixels.
    std::array<uint32_t, kTerrainTiles> offsets{};
    bool customOffsets = false;
};

// A grey palette (entry i = i, i, i) and tile t filled with index (t + row + column) & 255.
TileSetContent defaultTileSet();
std::vector<uint8_t> tileSetBin(const TileSetContent& content);

// tile(row, column) 0..255 and orientation code(row, column) 0..15 per cell.
std::vector<uint8_t> cellMapRef(const std::function<uint8_t(int row, int column)>& tile,
                                const std::function<uint8_t(int row, int column)>& code);

// 8-bit PCX of any size whose pixel values are the shading values.
std::vector<uint8_t> shadingPcx(const std::function<uint8_t(int row, int column)>& value, int width,
                                int height);

class ArchiveWriter;

// The smallest terrain a mission of region `set` (1-based, as in "BIN01.BIN") starts on: every
// tile shares one grey tile's pixels, a cell map for each mission id, an even shading picture.
// The heights ("DEPTHnn.PCX") are the caller's.
void addSmallTerrain(ArchiveWriter& archive, int set, const std::vector<std::string>& missionIds);

}  // namespace datakit

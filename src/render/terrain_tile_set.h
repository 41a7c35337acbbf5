// The terrain tile set file ("BIN%02d.BIN"): 128 ground pictures of 128 x 128 palette indices
// and one palette, expanded to RGBA.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "media/png.h"

namespace vtr {

struct TerrainTileSet {
    static constexpr int kTileCount = 128;
    static constexpr int kTileSize = 128;
    static constexpr size_t kTileBytes = static_cast<size_t>(kTileSize) * kTileSize;  // 0x4000
    static constexpr size_t kDirectoryOffset = 0x004;
    static constexpr size_t kPixelBase = 0x208;
    static constexpr size_t kPaletteOffset = 0x20020C;
    static constexpr size_t kMinimumSize = kPaletteOffset + 256 * 4;  // 0x20060C

    // "BIN%02d.BIN"
    static std::string fileName(int set);

    // Each tile 128 x 128 RGBA, alpha 255, rows as stored.
    std::array<RgbaImage, kTileCount> tiles;

    // False (and the set left empty) when the file is too short for its palette or a tile's
    // offset puts its pixels past the end of the file. The tiles' storage is kept for the next
    // decode either way.
    bool decode(std::span<const uint8_t> file);
    bool empty() const { return tiles[0].rgba.empty(); }
};

}  // namespace vtr

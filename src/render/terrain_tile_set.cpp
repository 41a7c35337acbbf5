#include "render/terrain_tile_set.h"

#include <cstdio>
#include <utility>

#include "data/byte_reader.h"

namespace vtr {

std::string TerrainTileSet::fileName(int set) {
    char name[32];
    std::snprintf(name, sizeof name, "BIN%02d.BIN", set);
    return name;
}

bool TerrainTileSet::decode(std::span<const uint8_t> file) {
    for (RgbaImage& tile : tiles)
        tile = {};
    if (file.size() < kMinimumSize)
        return false;

    std::array<uint8_t, 256 * 4> palette{};  // R, G, B, A per index
    ByteReader colours(file, kPaletteOffset);
    for (size_t i = 0; i < 256; ++i) {
        std::span<const uint8_t> bgrx;
        if (!colours.bytes(4, bgrx))
            return false;
        palette[i * 4 + 0] = bgrx[2];
        palette[i * 4 + 1] = bgrx[1];
        palette[i * 4 + 2] = bgrx[0];
        palette[i * 4 + 3] = 255;
    }

    std::array<RgbaImage, kTileCount> decoded;
    for (int t = 0; t < kTileCount; ++t) {
        uint32_t entry = 0;
        if (!readU32LE(file, kDirectoryOffset + static_cast<size_t>(t) * 4, entry))
            return false;
        // The offset is 24 bits, so this sum cannot overflow; the read below checks the end.
        const size_t start = kPixelBase + (entry & 0xFFFFFFu);
        ByteReader reader(file);
        std::span<const uint8_t> indices;
        if (!reader.seek(start) || !reader.bytes(kTileBytes, indices))
            return false;
        RgbaImage& tile = decoded[static_cast<size_t>(t)];
        tile.width = kTileSize;
        tile.height = kTileSize;
        tile.rgba.resize(kTileBytes * 4);
        for (size_t i = 0; i < kTileBytes; ++i) {
            const uint8_t* c = &palette[static_cast<size_t>(indices[i]) * 4];
            uint8_t* d = &tile.rgba[i * 4];
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
            d[3] = c[3];
        }
    }
    tiles = std::move(decoded);
    return true;
}

}  // namespace vtr

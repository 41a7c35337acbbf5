#include "render/terrain_tile_set.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "data/byte_reader.h"

namespace vtr {

std::string TerrainTileSet::fileName(int set) {
    char name[32];
    std::snprintf(name, sizeof name, "BIN%02d.BIN", set);
    return name;
}

bool TerrainTileSet::decode(std::span<const uint8_t> file) {
    // Every tile's pixels are found before any is converted: a refused file costs no
    // conversion, and the conversion needs no checks of its own.
    std::array<const uint8_t*, kTileCount> sources{};
    std::array<uint32_t, 256> palette{};  // R, G, B, A per index, in memory order
    bool found = file.size() >= kMinimumSize;
    ByteReader colours(file, kPaletteOffset);
    for (size_t i = 0; found && i < 256; ++i) {
        std::span<const uint8_t> bgrx;
        found = colours.bytes(4, bgrx);
        if (found) {
            const uint8_t rgba[4] = {bgrx[2], bgrx[1], bgrx[0], 255};
            std::memcpy(&palette[i], rgba, 4);
        }
    }
    for (int t = 0; found && t < kTileCount; ++t) {
        uint32_t entry = 0;
        found = readU32LE(file, kDirectoryOffset + static_cast<size_t>(t) * 4, entry);
        // The offset is 24 bits, so this sum cannot overflow; the read below checks the end.
        const size_t start = kPixelBase + (entry & 0xFFFFFFu);
        ByteReader reader(file);
        std::span<const uint8_t> indices;
        found = found && reader.seek(start) && reader.bytes(kTileBytes, indices);
        if (found)
            sources[static_cast<size_t>(t)] = indices.data();
    }
    // A set decoded again keeps its tiles' storage, refused files included.
    if (!found) {
        for (RgbaImage& tile : tiles) {
            tile.width = 0;
            tile.height = 0;
            tile.rgba.clear();
            tile.hasTransparency = false;
        }
        return false;
    }

    // Eight indices a load, two pixels a store.
    static_assert(kTileBytes % 8 == 0);
    for (size_t t = 0; t < kTileCount; ++t) {
        RgbaImage& tile = tiles[t];
        tile.width = kTileSize;
        tile.height = kTileSize;
        tile.hasTransparency = false;
        tile.rgba.resize(kTileBytes * 4);
        const uint8_t* in = sources[t];
        uint8_t* out = tile.rgba.data();
        for (size_t i = 0; i < kTileBytes; i += 8, in += 8, out += 32) {
            uint64_t eight;
            std::memcpy(&eight, in, 8);
            if constexpr (std::endian::native == std::endian::big)
                eight = __builtin_bswap64(eight);
            for (int k = 0; k < 8; k += 2) {
                const uint64_t first = palette[(eight >> (8 * k)) & 0xFF];
                const uint64_t second = palette[(eight >> (8 * k + 8)) & 0xFF];
                const uint64_t two = std::endian::native == std::endian::big
                                         ? first << 32 | second
                                         : second << 32 | first;
                std::memcpy(out + 4 * k, &two, 8);
            }
        }
    }
    return true;
}

}  // namespace vtr

/*
 * Produces the terrain files as bytes: a tile set with its offset table, pixels and palette, a
 * cell map and a shading picture. Contents come from callbacks asked once for each tile pixel or
 * cell, so a caller can describe a pattern without storing it. The last function combines these
 * writers into a minimal terrain and adds it to an archive.
 */
#include "datakit/terrain_writer.h"

#include <cstdio>

#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/picture_writer.h"

namespace datakit {

namespace {

constexpr size_t kTileBytes = static_cast<size_t>(kTerrainTileSize) * kTerrainTileSize;
constexpr size_t kPixelBase = 0x208;
constexpr size_t kPaletteOffset = 0x20020C;

}  // namespace

TileSetContent defaultTileSet() {
    TileSetContent content;
    // The pattern shifts by one per tile, row and column, so a misplaced read shows: tile 3, row
    // 5, column 10 holds 18. Sums above 255 wrap.
    content.index = [](int tile, int row, int column) {
        return static_cast<uint8_t>((tile + row + column) & 255);
    };
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            content.palette[static_cast<size_t>(3 * i + k)] = static_cast<uint8_t>(i);
    return content;
}

std::vector<uint8_t> tileSetBin(const TileSetContent& content) {
    // Without customOffsets the offsets in content are ignored and the tiles are packed one after
    // another.
    std::array<uint32_t, kTerrainTiles> offsets = content.offsets;
    if (!content.customOffsets) {
        for (int t = 0; t < kTerrainTiles; ++t)
            offsets[static_cast<size_t>(t)] = static_cast<uint32_t>(t * kTileBytes);
    }
    std::vector<uint8_t> file(kPaletteOffset + 256 * 4, 0);
    for (int t = 0; t < kTerrainTiles; ++t) {
        // An entry has room for 24 bits, stored lowest byte first. The pixel loop applies the same
        // mask, so the table and the place where the pixels go always agree.
        const uint32_t off = offsets[static_cast<size_t>(t)] & 0xFFFFFFu;
        const size_t entry = 4 + static_cast<size_t>(t) * 4;
        file[entry] = static_cast<uint8_t>(off);
        file[entry + 1] = static_cast<uint8_t>(off >> 8);
        file[entry + 2] = static_cast<uint8_t>(off >> 16);
        file[entry + 3] = 0xEE;  // unused byte: the reader must ignore it
    }
    // Tiles are written in order, so with shared offsets the last writer of a spot wins.
    for (int t = 0; t < kTerrainTiles; ++t) {
        const size_t start = kPixelBase + (offsets[static_cast<size_t>(t)] & 0xFFFFFFu);
        // A custom offset may reach past the normal end of the file, which then grows with zeros
        // up to the end of that tile.
        if (start + kTileBytes > file.size())
            file.resize(start + kTileBytes, 0);
        for (int r = 0; r < kTerrainTileSize; ++r)
            for (int c = 0; c < kTerrainTileSize; ++c)
                file[start + static_cast<size_t>(r) * kTerrainTileSize + c] =
                    content.index(t, r, c);
    }
    // Written after the pixels, so the palette stays intact even where a custom offset puts a tile
    // on top of it. The colour order is blue, green, red.
    for (size_t i = 0; i < 256; ++i) {
        const size_t at = kPaletteOffset + i * 4;
        file[at] = content.palette[i * 3 + 2];
        file[at + 1] = content.palette[i * 3 + 1];
        file[at + 2] = content.palette[i * 3];
        file[at + 3] = 0;
    }
    return file;
}

std::vector<uint8_t> cellMapRef(const std::function<uint8_t(int, int)>& tile,
                                const std::function<uint8_t(int, int)>& code) {
    const size_t cells = static_cast<size_t>(kTerrainCells) * kTerrainCells;
    // One tile byte per cell comes first, then half a byte of code per cell.
    std::vector<uint8_t> file(cells + cells / 2, 0);
    for (int r = 0; r < kTerrainCells; ++r) {
        for (int c = 0; c < kTerrainCells; ++c) {
            const size_t k = static_cast<size_t>(r) * kTerrainCells + c;
            file[k] = tile(r, c);
            const uint8_t nibble = code(r, c) & 0x0F;
            // Two cells share a byte: cell 0 takes the low half and cell 1 the high half.
            // Combining with OR relies on the zero fill above.
            file[cells + k / 2] |= (k % 2 == 0) ? nibble : static_cast<uint8_t>(nibble << 4);
        }
    }
    return file;
}

std::vector<uint8_t> shadingPcx(const std::function<uint8_t(int, int)>& value, int width,
                                int height) {
    return heightPcx(value, width, height);
}

void addSmallTerrain(ArchiveWriter& archive, int set, const std::vector<std::string>& missionIds) {
    TileSetContent tiles = defaultTileSet();
    // As each tile overwrites the one before, the pixels that remain are those of the last tile.
    tiles.customOffsets = true;  // all offsets 0: one tile's pixels serve all 128
    char name[16];
    // Set 5 gives "BIN05.BIN"; the number is padded to at least two digits.
    std::snprintf(name, sizeof(name), "BIN%02d.BIN", set);
    archive.add(name, tileSetBin(tiles));
    std::snprintf(name, sizeof(name), "SHADOW%02d.PCX", set);
    archive.add(name, shadingPcx([](int, int) { return uint8_t{100}; }, 8, 8));
    // Each mission gets an identical map, with tile 1 and code 0 in every cell.
    for (const std::string& id : missionIds)
        archive.add(id + ".REF", cellMapRef([](int, int) { return uint8_t{1}; },
                                            [](int, int) { return uint8_t{0}; }));
}

}  // namespace datakit

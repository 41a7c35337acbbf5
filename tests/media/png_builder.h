// Builds PNG files the way other encoders do (row filters, stored / fixed / dynamic deflate
// blocks, any chunk list), so the reader can be checked against every variant it must accept.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pngtest {

enum class Blocks { Stored, Fixed, Dynamic };

// A raw deflate stream of the data, cut into blocks of at most blockSize input bytes. Fixed and
// dynamic blocks use greedy LZ77 matches (distances 1..32768, lengths 3..258).
std::vector<uint8_t> deflate(std::span<const uint8_t> data, Blocks blocks,
                             size_t blockSize = 65535);
// 0x78 0x01, the stream, the Adler-32 of the data (big-endian).
std::vector<uint8_t> zlibWrap(std::span<const uint8_t> stream, std::span<const uint8_t> data);
uint32_t adler32(std::span<const uint8_t> data);

// Filters rows of rowBytes bytes: filter byte then the filtered row. filterType 0..4 for every
// row; 5 cycles 0,1,2,3,4 over the rows.
std::vector<uint8_t> filterRows(std::span<const uint8_t> pixels, size_t rowBytes, size_t rows,
                                size_t bpp, int filterType);

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> ihdr(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                          uint8_t interlace = 0);
// Signature and the chunks, each with its length and correct CRC.
std::vector<uint8_t> assemble(const std::vector<Chunk>& chunks);

// The usual file: IHDR, optional PLTE / tRNS, the zlib stream split into IDATs of idatSize
// bytes, IEND.
struct PngParts {
    uint32_t width = 0, height = 0;
    uint8_t colourType = 6;
    std::vector<uint8_t> pixels;  // packed rows, bytes per pixel by colour type
    std::vector<uint8_t> palette, trns;
    int filterType = 0;
    Blocks blocks = Blocks::Dynamic;
    size_t idatSize = 8192;
};
std::vector<uint8_t> buildPng(const PngParts& parts);

}  // namespace pngtest

/*
 * Decodes 8-bit PCX and BMP pictures into palette indices, top row first and without row padding,
 * and encodes 32-bit screen pixels as a BMP. Both decoders check the header, bound the sizes in
 * 64-bit arithmetic and build a local image that is moved to the caller at the end, so a refused
 * file leaves the output unchanged. A PCX brings its palette or gets a grey ramp; the BMP decoder
 * does not read the file's colour table.
 */
#include "data/indexed_image.h"

#include <algorithm>
#include <cstring>

#include "data/byte_reader.h"
#include "data/resource_archive.h"

namespace vtr {

namespace {

constexpr size_t kPcxHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
// No legacy picture comes near these; they keep a damaged header from asking for gigabytes.
constexpr int64_t kMaxPcxSide = 16384;
constexpr uint64_t kMaxPcxDecodedBytes = uint64_t{1} << 26;

// Maps index i to the grey (i, i, i), for a PCX without a palette at its end.
void greyRamp(std::array<uint8_t, 256 * 3>& palette) {
    for (size_t i = 0; i < 256; ++i) {
        palette[i * 3 + 0] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<uint8_t>(i);
    }
}

}  // namespace

bool decodePcx(std::span<const uint8_t> bytes, IndexedImage& out) {
    // The 128 bytes demanded here cover every header field read below, so those reads cannot fail
    // and their results are ignored. Only a single plane of 8 bits per pixel is accepted.
    if (bytes.size() < kPcxHeaderSize || bytes[0] != 10 || bytes[3] != 8 || bytes[65] != 1) {
        return false;
    }
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0, bytesPerLine = 0;
    readU16LE(bytes, 4, xmin);
    readU16LE(bytes, 6, ymin);
    readU16LE(bytes, 8, xmax);
    readU16LE(bytes, 10, ymax);
    readU16LE(bytes, 66, bytesPerLine);
    // The corners are inclusive: xmin 0 and xmax 319 make 320 pixels.
    const int64_t width = int64_t{xmax} - xmin + 1;
    const int64_t height = int64_t{ymax} - ymin + 1;
    if (width <= 0 || height <= 0 || width > kMaxPcxSide || height > kMaxPcxSide)
        return false;
    if (bytesPerLine < width)
        return false;
    const uint64_t need = static_cast<uint64_t>(height) * bytesPerLine;
    if (need > kMaxPcxDecodedBytes)
        return false;

    IndexedImage img;
    img.width = static_cast<int32_t>(width);
    img.height = static_cast<int32_t>(height);

    size_t dataEnd = bytes.size();
    // The palette is the last 768 bytes, announced by a 12 just before it; dataEnd stops at that
    // marker so that palette bytes are not decoded as pixels.
    if (bytes.size() > kPaletteSize && bytes[bytes.size() - kPaletteSize - 1] == 12) {
        dataEnd = bytes.size() - kPaletteSize - 1;
        std::copy_n(bytes.end() - kPaletteSize, kPaletteSize, img.palette.begin());
    } else {
        greyRamp(img.palette);
    }

    std::vector<uint8_t> lines;
    lines.reserve(static_cast<size_t>(need));
    const bool rle = bytes[2] == 1;
    size_t pos = kPcxHeaderSize;
    while (pos < dataEnd && lines.size() < need) {
        const uint8_t b = bytes[pos];
        // Two set top bits mark a run with its length in the low six: C5 07 writes five 7s. Any
        // other byte is a pixel itself.
        if (rle && b >= 0xC0) {
            const size_t count = b & 0x3F;
            const uint8_t value = pos + 1 < dataEnd ? bytes[pos + 1] : 0;
            // A run may overshoot the picture; the surplus is cut below.
            lines.insert(lines.end(), count, value);
            pos += 2;
        } else {
            lines.push_back(b);
            pos += 1;
        }
    }
    // Cuts an overshooting run and fills a picture that ended early with index 0, so that the row
    // copy below has all its bytes.
    lines.resize(static_cast<size_t>(need), 0);

    img.pixels.resize(static_cast<size_t>(width * height));
    for (int64_t y = 0; y < height; ++y) {
        std::copy_n(lines.begin() + static_cast<ptrdiff_t>(y * bytesPerLine),
                    static_cast<size_t>(width),
                    img.pixels.begin() + static_cast<ptrdiff_t>(y * width));
    }
    out = std::move(img);
    return true;
}

bool loadPcx(const ResourceArchive& archive, std::string_view name, IndexedImage& out) {
    const MemberView member = archive.find(name);
    if (!member)
        return false;
    return decodePcx(member.span(), out);
}

bool decodeBmp(std::span<const uint8_t> bytes, IndexedImage& out) {
    if (bytes.size() <= 53 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    uint32_t offset = 0, compression = 0;
    int32_t width = 0, height = 0;
    uint16_t bitsPerPixel = 0;
    readU32LE(bytes, 10, offset);
    readI32LE(bytes, 18, width);
    readI32LE(bytes, 22, height);
    readU16LE(bytes, 28, bitsPerPixel);
    readU32LE(bytes, 30, compression);
    if (bitsPerPixel != 8 || compression != 0)
        return false;
    // A picture without pixels is no use to anyone, and a zero-width one would let its height
    // claim a billion empty rows that pass the size check.
    if (width <= 0 || height == 0)
        return false;
    // A negative height marks rows stored from the top down. Widening before the negation keeps
    // the lowest int32 value from overflowing.
    const uint64_t rows = height < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{height})
                                     : static_cast<uint64_t>(height);
    // Rows are padded to a multiple of four bytes: width 5 takes 8.
    const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
    if (uint64_t{bytes.size()} < rows * stride + offset)
        return false;

    IndexedImage img;
    img.width = width;
    img.height = static_cast<int32_t>(rows);
    img.pixels.resize(static_cast<size_t>(rows * static_cast<uint64_t>(width)));
    for (uint64_t i = 0; i < rows; ++i) {
        // Bottom-up files are flipped: of three rows, output row 0 comes from file row 2.
        const uint64_t fileRow = height <= 0 ? i : rows - 1 - i;
        const size_t from = static_cast<size_t>(offset + fileRow * stride);
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(from), static_cast<size_t>(width),
                    img.pixels.begin() + static_cast<ptrdiff_t>(i * static_cast<uint64_t>(width)));
    }
    out = std::move(img);
    return true;
}

std::vector<uint8_t> encodeScreenBmp(int width, int height, std::span<const uint8_t> bgraBottomUp) {
    if (width < 0 || height < 0)
        return {};
    const uint64_t pixelBytes =
        uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The size field in the header holds 32 bits; the 64-bit product itself cannot wrap for int
    // sides.
    if (pixelBytes + 54 > 0xFFFFFFFFu)
        return {};
    std::vector<uint8_t> out(54 + static_cast<size_t>(pixelBytes), 0);
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(pixelBytes + 54));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, as the input has them; four-byte pixels need
    // no row padding.
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 32);
    // Compression, image size, resolutions and colour counts stay zero.
    const size_t n = std::min<size_t>(bgraBottomUp.size(), static_cast<size_t>(pixelBytes));
    // Missing pixels stay zero and surplus input is ignored.
    std::copy_n(bgraBottomUp.begin(), n, out.begin() + 54);
    return out;
}

}  // namespace vtr

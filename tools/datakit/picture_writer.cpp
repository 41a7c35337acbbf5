/*
 * Turns an indexed image into complete PCX or BMP file bytes in memory. Both encoders fill a fixed
 * header by offset, read pixels through one bounds-checked helper and pad each row to the
 * alignment of their format. PCX appends its rows one after another and may compress them, while
 * BMP allocates the whole file first and writes rows straight into place.
 */
#include "datakit/picture_writer.h"

#include <algorithm>

namespace datakit {

namespace {
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}
// A pixel array shorter than width times height is tolerated: the absent pixels read as index 0.
uint8_t pixelAt(const vtr::IndexedImage& image, int x, int y) {
    const size_t i =
        static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
    return i < image.pixels.size() ? image.pixels[i] : 0;
}
}  // namespace

std::vector<uint8_t> encodePcx(const vtr::IndexedImage& image, bool rle, bool withPalette) {
    // PCX stores each dimension minus one and so cannot express zero. An empty image is written as
    // a single pixel of index 0.
    const int w = std::max(image.width, 1);
    const int h = std::max(image.height, 1);
    const int bytesPerLine = w + (w & 1);
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = rle ? 1 : 0;
    out[3] = 8;
    put16(out, 8, static_cast<uint32_t>(w - 1));
    put16(out, 10, static_cast<uint32_t>(h - 1));
    put16(out, 12, 72);
    put16(out, 14, 72);
    out[65] = 1;
    put16(out, 66, static_cast<uint32_t>(bytesPerLine));
    put16(out, 68, 1);

    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < bytesPerLine; ++x) {
            line[static_cast<size_t>(x)] =
                (x < image.width && y < image.height) ? pixelAt(image, x, y) : 0;
        }
        if (!rle) {
            out.insert(out.end(), line.begin(), line.end());
            continue;
        }
        // Runs stay within one line, as decoders written for the format expect.
        size_t x = 0;
        while (x < line.size()) {
            // The two top bits mark a count byte, leaving six bits for the length, hence the limit
            // of 63. Seventy bytes of 7 become FF 07 C7 07. A lone byte below 0xC0 stands for
            // itself.
            size_t run = 1;
            while (x + run < line.size() && run < 63 && line[x + run] == line[x])
                ++run;
            if (run > 1 || line[x] >= 0xC0) {
                out.push_back(static_cast<uint8_t>(0xC0 | run));
                out.push_back(line[x]);
            } else {
                out.push_back(line[x]);
            }
            x += run;
        }
    }
    if (withPalette) {
        out.push_back(12);
        out.insert(out.end(), image.palette.begin(), image.palette.end());
    }
    return out;
}

std::vector<uint8_t> encodeBmp8(const vtr::IndexedImage& image, bool topDown) {
    const int w = std::max(image.width, 0);
    const int h = std::max(image.height, 0);
    // Rounds the row up to a multiple of 4, so a width of 5 takes 8 bytes.
    const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
    const size_t dataOffset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> out(dataOffset + stride * static_cast<size_t>(h), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, static_cast<uint32_t>(dataOffset));
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(w));
    put32(out, 22, static_cast<uint32_t>(topDown ? -h : h));
    put16(out, 26, 1);
    put16(out, 28, 8);
    put32(out, 34, static_cast<uint32_t>(stride * static_cast<size_t>(h)));
    put32(out, 46, 256);
    for (size_t i = 0; i < 256; ++i) {
        // The image palette is red, green, blue, but BMP wants blue first, with a fourth byte that
        // stays 0.
        out[54 + 4 * i + 0] = image.palette[3 * i + 2];
        out[54 + 4 * i + 1] = image.palette[3 * i + 1];
        out[54 + 4 * i + 2] = image.palette[3 * i + 0];
    }
    for (int y = 0; y < h; ++y) {
        // In a bottom-up file of height 3, image row 0 lands in file row 2.
        const int fileRow = topDown ? y : h - 1 - y;
        uint8_t* row = out.data() + dataOffset + stride * static_cast<size_t>(fileRow);
        for (int x = 0; x < w; ++x)
            row[x] = pixelAt(image, x, y);
    }
    return out;
}

}  // namespace datakit

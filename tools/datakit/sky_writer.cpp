#include "datakit/sky_writer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "datakit/archive_writer.h"
#include "datakit/picture_writer.h"

namespace datakit {

namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

vtr::IndexedImage makeCloudPicture(int width, int height) {
    vtr::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    image.palette[0] = 90;
    image.palette[1] = 140;
    image.palette[2] = 220;
    for (int i = 1; i < 256; ++i) {
        const auto grey = static_cast<uint8_t>(std::min(255, 128 + i / 2));
        image.palette[3 * i] = image.palette[3 * i + 1] = image.palette[3 * i + 2] = grey;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double s =
                std::sin(x * 6.2831853 / width * 3) * std::cos(y * 6.2831853 / height * 2);
            const int v = static_cast<int>(std::lround(std::max(0.0, s) * 255));
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                         static_cast<size_t>(x)] = static_cast<uint8_t>(v);
        }
    }
    return image;
}

vtr::IndexedImage makeDiscPicture(int size, int rings) {
    vtr::IndexedImage image;
    image.width = size;
    image.height = size;
    image.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    for (int i = 1; i <= rings && i < 256; ++i) {
        const auto level = static_cast<uint8_t>(std::min(255, 160 + i * 95 / std::max(rings, 1)));
        image.palette[3 * i] = level;
        image.palette[3 * i + 1] = level;
        image.palette[3 * i + 2] = static_cast<uint8_t>(level * 3 / 4);
    }
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
            if (r >= 1.0)
                continue;
            const int ring = 1 + static_cast<int>((1.0 - r) * rings);
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(size) +
                         static_cast<size_t>(x)] = static_cast<uint8_t>(std::min(ring, rings));
        }
    }
    return image;
}

void putSkyPictures(ArchiveWriter& archive, int cloudSize, int sunSize, int moonSize) {
    archive.add("SKY5.BMP", encodeBmp8(makeCloudPicture(cloudSize, cloudSize)));
    archive.add("SUN01.PCX", encodePcx(makeDiscPicture(sunSize)));
    // The moon is bluish, so that a picture drawn in the wrong place shows.
    vtr::IndexedImage moon = makeDiscPicture(moonSize, 4);
    for (size_t i = 0; i < 256; ++i)
        std::swap(moon.palette[3 * i], moon.palette[3 * i + 2]);
    archive.add("MOON64.PCX", encodePcx(moon));
}

std::vector<uint8_t> encodeTrueColourBmp(int width, int height, std::span<const uint8_t> rgba,
                                         int bitsPerPixel, bool topDown, uint32_t compression) {
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    const size_t pixelBytes = bitsPerPixel == 32 ? 4 : 3;
    const size_t stride = (static_cast<size_t>(w) * pixelBytes + 3) & ~size_t{3};
    const size_t dataOffset = 54;
    std::vector<uint8_t> out(dataOffset + stride * static_cast<size_t>(h), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, static_cast<uint32_t>(dataOffset));
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(w));
    put32(out, 22, static_cast<uint32_t>(topDown ? -h : h));
    out[26] = 1;
    out[28] = static_cast<uint8_t>(bitsPerPixel);
    put32(out, 30, compression);
    put32(out, 34, static_cast<uint32_t>(stride * static_cast<size_t>(h)));
    for (int y = 0; y < h; ++y) {
        const int fileRow = topDown ? y : h - 1 - y;
        uint8_t* row = out.data() + dataOffset + stride * static_cast<size_t>(fileRow);
        for (int x = 0; x < w; ++x) {
            const size_t from =
                (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            if (from + 3 >= rgba.size())
                continue;
            uint8_t* p = row + static_cast<size_t>(x) * pixelBytes;
            p[0] = rgba[from + 2];
            p[1] = rgba[from + 1];
            p[2] = rgba[from];
            if (pixelBytes == 4)
                p[3] = rgba[from + 3];
        }
    }
    return out;
}

}  // namespace datakit

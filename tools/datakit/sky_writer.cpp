/*
 * Generates cloud, sun and moon pictures by arithmetic, encodes them and adds them to an archive
 * under fixed names. Clouds come from layered noise mapped to palette indices, and discs from each
 * pixel's distance to the centre. Nothing is random: equal sizes give equal pictures. A separate
 * encoder packs RGBA pixels into a BMP without a palette.
 */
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

namespace {

// Value noise on a lattice of `cells` x `cells` that wraps, so the tile repeats without a seam.
double wrappedNoise(double u, double v, int cells, uint32_t seed) {
    // Gives each lattice point a repeatable value from 0 to 1 by hashing its coordinates with the
    // seed. The double modulo also brings negative coordinates into range: with 4 cells, 4 becomes
    // 0 and -1 becomes 3. That is what makes the right edge meet the left. The arithmetic is
    // unsigned so that overflow wraps in a defined way.
    auto lattice = [&](int ix, int iy) {
        uint32_t h = static_cast<uint32_t>(((ix % cells) + cells) % cells) * 73856093u ^
                     static_cast<uint32_t>(((iy % cells) + cells) % cells) * 19349663u ^
                     seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<double>(h & 0xFFFFu) / 65535.0;
    };
    const double x = u * cells, y = v * cells;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    // Smooths the blend with zero slope at both ends, so no creases show along cell borders.
    auto fade = [](double t) { return t * t * (3 - 2 * t); };
    const double fx = fade(x - ix), fy = fade(y - iy);
    const double top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * fx;
    const double bottom =
        lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

}  // namespace

vtr::IndexedImage makeCloudPicture(int width, int height) {
    vtr::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Index 0 is the clear sky; the ramp runs from it through haze to the white of dense cloud,
    // so cloud edges fade into the blue instead of stepping onto grey.
    const double sky[3] = {90, 140, 220}, white[3] = {246, 246, 250};
    for (int i = 0; i < 256; ++i) {
        // The exponent below 1 lifts the low indices towards white sooner. Index 51 gets a t of
        // about 0.38 and a red of 149, where a straight ramp would give 121.
        const double t = std::pow(i / 255.0, 0.6);
        for (int c = 0; c < 3; ++c)
            image.palette[3 * i + c] =
                static_cast<uint8_t>(std::lround(sky[c] + (white[c] - sky[c]) * t));
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            double sum = 0, weight = 0, amp = 1;
            // Three layers with 4, 8 and 16 cells and weights 1, 0.5 and 0.25. Dividing by their
            // total of 1.75 keeps the result between 0 and 1. Cell counts must stay whole numbers,
            // or the layers would no longer wrap at the tile's edge.
            for (int octave = 0, cells = 4; octave < 3; ++octave, cells *= 2, amp *= 0.5) {
                sum += amp * wrappedNoise(u, v, cells, static_cast<uint32_t>(octave + 1));
                weight += amp;
            }
            const double d = sum / weight;
            // Noise up to 0.4 is clear sky and from 0.75 on it is full cloud. A value of 0.575
            // lies halfway and gives half cover.
            const double t = std::clamp((d - 0.4) / 0.35, 0.0, 1.0);
            const double cover = t * t * (3 - 2 * t);
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                         static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround(cover * 255));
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
        // Brightness climbs towards the centre: with 8 rings, index 1 gets 160 + 11 = 171 and
        // index 8 gets 255. Blue is three quarters of that, which tints the disc yellow.
        const auto level = static_cast<uint8_t>(std::min(255, 160 + i * 95 / std::max(rings, 1)));
        image.palette[3 * i] = level;
        image.palette[3 * i + 1] = level;
        image.palette[3 * i + 2] = static_cast<uint8_t>(level * 3 / 4);
    }
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measures from the middle of the pixel, so the disc is symmetric for odd and even
            // sizes alike. The radius is scaled to reach 1 at the rim.
            const double r = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
            if (r >= 1.0)
                continue;
            // With 8 rings, r = 0.95 falls in ring 1 and r = 0.1 in ring 8. An odd size has a
            // pixel exactly at the centre, where r = 0 would give ring 9, so the result is capped
            // below.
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
    // Only the palette changes; the pixel indices remain those of an ordinary disc.
    for (size_t i = 0; i < 256; ++i)
        std::swap(moon.palette[3 * i], moon.palette[3 * i + 2]);
    archive.add("MOON64.PCX", encodePcx(moon));
}

std::vector<uint8_t> encodeTrueColourBmp(int width, int height, std::span<const uint8_t> rgba,
                                         int bitsPerPixel, bool topDown, uint32_t compression) {
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    const size_t pixelBytes = bitsPerPixel == 32 ? 4 : 3;
    // Padding works on bytes, not pixels: 5 pixels at 24 bits are 15 bytes and take 16.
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
    // Only this header field depends on compression; the pixel layout and the data offset stay the
    // same for every value.
    put32(out, 30, compression);
    put32(out, 34, static_cast<uint32_t>(stride * static_cast<size_t>(h)));
    for (int y = 0; y < h; ++y) {
        const int fileRow = topDown ? y : h - 1 - y;
        uint8_t* row = out.data() + dataOffset + stride * static_cast<size_t>(fileRow);
        for (int x = 0; x < w; ++x) {
            const size_t from =
                (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            // Pixels beyond the end of a short input keep the zeros the file was created with.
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

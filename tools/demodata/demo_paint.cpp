/*
 * Draws into 8-bit indexed pictures and supplies the repeatable noise that textures can be built
 * from. The noise functions stack up: fractalNoise sums layers of valueNoise, which blends corner
 * values that lattice takes from hash3. In Picture, each shape, line and letter ends in put, which
 * drops pixels outside the image, so callers may draw partly over the edge. The drawing stores
 * palette indices and not colours, so setColour and setRamp may run before or after it.
 */
#include "demodata/demo_paint.h"

#include <algorithm>
#include <cmath>

#include "datakit/font_writer.h"

namespace demodata {

// The inputs get different multipliers, so swapping two of them generally gives another value. The
// mixing relies on unsigned overflow wrapping.
uint32_t hash3(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

namespace {

double lattice(uint32_t seed, int64_t x, int64_t y, int period) {
    // The second remainder folds negative coordinates into 0..period-1 as well: with period 4, x =
    // -1 gives -1, then 3, and stays 3.
    if (period > 0) {
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
    }
    // Keeps the top 24 bits and divides by 2^24, so the result stays below 1.
    return (hash3(seed, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) >> 8) / 16777216.0;
}

double smooth(double t) {
    return t * t * (3 - 2 * t);
}

}  // namespace

double valueNoise(uint32_t seed, double x, double y, int cell, int period) {
    const double fx = x / cell, fy = y / cell;
    // Floor and not a plain cast: a cast rounds negative coordinates towards zero and would leave
    // a fraction outside 0..1.
    const double ix = std::floor(fx), iy = std::floor(fy);
    const double tx = smooth(fx - ix), ty = smooth(fy - iy);
    const auto x0 = static_cast<int64_t>(ix), y0 = static_cast<int64_t>(iy);
    const double a = lattice(seed, x0, y0, period), b = lattice(seed, x0 + 1, y0, period);
    const double c = lattice(seed, x0, y0 + 1, period), d = lattice(seed, x0 + 1, y0 + 1, period);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractalNoise(uint32_t seed, double x, double y, int cell, int octaves, int period) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves && cell >= 1; ++o) {
        sum += weight * valueNoise(seed + static_cast<uint32_t>(o) * 7919u, x, y, cell, period);
        total += weight;
        weight *= 0.5;
        // Halving the cell while the period doubles keeps the repeat distance: 16 units by 4
        // points and 8 by 8 both wrap after 64. A cell that doesn't halve evenly, such as 5 going
        // to 2, loses that match between octaves.
        cell /= 2;
        period *= 2;
    }
    return total > 0 ? std::min(sum / total, 0.999999) : 0;
}

// A t outside 0..1 extrapolates and is then clamped to a byte. Adding 0.5 rounds to nearest: 10 to
// 20 at t = 0.25 is 12.5, stored as 13.
Rgb mix(Rgb a, Rgb b, double t) {
    auto m = [t](uint8_t p, uint8_t q) {
        return static_cast<uint8_t>(std::clamp(p + (q - p) * t + 0.5, 0.0, 255.0));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Picture::Picture(int width, int height, uint8_t fill) {
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

void Picture::setColour(int index, Rgb c) {
    if (index < 0 || index > 255)
        return;
    const auto i = static_cast<size_t>(index) * 3;
    image_.palette[i] = c.r;
    image_.palette[i + 1] = c.g;
    image_.palette[i + 2] = c.b;
}

// Both ends are included, so five entries use t = 0, 0.25, 0.5, 0.75 and 1. A single entry takes
// a, which also avoids dividing by zero.
void Picture::setRamp(int first, int count, Rgb a, Rgb b) {
    for (int k = 0; k < count; ++k)
        setColour(first + k, mix(a, b, count > 1 ? static_cast<double>(k) / (count - 1) : 0));
}

uint8_t Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height)
        return 0;
    return image_.pixels[static_cast<size_t>(y) * static_cast<size_t>(image_.width) +
                         static_cast<size_t>(x)];
}

void Picture::put(int x, int y, uint8_t index) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height)
        return;
    image_.pixels[static_cast<size_t>(y) * static_cast<size_t>(image_.width) +
                  static_cast<size_t>(x)] = index;
}

void Picture::fillRect(int x, int y, int w, int h, uint8_t index) {
    for (int j = std::max(y, 0); j < std::min(y + h, image_.height); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, image_.width); ++i)
            put(i, j, index);
}

void Picture::frameRect(int x, int y, int w, int h, uint8_t index, int t) {
    fillRect(x, y, w, t, index);
    fillRect(x, y + h - t, w, t, index);
    fillRect(x, y, t, h, index);
    fillRect(x + w - t, y, t, h, index);
}

void Picture::fillDisc(int cx, int cy, int r, uint8_t index) {
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i)
            if (i * i + j * j <= r * r)
                put(cx + i, cy + j, index);
}

void Picture::line(int x0, int y0, int x1, int y1, uint8_t index) {
    // Stepping along the longer axis leaves no gaps, and both end points are drawn. When they
    // coincide n is 0, hence the tests before dividing.
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
        const int x = n ? x0 + (x1 - x0) * i / n : x0;
        const int y = n ? y0 + (y1 - y0) * i / n : y0;
        put(x, y, index);
    }
}

void Picture::fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t index) {
    const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return static_cast<int64_t>(bx - ax) * (py - ay) -
               static_cast<int64_t>(by - ay) * (px - ax);
    };
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            const int64_t a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y),
                          c = edge(x2, y2, x0, y0, x, y);
            // Accepting either sign makes the corner order irrelevant. Zero counts as inside, so
            // border pixels are filled and two triangles sharing an edge both paint it; the later
            // one wins.
            if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0))
                put(x, y, index);
        }
    }
}

void Picture::text(int x, int y, std::string_view s, uint8_t index, int scale) {
    const auto& glyphs = datakit::builtinFontGlyphs();
    const auto map = datakit::builtinCharMap();
    int pen = x;
    for (char ch : s) {
        // The cast matters where char is signed: a byte above 127 would otherwise index before the
        // map.
        const datakit::FontGlyph& g = glyphs[map[static_cast<uint8_t>(ch)]];
        for (size_t r = 0; r < g.rows.size(); ++r)
            for (size_t c = 0; c < g.rows[r].size(); ++c)
                if (g.rows[r][c] == '#')
                    fillRect(pen + static_cast<int>(c) * scale, y + static_cast<int>(r) * scale,
                             scale, scale, index);
        pen += (g.width() + 1) * scale;
    }
}

int Picture::textWidth(std::string_view s, int scale) {
    const auto& glyphs = datakit::builtinFontGlyphs();
    const auto map = datakit::builtinCharMap();
    int w = 0;
    for (char ch : s)
        w += (glyphs[map[static_cast<uint8_t>(ch)]].width() + 1) * scale;
    // The blank column after the last glyph is counted too: two glyphs 5 wide at scale 2 measure
    // 24.
    return w;
}

void Picture::textCentred(int cx, int y, std::string_view s, uint8_t index, int scale) {
    text(cx - textWidth(s, scale) / 2, y, s, index, scale);
}

}  // namespace demodata

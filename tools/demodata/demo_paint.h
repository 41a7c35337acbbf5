// Small drawing kit for the demo's own art: 8-bit pictures with a palette, filled shapes,
// deterministic noise and text in the project's pixel font.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/indexed_image.h"

namespace demodata {

// Integer hash noise: the same numbers on every platform and compiler.
uint32_t hash3(uint32_t a, uint32_t b, uint32_t c);
// Value noise in [0, 1) on a lattice of `cell` units, wrapping every `period` lattice points
// (period 0: no wrap), smoothed between lattice points.
double valueNoise(uint32_t seed, double x, double y, int cell, int period = 0);
// Sum of octaves of valueNoise, normalised to [0, 1).
double fractalNoise(uint32_t seed, double x, double y, int cell, int octaves, int period = 0);

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
Rgb mix(Rgb a, Rgb b, double t);

class Picture {
public:
    Picture(int width, int height, uint8_t fill = 0);
    vtr::IndexedImage& image() { return image_; }
    const vtr::IndexedImage& image() const { return image_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

    void setColour(int index, Rgb c);
    // Entries first..first+count-1 run from a to b.
    void setRamp(int first, int count, Rgb a, Rgb b);

    uint8_t at(int x, int y) const;
    void put(int x, int y, uint8_t index);
    void fillRect(int x, int y, int w, int h, uint8_t index);
    void frameRect(int x, int y, int w, int h, uint8_t index, int thickness = 1);
    void fillDisc(int cx, int cy, int r, uint8_t index);
    void line(int x0, int y0, int x1, int y1, uint8_t index);
    void fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t index);
    // Text in the built-in pixel font, each font pixel a scale × scale block.
    void text(int x, int y, std::string_view s, uint8_t index, int scale = 1);
    void textCentred(int cx, int y, std::string_view s, uint8_t index, int scale = 1);
    static int textWidth(std::string_view s, int scale = 1);

private:
    vtr::IndexedImage image_;
};

}  // namespace demodata

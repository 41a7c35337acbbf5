// The window-sized 2D surface of the HUD and the cockpit displays: plain 32-bit pixels drawn by
// the CPU, blended over the 3D picture with black as transparent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/gl_functions.h"

namespace vtr {

struct BitmapFont;

struct CanvasClip {
    int x0 = 0;
    int y0 = 0;
    int x1 = -1;  // inclusive
    int y1 = -1;  // inclusive
};

// One drawText call, for readers that check what was written rather than its pixels.
struct CanvasTextRecord {
    int x = 0;
    int y = 0;
    std::string text;
    uint32_t value = 0;
    int pixelSize = 1;
};

class Canvas2D {
public:
    // Larger sizes are cut to this, so that a broken window size cannot ask for gigabytes.
    static constexpr int kMaxSide = 16384;

    // Multiplies the composited colour and opacity; the HUD's brightness keys change it.
    float brightness = 1.0f;
    // Lines, circles, text and single pixels outside it are dropped; begin() resets it.
    CanvasClip clip;
    // When set, every drawText call is also appended here.
    std::vector<CanvasTextRecord>* textLog = nullptr;

    int width() const { return width_; }
    int height() const { return height_; }
    // Pixel values are 0xRRGGBB (bytes B, G, R, 0 in memory); 0 is transparent. Writing through
    // the mutable pointer makes the next begin() clear the whole surface.
    uint32_t* pixels() {
        wholeDirty_ = true;
        return pixels_.data();
    }
    const uint32_t* pixels() const { return pixels_.data(); }
    uint32_t pixel(int x, int y) const;  // 0 outside the surface

    // Makes the texture, the compositing program (built here when none is given) and the empty
    // vertex array. False when the program cannot be built.
    bool init(const GlFunctions& gl, GLuint program = 0);
    bool initialised() const { return program_ != 0; }

    // Resizes when needed (a new store only on a size change), clears to transparent black and
    // resets the clip to the whole surface. Only the blocks that were drawn since the last
    // begin() are cleared: a HUD frame touches a small part of a large window.
    void begin(int width, int height);
    void resetClip();

    void setPixel(int x, int y, uint32_t value);
    // The pixels x0..x1 (inclusive) of row y, within the clip.
    void fillSpan(int x0, int x1, int y, uint32_t value);
    // Ignores the clip.
    void clearRect(int x, int y, int w, int h);
    void drawLine(float x0, float y0, float x1, float y1, uint32_t value, int lineWidth,
                  bool dashed = false);
    void drawCircle(float cx, float cy, float r, uint32_t value, int lineWidth);
    void drawText(const BitmapFont& font, int x, int y, std::string_view text, uint32_t value,
                  int pixelSize);
    static int textWidth(const BitmapFont& font, std::string_view text, int pixelSize);

    // Uploads the whole surface as one texture and blends it over the window in one draw.
    void present(const GlFunctions& gl);

private:
    // The clip within the surface, inclusive; empty when x0 > x1 or y0 > y1.
    struct Bounds {
        int64_t x0, y0, x1, y1;
    };
    Bounds drawable() const;
    // Fills the run x0..x1 (inclusive) of row y, which the caller has cut to the drawable part.
    void fillRun(int64_t y, int64_t x0, int64_t x1, uint32_t value);
    void fillRect(const Bounds& b, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t value);
    void markDrawn(int64_t y, int64_t x0, int64_t x1);
    void clearDrawn();
    void span(const Bounds& b, int64_t px, int64_t py, bool yMajor, int lineWidth, uint32_t value);
    void line(const Bounds& b, float x0, float y0, float x1, float y1, uint32_t value,
              int lineWidth, bool dashed);
    // Steps first..last of the n steps from (x0, y0) along (dx, dy).
    void walk(const Bounds& b, float x0, float y0, float dx, float dy, int64_t n, int64_t first,
              int64_t last, bool yMajor, int lineWidth, bool dashed, uint32_t value);

    // cos and sin of the corners 0..count of a circle drawn with that many chords; null for
    // counts too large to keep.
    const std::vector<double>* circleCorners(int count);
    struct CircleCorners {
        int count = 0;
        std::vector<double> unit;
    };
    std::vector<CircleCorners> circleCache_;

    // Drawn pixels are remembered by blocks of 2^kBlockShift pixels of a row, one bit each.
    static constexpr int kBlockShift = 4;
    std::vector<uint64_t> drawn_;
    size_t drawnWords_ = 0;  // per row
    bool wholeDirty_ = false;
    std::vector<uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    bool haveStore_ = false;
    GLuint texture_ = 0;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLint texLocation_ = -1;
    GLint brightLocation_ = -1;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

}  // namespace vtr

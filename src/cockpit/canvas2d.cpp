/*
 * Draws pixels, lines, rings and text into a pixel store in memory and lays it over the scene as
 * one blended texture. A frame starts with begin, which clears the surface and resets the clip;
 * the drawing calls follow, and present uploads the result once init has made the GL objects.
 * Shapes are cut to the drawable rectangle before pixels are written. Drawing also sets bits for
 * the pixel blocks it touches, and the next begin can clear just those blocks. A drawing routine
 * that skipped the marking would leave its pixels behind in later frames.
 */
#include "cockpit/canvas2d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "cockpit/bitmap_font.h"
#include "render/programs.h"

namespace vtr {

namespace {

// Lowest font pixel index drawn as ink; the marker value 1 and the other indices below 3 stay
// clear.
constexpr uint8_t kInk = 3;

// Lines longer than this are not drawn: they cannot come from a sane projection and their step
// count would not fit the arithmetic.
constexpr float kMaxLineExtent = 1.0e9f;

// The closed range of steps i (0..n) whose point c0 + i·d/n can land within [lo, hi]; empty
// (first > second) when none can. Widened by two steps for the float rounding of the points.
void stepRange(double c0, double d, int64_t n, double lo, double hi, int64_t& first,
               int64_t& last) {
    // With no movement along this axis all steps share one coordinate: inside the limits nothing
    // changes, outside them the range becomes empty.
    if (d == 0.0) {
        if (c0 < lo || c0 > hi) {
            first = 1;
            last = 0;
        }
        return;
    }
    // Solves c0 + i·d/n for i at both limits. With c0 = 0, d = 100, n = 101 and limits 10..20 this
    // gives 10.1 and 20.2, widened to steps 8..23.
    double a = (lo - c0) * static_cast<double>(n) / d;
    double b = (hi - c0) * static_cast<double>(n) / d;
    // A line running towards smaller coordinates meets hi first.
    if (a > b)
        std::swap(a, b);
    const double nn = static_cast<double>(n);
    // Clamped while still a double: a tiny d makes the quotient huge, and converting such a value
    // to int64 is undefined.
    const double from = std::clamp(std::floor(a) - 2.0, -1.0, nn + 1.0);
    const double to = std::clamp(std::ceil(b) + 2.0, -1.0, nn + 1.0);
    // The range only shrinks, so the x and y calls can follow each other and a range emptied by
    // one stays empty.
    first = std::max(first, static_cast<int64_t>(from));
    last = std::min(last, static_cast<int64_t>(to));
}

// std::lroundf without the library call: halves away from zero. Only for values well inside
// the int64 range, where the truncation and the fraction are exact.
int64_t roundHalfAway(float v) {
    // Truncation goes towards zero, so the fraction has the sign of v: 2.5 gives 3 and −2.5 gives
    // −3.
    const auto whole = static_cast<int64_t>(v);
    const float fraction = v - static_cast<float>(whole);
    if (fraction >= 0.5f)
        return whole + 1;
    if (fraction <= -0.5f)
        return whole - 1;
    return whole;
}

}  // namespace

// Reads ignore the clip; a point off the surface gives 0, the same as a cleared pixel.
uint32_t Canvas2D::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// Does its work once; with a program already set it returns true at once. After a failed build
// program_ is still 0, so another call tries again.
bool Canvas2D::init(const GlFunctions& gl, GLuint program) {
    if (program_ != 0)
        return true;
    program_ = program != 0 ? program : buildProgramById(gl, ProgramId::Canvas);
    if (program_ == 0)
        return false;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter expects mipmaps, and this texture has none, so it would count
    // as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texLocation_ = gl.glGetUniformLocation(program_, "uTex");
    brightLocation_ = gl.glGetUniformLocation(program_, "uBright");
    // No attributes are set on it; a core profile context still needs a vertex array bound for a
    // draw.
    gl.glGenVertexArrays(1, &vertexArray_);
    return true;
}

void Canvas2D::begin(int width, int height) {
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!haveStore_ || width != width_ || height != height_) {
        // Swapping with an empty vector gives the old memory back before the new block is
        // allocated, so the two need not exist side by side.
        std::vector<uint32_t>().swap(pixels_);
        pixels_.assign(count, 0u);
        width_ = width;
        height_ = height;
        haveStore_ = true;
        // One bit stands for a block of 1 << kBlockShift pixels, and both divisions round up: 130
        // blocks take 3 words. Each row has its own words.
        const size_t blocks = (static_cast<size_t>(width) + (1u << kBlockShift) - 1) >> kBlockShift;
        drawnWords_ = (blocks + 63) / 64;
        std::vector<uint64_t>().swap(drawn_);
        drawn_.assign(drawnWords_ * static_cast<size_t>(height), 0u);
    } else if (wholeDirty_) {
        // With wholeDirty_ set the block bits are not relied on and the whole surface is zeroed.
        std::fill(pixels_.begin(), pixels_.end(), 0u);
        std::fill(drawn_.begin(), drawn_.end(), 0u);
    } else {
        clearDrawn();
    }
    wholeDirty_ = false;
    resetClip();
}

// The cost follows what was drawn, not the surface size: an untouched row costs one test per word.
// Bits are reset along the way, ready for the new frame.
void Canvas2D::clearDrawn() {
    constexpr size_t kBlock = size_t{1} << kBlockShift;
    const auto w = static_cast<size_t>(width_);
    for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
        uint64_t* words = drawn_.data() + y * drawnWords_;
        uint32_t* row = pixels_.data() + y * w;
        for (size_t i = 0; i < drawnWords_; ++i) {
            uint64_t bits = words[i];
            words[i] = 0;
            // Each run of set bits is one fill.
            while (bits != 0) {
                // Bits 0110 give lo = 1 and len = 2, so blocks 1 and 2 are cleared together.
                const int lo = std::countr_zero(bits);
                const int len = std::countr_one(bits >> lo);
                const size_t x0 = (i * 64 + static_cast<size_t>(lo)) * kBlock;
                // The last block can reach past the end of the row; without the limit the fill
                // would run into the next row.
                const size_t x1 = std::min(x0 + static_cast<size_t>(len) * kBlock, w);
                std::fill(row + x0, row + x1, 0u);
                // Drops the run just handled. Shifting a 64-bit value by 64 is undefined, hence
                // the separate case for a run that ends at the top bit.
                bits = len + lo >= 64 ? 0 : bits & (~uint64_t{0} << (lo + len));
            }
        }
    }
}

// Both ends are inclusive and must lie on the surface with x0 <= x1; nothing is checked here.
void Canvas2D::markDrawn(int64_t y, int64_t x0, int64_t x1) {
    uint64_t* words = drawn_.data() + static_cast<size_t>(y) * drawnWords_;
    const auto b0 = static_cast<size_t>(x0) >> kBlockShift;
    const auto b1 = static_cast<size_t>(x1) >> kBlockShift;
    const size_t w0 = b0 / 64, w1 = b1 / 64;
    // The first mask keeps the bits from the first block up, the second those up to the last
    // block. For blocks 3..5 in one word the overlap is bits 3, 4 and 5.
    const uint64_t from = ~uint64_t{0} << (b0 % 64);
    const uint64_t to = ~uint64_t{0} >> (63 - b1 % 64);
    if (w0 == w1) {
        words[w0] |= from & to;
        return;
    }
    words[w0] |= from;
    for (size_t i = w0 + 1; i < w1; ++i)
        words[i] = ~uint64_t{0};
    words[w1] |= to;
}

// The clip may reach past the surface, so drawing uses the overlap of the two. The result can be
// empty, with x0 > x1 or y0 > y1, and its users must cope with that.
Canvas2D::Bounds Canvas2D::drawable() const {
    return {std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, width_ - 1),
            std::min(clip.y1, height_ - 1)};
}

// x1 is inclusive, hence the + 1 in the fill. Coordinates must already be cut to drawable(), or
// the write leaves the row.
void Canvas2D::fillRun(int64_t y, int64_t x0, int64_t x1, uint32_t value) {
    uint32_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    std::fill(row + x0, row + x1 + 1, value);
    markDrawn(y, x0, x1);
}

void Canvas2D::fillRect(const Bounds& b, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        uint32_t value) {
    x0 = std::max(x0, b.x0);
    x1 = std::min(x1, b.x1);
    if (x0 > x1)
        return;
    y0 = std::max(y0, b.y0);
    y1 = std::min(y1, b.y1);
    for (int64_t y = y0; y <= y1; ++y)
        fillRun(y, x0, x1, value);
}

void Canvas2D::resetClip() {
    // The corners are inclusive, so a surface of width 0 gets a right edge of −1 and nothing
    // passes the clip.
    clip = {0, 0, width_ - 1, height_ - 1};
}

void Canvas2D::setPixel(int x, int y, uint32_t value) {
    if (x < clip.x0 || x > clip.x1 || y < clip.y0 || y > clip.y1)
        return;
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = value;
    markDrawn(y, x, x);
}

void Canvas2D::fillSpan(int x0, int x1, int y, uint32_t value) {
    fillRect(drawable(), x0, y, x1, y, value);
}

// Works on the surface and ignores the clip. The block marks stay: a marked block that is already
// zero is merely cleared once more by begin.
void Canvas2D::clearRect(int x, int y, int w, int h) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    // Widened before the addition so that x + w cannot overflow an int. The right and bottom edges
    // are exclusive here, unlike in the fill methods.
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, width_);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, height_);
    for (int64_t py = y0; py < y1; ++py) {
        uint32_t* row = pixels_.data() + py * width_;
        // A negative w puts x1 left of x0; taking the larger makes the fill empty.
        std::fill(row + x0, row + std::max(x0, x1), 0u);
    }
}

// Paints the line's thickness at one step, across the direction of travel: sideways for a steep
// line, up and down for a flat one. Width 3 covers −1..1 around the point.
void Canvas2D::span(const Bounds& b, int64_t px, int64_t py, bool yMajor, int lineWidth,
                    uint32_t value) {
    // Integer division toward zero: width 2 covers 0..1, width 4 covers −1..2.
    const int64_t k0 = (lineWidth - 1) / -2, k1 = lineWidth / 2;
    if (yMajor) {
        if (py >= b.y0 && py <= b.y1) {
            const int64_t x0 = std::max(px + k0, b.x0), x1 = std::min(px + k1, b.x1);
            if (x0 <= x1)
                fillRun(py, x0, x1, value);
        }
    } else if (px >= b.x0 && px <= b.x1) {
        const int64_t y0 = std::max(py + k0, b.y0), y1 = std::min(py + k1, b.y1);
        uint32_t* p = pixels_.data() + static_cast<size_t>(px);
        for (int64_t y = y0; y <= y1; ++y) {
            p[static_cast<size_t>(y) * static_cast<size_t>(width_)] = value;
            markDrawn(y, px, px);
        }
    }
}

void Canvas2D::line(const Bounds& b, float x0, float y0, float x1, float y1, uint32_t value,
                    int lineWidth, bool dashed) {
    // Converting a NaN or an infinity to an integer further down would be undefined.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    lineWidth = std::clamp(lineWidth, 1, kMaxSide);
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const bool yMajor = std::fabs(dy) > std::fabs(dx);
    const float extent = std::max(std::fabs(dx), std::fabs(dy));
    if (!(extent < kMaxLineExtent))
        return;
    // One step more than the whole pixels of the longer axis keeps each step under one pixel, so
    // the line has no gaps: an extent of 10 is walked in 11 steps. A line of zero length still
    // gets n = 1, so it draws a dot and nothing is divided by 0.
    const int64_t n = static_cast<int64_t>(extent) + 1;

    // Only the steps that can reach the clip rectangle are walked, so a long projected line
    // costs no more than one across the surface. A line well inside needs no search.
    if (b.x0 > b.x1 || b.y0 > b.y1)
        return;
    // The box grows by the thickness, so a line whose centre runs just outside the clip still
    // paints the part that reaches in.
    const double margin = static_cast<double>(lineWidth) + 2.0;
    const double loX = b.x0 - margin, hiX = b.x1 + margin;
    const double loY = b.y0 - margin, hiY = b.y1 + margin;
    const float minX = std::min(x0, x1), maxX = std::max(x0, x1);
    const float minY = std::min(y0, y1), maxY = std::max(y0, y1);
    int64_t first = 0, last = n;
    if (!(minX >= loX + 1 && maxX <= hiX - 1 && minY >= loY + 1 && maxY <= hiY - 1)) {
        // A line wholly beyond one side cannot reach it; the slack covers the float rounding
        // of the step points.
        const double slack = 1.0 + 1.0e-6 * (std::fabs(x0) + std::fabs(x1) + std::fabs(y0) +
                                             std::fabs(y1) + static_cast<double>(extent));
        if (maxX < loX - slack || minX > hiX + slack || maxY < loY - slack || minY > hiY + slack)
            return;
        stepRange(x0, dx, n, loX, hiX, first, last);
        stepRange(y0, dy, n, loY, hiY, first, last);
    }

    walk(b, x0, y0, dx, dy, n, first, last, yMajor, lineWidth, dashed, value);
}

void Canvas2D::walk(const Bounds& b, float x0, float y0, float dx, float dy, int64_t n,
                    int64_t first, int64_t last, bool yMajor, int lineWidth, bool dashed,
                    uint32_t value) {
    const int64_t dashStep = lineWidth;
    const auto fn = static_cast<float>(n);
    // Each point is computed from i and not from the point before, so starting at a later step
    // gives the same pixels as a full walk. n must be at least 1; span does the clipping.
    for (int64_t i = first; i <= last; ++i) {
        // Dashes are lineWidth steps on and twice that off: at width 2, steps 0 and 1 are drawn, 2
        // to 5 skipped, 6 and 7 drawn. Counting from the line's start keeps the pattern in place
        // when its beginning is clipped.
        if (dashed && (i / dashStep) % 3 != 0)
            continue;
        const auto fi = static_cast<float>(i);
        const int64_t px = roundHalfAway(fi * dx / fn + x0);
        const int64_t py = roundHalfAway(fi * dy / fn + y0);
        span(b, px, py, yMajor, lineWidth, value);
    }
}

void Canvas2D::drawLine(float x0, float y0, float x1, float y1, uint32_t value, int lineWidth,
                        bool dashed) {
    line(drawable(), x0, y0, x1, y1, value, lineWidth, dashed);
}

void Canvas2D::drawCircle(float cx, float cy, float r, uint32_t value, int lineWidth) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r))
        return;
    // A radius past the surface's reach would only add chords that the clip drops.
    const float seven = std::min(7.0f * r, 7.0f * 4.0f * kMaxSide);
    // Seven chords per pixel of radius, with a floor of 16: r = 10 gives 70, while r = 2 gives 14
    // and is raised to 16.
    int count = static_cast<int>(seven);
    if (count < 17)
        count = 16;
    const Bounds b = drawable();
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // Each chord ends where the next begins, so every corner is needed once; the displays draw
    // the same rings every frame, so the corners of the recent counts are kept.
    const std::vector<double>* kept = circleCorners(count);
    // Kept corners lie on the unit circle and are scaled here, so rings with the same count but
    // different radii share an entry. Without an entry the same angles are computed directly.
    const auto corner = [&](int i, float& x, float& y) {
        const size_t k = 2 * static_cast<size_t>(i);
        const double a = kTwoPi * i / count;
        x = static_cast<float>(cx + r * (kept ? (*kept)[k] : std::cos(a)));
        y = static_cast<float>(cy + r * (kept ? (*kept)[k + 1] : std::sin(a)));
    };
    // A ring well inside the clip has every chord inside: the chords are walked without the
    // checks and the search that a line needs.
    const int width = std::clamp(lineWidth, 1, kMaxSide);
    const double reach = std::fabs(static_cast<double>(r)) + width + 5.0;
    const bool inside = b.x0 <= b.x1 && b.y0 <= b.y1 && cx - reach >= b.x0 && cx + reach <= b.x1 &&
                        cy - reach >= b.y0 && cy + reach <= b.y1;
    float xa, ya;
    corner(0, xa, ya);
    for (int i = 0; i < count; ++i) {
        float xb, yb;
        corner(i + 1, xb, yb);
        if (inside) {
            const float dx = xb - xa;
            const float dy = yb - ya;
            const float extent = std::max(std::fabs(dx), std::fabs(dy));
            // The same step rule as in line, walked over the full range 0..n because no step of
            // this ring can leave the clip.
            const int64_t n = static_cast<int64_t>(extent) + 1;
            walk(b, xa, ya, dx, dy, n, 0, n, std::fabs(dy) > std::fabs(dx), width, false, value);
        } else {
            line(b, xa, ya, xb, yb, value, lineWidth, false);
        }
        xa = xb;
        ya = yb;
    }
}

// Gives cosine and sine pairs for count + 1 corners, the last one closing the ring, or null for a
// count above the limit. The pointer holds until the next call, which may drop or move entries.
const std::vector<double>* Canvas2D::circleCorners(int count) {
    constexpr size_t kKept = 24;
    constexpr int kLargestKept = 4096;
    if (count > kLargestKept)
        return nullptr;
    for (const CircleCorners& c : circleCache_)
        if (c.count == count)
            return &c.unit;
    // Drops the entry added longest ago; a hit does not move an entry back, so this goes by age
    // and not by use.
    if (circleCache_.size() == kKept)
        circleCache_.erase(circleCache_.begin());
    CircleCorners& c = circleCache_.emplace_back();
    c.count = count;
    c.unit.resize(2 * (static_cast<size_t>(count) + 1));
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (int i = 0; i <= count; ++i) {
        const double a = kTwoPi * i / count;
        c.unit[2 * static_cast<size_t>(i)] = std::cos(a);
        c.unit[2 * static_cast<size_t>(i) + 1] = std::sin(a);
    }
    return &c.unit;
}

void Canvas2D::drawText(const BitmapFont& font, int x, int y, std::string_view text, uint32_t value,
                        int pixelSize) {
    // Logged before the tests below, so the log also holds text that is clipped away or has no
    // glyphs to draw with.
    if (textLog)
        textLog->push_back({x, y, std::string(text), value, pixelSize});
    if (font.glyphs.empty() || pixelSize <= 0)
        return;
    const size_t stride = static_cast<size_t>(std::max(font.width, 0));
    const size_t rows = font.pixels.size() / std::max<size_t>(stride, 1);
    // Limited to the rows the pixel data holds, so a larger font height cannot make the loops read
    // past it.
    const size_t glyphRows = std::min(static_cast<size_t>(std::max(font.height, 0)), rows);
    const Bounds b = drawable();
    const int64_t top = std::max<int64_t>(y, b.y0);
    const int64_t bottom =
        std::min<int64_t>(y + static_cast<int64_t>(glyphRows) * pixelSize - 1, b.y1);
    if (b.x0 > b.x1 || top > bottom)
        return;
    const auto w = static_cast<size_t>(width_);
    int64_t penX = x;
    for (const char ch : text) {
        const BitmapFont::Glyph& g =
            font.glyphs[static_cast<size_t>(font.glyphFor(static_cast<uint8_t>(ch)))];
        if (penX > width_ + 0LL)
            break;  // nothing further can land on the surface
        // The glyph's columns that lie in the font picture: the others hold no ink.
        const int64_t gw = std::max(g.w, 0);
        const int64_t k0 = std::clamp<int64_t>(-static_cast<int64_t>(g.x), 0, gw);
        const int64_t k1 = std::clamp<int64_t>(static_cast<int64_t>(stride) - g.x, k0, gw);
        for (size_t j = 0; j < glyphRows && k0 < k1; ++j) {
            const int64_t by = y + static_cast<int64_t>(j) * pixelSize;
            const int64_t y0 = std::max(by, top), y1 = std::min(by + pixelSize - 1, bottom);
            if (y0 > y1)
                continue;
            const uint8_t* rowInk = font.pixels.data() + j * stride;
            // The ink of up to 64 columns at a time as bits; each run of ink is one rectangle.
            for (int64_t base = k0; base < k1; base += 64) {
                const int64_t count = std::min<int64_t>(k1 - base, 64);
                uint64_t ink = 0;
                for (int64_t k = 0; k < count; ++k)
                    ink |= static_cast<uint64_t>(rowInk[g.x + base + k] >= kInk) << k;
                while (ink != 0) {
                    const int lo = std::countr_zero(ink);
                    const int len = std::countr_one(ink >> lo);
                    ink = lo + len >= 64 ? 0 : ink & (~uint64_t{0} << (lo + len));
                    // Scales a run of font columns to pixels: at pixelSize 2 and penX 10, columns
                    // 1 to 3 fill x = 12..17.
                    const int64_t x0 = std::max(penX + (base + lo) * pixelSize, b.x0);
                    const int64_t x1 = std::min(penX + (base + lo + len) * pixelSize - 1, b.x1);
                    for (int64_t py = y0; x0 <= x1 && py <= y1; ++py) {
                        // Written straight to the store without marks; the box marked after the
                        // loop covers these pixels.
                        uint32_t* row = pixels_.data() + static_cast<size_t>(py) * w;
                        std::fill(row + x0, row + x1 + 1, value);
                    }
                }
            }
        }
        // One blank font column follows each glyph: a width of 5 at pixelSize 2 moves the pen by
        // 12.
        penX += static_cast<int64_t>(pixelSize) * (g.w + 1);
    }
    // The text's whole box counts as drawn: clearing a few untouched pixels costs less than
    // remembering each run.
    const int64_t left = std::max<int64_t>(x, b.x0), right = std::min(penX, b.x1);
    for (int64_t py = top; left <= right && py <= bottom; ++py)
        markDrawn(py, left, right);
}

int Canvas2D::textWidth(const BitmapFont& font, std::string_view text, int pixelSize) {
    if (font.glyphs.empty())
        return 0;
    // Adds up the same advances as drawText, so the gap after the last glyph is included: glyphs 5
    // and 3 wide at pixelSize 2 give 12 + 8 = 20.
    int64_t w = 0;
    for (const char ch : text)
        w += static_cast<int64_t>(pixelSize) *
             (font.glyphs[static_cast<size_t>(font.glyphFor(static_cast<uint8_t>(ch)))].w + 1);
    // Summed in 64 bits and limited here, so a very long text cannot wrap the int.
    return static_cast<int>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
}

void Canvas2D::present(const GlFunctions& gl) {
    if (program_ == 0 || width_ <= 0 || height_ <= 0)
        return;
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The B, G, R, 0 bytes go up unchanged; the shader swizzles them back.
    if (width_ != textureWidth_ || height_ != textureHeight_) {
        // A changed size needs new texture storage; otherwise the existing storage is just
        // rewritten.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels_.data());
        textureWidth_ = width_;
        textureHeight_ = height_;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels_.data());
    }
    gl.glUseProgram(program_);
    gl.glUniform1i(texLocation_, 0);
    gl.glUniform1f(brightLocation_, brightness);
    // Without this the depth left by the scene could reject the overlay. Depth testing is switched
    // on and blending off again after the draw; the blend function, program and vertex array stay
    // as set here.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glBindVertexArray(vertexArray_);
    // No vertex buffer is set up, so the program itself has to place the four corners of the
    // strip.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vtr

#include "cockpit/canvas2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cockpit/bitmap_font.h"
#include "render/programs.h"

namespace vtr {

namespace {

constexpr uint8_t kInk = 3;

// Lines longer than this are not drawn: they cannot come from a sane projection and their step
// count would not fit the arithmetic.
constexpr float kMaxLineExtent = 1.0e9f;

// The closed range of steps i (0..n) whose point c0 + i·d/n can land within [lo, hi]; empty
// (first > second) when none can. Widened by two steps for the float rounding of the points.
void stepRange(double c0, double d, int64_t n, double lo, double hi, int64_t& first,
               int64_t& last) {
    if (d == 0.0) {
        if (c0 < lo || c0 > hi) {
            first = 1;
            last = 0;
        }
        return;
    }
    double a = (lo - c0) * static_cast<double>(n) / d;
    double b = (hi - c0) * static_cast<double>(n) / d;
    if (a > b)
        std::swap(a, b);
    const double nn = static_cast<double>(n);
    const double from = std::clamp(std::floor(a) - 2.0, -1.0, nn + 1.0);
    const double to = std::clamp(std::ceil(b) + 2.0, -1.0, nn + 1.0);
    first = std::max(first, static_cast<int64_t>(from));
    last = std::min(last, static_cast<int64_t>(to));
}

}  // namespace

uint32_t Canvas2D::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

bool Canvas2D::init(const GlFunctions& gl, GLuint program) {
    if (program_ != 0)
        return true;
    program_ = program != 0 ? program : buildProgramById(gl, ProgramId::Canvas);
    if (program_ == 0)
        return false;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texLocation_ = gl.glGetUniformLocation(program_, "uTex");
    brightLocation_ = gl.glGetUniformLocation(program_, "uBright");
    gl.glGenVertexArrays(1, &vertexArray_);
    return true;
}

void Canvas2D::begin(int width, int height) {
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!haveStore_ || width != width_ || height != height_) {
        std::vector<uint32_t>().swap(pixels_);
        pixels_.assign(count, 0u);
        width_ = width;
        height_ = height;
        haveStore_ = true;
    } else {
        std::fill(pixels_.begin(), pixels_.end(), 0u);
    }
    resetClip();
}

void Canvas2D::resetClip() {
    clip = {0, 0, width_ - 1, height_ - 1};
}

void Canvas2D::setPixel(int x, int y, uint32_t value) {
    if (x < clip.x0 || x > clip.x1 || y < clip.y0 || y > clip.y1)
        return;
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = value;
}

void Canvas2D::clearRect(int x, int y, int w, int h) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, width_);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, height_);
    for (int64_t py = y0; py < y1; ++py) {
        uint32_t* row = pixels_.data() + py * width_;
        std::fill(row + x0, row + std::max(x0, x1), 0u);
    }
}

void Canvas2D::span(int px, int py, bool yMajor, int lineWidth, uint32_t value) {
    // Integer division toward zero: width 2 covers 0..1, width 4 covers −1..2.
    for (int k = (lineWidth - 1) / -2; k <= lineWidth / 2; ++k) {
        if (yMajor)
            setPixel(px + k, py, value);
        else
            setPixel(px, py + k, value);
    }
}

void Canvas2D::line(float x0, float y0, float x1, float y1, uint32_t value, int lineWidth,
                    bool dashed) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    lineWidth = std::clamp(lineWidth, 1, kMaxSide);
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const bool yMajor = std::fabs(dy) > std::fabs(dx);
    const float extent = std::max(std::fabs(dx), std::fabs(dy));
    if (!(extent < kMaxLineExtent))
        return;
    const int64_t n = static_cast<int64_t>(extent) + 1;

    // Only the steps that can reach the clip rectangle are walked, so a long projected line
    // costs no more than one across the surface.
    const int x0c = std::max(clip.x0, 0), x1c = std::min(clip.x1, width_ - 1);
    const int y0c = std::max(clip.y0, 0), y1c = std::min(clip.y1, height_ - 1);
    if (x0c > x1c || y0c > y1c)
        return;
    const double margin = static_cast<double>(lineWidth) + 2.0;
    int64_t first = 0, last = n;
    stepRange(x0, dx, n, x0c - margin, x1c + margin, first, last);
    stepRange(y0, dy, n, y0c - margin, y1c + margin, first, last);

    const int64_t dashStep = lineWidth;
    const auto fn = static_cast<float>(n);
    for (int64_t i = first; i <= last; ++i) {
        if (dashed && (i / dashStep) % 3 != 0)
            continue;
        const auto fi = static_cast<float>(i);
        const long px = std::lroundf(fi * dx / fn + x0);
        const long py = std::lroundf(fi * dy / fn + y0);
        span(static_cast<int>(px), static_cast<int>(py), yMajor, lineWidth, value);
    }
}

void Canvas2D::drawLine(float x0, float y0, float x1, float y1, uint32_t value, int lineWidth,
                        bool dashed) {
    line(x0, y0, x1, y1, value, lineWidth, dashed);
}

void Canvas2D::drawCircle(float cx, float cy, float r, uint32_t value, int lineWidth) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r))
        return;
    // A radius past the surface's reach would only add chords that the clip drops.
    const float seven = std::min(7.0f * r, 7.0f * 4.0f * kMaxSide);
    int count = static_cast<int>(seven);
    if (count < 17)
        count = 16;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (int i = 0; i < count; ++i) {
        const double a0 = kTwoPi * i / count;
        const double a1 = kTwoPi * (i + 1) / count;
        line(static_cast<float>(cx + r * std::cos(a0)), static_cast<float>(cy + r * std::sin(a0)),
             static_cast<float>(cx + r * std::cos(a1)), static_cast<float>(cy + r * std::sin(a1)),
             value, lineWidth, false);
    }
}

void Canvas2D::drawText(const BitmapFont& font, int x, int y, std::string_view text, uint32_t value,
                        int pixelSize) {
    if (textLog)
        textLog->push_back({x, y, std::string(text), value, pixelSize});
    if (font.glyphs.empty() || pixelSize <= 0)
        return;
    const size_t stride = static_cast<size_t>(std::max(font.width, 0));
    const size_t rows = font.pixels.size() / std::max<size_t>(stride, 1);
    const size_t glyphRows = std::min(static_cast<size_t>(std::max(font.height, 0)), rows);
    int64_t penX = x;
    for (const char ch : text) {
        const BitmapFont::Glyph& g =
            font.glyphs[static_cast<size_t>(font.glyphFor(static_cast<uint8_t>(ch)))];
        if (penX > width_ + 0LL)
            break;  // nothing further can land on the surface
        for (size_t j = 0; j < glyphRows; ++j) {
            for (int k = 0; k < g.w; ++k) {
                const int64_t col = static_cast<int64_t>(g.x) + k;
                if (col < 0 || col >= static_cast<int64_t>(stride))
                    continue;
                if (font.pixels[j * stride + static_cast<size_t>(col)] < kInk)
                    continue;
                const int64_t bx = penX + static_cast<int64_t>(k) * pixelSize;
                const int64_t by = y + static_cast<int64_t>(j) * pixelSize;
                for (int py = 0; py < pixelSize; ++py)
                    for (int px = 0; px < pixelSize; ++px) {
                        const int64_t ax = bx + px, ay = by + py;
                        if (ax >= 0 && ay >= 0 && ax < width_ && ay < height_)
                            setPixel(static_cast<int>(ax), static_cast<int>(ay), value);
                    }
            }
        }
        penX += static_cast<int64_t>(pixelSize) * (g.w + 1);
    }
}

int Canvas2D::textWidth(const BitmapFont& font, std::string_view text, int pixelSize) {
    if (font.glyphs.empty())
        return 0;
    int64_t w = 0;
    for (const char ch : text)
        w += static_cast<int64_t>(pixelSize) *
             (font.glyphs[static_cast<size_t>(font.glyphFor(static_cast<uint8_t>(ch)))].w + 1);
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
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vtr

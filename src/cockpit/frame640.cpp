/*
 * A pixel buffer in main memory collects lines, pictures, rectangles and bitmap-font text, and
 * present uploads it to a texture and shows it in a 4:3 area of the window. Drawing is clipped to
 * the frame and touches no OpenGL state, so a current context is needed only for present. The
 * buffer keeps its contents between presents, so a new picture has to overwrite or fill the old
 * one. Measuring, wrapping and drawing text all read the same two-character ~ colour code.
 * windowToFrame takes its area from the same area43 as present, which keeps window positions in
 * step with what is shown.
 */
#include "cockpit/frame640.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "cockpit/bitmap_font.h"
#include "data/indexed_image.h"
#include "render/programs.h"

namespace vtr {

namespace {

// Font pixels below this value are background and leave the frame as it was.
constexpr uint8_t kInk = 3;

struct Rgb {
    int r, g, b;
};
// Colour numbers 1..6 when no palette picture is set.
constexpr std::array<Rgb, 6> kBuiltinColours = {
    {{0, 160, 20}, {40, 230, 40}, {255, 200, 0}, {255, 60, 0}, {200, 200, 200}, {120, 200, 255}}};

// Red sits in the low byte and alpha in the top one, so on a little-endian machine the bytes lie
// in the GL_RGBA order that present uploads. Opaque (255, 200, 0) becomes 0xFF00C8FF.
constexpr uint32_t opaque(int r, int g, int b) {
    return 0xFF000000u | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(r);
}

// The image's pixel count is trusted only as far as its buffer goes.
bool imageUsable(const IndexedImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() >=
               static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

// The palette holds three bytes per entry; the index is capped at 255, the last entry.
uint32_t paletteColour(const IndexedImage& image, size_t index) {
    const size_t i = std::min<size_t>(index, 255) * 3;
    return opaque(image.palette[i], image.palette[i + 1], image.palette[i + 2]);
}

// A font without glyphs measures 0 here, so callers still count their one-pixel gap per character.
int glyphWidth(const BitmapFont& font, char ch) {
    if (font.glyphs.empty())
        return 0;
    return font.glyphs[static_cast<size_t>(font.glyphFor(static_cast<uint8_t>(ch)))].w;
}

}  // namespace

// Bresenham's walk with both ends included. dy is kept negative so that one error term serves both
// axes: from (0,0) to (3,1) it starts at 2 and plots (0,0), (1,0), (2,1), (3,1).
void Frame640::drawLine(int x0, int y0, int x1, int y1, uint32_t value) {
    // 64-bit arithmetic: far-off ends must not overflow the error terms. Ends far outside the
    // frame are walked only while the line can still reach it.
    int64_t x = x0, y = y0;
    const int64_t ex = x1, ey = y1;
    const int64_t dx = std::llabs(ex - x), dy = -std::llabs(ey - y);
    const int64_t sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    int64_t err = dx + dy;
    // A line spanning more than 16,777,216 pixels on either axis is dropped whole, which bounds
    // the number of steps below.
    const int64_t limit = int64_t{1} << 24;
    if (dx > limit || -dy > limit)
        return;
    for (;;) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            pixels_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = value;
        if (x == ex && y == ey)
            break;
        // Taken once before both tests, because the first step changes err and the second must
        // still judge the old value.
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Frame640::blitImage(const IndexedImage& image, int x, int y) {
    // Key -1 can't equal an 8-bit index, so every pixel is copied.
    blitImageKeyed(image, 0, 0, image.width, image.height, x, y, -1);
}

// Source and destination are clipped separately for each pixel, so a rectangle reaching past
// either one keeps its alignment and the rest of the frame stays untouched. Pixels whose index
// equals keyIndex are left out.
void Frame640::blitImageKeyed(const IndexedImage& image, int srcX, int srcY, int w, int h, int dstX,
                              int dstY, int keyIndex) {
    if (!imageUsable(image) || w <= 0 || h <= 0)
        return;
    const auto iw = static_cast<size_t>(image.width);
    for (int64_t j = 0; j < h; ++j) {
        const int64_t sy = srcY + j, dy = dstY + j;
        if (sy < 0 || sy >= image.height)
            continue;
        if (dy < 0 || dy >= kHeight)
            continue;
        for (int64_t i = 0; i < w; ++i) {
            const int64_t sx = srcX + i, dx = dstX + i;
            if (sx < 0 || sx >= image.width || dx < 0 || dx >= kWidth)
                continue;
            const uint8_t index =
                image.pixels[static_cast<size_t>(sy) * iw + static_cast<size_t>(sx)];
            if (index == keyIndex)
                continue;
            pixels_[static_cast<size_t>(dy) * kWidth + static_cast<size_t>(dx)] =
                paletteColour(image, index);
        }
    }
}

void Frame640::dimRect(int x, int y, int w, int h, float factor) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, kWidth);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, kHeight);
    // Works on the low byte, so callers shift the wanted channel down first. With factor 0.5 a
    // channel of 200 becomes 100; factors above 1 brighten up to 255.
    auto scale = [factor](uint32_t c) {
        const float v = static_cast<float>(c & 0xFFu) * factor;
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f));
    };
    for (int64_t py = y0; py < y1; ++py) {
        for (int64_t px = x0; px < x1; ++px) {
            uint32_t& p = pixels_[static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)];
            p = 0xFF000000u | (scale(p >> 16) << 16) | (scale(p >> 8) << 8) | scale(p);
        }
    }
}

// Colours 1 to 6 each own eight consecutive palette entries, so colour 2 at shade 7 reads entry
// 23. Without a palette picture the shade scales a built-in colour from 55% up to full: green 230
// at shade 0 gives 126. Out-of-range arguments are clamped, which also covers odd characters after
// a ~.
uint32_t Frame640::textColour(int colour, int shade) const {
    colour = std::clamp(colour, 1, 6);
    shade = std::clamp(shade, 0, 7);
    if (palette != nullptr)
        return paletteColour(*palette, static_cast<size_t>(colour * 8 + shade));
    const Rgb& c = kBuiltinColours[static_cast<size_t>(colour - 1)];
    const double k = 0.55 + 0.45 * shade / 7.0;
    return opaque(static_cast<int>(c.r * k), static_cast<int>(c.g * k), static_cast<int>(c.b * k));
}

void Frame640::drawText(const BitmapFont& font, int x, int y, std::string_view text, int colour,
                        int maxWidth) {
    if (font.glyphs.empty())
        return;
    const size_t stride = static_cast<size_t>(std::max(font.width, 0));
    const size_t rows = stride == 0 ? 0 : font.pixels.size() / stride;
    // Limits the rows to those the pixel buffer really holds, whatever height the font states.
    const size_t glyphRows = std::min(static_cast<size_t>(std::max(font.height, 0)), rows);
    int64_t penX = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\n' || ch == '\r')
            continue;
        // A ~ takes the next character as the colour for the rest of the text and moves the pen
        // nowhere. A ~ at the very end has nothing to take and is drawn as a glyph.
        if (ch == '~' && i + 1 < text.size()) {
            colour = static_cast<uint8_t>(text[i + 1]) - '0';
            ++i;
            continue;
        }
        const BitmapFont::Glyph& g =
            font.glyphs[static_cast<size_t>(font.glyphFor(static_cast<uint8_t>(ch)))];
        // Stops before the first glyph that would cross maxWidth, without counting the gap after
        // it. With glyphs 5 wide and maxWidth 10, the second would end at 11 and is not drawn.
        if (penX + g.w - x > maxWidth)
            break;
        for (size_t j = 0; j < glyphRows; ++j) {
            const int64_t py = y + static_cast<int64_t>(j);
            if (py < 0 || py >= kHeight)
                continue;
            for (int k = 0; k < g.w; ++k) {
                const int64_t col = static_cast<int64_t>(g.x) + k;
                const int64_t px = penX + k;
                if (col < 0 || col >= static_cast<int64_t>(stride) || px < 0 || px >= kWidth)
                    continue;
                const uint8_t v = font.pixels[j * stride + static_cast<size_t>(col)];
                if (v < kInk)
                    continue;
                // Values 8 to 15 are the glyph's own shades 0 to 7; other ink gets full
                // brightness.
                const int shade = (v >= 8 && v <= 15) ? v - 8 : 7;
                pixels_[static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)] =
                    textColour(colour, shade);
            }
        }
        penX += g.w + 1;
    }
}

// Skips the same characters as drawText but counts the gap after the last glyph too: two glyphs 5
// wide measure 12, though drawing them needs only 11.
int Frame640::textWidth(const BitmapFont& font, std::string_view text) {
    int64_t w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\n' || ch == '\r')
            continue;
        if (ch == '~' && i + 1 < text.size()) {
            ++i;
            continue;
        }
        w += glyphWidth(font, ch) + 1;
    }
    return static_cast<int>(std::min<int64_t>(w, INT32_MAX));
}

// Breaks at spaces, tabs and newlines. Each line begins with the colour code in effect there, so
// it can be drawn on its own. Runs of blanks shrink to one space, and a word wider than maxWidth
// gets a line to itself, unbroken.
std::vector<std::string> Frame640::wrapText(const BitmapFont& font, std::string_view text,
                                            int maxWidth) {
    std::vector<std::string> lines;
    const int64_t spaceWidth = glyphWidth(font, ' ') + 1;
    std::string code = "~2";       // colour code in effect at the end of the line so far
    std::string line;              // content without the leading code
    std::string lineStart = code;  // code the current line starts with
    bool lineEmpty = true;
    int64_t lineWidth = 0;
    std::string word;
    std::string wordCode;  // last code inside the word, if any
    int64_t wordWidth = 0;
    bool inWord = false;

    auto emit = [&] {
        lines.push_back(lineStart + line);
        lineStart = code;
        line.clear();
        lineEmpty = true;
        lineWidth = 0;
    };
    auto endWord = [&] {
        if (!inWord)
            return;
        const int64_t add = lineEmpty ? wordWidth : spaceWidth + wordWidth;
        // The break comes before the word's own code is taken over, so the new line starts in the
        // colour that held before the word. With maxWidth 20, a space of 4 and two words of 11,
        // the sum 26 forces a break. The emptiness test keeps an overlong first word from leaving
        // a blank line above it.
        if (!lineEmpty && lineWidth + add > maxWidth) {
            emit();
        }
        if (!lineEmpty) {
            line += ' ';
            lineWidth += spaceWidth;
        }
        line += word;
        lineWidth += wordWidth;
        lineEmpty = false;
        if (!wordCode.empty())
            code = wordCode;
        word.clear();
        wordCode.clear();
        wordWidth = 0;
        inWord = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r')
            continue;
        if (ch == ' ' || ch == '\t') {
            endWord();
            continue;
        }
        if (ch == '\n') {
            endWord();
            // Emits even when nothing was collected, so blank lines in the text survive.
            emit();
            continue;
        }
        inWord = true;
        if (ch == '~' && i + 1 < text.size()) {
            // The code travels inside the word and adds no width; it becomes the current colour
            // once the word is placed.
            wordCode.assign(text.substr(i, 2));
            word += wordCode;
            ++i;
            continue;
        }
        word += ch;
        wordWidth += glyphWidth(font, ch) + 1;
    }
    endWord();
    // Text ending in a newline has already emitted its last line, so no extra one is added.
    if (!lineEmpty)
        emit();
    return lines;
}

// Outside the frame the answer is 0, which differs from opaque black because its alpha is 0 too.
uint32_t Frame640::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
        return 0;
    }
    return pixels_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

void Frame640::fill(uint32_t value) {
    std::fill(pixels_.begin(), pixels_.end(), value);
}

void Frame640::fillRect(int x, int y, int w, int h, uint32_t value) {
    // 64-bit ends so that huge sizes cannot wrap around.
    int64_t x0 = std::max<int64_t>(x, 0);
    int64_t y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, kWidth);
    int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, kHeight);
    for (int64_t py = y0; py < y1; ++py) {
        uint32_t* row = pixels_.data() + py * kWidth;
        // The max turns a negative or fully clipped width into an empty range.
        std::fill(row + x0, row + std::max(x0, x1), value);
    }
}

// Removes the margin beside the centred area, then scales to frame pixels. With a 960×720 area in
// a 1280×720 window, x = 640 gives (640 - 160) * 640 / 960 = 320. The outputs are written even
// when the result is false, except when the area is empty.
bool Frame640::windowToFrame(int winX, int winY, int winW, int winH, int& fx, int& fy) {
    Rect43 r = area43(winW, winH);
    if (r.width <= 0 || r.height <= 0) {
        return false;
    }
    fx = static_cast<int>((static_cast<int64_t>(winX) - (winW - r.width) / 2) * kWidth / r.width);
    fy =
        static_cast<int>((static_cast<int64_t>(winY) - (winH - r.height) / 2) * kHeight / r.height);
    return fx >= 0 && fx <= kWidth - 1 && fy >= 0 && fy <= kHeight - 1;
}

void Frame640::present(int winW, int winH, const GlFunctions& gl) {
    // Storage is made once and only refilled later. The linear minifying filter matters because
    // the default one expects mipmaps, which this texture lacks.
    if (texture_ == 0) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    if (program_ == 0) {
        program_ = buildProgramById(gl, ProgramId::Picture);
        // After a failed build program_ stays 0, so this frame shows nothing new and the next call
        // tries again.
        if (program_ == 0) {
            return;
        }
        texLocation_ = gl.glGetUniformLocation(program_, "uTex");
        gl.glGenVertexArrays(1, &vertexArray_);
    }
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels_.data());

    glViewport(0, 0, winW, winH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Clears the whole window, as a viewport does not limit glClear; this blackens the bars around
    // the 4:3 area.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Rect43 r = area43(winW, winH);
    glViewport(r.x, r.y, r.width, r.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    gl.glUseProgram(program_);
    gl.glUniform1i(texLocation_, 0);
    // No vertex buffer is set up here, but a core profile still demands a bound vertex array for
    // the draw.
    gl.glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glViewport(0, 0, winW, winH);
    // Depth testing is switched on at the end whatever it was before, while blending stays off.
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vtr

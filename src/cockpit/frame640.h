// The one 640×480 opaque frame of the front end, the full-screen cockpit pictures and the
// videos, shown letterboxed in a centred 4:3 area of the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cockpit/hud_layout.h"
#include "render/gl_functions.h"

namespace vtr {

struct BitmapFont;
struct IndexedImage;

class Frame640 {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    Frame640() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0u) {}

    // Pixel values are 0xAABBGGRR, so the bytes in memory are R, G, B, A.
    uint32_t* pixels() { return pixels_.data(); }
    const uint32_t* pixels() const { return pixels_.data(); }
    uint32_t pixel(int x, int y) const;  // 0 outside the frame

    // The picture whose palette gives the text shades; none by default.
    const IndexedImage* palette = nullptr;

    void fill(uint32_t value);
    void fillRect(int x, int y, int w, int h, uint32_t value);
    // Integer line with both ends drawn; pixels outside the frame are dropped.
    void drawLine(int x0, int y0, int x1, int y1, uint32_t value);
    // Copies a picture through its palette (opaque).
    void blitImage(const IndexedImage& image, int x, int y);
    // Copies a w×h part of a picture, leaving the pixels of the key index untouched.
    void blitImageKeyed(const IndexedImage& image, int srcX, int srcY, int w, int h, int dstX,
                        int dstY, int keyIndex);
    // Darkens a rectangle: R, G and B times the factor (truncated), made opaque.
    void dimRect(int x, int y, int w, int h, float factor);

    // Text with "~n" colour codes (n = 1..6, out-of-range digits clamped), stopping before the
    // first glyph that would pass maxWidth from x. Ink values 8..15 give shades 0..7.
    void drawText(const BitmapFont& font, int x, int y, std::string_view text, int colour,
                  int maxWidth);
    static int textWidth(const BitmapFont& font, std::string_view text);
    // Breaks a text into lines no wider than maxWidth at spaces, tabs and "\n"; every line
    // starts with the colour code in effect where the previous one ended ("~2" for the first).
    static std::vector<std::string> wrapText(const BitmapFont& font, std::string_view text,
                                             int maxWidth);
    // The colour of a text pixel of the given colour number (1..6) and shade (0..7).
    uint32_t textColour(int colour, int shade) const;

    // The centred 4:3 area of a window (letterbox43).
    static Rect43 area43(int winW, int winH) { return letterbox43(winW, winH); }
    // Maps a window position through the area of present(); false when the area is empty or
    // the position falls outside 0..639 × 0..479 (fx, fy are set in either case but the first).
    static bool windowToFrame(int winX, int winY, int winW, int winH, int& fx, int& fy);

    // Uploads the frame and draws it into the 4:3 area over an opaque black window. Makes the
    // texture, the picture program and an empty vertex array on first use.
    void present(int winW, int winH, const GlFunctions& gl);

private:
    std::vector<uint32_t> pixels_;
    GLuint texture_ = 0;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLint texLocation_ = -1;
};

}  // namespace vtr

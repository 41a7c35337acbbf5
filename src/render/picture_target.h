// The 3D picture drawn at a lower resolution than the window and scaled up to it: an offscreen
// framebuffer of the picture's size, copied to the window's with nearest or linear filtering.
#pragma once

#include "render/gl_functions.h"

namespace vtr {

// The size of the 3D picture for a window of windowW×windowH at the given number of lines: lines
// high, as wide as the window's shape makes it. lines 0, or not fewer than the window's own,
// give the window's size.
void pictureSize(int windowW, int windowH, int lines, int& width, int& height);

class PictureTarget {
public:
    PictureTarget() = default;
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;

    // Makes the offscreen picture of width×height current (made or resized on demand). False
    // when the driver cannot: the picture is then drawn into the window as it is.
    bool begin(const GlFunctions& gl, int width, int height);
    // Copies the picture scaled to the window's windowW×windowH and makes the window current.
    void end(const GlFunctions& gl, int windowW, int windowH, bool linear);
    // Releases the GL objects (the context must be current).
    void release(const GlFunctions& gl);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool failed_ = false;
};

}  // namespace vtr

/*
 * Draws the 3D picture into an offscreen framebuffer and then stretches it over the window. A
 * frame calls begin, draws, then calls end; when begin returns false the drawing goes straight to
 * the window and end has nothing to copy. The framebuffer, its colour texture and its
 * depth-stencil buffer are created together, kept between frames and given new storage only when
 * the size changes.
 */
#include "render/picture_target.h"

#include <algorithm>

namespace vtr {
namespace {

// Names of GL 3.0 that the core header does not list.
constexpr GLenum kFramebuffer = 0x8D40;
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;
constexpr GLenum kRenderbuffer = 0x8D41;
constexpr GLenum kColourAttachment0 = 0x8CE0;
constexpr GLenum kDepthStencilAttachment = 0x821A;
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kFramebufferComplete = 0x8CD5;
constexpr GLenum kClampToEdge = 0x812F;

}  // namespace

void pictureSize(int windowW, int windowH, int lines, int& width, int& height) {
    width = windowW;
    height = windowH;
    if (lines <= 0 || windowW < 1 || windowH < 1 || lines >= windowH)
        return;
    height = lines;
    // The 64-bit product cannot overflow, and adding half the divisor rounds to the nearest width:
    // 1920×1080 at 480 lines gives (921600 + 540) / 1080 = 853. The lower bound of 1 covers a very
    // narrow window.
    width = std::max(
        1, static_cast<int>((static_cast<long long>(windowW) * lines + windowH / 2) / windowH));
}

bool PictureTarget::begin(const GlFunctions& gl, int width, int height) {
    if (failed_ || !gl.hasFramebuffers() || width < 1 || height < 1)
        return false;
    if (framebuffer_ == 0) {
        gl.glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &colour_);
        gl.glGenRenderbuffers(1, &depth_);
    }
    gl.glBindFramebuffer(kFramebuffer, framebuffer_);
    // The stored size is 0×0 at first and after release, so the next begin allocates storage.
    if (width != width_ || height != height_) {
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GL_RGBA8), width, height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 exists; the default mipmapped minification filter would leave the texture
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GL_NEAREST));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GL_NEAREST));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(kClampToEdge));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(kClampToEdge));
        glBindTexture(GL_TEXTURE_2D, 0);
        gl.glFramebufferTexture2D(kFramebuffer, kColourAttachment0, GL_TEXTURE_2D, colour_, 0);
        gl.glBindRenderbuffer(kRenderbuffer, depth_);
        gl.glRenderbufferStorage(kRenderbuffer, kDepth24Stencil8, width, height);
        gl.glBindRenderbuffer(kRenderbuffer, 0);
        gl.glFramebufferRenderbuffer(kFramebuffer, kDepthStencilAttachment, kRenderbuffer, depth_);
        width_ = width;
        height_ = height;
        if (gl.glCheckFramebufferStatus(kFramebuffer) != kFramebufferComplete) {
            // Once refused, the window's resolution for the rest of the run.
            gl.glBindFramebuffer(kFramebuffer, 0);
            // This clears the names and the size but not failed_, which makes later begin calls
            // return at their first test.
            release(gl);
            failed_ = true;
            return false;
        }
    }
    return true;
}

void PictureTarget::end(const GlFunctions& gl, int windowW, int windowH, bool linear) {
    gl.glBindFramebuffer(kReadFramebuffer, framebuffer_);
    gl.glBindFramebuffer(kDrawFramebuffer, 0);
    gl.glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowW, windowH, GL_COLOR_BUFFER_BIT,
                         linear ? GL_LINEAR : GL_NEAREST);
    // Binds both the read and the draw target back to the window.
    gl.glBindFramebuffer(kFramebuffer, 0);
    glViewport(0, 0, windowW, windowH);
}

void PictureTarget::release(const GlFunctions& gl) {
    // The three objects are created together, so one name stands for all, and a second release
    // does nothing.
    if (framebuffer_ != 0) {
        gl.glDeleteFramebuffers(1, &framebuffer_);
        gl.glDeleteRenderbuffers(1, &depth_);
        glDeleteTextures(1, &colour_);
    }
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

}  // namespace vtr

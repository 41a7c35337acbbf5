#include "cockpit/frame640.h"

#include <algorithm>

#include "render/programs.h"

namespace vtr {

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
        std::fill(row + x0, row + std::max(x0, x1), value);
    }
}

Rect43 Frame640::area43(int winW, int winH) {
    Rect43 r;
    // 64-bit products: a window size near the int limit must not overflow.
    if (static_cast<int64_t>(winH) * 4 < static_cast<int64_t>(winW) * 3) {
        r.width = static_cast<int>(static_cast<int64_t>(winH) * 4 / 3);
        r.height = winH;
    } else {
        r.width = winW;
        r.height = static_cast<int>(static_cast<int64_t>(winW) * 3 / 4);
    }
    r.x = (winW - r.width) / 2;
    r.y = (winH - r.height) / 2;
    return r;
}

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
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Rect43 r = area43(winW, winH);
    glViewport(r.x, r.y, r.width, r.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    gl.glUseProgram(program_);
    gl.glUniform1i(texLocation_, 0);
    gl.glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glViewport(0, 0, winW, winH);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vtr

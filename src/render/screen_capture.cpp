#include "render/screen_capture.h"

#include <cstdint>
#include <vector>

#include "data/indexed_image.h"

namespace vtr {

bool writeScreenBmp(const std::string& path, int width, int height, const GlFunctions& gl,
                    const FileWriter& write) {
    // The BMP size fields are 32-bit: refuse sizes whose pixel count would not fit.
    if (width < 1 || height < 1 || width > 16384 || height > 16384 || !write) {
        return false;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint8_t> file = encodeScreenBmp(width, height, pixels);
    if (file.empty()) {
        return false;
    }
    return write(path, file);
}

}  // namespace vtr

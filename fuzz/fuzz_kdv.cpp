// The KDV reader and frame decoder on arbitrary bytes: the frames of the file are decoded (the
// first 64: a large frame of tiny chunks repeats the same work) and converted; the sound may
// never outgrow the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/kdv_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::KdvDecoder decoder;
    if (!decoder.openBytes(std::vector<uint8_t>(data, data + size)))
        return 0;
    if (decoder.leftSamples().size() > size || decoder.rightSamples().size() > size)
        std::abort();
    if (decoder.framesPerSecond() < 1 || decoder.framesPerSecond() > 120)
        std::abort();
    std::vector<uint32_t> rgba(static_cast<size_t>(decoder.width()) * decoder.height());
    int frames = 0;
    while (frames < 64 && decoder.decodeNextFrame()) {
        if (++frames != decoder.lastFrame() + 1)
            std::abort();
    }
    decoder.convertFrame(rgba);
    return 0;
}

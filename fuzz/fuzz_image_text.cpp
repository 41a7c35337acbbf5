// Texts and values fetched through offsets that the image itself holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/legacy_image.h"

// Reads up to 64 offsets from the image's first 256 bytes and follows each one, unchecked, into
// the text, number and byte readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::LegacyImage image;
    image.assign(std::vector<uint8_t>(data, data + size));
    size_t total = 0;
    for (uint32_t at = 0; at + 4 <= size && at < 256; at += 4) {
        const uint32_t offset = image.u32At(at);
        total += image.textAt(offset).size();
        total += size_t{image.u16At(offset)} + image.u8At(offset) +
                 static_cast<uint32_t>(image.i32At(offset));
        total += image.bytesAt(offset, 64).size();
        // The remainder brings a wild offset into 0 to size, the end included: with size 10,
        // offset 25 becomes 3.
        total += image.textAt(offset % (static_cast<uint32_t>(size) + 1)).size();
    }
    total += image.textAt(static_cast<uint32_t>(size)).size();
    return total == static_cast<size_t>(-1) ? 1 : 0;
}

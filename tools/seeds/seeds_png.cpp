// Replacement pictures: PNG with transparency, and true-colour BMPs of 24 and 32 bits.
#include <vector>

#include "datakit/sky_writer.h"
#include "media/png.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_png) {
    // A row of 37 pixels at three bytes each is 111 bytes, so the 24-bit BMP needs one padding
    // byte per row to reach a multiple of four.
    constexpr int kW = 37, kH = 21;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kW * kH; ++i) {
        rgba.push_back(static_cast<uint8_t>(i * 3));
        rgba.push_back(static_cast<uint8_t>(i * 5));
        rgba.push_back(static_cast<uint8_t>(i * 7));
        // Every third pixel is fully transparent. As 37 % 3 is 1, the transparent columns shift
        // from row to row.
        rgba.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0 : 255));
    }
    seeds.add("picture.png", vtr::encodePng(kW, kH, rgba));
    seeds.add("picture24.bmp", datakit::encodeTrueColourBmp(kW, kH, rgba, 24));
    seeds.add("picture32.bmp", datakit::encodeTrueColourBmp(kW, kH, rgba, 32, true));
}

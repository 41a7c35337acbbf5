// Legacy images: a small one of texts and offsets, and the demo's whole image with its tables
// (the fuzz target takes its first kilobytes).
#include "datakit/image_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_image_text) {
    // Texts at the offsets the first words hold, the last one running into the end.
    std::vector<uint8_t> small(4096, 0);
    for (uint32_t at = 0; at < 64; at += 4) {
        const uint32_t text = 1024 + at * 12;
        for (int i = 0; i < 4; ++i)
            small[at + i] = static_cast<uint8_t>(text >> (8 * i));
        const std::string s = "TEXT AT " + std::to_string(at);
        std::copy(s.begin(), s.end(), small.begin() + text);
    }
    const std::string last = "RUNS INTO THE END";
    std::copy(last.begin(), last.end(), small.end() - static_cast<ptrdiff_t>(last.size()));
    small[64] = static_cast<uint8_t>((4096 - last.size()) & 0xFF);
    small[65] = static_cast<uint8_t>((4096 - last.size()) >> 8);
    seeds.add("texts.bin", small);
    seeds.add("demo_image.bin", seeds::demoImageBytes());
}

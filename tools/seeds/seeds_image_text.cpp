// Legacy images: a small one of texts and offsets, and the demo's whole image with its tables.
#include "datakit/image_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_image_text) {
    datakit::ImageWriter small(4096, false);
    for (uint32_t at = 0; at < 64; at += 4)
        small.putU32(at, small.addText("TEXT AT " + std::to_string(at)));
    seeds.add("texts.bin", small.build());
    seeds.add("demo_image.bin", seeds::demoImageBytes());
}

// PCX pictures: run-length and plain, with and without the palette trailer, odd widths, and a
// full-screen menu picture of the demo.
#include "datakit/height_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sky_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_pcx) {
    const vtr::IndexedImage disc = datakit::makeDiscPicture(33, 8);
    seeds.add("rle.pcx", datakit::encodePcx(disc));
    seeds.add("plain.pcx", datakit::encodePcx(disc, false));
    seeds.add("no_palette.pcx", datakit::encodePcx(disc, true, false));
    seeds.add("heights.pcx",
              datakit::heightPcx([](int r, int c) { return static_cast<uint8_t>(r ^ c); }));
    seeds.add("menu.pcx", seeds::demoMember("MAIN.PCX"));
}

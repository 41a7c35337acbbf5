// Font pictures: the built-in glyphs and the demo's fat font.
#include "datakit/font_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_font) {
    seeds.add("small.bmp", datakit::builtinFontBmp());
    seeds.add("fat.bmp", seeds::demoMember("FATFNT.BMP"));
}

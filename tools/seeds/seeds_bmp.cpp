// 8-bit BMPs both ways up, the font picture and the cloud picture with its colour table.
#include "datakit/font_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sky_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_bmp) {
    const vtr::IndexedImage cloud = datakit::makeCloudPicture(64, 64);
    seeds.add("cloud.bmp", datakit::encodeBmp8(cloud));
    seeds.add("cloud_top_down.bmp", datakit::encodeBmp8(cloud, true));
    seeds.add("font.bmp", datakit::builtinFontBmp());
    seeds.add("demo_sky.bmp", seeds::demoMember("SKY5.BMP"));
}

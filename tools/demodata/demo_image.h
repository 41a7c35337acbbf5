// The legacy image's tables and texts for the demo: aircraft, weapons and flight tables, the
// formation tables and the HUD's texts (the front end's are written with its pictures).
#pragma once

#include "datakit/image_writer.h"

namespace demodata {

void putDemoImage(datakit::ImageWriter& image);

}  // namespace demodata

// The front end's look: the thirteen screen pictures, the button sheet with the button records
// that point into it, the cursor, the loading picture, the maps, the icon sheets and the fonts,
// and the texts the screens take from the legacy image.
#pragma once

#include "datakit/archive_writer.h"
#include "datakit/image_writer.h"

namespace demodata {

void putDemoFrontEnd(datakit::ArchiveWriter& archive, datakit::ImageWriter& image);

}  // namespace demodata

// The demo data folder: everything the program reads, made by our own code and art, written as
// DIR/RESOURCE.RES, DIR/extracted/VTR_decrypted.bin and the videos in DIR/video. The same bytes
// on every run.
#pragma once

#include <string>

#include "datakit/archive_writer.h"
#include "datakit/image_writer.h"

namespace demodata {

// The archive's name key; none of its bytes is zero.
inline constexpr datakit::ArchiveWriter::Key kDemoArchiveKey = {0x3D, 0x96, 0x71, 0xE4};

// Fills the archive and the image with the whole demo.
void buildDemo(datakit::ArchiveWriter& archive, datakit::ImageWriter& image);

// Writes the folder (creating it, its "extracted" folder and the videos in its "video" folder);
// false with the reason otherwise.
bool writeDemoFolder(const std::string& dir, std::string& error);

}  // namespace demodata

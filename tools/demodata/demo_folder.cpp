/*
 * Collects the demo's parts in an archive and an image held in memory, then writes both to disk
 * and the videos after them. Nothing reaches the disk before buildDemo has finished.
 */
#include "demodata/demo_folder.h"

#include <filesystem>

#include "datakit/sky_writer.h"
#include "demodata/demo_briefings.h"
#include "demodata/demo_front_end.h"
#include "demodata/demo_image.h"
#include "demodata/demo_missions.h"
#include "demodata/demo_models.h"
#include "demodata/demo_sounds.h"
#include "demodata/demo_terrain.h"
#include "demodata/demo_videos.h"

namespace demodata {

void buildDemo(datakit::ArchiveWriter& archive, datakit::ImageWriter& image) {
    // Sets the key before the first entry, so an archive the caller made with another key gives
    // the same result.
    archive.setKey(kDemoArchiveKey);
    putDemoImage(image);
    putDemoFrontEnd(archive, image);
    putDemoTerrainSets(archive);
    putDemoModels(archive);
    putDemoMissions(archive);
    putDemoBriefings(archive);
    datakit::putSkyPictures(archive, 128, 32, 64);
    putDemoSounds(archive);
    putDemoSongs(archive);
}

// Stops at the first failure and leaves what was already written. Folders that exist are no error,
// and files are written only after both buffers are filled.
bool writeDemoFolder(const std::string& dir, std::string& error) {
    const std::filesystem::path root = dir;
    std::error_code ec;
    std::filesystem::create_directories(root / "extracted", ec);
    if (ec) {
        error = "cannot create " + (root / "extracted").string();
        return false;
    }
    datakit::ArchiveWriter archive(kDemoArchiveKey);
    datakit::ImageWriter image;
    buildDemo(archive, image);
    if (!archive.writeFile((root / "RESOURCE.RES").string())) {
        error = "cannot write " + (root / "RESOURCE.RES").string();
        return false;
    }
    if (!image.writeFile((root / "extracted" / "VTR_decrypted.bin").string())) {
        error = "cannot write " + (root / "extracted" / "VTR_decrypted.bin").string();
        return false;
    }
    // The program finds the videos in the data folder's "video" when none are beside it.
    return writeDemoVideos((root / "video").string(), error);
}

}  // namespace demodata

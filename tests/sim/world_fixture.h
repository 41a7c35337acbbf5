// Archives, images and Worlds for the simulation tests, made with datakit.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "datakit/mission_writer.h"
#include "sim/world.h"

namespace simtest {

// Writes the default tables into an image and loads it back through LegacyImage, so the tests read
// them the way the simulation does.
inline vtr::LegacyImage defaultImage() {
    datakit::ImageWriter w;
    datakit::putLegacyTables(w, datakit::defaultTables());
    vtr::LegacyImage image;
    image.assign(w.build());
    return image;
}

using Members = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Builds the archive in memory and opens it with the writer's own key; no file is touched.
inline vtr::ResourceArchive archiveOf(const Members& members) {
    datakit::ArchiveWriter w;
    for (const auto& [name, bytes] : members)
        w.add(name, bytes);
    vtr::ResourceArchive archive;
    archive.openBytes(w.build(), w.key());
    return archive;
}

// The mission as "TEST.ORF" with a flat terrain of that sample value for its region.
inline vtr::ResourceArchive missionArchive(const datakit::MissionWriter& mission,
                                           uint8_t flat = 0) {
    // The low four bits of regionTime count regions from zero and the terrain files from one: a
    // low digit of 2 asks for region 3, DEPTH03.PCX.
    const int region = (mission.regionTime & 0x0F) + 1;
    return archiveOf({{"TEST.ORF", mission.build()},
                      {sim::HeightField::fileName(region), datakit::flatHeightPcx(flat)}});
}

// Owns all that a started mission needs. The archive and image are declared before the world, so
// they are built first and destroyed last. Check ok before using the world; error holds the reason
// when it is false.
struct Flight {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image = defaultImage();
    sim::World world;
    std::string error;

    explicit Flight(const datakit::MissionWriter& mission, uint8_t flat = 0,
                    const sim::MissionOptions* options = nullptr, bool optional = false)
        : archive(missionArchive(mission, flat)) {
        ok = world.startMission(archive, image, "TEST", options, optional, error);
    }
    bool ok = false;
};

// A height field whose samples come from a function of (row, column).
template <typename F>
sim::HeightField heightsOf(F sample) {
    // Samples are stored row by row, so (r, c) lies at r * kSize + c. Each is cut to one byte, so
    // the function should return 0 to 255.
    std::vector<uint8_t> v(sim::HeightField::kSampleCount);
    for (int r = 0; r < sim::HeightField::kSize; ++r)
        for (int c = 0; c < sim::HeightField::kSize; ++c)
            v[static_cast<size_t>(r) * sim::HeightField::kSize + static_cast<size_t>(c)] =
                static_cast<uint8_t>(sample(r, c));
    sim::HeightField h;
    h.assign(v);
    return h;
}

}  // namespace simtest

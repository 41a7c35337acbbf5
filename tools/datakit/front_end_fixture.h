// A minimal archive and image on which the front end sets up completely: every menu picture, the
// fonts, the character map, the region and time-of-day names, the mission list and its missions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/image_writer.h"

namespace datakit {

struct FixtureMission {
    std::string id;  // the mission file is id + ".ORF"
    std::string title;
    std::string briefing;
    uint8_t regionTime = 0x10;  // low nibble region - 1, high nibble time of day
    std::array<uint8_t, 3> ammo{2, 4, 0};
    uint8_t fuelClass = 1;
    bool writeFile = true;  // false: listed in the mission list but no mission file
    // The player's jet on a runway with an enemy aircraft in sight, over a terrain of its own
    // (tile set, cell map, heights and shading) with models for every unit.
    bool flyable = false;
};

// The bytes of a mission file with the given header and empty unit, route and goal sections.
std::vector<uint8_t> missionFileBytes(const FixtureMission& mission);
// "VTR.MSN": quick list, an unused word, the campaign count and the campaign blocks. Names are
// the ids followed by ".ORF".
std::vector<uint8_t> missionListBytes(const std::vector<FixtureMission>& quick,
                                      const std::vector<std::vector<FixtureMission>>& campaigns);

struct FrontEndFixture {
    static constexpr uint32_t kCharMapOffset = 0x41543;
    static constexpr uint32_t kRegionNameTable = 71758;
    static constexpr uint32_t kTimeNameTable = 71774;

    std::array<std::string, 4> regionNames{"ISLAND", "SNOW", "DESERT", "JUNGLE"};
    std::array<std::string, 5> timeNames{"DAY", "NIGHT", "DAWN", "STORM", "SUNSET"};
    std::vector<FixtureMission> quick;
    std::vector<std::vector<FixtureMission>> campaigns;

    // Two quick missions and two campaigns of two missions each.
    static FrontEndFixture standard();
    // The standard fixture with both quick missions flyable, and the sky pictures.
    static FrontEndFixture flyableQuickMissions();
    bool withSky = false;

    // Every picture the front end and the fonts load, in the order the set-up loads them.
    // The backgrounds of the 13 screens, each name once (two screens share PLYRSTAT.PCX).
    static const std::vector<std::string>& screenPictureNames();
    static const std::vector<std::string>& graphicNames();  // strip, buttons, cursor, loading
    static const std::vector<std::string>& optionalPictureNames();  // maps and icon sheets

    void addTo(ArchiveWriter& archive, ImageWriter& image) const;
};

// The standard fixture's members and image data.
void addFrontEndMembers(ArchiveWriter& archive, ImageWriter& image);
// The same with flyable quick missions: what vtrfixture writes.
void addFlyableFrontEndMembers(ArchiveWriter& archive, ImageWriter& image);

}  // namespace datakit

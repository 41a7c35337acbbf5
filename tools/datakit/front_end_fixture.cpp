/*
 * Fills an archive and a legacy image with made-up content. A FrontEndFixture holds the mission
 * lists and names. Its addTo turns them into members: plain pictures, fonts, the mission list and
 * one file per mission, then texts and tables in the image. A flyable quick mission also brings
 * terrain, models and the aircraft tables. The free functions at the end do this for the two
 * ready-made fixtures.
 */
#include "datakit/front_end_fixture.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "datakit/font_writer.h"
#include "datakit/height_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "datakit/menu_buttons.h"
#include "datakit/mission_writer.h"
#include "datakit/model_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sky_writer.h"
#include "datakit/terrain_writer.h"

namespace datakit {

namespace {

// A picture of one index; each member gets its own, so tests can tell the pictures apart.
std::vector<uint8_t> plainPcx(int width, int height, uint8_t index) {
    // The palette gives neighbouring indices different colours: red rises with the index, green
    // falls and blue rises at half the rate. Index 20 becomes (20, 235, 10).
    vtr::IndexedImage img;
    img.width = width;
    img.height = height;
    img.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), index);
    for (size_t i = 0; i < 256; ++i) {
        img.palette[3 * i] = static_cast<uint8_t>(i);
        img.palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        img.palette[3 * i + 2] = static_cast<uint8_t>(i / 2);
    }
    return encodePcx(img);
}

}  // namespace

std::vector<uint8_t> missionFileBytes(const FixtureMission& m) {
    MissionWriter w;
    // Without this flag no unit is added, and only the header values below differ from mission to
    // mission.
    if (m.flyable) {
        // Ground objects take the ground height (negative y); the enemy flies 2000 wu up,
        // ahead of the runway.
        w.add("VTR", 32768, -16, 30000, 0, 2);
        w.add("RUNWAY", 32768, -16, 30250, 3, 16);
        // The height is given in sixteenths of a wu, so 2000 wu is stored as 32000.
        w.add("MIG29", 32900, 2000 * 16, 31500, 0, 4);
    }
    w.regionTime = m.regionTime;
    w.ammo = m.ammo;
    w.title = m.title;
    w.fuelClass = m.fuelClass;
    w.briefing = m.briefing;
    return w.build();
}

std::vector<uint8_t> missionListBytes(const std::vector<FixtureMission>& quick,
                                      const std::vector<std::vector<FixtureMission>>& campaigns) {
    // Only the ids are used here. A mission with writeFile off is therefore still listed, which is
    // how a listed mission without a file comes about.
    MissionListWriter w;
    for (const FixtureMission& m : quick)
        w.quick.push_back(m.id + ".ORF");
    for (const auto& campaign : campaigns) {
        // The new list is made before its missions are read, so an empty campaign still takes its
        // place and later campaigns keep their numbers.
        auto& names = w.campaigns.emplace_back();
        for (const FixtureMission& m : campaign)
            names.push_back(m.id + ".ORF");
    }
    return w.build();
}

FrontEndFixture FrontEndFixture::standard() {
    FrontEndFixture f;
    // The values follow the field order of FixtureMission and stop before flyable, which stays
    // false. Across the six missions the low nibble of regionTime takes 0 to 3 and the high nibble
    // 1 to 5.
    f.quick = {
        {"QM01", "Harbour strike", "Destroy the ships in the harbour.", 0x10, {2, 4, 0}, 1, true},
        {"QM02", "Night patrol", "Patrol the northern border.", 0x21, {4, 2, 1}, 3, true},
    };
    f.campaigns = {
        {
            {"C01M01", "First light", "Escort the tankers.", 0x32, {2, 2, 0}, 0, true},
            {"C01M02", "Sand storm", "Hit the radar site.", 0x43, {0, 4, 2}, 2, true},
        },
        {
            {"C02M01", "Cold front", "Intercept the bombers.", 0x51, {6, 0, 0}, 4, true},
            {"C02M02", "Last stand", "Defend the airfield.", 0x10, {2, 4, 0}, 1, true},
        },
    };
    return f;
}

// The order matters to addTo, which numbers the pictures by position: MAIN.PCX is filled with
// index 1 and MED_TEST.PCX with 12.
const std::vector<std::string>& FrontEndFixture::screenPictureNames() {
    static const std::vector<std::string> names = {"MAIN.PCX",     "Q_LOGO.PCX",   "NC_LOGO.PCX",
                                                   "CC_LOGO.PCX",  "MLOGO.PCX",    "MISSMAP.PCX",
                                                   "OPT_LOGO.PCX", "PLYRSTAT.PCX", "MOOPTS.PCX",
                                                   "ENEMY.PCX",    "FRIENDLY.PCX", "MED_TEST.PCX"};
    return names;
}

// addTo does not loop over this list but adds the four by name, each with its own size. A name
// added here needs a line there too.
const std::vector<std::string>& FrontEndFixture::graphicNames() {
    static const std::vector<std::string> names = {"MSTRIP.PCX", "BUTTONS.PCX", "CURSOR.PCX",
                                                   "LOADING.PCX"};
    return names;
}

// These seven carry on the numbering of the screen pictures and get indices 13 to 19. The graphics
// start at 20, so an eighth name here would share its index with MSTRIP.PCX.
const std::vector<std::string>& FrontEndFixture::optionalPictureNames() {
    static const std::vector<std::string> names = {"BLUEISLD.PCX", "BLUESNOW.PCX", "BLUEDSRT.PCX",
                                                   "BLUEJNGL.PCX", "ICONS_G.PCX",  "ICONS_R.PCX",
                                                   "ICONS_B.PCX"};
    return names;
}

// Campaign missions stay as they are, because addTo looks for flyable missions in the quick list
// only when it adds terrain and models.
FrontEndFixture FrontEndFixture::flyableQuickMissions() {
    FrontEndFixture f = standard();
    for (FixtureMission& m : f.quick)
        m.flyable = true;
    f.withSky = true;
    return f;
}

namespace {

// Adds the cell map of one mission and, the first time its tile set comes up, the set's tiles,
// heights and shading. The caller keeps sets across calls.
void addFlyableTerrain(ArchiveWriter& archive, const FixtureMission& m, std::set<int>& sets) {
    // The low nibble counts from 0 and the file names from 1, so regionTime 0x21 uses set 2 and
    // BIN02.BIN.
    const int set = (m.regionTime & 0x0F) + 1;
    // Blocks of 4 by 4 cells share a value: row 8, column 20 gives 2 + 5 = 7. The mask keeps
    // values within 0 to 127.
    archive.add(m.id + ".REF", cellMapRef([](int r, int c) { return (r / 4 + c / 4) & 127; },
                                          [](int, int) { return 0; }));
    // The cell map above belongs to the mission and is added before this test. The members below
    // belong to the set, and a second mission on the same set must not add them again.
    if (!sets.insert(set).second)
        return;
    char name[32];
    // Greens and browns, so that the ground is told apart from a grey sky.
    auto tiles = defaultTileSet();
    // Red runs from 60 to 123, green from 110 to 173 and blue from 40 to 71, so green is the
    // strongest at every index.
    for (int i = 0; i < 256; ++i) {
        tiles.palette[static_cast<size_t>(3 * i)] = static_cast<uint8_t>(60 + i / 4);
        tiles.palette[static_cast<size_t>(3 * i + 1)] = static_cast<uint8_t>(110 + i / 4);
        tiles.palette[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>(40 + i / 8);
    }
    std::snprintf(name, sizeof name, "BIN%02d.BIN", set);
    archive.add(name, tileSetBin(tiles));
    std::snprintf(name, sizeof name, "DEPTH%02d.PCX", set);
    archive.add(
        name, heightPcx([](int r, int c) {
            // Flat round the runway, hills further out.
            const int dr = r - 234, dc = c - 256;
            // Cells less than 20 from row 234, column 256 have height 10, the rest 10 to 49. At
            // row 234, column 276 the squared distance is exactly 400, so the hill formula applies
            // and gives 36.
            return static_cast<uint8_t>(dr * dr + dc * dc < 400 ? 10 : 10 + (r * 7 + c * 3) % 40);
        }));
    std::snprintf(name, sizeof name, "SHADOW%02d.PCX", set);
    archive.add(name, shadingPcx([](int r, int c) { return (r + c) % 5 == 0 ? 90 : 100; }, 64, 64));
}

void addFlyableModels(ArchiveWriter& archive) {
    // The member names are the unit names that missionFileBytes places, plus ".PAK". A unit added
    // there needs its package here. Both aircraft use the same jet model.
    archive.add("VTR.PAK", writeModelPackage(smallJetPackage()));
    archive.add("MIG29.PAK", writeModelPackage(smallJetPackage()));
    ModelMaterialDef tarmac;
    tarmac.red = tarmac.green = tarmac.blue = 60;
    // Thin, so that the jet standing on it is not sunk into it and its shadow shows.
    ModelPackageDef runway;
    runway.variants.push_back({0, {boxMesh("RUNWAY", 12, 300, 0.02, tarmac)}});
    archive.add("RUNWAY.PAK", writeModelPackage(runway));
}

}  // namespace

void FrontEndFixture::addTo(ArchiveWriter& archive, ImageWriter& image) const {
    // Runs on through both name lists, so the order of the two loops decides each picture's index.
    uint8_t shade = 1;
    for (const std::string& name : screenPictureNames()) {
        archive.add(name, plainPcx(640, 480, shade++));
    }
    archive.add("MSTRIP.PCX", plainPcx(320, 40, 20));
    archive.add("BUTTONS.PCX", plainPcx(256, 128, 21));
    archive.add("CURSOR.PCX", plainPcx(16, 16, 22));
    archive.add("LOADING.PCX", plainPcx(640, 480, 23));
    for (const std::string& name : optionalPictureNames()) {
        archive.add(name, plainPcx(64, 64, shade++));
    }
    // One font serves all three font members.
    const std::vector<uint8_t> font = builtinFontBmp();
    archive.add("FATFNT.BMP", font);
    archive.add("SMALL640.BMP", font);
    archive.add("SMALL320.BMP", font);

    archive.add("VTR.MSN", missionListBytes(quick, campaigns));
    auto addMission = [&](const FixtureMission& m) {
        if (m.writeFile)
            archive.add(m.id + ".ORF", missionFileBytes(m));
    };
    for (const FixtureMission& m : quick)
        addMission(m);
    for (const auto& campaign : campaigns) {
        for (const FixtureMission& m : campaign)
            addMission(m);
    }
    // Shared by all calls in the loop, so two missions on one tile set add its files once.
    std::set<int> terrainSets;
    bool anyFlyable = false;
    for (const FixtureMission& m : quick) {
        if (m.flyable && m.writeFile) {
            addFlyableTerrain(archive, m, terrainSets);
            anyFlyable = true;
        }
    }
    // Models and tables do not depend on the mission, so they are added once after the loop.
    if (anyFlyable) {
        addFlyableModels(archive);
        // The aircraft and weapon tables the flight model reads.
        putLegacyTables(image, defaultTables());
    }
    if (withSky)
        putSkyPictures(archive);

    const std::array<uint8_t, 256> map = builtinCharMap();
    image.putBytes(kCharMapOffset, map);
    putMenuButtonRecords(image);
    // The texts the screens read in place.
    image.putText(70309, "LOADING MISSION");
    image.putText(71840, "MISSION %d");
    image.putText(99164, "- EMPTY -");
    image.putText(85328, "~3WEAPONS");
    image.putText(85355, "~2%d SHORT");
    image.putText(85387, "~2%d MEDIUM");
    image.putText(85417, "~2%d BOMBS");
    // Each entry is four bytes and holds the offset where addText put the name. Four names fill
    // 71758 to 71773, and the time table starts at 71774, so a fifth region name would run into
    // it.
    for (size_t k = 0; k < regionNames.size(); ++k) {
        image.putU32(kRegionNameTable + static_cast<uint32_t>(4 * k),
                     image.addText(regionNames[k]));
    }
    for (size_t k = 0; k < timeNames.size(); ++k) {
        image.putU32(kTimeNameTable + static_cast<uint32_t>(4 * k), image.addText(timeNames[k]));
    }
}

void addFrontEndMembers(ArchiveWriter& archive, ImageWriter& image) {
    FrontEndFixture::standard().addTo(archive, image);
}

void addFlyableFrontEndMembers(ArchiveWriter& archive, ImageWriter& image) {
    FrontEndFixture::flyableQuickMissions().addTo(archive, image);
}

}  // namespace datakit

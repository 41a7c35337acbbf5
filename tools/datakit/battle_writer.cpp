/*
 * Composes missions from loop indices alone, with no random numbers, so equal arguments place the
 * same units. One function builds a fixed mixed battle and another a fighter grid of any size.
 * addBattles packs both kinds into the archive and gathers their ids on the way, so that the
 * mission list and the terrain files are made from the same names.
 */
#include "datakit/battle_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "datakit/terrain_writer.h"

namespace datakit {

MissionWriter battleMission() {
    MissionWriter m;
    m.add("VTR", 32768, 16 * 1500, 30000, 0, 2).id = 1;
    uint8_t id = 2;
    // Ids are one byte and 1 belongs to the first unit, so 255 is followed by 2. The first call
    // returns 3, and 2 comes up only after the wrap. The 299 units numbered here draw on 254
    // values, so the last ones reuse earlier ids.
    auto next = [&id] { return id = static_cast<uint8_t>(id == 255 ? 2 : id + 1); };
    // 200 fighters in the air, 3000 wu apart across the front, both sides in flights of four.
    for (int i = 0; i < 200; ++i) {
        const bool enemy = i % 2 == 0;
        const int row = i / 20, col = i % 20;
        // Ten rows of 20. Each further row lies deeper on its own side: row 9 is at z 34580 for
        // the MIG29s and 27420 for the F16s.
        auto& o = m.add(enemy ? "MIG29" : "F16", 26000 + col * 650, 16 * (900 + 60 * row),
                        enemy ? 33500 + row * 120 : 28500 - row * 120, 0, enemy ? 4 : 2);
        o.id = next();
        o.heading = enemy ? 128 : 0;
        o.subtype = static_cast<uint8_t>(i % 2 ? 1 : 0);
        // Gives groups 10 to 59, clear of group 80 used by the parked flight below.
        o.group = static_cast<uint8_t>(10 + i / 4);
        o.wingSlot = static_cast<uint8_t>(i % 4);
        o.mobile = 1;
        o.skill = static_cast<uint8_t>(i % 4);
        o.route = 0;
        o.wideSearch = static_cast<uint8_t>(i % 3 == 0);
    }
    // A parked flight of 20 that taxis out and takes off one after another.
    for (int i = 0; i < 20; ++i) {
        auto& o = m.add("MIG29", 40000 + i * 10, -1, 40000, 0, 4);
        o.id = next();
        o.group = 80;
        // Only the first aircraft has slot 0; the other 19 share slot 1.
        o.wingSlot = static_cast<uint8_t>(i == 0 ? 0 : 1);
        o.mobile = 1;
        o.taxiNetwork = 0;
        o.route = 0;
    }
    // 10 missile sites with two launchers each, 10 guns, 30 tanks and 9 structures.
    for (int i = 0; i < 10; ++i) {
        const int32_t x = 27000 + i * 1200, z = 31000 + (i % 2) * 1500;
        auto& site = m.add("SA2SITE", x, -1, z, 1, 4);
        site.subtype = 2;
        site.id = next();
        for (int k = 0; k < 2; ++k) {
            auto& l = m.add("SA2", x + 60 * (k + 1), -1, z, 1, 4);
            l.subtype = 1;
            l.id = next();
        }
        auto& gun = m.add("ARTEMIS", x, -1, z + 400, 1, 4);
        gun.subtype = 0;
        gun.id = next();
    }
    // Every third tank, starting with the first, gets 2 like the F16s, which makes 10 against 20.
    for (int i = 0; i < 30; ++i)
        m.add("TANK", 26000 + i * 400, -1, 32500, 1, i % 3 ? 4 : 2).id = next();
    for (int i = 0; i < 9; ++i) {
        auto& b = m.add("BUNKER", 28000 + i * 900, -1, 34000, 2, 4);
        b.subtype = static_cast<uint8_t>(i % 5);
        b.id = next();
    }
    m.taxiNetworks = {
        {{toFixed(40000), toFixed(40030), 2, 0}, {toFixed(40000), toFixed(40060), 1, 0}}};
    // This is route 0, the index that the airborne fighters and the parked flight both refer to.
    m.routes = {{{toFixed(32768), toFixed(1200), toFixed(31000), 0, 0},
                 {toFixed(28000), toFixed(1200), toFixed(33000), 6, 0},
                 {toFixed(36000), toFixed(1200), toFixed(33000), 1, 0}}};
    m.goals = {{0, 0, 10, 3, 0, 0, {}}, {2, 0, 0, 3, 1, 50, {}}, {3, 0, 0, 0, 0, 80, {}}};
    return m;
}

MissionWriter scaleMission(int fighters) {
    MissionWriter m;
    m.add("VTR", 32768, 16 * 3000, 32768, 0, 2).id = 1;
    // The smallest square that holds all the fighters: 1000 give a side of 32, with only 8 in the
    // last row. The lower bound keeps the side at 1 when none are asked for.
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(fighters))));
    // Half the block's width back from 32768, the player's x and z, so that the grid lies around
    // that point. A side of 32 starts at 27968.
    const int32_t origin = 32768 - side * 300 / 2;
    uint8_t id = 2;
    for (int i = 0; i < fighters; ++i) {
        const bool enemy = i % 2 == 0;
        const int row = i / side, col = i % side;
        auto& o = m.add(enemy ? "MIG29" : "F16", origin + col * 300, 16 * 1500,
                        origin + row * 300, 0, enemy ? 4 : 2);
        o.id = id;
        // Ids run from 2 to 254, so fighters more than 253 places apart can share one.
        id = static_cast<uint8_t>(id == 254 ? 2 : id + 1);
        o.heading = enemy ? 128 : 0;
        // The modulo keeps groups within 10 to 209, which fits the byte. The 801st fighter starts
        // again at group 10.
        o.group = static_cast<uint8_t>(10 + (i / 4) % 200);
        o.wingSlot = static_cast<uint8_t>(i % 4);
        o.mobile = 1;
        o.skill = static_cast<uint8_t>(i % 4);
        o.route = 0;
    }
    m.routes = {{{toFixed(32768), toFixed(1500), toFixed(20000), 0, 0},
                 {toFixed(32768), toFixed(1500), toFixed(45000), 0, 0}}};
    return m;
}

std::string scaleMissionId(int fighters) {
    return "SC" + std::to_string(fighters);
}

void addBattles(ArchiveWriter& archive, ImageWriter& image, const std::vector<int>& scaleCounts) {
    MissionListWriter list;
    std::vector<std::string> ids{"BATTLE"};
    archive.add("BATTLE.ORF", battleMission().build());
    // A count given twice adds the same member name and the same list entry twice.
    for (const int n : scaleCounts) {
        ids.push_back(scaleMissionId(n));
        archive.add(ids.back() + ".ORF", scaleMission(n).build());
    }
    for (const std::string& id : ids)
        list.quick.push_back(id + ".ORF");
    archive.add("VTR.MSN", list.build());
    // The mask makes the slope a repeating ramp, with heights from 4 to 35.
    archive.add("DEPTH01.PCX", heightPcx([](int r, int c) {
                    return static_cast<uint8_t>(((r * 3 + c * 5) & 31) + 4);
                }));
    addSmallTerrain(archive, 1, ids);
    putLegacyTables(image, defaultTables());
}

}  // namespace datakit

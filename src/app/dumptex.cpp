/*
 * Runs the hooks in a fixed order, export mode first, then each ".PAK" name of the archive, then
 * terrain sets 1 to 9, and reports how many loads returned true; an unset hook skips its stage and
 * leaves its count at 0.
 */
#include "app/dumptex.h"

#include <cstdio>

#include "app/data_location.h"
#include "app/report_file.h"
#include "data/resource_archive.h"

namespace vtr {

std::string terrainTileFileName(int set, int tile) {
    // Set 3, tile 7 gives "terrain_T3_007.png"; a tile above 999 simply gets more digits.
    char name[48];
    std::snprintf(name, sizeof(name), "terrain_T%d_%03d.png", set, tile);
    return name;
}

int runDumptex(platform::Platform& platform, const ResourceArchive& archive,
               const std::string& programFolder, const DumptexHooks& hooks) {
    if (hooks.setExportMode) {
        hooks.setExportMode(true);
    }
    int models = 0;
    if (hooks.loadModel) {
        for (const std::string& name : archive.namesEndingWith(".PAK")) {
            if (hooks.loadModel(name)) {
                ++models;
            }
        }
    }
    int terrainSets = 0;
    if (hooks.exportTerrainSet) {
        const std::string textures = texturesFolder(programFolder);
        for (int set = 1; set <= 9; ++set) {
            if (hooks.exportTerrainSet(set, textures)) {
                ++terrainSets;
            }
        }
    }
    ReportFile report(platform, fileInFolder(programFolder, "dumptex.txt"));
    report.print("%d modell, %d terep-csempekeszlet\n", models, terrainSets);
    report.commit();
    return 0;
}

}  // namespace vtr

/*
 * Calls the export hooks in a fixed order and reports how many loads succeeded: export mode must
 * go on before the first model or terrain set is loaded. A failed load is just not counted and
 * does not change the exit code.
 */
#include "selftest/dumptex.h"

#include <cstdio>

#include "data/resource_archive.h"
#include "selftest/report_file.h"

namespace vtr {

// Set 2, tile 7 gives "terrain_T2_007.png".
std::string terrainTileFileName(int set, int tile) {
    char name[48];
    std::snprintf(name, sizeof(name), "terrain_T%d_%03d.png", set, tile);
    return name;
}

int runDumptex(platform::Platform& platform, const ResourceArchive& archive,
               const std::string& texturesFolder, const std::string& reportPath,
               const DumptexHooks& hooks) {
    // Calling an empty std::function throws, so each hook is tested before use.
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
        for (int set = 1; set <= 9; ++set) {
            if (hooks.exportTerrainSet(set, texturesFolder)) {
                ++terrainSets;
            }
        }
    }
    ReportFile report(platform, reportPath);
    report.print("%d modell, %d terep-csempekeszlet\n", models, terrainSets);
    report.commit();
    return 0;
}

}  // namespace vtr

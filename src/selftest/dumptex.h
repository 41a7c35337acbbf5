// The texture export run (--dumptex): every model and terrain set is loaded once in export mode
// so that their textures land as PNG files in the textures folder, then a one-line summary.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace vtr {

class ResourceArchive;

// The loaders arrive with the renderer; until they are hooked in nothing is counted.
struct DumptexHooks {
    std::function<void(bool on)> setExportMode;
    // Loads the default variant of the named model; true when it loaded.
    std::function<bool(const std::string& modelName)> loadModel;
    // Loads terrain set 1..9 and writes each of its tiles that is not yet in the textures folder
    // (see terrainTileFileName); true when the set's tiles loaded.
    std::function<bool(int set, const std::string& texturesFolder)> exportTerrainSet;
};

// "terrain_T<set>_<tile, three digits>.png"
std::string terrainTileFileName(int set, int tile);

inline constexpr const char* kDumptexReportName = "dumptex.txt";

// Exports into texturesFolder, writes the summary to reportPath (kDumptexReportName in the
// program folder) and returns the run's exit code, 0.
int runDumptex(platform::Platform& platform, const ResourceArchive& archive,
               const std::string& texturesFolder, const std::string& reportPath,
               const DumptexHooks& hooks);

}  // namespace vtr

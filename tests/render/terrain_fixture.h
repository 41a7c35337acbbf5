// A terrain set built with datakit: tile set, cell map, heights and shading in one archive, any
// piece of which a test can leave out or spoil; and a temporary textures folder.
#pragma once

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/terrain_writer.h"

namespace terrain_test {

inline constexpr int kSet = 3;
inline const std::string kMission = "M01";

struct TerrainFixture {
    datakit::TileSetContent tileSet = datakit::defaultTileSet();
    std::vector<uint8_t> bin;  // filled from tileSet when left empty
    std::vector<uint8_t> ref = datakit::cellMapRef([](int r, int c) { return (r + c) & 127; },
                                                   [](int r, int c) { return (r * 3 + c) & 15; });
    std::vector<uint8_t> depth = datakit::heightPcx([](int r, int c) { return (r ^ c) & 255; });
    std::vector<uint8_t> shadow =
        datakit::shadingPcx([](int r, int c) { return (r + c) % 3 == 0 ? 90 : 100; }, 64, 48);
    bool withBin = true, withRef = true, withDepth = true, withShadow = true;

    vtr::ResourceArchive archive() {
        datakit::ArchiveWriter w;
        if (withBin)
            w.add("BIN03.BIN", bin.empty() ? datakit::tileSetBin(tileSet) : bin);
        if (withRef)
            w.add(kMission + ".REF", ref);
        if (withDepth)
            w.add("DEPTH03.PCX", depth);
        if (withShadow)
            w.add("SHADOW03.PCX", shadow);
        w.add("OTHER.TXT", "x");  // keeps the archive valid when every terrain piece is left out
        vtr::ResourceArchive a;
        a.openBytes(w.build());
        return a;
    }
};

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("vtr_terrain_" + std::to_string(std::random_device{}()) + "_" +
                 std::to_string(serial++));
        std::filesystem::remove_all(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    std::filesystem::path path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace terrain_test

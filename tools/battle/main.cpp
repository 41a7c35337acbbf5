// vtrbattle DIR [N ...]: writes DIR/RESOURCE.RES and DIR/extracted/VTR_decrypted.bin holding the
// mission "BATTLE" (300 units of every kind) and one mission "SCn" per N given (n airborne
// fighters of two sides in a block 300 wu apart), flyable with vtrsim.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/battle_writer.h"
#include "datakit/image_writer.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vtrbattle DIR [FIGHTERS ...]\n");
        return 2;
    }
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || n < 1 || n > 100000) {
            std::fprintf(stderr, "vtrbattle: %s is not a fighter count (1..100000)\n", argv[i]);
            return 2;
        }
        counts.push_back(static_cast<int>(n));
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir / "extracted", ec);
    datakit::ArchiveWriter archive;
    datakit::ImageWriter image;
    datakit::addBattles(archive, image, counts);
    if (ec || !archive.writeFile((dir / "RESOURCE.RES").string()) ||
        !image.writeFile((dir / "extracted" / "VTR_decrypted.bin").string())) {
        std::fprintf(stderr, "vtrbattle: cannot write into %s\n", dir.string().c_str());
        return 1;
    }
    return 0;
}

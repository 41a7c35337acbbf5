// vtricons: the program's icon at every size, drawn by our own code.
//   vtricons THEME_DIR   writes THEME_DIR/NxN/apps/vtrnative.png for each size of the icon theme
//   vtricons --ico FILE  writes the Windows icon file (the resource the .exe carries)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icons/icon_art.h"
#include "media/png.h"

namespace {

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--ico") {
        std::vector<vtricons::IcoEntry> entries;
        for (int size : vtricons::kIcoSizes)
            entries.push_back({size, vtr::encodePng(size, size, vtricons::drawIcon(size))});
        if (!writeBytes(args[1], vtricons::icoFile(entries))) {
            std::fprintf(stderr, "vtricons: cannot write %s\n", args[1].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::fprintf(stderr, "usage: vtricons THEME_DIR | vtricons --ico FILE\n");
        return 2;
    }
    for (int size : vtricons::kThemeSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(args[0]) / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string file = (folder / "vtrnative.png").string();
        if (error || !vtr::writePng(file, size, size, vtricons::drawIcon(size))) {
            std::fprintf(stderr, "vtricons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

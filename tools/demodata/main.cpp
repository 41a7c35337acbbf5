// vtrdemo DIR: writes the demo data folder (DIR/RESOURCE.RES and DIR/extracted/VTR_decrypted.bin)
// from our own code and art, so that the game has something to fly without the legacy data.
#include <cstdio>
#include <string>

#include "demodata/demo_folder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vtrdemo DIR\n");
        return 2;
    }
    std::string error;
    if (!demodata::writeDemoFolder(argv[1], error)) {
        std::fprintf(stderr, "vtrdemo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

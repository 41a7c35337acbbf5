// vtrsim: one mission without window, GL or sound, driven by a key script (docs/vtrsim.md).
#include <iostream>
#include <string>
#include <vector>

#include "build_info.h"
#include "platform/platform.h"
#include "vtrsim_runner.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (const std::string& a : args) {
        if (a == "--version") {
            std::cout << "vtrsim " VTR_VERSION "\n";
            return 0;
        }
    }
    const auto platform = vtr::platform::createPlatform();
    const int code = vtr::runVtrsim(args, std::cout, std::cerr, platform->programPath());
    std::cout.flush();
    return code;
}

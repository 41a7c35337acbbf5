#include <string>
#include <vector>

#include "app/launch_options.h"
#include "app/shell.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    std::unique_ptr<vtr::platform::Platform> platform = vtr::platform::createPlatform();
    vtr::Shell shell(*platform, vtr::parseCommandLine(args));
    return shell.run();
}

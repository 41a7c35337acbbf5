#include <memory>
#include <string>
#include <vector>

#include "app/flight_keys.h"
#include "app/launch_options.h"
#include "app/shell.h"
#include "app/world_session.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    std::unique_ptr<vtr::platform::Platform> platform = vtr::platform::createPlatform();
    vtr::Shell shell(*platform, vtr::parseCommandLine(args));

    // The flight: the World behind the shell's session interface, and the flight key table.
    auto session = std::make_unique<vtr::WorldSession>(shell.archive(), shell.image(),
                                                       shell.options(), shell.values());
    vtr::FlightKeys flightKeys(*session, shell.values(), session->targets());
    shell.setFlightKeyHandler(&flightKeys);
    shell.setFlightSession(std::move(session));
    return shell.run();
}

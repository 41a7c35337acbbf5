/*
 * Starts the program: it reads the arguments, answers the version and help requests at once, and
 * otherwise builds the platform, the shell and the flight session and ties them together. The
 * shell's archive, image, options and values feed the session, and callbacks carry held keys and
 * graphics settings from the shell to the flight. The wiring is finished before run, whose result
 * is the exit code.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/control_settings.h"
#include "app/display_settings.h"
#include "app/flight_keys.h"
#include "app/launch_options.h"
#include "app/shell.h"
#include "app/world_session.h"
#include "build_info.h"
#include "platform/platform.h"
#include "platform/process/process_services.h"
#include "selftest/taxi_dump.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    vtr::LaunchOptions options = vtr::parseCommandLine(args);
    // Answered before any data is looked for (and without a window).
    if (options.showVersion) {
        vtr::platform::writeOutputText("vtrnative " VTR_VERSION "\n");
        return 0;
    }
    if (options.showHelp) {
        // Filled with definitions only so that settingsHelpText can list them.
        vtr::Settings settings;
        vtr::defineControlSettings(settings);
        vtr::defineDisplaySettings(settings);
        vtr::platform::writeOutputText("Usage: vtrnative [options] [MISSION]\n\n" +
                                       vtr::optionHelpText(kVtrOptionTable) + "\n" +
                                       vtr::settingsHelpText(settings));
        return 0;
    }
    // Declared before the shell, which is built on a reference to it, and so destroyed after it.
    std::unique_ptr<vtr::platform::Platform> platform = vtr::platform::createPlatform();
    vtr::Shell shell(*platform, std::move(options));

    // The flight: the World behind the shell's session interface, and the flight key table.
    auto session = std::make_unique<vtr::WorldSession>(shell.archive(), shell.image(),
                                                       shell.options(), shell.values());
    // Ownership moves to the shell further down and leaves session empty; this pointer still
    // reaches the object, which the move does not relocate. The reference held by the callbacks
    // below depends on that too.
    vtr::WorldSession* flight = session.get();
    vtr::FlightKeys flightKeys(*session, shell.values(), session->targets());
    // The camera's keys, read from the held-key state every simulation step.
    flight->setLookKeys([&shell] {
        constexpr uint32_t kCtrl = 0x1D, kAlt = 0x38, kLeft = 0x4B, kRight = 0x4D, kUp = 0x48,
                           kDown = 0x50, kS = 0x1F, kX = 0x2D;
        vtr::LookKeys k;
        // Left and right Ctrl share a scan code and differ in the extended flag, as do the Alt
        // keys, so both forms are asked. The arrows are asked as extended keys, which tells them
        // from the numeric keypad.
        k.ctrlOrAlt = shell.keyHeld(kCtrl, false) || shell.keyHeld(kCtrl, true) ||
                      shell.keyHeld(kAlt, false) || shell.keyHeld(kAlt, true);
        k.left = shell.keyHeld(kLeft, true);
        k.right = shell.keyHeld(kRight, true);
        k.up = shell.keyHeld(kUp, true);
        k.down = shell.keyHeld(kDown, true);
        k.s = shell.keyHeld(kS, false);
        k.x = shell.keyHeld(kX, false);
        return k;
    });
    vtr::platform::Platform& services = *platform;
    flight->setTaxiDump([&services](const sim::World& world, const std::string& missionId) {
        vtr::writeTaxiDumpIfAsked(services, world, missionId);
    });
    shell.setGraphicsListener(
        [flight](const vtr::SceneGraphics& graphics) { flight->setGraphics(graphics); });
    flight->setAudio(&shell.audio());
    shell.setFlightKeyHandler(&flightKeys);
    shell.setFlightSession(std::move(session));
    return shell.run();
}

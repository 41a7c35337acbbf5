/*
 * Reports whether an XInput pad answered, then describes the joystick and logs a series of polled
 * readings, all through one ReportFile that is committed at the end.
 */
#include "app/joytest.h"

#include "app/data_location.h"
#include "selftest/report_file.h"

namespace vtr {

int runJoytest(platform::Platform& platform, Controllers& controllers,
               const std::string& programFolder) {
    ReportFile report(platform, fileInFolder(programFolder, "joytest.txt"));
    report.print("XInput vezérlő: %s\n", controllers.padAtProbe() ? "van" : "nincs");
    // Kept as a reference, because the loop expects each poll's new values to show through j.
    const JoystickState& j = controllers.joystick();
    if (j.present) {
        report.print("joystick: %s, gombok %d, Z %d, R %d, POV %d\n", j.name.c_str(),
                     static_cast<int>(j.buttonCount), j.hasZ ? 1 : 0, j.hasR ? 1 : 0,
                     j.hasPov ? 1 : 0);
        for (int line = 0; line < kJoytestLines; ++line) {
            // A poll that fails leaves the last values standing, as the report shows them.
            controllers.pollJoystick();
            report.print("x %+.2f y %+.2f z %.2f r %+.2f gombok %08lx\n", j.x, j.y, j.z, j.r,
                         static_cast<unsigned long>(j.buttons));
            // With 50 lines this makes the run last about five seconds, time enough to move every
            // axis.
            platform.sleepMilliseconds(100);
        }
    } else {
        report.print("nincs joystick\n");
    }
    report.commit();
    return 0;
}

}  // namespace vtr

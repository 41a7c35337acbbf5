/*
 * Brings the settings into force in a fixed order: definitions first, then the file, then the
 * command line's overrides, and last the key bindings, with the problems of loading and binding
 * reported together.
 */
#include "app/control_settings.h"

#include "app/display_settings.h"
#include "frontend/front_end.h"
#include "frontend/front_end_settings.h"

namespace vtr {

void defineControlSettings(Settings& settings) {
    defineKeySettings(settings);
    defineControllerSettings(settings);
}

void setUpSettings(FrontEnd& fe, const LaunchOptions& options) {
    defineControlSettings(fe.settings);
    defineDisplaySettings(fe.settings);
    std::vector<std::string> problems = loadSettings(fe);
    applySettingOverrides(fe.settings, options);
    applyKeySettings(fe, problems);
    reportSettingsProblems(problems);
}

}  // namespace vtr

#include "app/display_settings.h"

namespace vtr {

void defineDisplaySettings(Settings& settings) { (void)settings; }

void applySettingOverrides(Settings& settings, const LaunchOptions& options) {
    (void)settings;
    (void)options;
}

}  // namespace vtr

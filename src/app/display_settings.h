// The display settings of vtrnative.cfg ("display.*", "hud.*") and the command line's one-run
// overrides of any setting.
#pragma once

#include "app/launch_options.h"
#include "frontend/settings_file.h"

namespace vtr {

// Adds the display settings' definitions.
void defineDisplaySettings(Settings& settings);

// Applies the --set key=value pairs of the command line on top of what the file set, for this
// run only; each refused pair is reported on standard error.
void applySettingOverrides(Settings& settings, const LaunchOptions& options);

}  // namespace vtr

// The controls' settings of vtrnative.cfg ("key.*", "joy.*", "pad.*") and the settings file's
// start: every definition, the file, the command line's overrides, the bindings in force.
#pragma once

#include "app/controllers.h"
#include "app/launch_options.h"
#include "frontend/settings_file.h"

namespace vtr {

struct FrontEnd;

// Adds the key, joystick and pad settings' definitions.
void defineControlSettings(Settings& settings);

// At the front end's set-up: defines every setting, reads the file beside the save file,
// applies the command line's overrides and resolves the key bindings. Each problem goes to
// standard error once ("vtrnative.cfg: ..."); none is fatal.
void setUpSettings(FrontEnd& fe, const LaunchOptions& options);

}  // namespace vtr

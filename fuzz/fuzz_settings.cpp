// The settings file (vtrnative.cfg) on any bytes: reading ends, the key bindings, the controller
// assignment and the display settings are worked out from whatever was taken, and the file the
// program then writes reads back to the same values without a single refused line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/control_settings.h"
#include "app/controllers.h"
#include "app/display_settings.h"
#include "frontend/control_bindings.h"
#include "frontend/settings_file.h"

namespace {

vtr::Settings defined() {
    vtr::Settings s;
    vtr::defineControlSettings(s);
    vtr::defineDisplaySettings(s);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::Settings settings = defined();
    settings.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> problems;
    const vtr::KeyBindings bindings = vtr::resolveKeyBindings(settings, problems);
    (void)bindings;
    (void)vtr::controllerSettingsFrom(settings);
    (void)vtr::displayConfig(settings);

    const std::string text = settings.format();
    vtr::Settings again = defined();
    if (!again.parse(text).empty())
        std::abort();
    for (const vtr::SettingDefinition& def : settings.definitions()) {
        if (again.get(def.key) != settings.get(def.key) ||
            again.isSet(def.key) != settings.isSet(def.key))
            std::abort();
    }
    return 0;
}

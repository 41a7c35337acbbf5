#include "frontend/display_rows.h"

#include <algorithm>
#include <iterator>

#include "frontend/front_end.h"
#include "frontend/front_end_settings.h"

namespace vtr {
namespace {

// A settings object without the display definitions (a front end made by a test) reads "" for
// them: that counts as the default.
bool onUnlessOff(const Settings& settings, const char* key) {
    return settings.get(key).empty() || settings.getBool(key);
}

bool change(Settings& settings, const char* key, const std::string& value) {
    if (settings.get(key) == value)
        return false;
    return settings.set(key, value);
}

}  // namespace

int resolutionRow(const Settings& settings) {
    const std::string& v = settings.get(kSettingResolution);
    if (v == kResolutionChoices[0])
        return 0;
    if (v == kResolutionChoices[1])
        return 1;
    return 2;
}

bool texturesHigh(const Settings& settings) {
    return settings.get(kSettingTextures) != "low";
}
bool shadowsOn(const Settings& settings) {
    return onUnlessOff(settings, kSettingShadows);
}
bool vsyncOn(const Settings& settings) {
    return onUnlessOff(settings, kSettingVsync);
}

std::string frameCapLabel(const Settings& settings) {
    const long cap = settings.getInteger(kSettingFrameCap);
    return cap <= 0 ? std::string("AUTO") : std::to_string(cap) + " FPS";
}

bool displayRowAction(Settings& settings, int action) {
    switch (action) {
        case kActionResolutionFirst:
        case kActionResolutionFirst + 1:
            return change(settings, kSettingResolution,
                          kResolutionChoices[action - kActionResolutionFirst]);
        case kActionResolutionFirst + 2:
            return change(settings, kSettingResolution, "full");
        case kActionTexturesHigh:
        case kActionTexturesLow:
            return change(settings, kSettingTextures,
                          action == kActionTexturesHigh ? "high" : "low");
        case kActionShadowsOn:
        case kActionShadowsOff:
            return change(settings, kSettingShadows, action == kActionShadowsOn ? "on" : "off");
        case kActionVsync:
            return change(settings, kSettingVsync, vsyncOn(settings) ? "off" : "on");
        case kActionFrameCap: {
            // The next choice after the one in force (a cap set in the file that is not one of
            // the choices goes on to the next larger one).
            const long cap = settings.getInteger(kSettingFrameCap);
            const auto* next =
                std::upper_bound(std::begin(kFrameCapChoices), std::end(kFrameCapChoices), cap);
            const int value = next == std::end(kFrameCapChoices) ? kFrameCapChoices[0] : *next;
            return change(settings, kSettingFrameCap, std::to_string(value));
        }
        default:
            return false;
    }
}



}  // namespace vtr

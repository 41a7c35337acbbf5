// The front end's settings file: where it lives (beside the save file), reading it tolerantly
// and writing it whole when a setting changes.
#pragma once

#include <string>
#include <vector>

namespace vtr {

struct FrontEnd;
class Settings;

// Read no further: a settings file is a few kilobytes, and a huge one is not one.
inline constexpr size_t kSettingsFileLimit = 1u << 20;
// Problems shown on standard error at most, then their count.
inline constexpr size_t kSettingsProblemLimit = 20;

// "<folder of savePath>/vtrnative.cfg" (the separator the save path uses).
std::string settingsPathFor(const std::string& savePath);

// The first kSettingsFileLimit bytes of the file (a line cut there is dropped); false when it
// cannot be read. truncated tells that the file was longer.
bool readSettingsText(const std::string& path, std::string& text, bool& truncated);

// Reads fe.settingsPath onto fe.settings (whose definitions are in place) and returns the
// problems, one text each: unreadable lines, unknown keys, bad values. A missing file is none.
std::vector<std::string> loadSettings(FrontEnd& fe);
// The key bindings of the settings into fe.keyBindings; the refused keys' problems are added.
void applyKeySettings(FrontEnd& fe, std::vector<std::string>& problems);
// Writes the whole file through the front end's writer; false when nothing was written.
bool saveSettings(FrontEnd& fe);
// Each problem on standard error, prefixed "vtrnative.cfg: ", with unprintable bytes shown as
// '?', at most kSettingsProblemLimit of them.
void reportSettingsProblems(const std::vector<std::string>& problems);

}  // namespace vtr

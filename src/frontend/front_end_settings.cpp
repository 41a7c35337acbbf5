/*
 * Moves settings between their file and the front end. loadSettings parses the bounded text from
 * readSettingsText and returns the problems found; applyKeySettings adds its own to that list, so
 * it follows loading and comes before reportSettingsProblems prints them. saveSettings goes the
 * other way, formatting all settings for fe.writeFile.
 */
#include "frontend/front_end_settings.h"

#include <filesystem>
#include <fstream>

#include "frontend/front_end.h"
#include "platform/process/process_services.h"

namespace vtr {

std::string settingsPathFor(const std::string& savePath) {
    const size_t cut = savePath.find_last_of("/\\");
    if (cut == std::string::npos)
        return kSettingsFileName;
    return savePath.substr(0, cut + 1) + kSettingsFileName;
}

bool readSettingsText(const std::string& path, std::string& text, bool& truncated) {
    text.clear();
    truncated = false;
    // Only a regular file: a pipe or a device named like it would never end.
    const std::filesystem::path file = std::filesystem::u8path(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    // Asks for one byte over the limit: getting it proves the file is longer, while a file of
    // exactly 1 MiB counts as whole.
    text.resize(kSettingsFileLimit + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short read at the end of the file sets eof and fail but not bad, so only real read errors
    // stop here.
    if (in.bad())
        return false;
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kSettingsFileLimit) {
        truncated = true;
        text.resize(kSettingsFileLimit);
        const size_t lastLine = text.find_last_of('\n');
        // Drops the line cut in two; without any newline nothing is kept.
        text.resize(lastLine == std::string::npos ? 0 : lastLine + 1);
    }
    return true;
}

std::vector<std::string> loadSettings(FrontEnd& fe) {
    std::vector<std::string> problems;
    std::string text;
    bool truncated = false;
    if (!readSettingsText(fe.settingsPath, text, truncated))
        return problems;
    problems = fe.settings.parse(text);
    if (truncated)
        problems.push_back("longer than 1 MiB; the rest is ignored");
    return problems;
}

void applyKeySettings(FrontEnd& fe, std::vector<std::string>& problems) {
    fe.keyBindings = resolveKeyBindings(fe.settings, problems);
    ++fe.settingsRevision;
}

bool saveSettings(FrontEnd& fe) {
    if (!fe.active || !fe.writeFile || fe.settingsPath.empty())
        return false;
    return fe.writeFile(fe.settingsPath, fe.settings.format());
}

void reportSettingsProblems(const std::vector<std::string>& problems) {
    for (size_t i = 0; i < problems.size() && i < kSettingsProblemLimit; ++i) {
        std::string line = problems[i];
        if (line.size() > 200)
            line = line.substr(0, 200) + "...";
        // Runs after shortening, so a character split at byte 200 also ends up as '?'.
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                c = '?';
        platform::writeErrorLine(kSettingsFileName, line);
    }
    if (problems.size() > kSettingsProblemLimit)
        platform::writeErrorLine(
            kSettingsFileName,
            std::to_string(problems.size() - kSettingsProblemLimit) + " more lines ignored");
}

}  // namespace vtr

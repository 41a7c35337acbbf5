/*
 * Turns the program's arguments into LaunchOptions and the option table into help text.
 * parseCommandLine walks the words once, and an option that takes a value moves the index past it,
 * so that the value is not read as a word of its own. Where two words set the same field, the
 * later one wins. A word that matches no option, or an option whose required value is missing,
 * ends up in takeMission as the mission id. optionHelpText works on its own, cutting table rows
 * into cells and wrapping the effects.
 */
#include "app/launch_options.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "frontend/settings_file.h"

namespace vtr {

// Bytes outside a to z pass unchanged, whatever the locale, so the bytes of UTF-8 letters beyond
// ASCII survive.
std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Reads in 64 bits first, so that the range can be checked before narrowing: "3000000000" gives
// 2147483647, "12abc" gives 12. strtoll itself saturates longer numbers, which the same checks
// then clamp.
int parseDecimal(const std::string& text) {
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

namespace {

void takeMission(LaunchOptions& o, const std::string& word) {
    o.missionId = upperAscii(word);
    o.directStart = true;
}

// The member pointer lets one loop in parseCommandLine set a different flag for each word; a new
// scripted test needs only its flag and a row in the table below.
struct ScriptedTest {
    const char* word;
    int scenario;
    bool LaunchOptions::*flag;
};

constexpr ScriptedTest kScriptedTests[] = {
    {"--geartest", 200, &LaunchOptions::gearTest},
    {"--ilstest", 600, &LaunchOptions::ilsTest},
    {"--ejecttest", 800, &LaunchOptions::ejectTest},
    {"--shadowtest", 500, &LaunchOptions::shadowTest},
    {"--wingtest", 400, &LaunchOptions::wingTest},
    {"--fxtest", 300, &LaunchOptions::fxTest},
    {"--viewtest", 100, &LaunchOptions::viewTest},
};

// The backticks go first, so spaces just inside them are trimmed as well: "` --fps `" becomes
// "--fps".
std::string withoutBackticks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '`')
            out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    while (!out.empty() && out.front() == ' ')
        out.erase(out.begin());
    return out;
}

// Breaks at spaces only, so a word longer than the room stays whole on its own line. lineLength
// leaves out the indent: with indent 6 and width 79 the room is 73, and after 70 characters a
// two-letter word still fits (70 + 1 + 2) while a three-letter one starts a new line. Empty text
// adds nothing.
void appendWrapped(std::string& out, const std::string& text, size_t indent, size_t width) {
    // The comparison comes before the subtraction because both are unsigned: a width below the
    // indent would wrap to a huge room. Narrow widths get 20 columns.
    const size_t room = width > indent + 20 ? width - indent : 20;
    size_t lineLength = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view word(text.data() + start, end - start);
        // Consecutive spaces give empty words; skipping them collapses the run to one space.
        if (!word.empty()) {
            if (lineLength > 0 && lineLength + 1 + word.size() > room) {
                out += '\n';
                lineLength = 0;
            }
            if (lineLength == 0) {
                out.append(indent, ' ');
            } else {
                out += ' ';
                ++lineLength;
            }
            out += word;
            lineLength += word.size();
        }
        start = end + 1;
    }
    if (lineLength > 0)
        out += '\n';
}

}  // namespace

std::string optionHelpText(std::string_view table, size_t width) {
    std::string out;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string_view::npos)
            end = table.size();
        std::string_view row = table.substr(start, end - start);
        start = end + 1;
        // "| option | effect |"; the header row and its rule are not options.
        if (row.size() < 2 || row.front() != '|')
            continue;
        row.remove_prefix(1);
        // The row had at least two characters before its first bar was removed, so back() has one
        // to read.
        if (row.back() == '|')
            row.remove_suffix(1);
        // Only the first bar divides the cells; a later one stays in the effect text.
        const size_t cut = row.find('|');
        if (cut == std::string_view::npos)
            continue;
        const std::string option = withoutBackticks(row.substr(0, cut));
        const std::string effect = withoutBackticks(row.substr(cut + 1));
        // The search also finds nothing in an empty cell, so a row without an option name is
        // dropped together with the rule.
        if (option == "Option" || option.find_first_not_of("-: ") == std::string::npos)
            continue;
        out += "  " + option + "\n";
        appendWrapped(out, effect, 6, width);
    }
    return out;
}

LaunchOptions parseCommandLine(const std::vector<std::string>& args) {
    LaunchOptions o;
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& a = args[i];
        const bool hasNext = i + 1 < count;
        if (a == "--res") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            // The next word is taken as it stands, even if it looks like an option.
            o.resourcePath = args[++i];
        } else if (a == "--version") {
            o.showVersion = true;
        } else if (a == "--help") {
            o.showHelp = true;
        } else if (a == "--set") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            std::string key, value;
            const std::string& pair = args[++i];
            if (splitSetting(pair, key, value))
                o.settingOverrides.emplace_back(key, value);
            else
                o.badSettings.push_back(pair);
        } else if (a == "--nointro") {
            o.skipIntro = true;
        } else if (a == "--fps") {
            o.showFrameRate = true;
        } else if (a == "--aivm") {
            o.useAiBridge = true;
        } else if (a == "--hd") {
            o.forceHdModels = true;
        } else if (a == "--tod") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            // A word without digits reads as 0, which keeps the mission's own time of day.
            o.timeOfDayOverride = parseDecimal(args[++i]);
        } else if (a == "--replay") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            o.replayFile = args[++i];
            o.directStart = true;
            o.skipIntro = true;
        } else if (a == "--dumptex") {
            o.dumpTextures = true;
            o.skipIntro = true;
            o.directStart = true;
        } else if (a == "--joytest") {
            o.joyTest = true;
        } else if (a == "--autotest") {
            o.autoTest = true;
            o.testRun = true;
            o.directStart = true;
        } else if (a == "--topdown") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            o.topDown = true;
            o.missionId = upperAscii(args[++i]);
            o.directStart = true;
            // The height is optional: a following option word is not taken for it.
            if (i + 1 < count && args[i + 1].rfind("--", 0) != 0) {
                // The index has already moved past the mission, so the condition looks at i + 1
                // afresh instead of using hasNext. Only a double dash stops it: "-5" is taken as a
                // height, and a word that is no number is used up and reads as 0.
                o.topDownHeight = std::atof(args[++i].c_str());
            }
        } else if (a == "--createtest") {
            o.createTest = true;
            o.testRun = true;
            o.directStart = true;
            // The default mission, replaced when the next word is not empty and does not begin
            // with a dash; here a single dash is enough to leave the word alone.
            o.missionId = "QMC01";
            if (hasNext && !args[i + 1].empty() && args[i + 1][0] != '-') {
                o.missionId = upperAscii(args[++i]);
            }
        } else if (a == "--menutest") {
            o.menuTest = true;
        } else if (a == "--flowtest") {
            o.flowTest = true;
        } else if (a == "--videotest") {
            if (!hasNext) {
                takeMission(o, a);
                continue;
            }
            o.videoTest = true;
            o.videoTestFile = args[++i];
            // Cancels a direct start asked for by an earlier word; a mission named after this
            // option turns it on again.
            o.directStart = false;
        } else if (a == "--aiflight" || a == "--aivmtest") {
            (a == "--aiflight" ? o.aiFlight : o.aiVmTest) = true;
            o.testRun = true;
            o.directStart = true;
        } else if (a == "--soundtest") {
            o.soundTest = true;
            o.testRun = true;
            o.directStart = true;
        } else {
            bool scripted = false;
            for (const ScriptedTest& t : kScriptedTests) {
                if (a == t.word) {
                    o.*(t.flag) = true;
                    // With several scripted tests on one line every flag stays set, but the
                    // scenario is that of the last.
                    o.scenario = t.scenario;
                    o.testRun = true;
                    o.directStart = true;
                    scripted = true;
                    break;
                }
            }
            if (!scripted) {
                takeMission(o, a);
            }
        }
    }
    return o;
}

}  // namespace vtr

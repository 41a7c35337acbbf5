/*
 * Filters notices by expiry, converts them with displayText and trims the list from the front, so
 * the last lines posted win.
 */
#include "cockpit/message_line.h"

#include "cockpit/hud_text.h"

namespace vtr {

std::vector<std::string> currentNoticeLines(std::span<const sim::Notice> notices, double time) {
    std::vector<std::string> lines;
    // A notice whose expiry equals the time is already gone.
    for (const sim::Notice& n : notices)
        if (n.expiry > time)
            lines.push_back(displayText(n.text));
    return lines;
}

std::vector<std::string> newestLines(std::vector<std::string> lines, size_t count) {
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

std::vector<std::string> hudMessageLines(std::span<const sim::Notice> notices, double time,
                                         bool paused) {
    std::vector<std::string> lines = currentNoticeLines(notices, time);
    // Appended last so that the cut keeps it: with four current notices, the last two and the
    // pause line remain.
    if (paused)
        lines.emplace_back(kPausedLine);
    return newestLines(std::move(lines), 3);
}

}  // namespace vtr

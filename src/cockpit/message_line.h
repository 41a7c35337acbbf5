// The pilot's message line: the World's notices as the HUD and the displays show them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "sim/mission_types.h"

namespace vtr {

inline constexpr const char* kPausedLine = "SZUNET (P)";

// The notices still showing at the given time, in posting order, converted for display.
std::vector<std::string> currentNoticeLines(std::span<const sim::Notice> notices, double time);
// The newest count lines (all of them when fewer).
std::vector<std::string> newestLines(std::vector<std::string> lines, size_t count);
// The HUD's message lines: the current notices plus the pause line as the newest, of which the
// newest three.
std::vector<std::string> hudMessageLines(std::span<const sim::Notice> notices, double time,
                                         bool paused);

}  // namespace vtr

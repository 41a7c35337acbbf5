// The small text tools of the HUD: number templates, and the conversion of posted texts into
// what the HUD fonts can show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtr {

// Replaces the first run of '#' by the number, right-aligned in the run's width (a longer
// number is inserted whole); a template without '#' comes back unchanged.
std::string fillTemplate(std::string_view pattern, int64_t value);
// Removes up to three leading spaces.
std::string trimLead(std::string_view text);
// Accented capitals and small letters of the pilots' language become plain capitals, other
// bytes of 128 and above are dropped, parentheses become brackets and letters are upper-cased.
std::string displayText(std::string_view text);
// ASCII upper case.
std::string upperAscii(std::string_view text);

}  // namespace vtr

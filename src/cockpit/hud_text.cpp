/*
 * Prepares strings for the HUD: number templates are filled in, leading blanks trimmed and posted
 * texts folded to plain capitals. The functions share no mutable state and return fresh strings,
 * so they can be called in any order. Only displayText understands accented letters, through a
 * fixed table of two-byte UTF-8 sequences; upperAscii passes bytes outside a to z through
 * untouched.
 */
#include "cockpit/hud_text.h"

#include <array>

namespace vtr {

// Padding with spaces keeps the text behind a short number in place: "A###B" with 7 gives "A  7B",
// while 1234 gives "A1234B". A minus sign counts towards the width, and a later run of '#' stays
// as it is.
std::string fillTemplate(std::string_view pattern, int64_t value) {
    const size_t start = pattern.find('#');
    if (start == std::string_view::npos)
        return std::string(pattern);
    size_t end = start;
    while (end < pattern.size() && pattern[end] == '#')
        ++end;
    std::string number = std::to_string(value);
    const size_t run = end - start;
    if (number.size() < run)
        number.insert(0, run - number.size(), ' ');
    std::string out(pattern.substr(0, start));
    out += number;
    out += pattern.substr(end);
    return out;
}

// The cap of three means that a text with five leading spaces keeps two.
std::string trimLead(std::string_view text) {
    size_t n = 0;
    while (n < 3 && n < text.size() && text[n] == ' ')
        ++n;
    return std::string(text.substr(n));
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {

// The plain letter is already a capital because a match skips the case folding in displayText.
struct Accent {
    uint8_t lead, trail;
    char plain;
};
// The UTF-8 encodings of á é í ó ö ő ú ü ű and their capitals.
constexpr std::array<Accent, 18> kAccents = {{{0xC3, 0xA1, 'A'},
                                              {0xC3, 0xA9, 'E'},
                                              {0xC3, 0xAD, 'I'},
                                              {0xC3, 0xB3, 'O'},
                                              {0xC3, 0xB6, 'O'},
                                              {0xC5, 0x91, 'O'},
                                              {0xC3, 0xBA, 'U'},
                                              {0xC3, 0xBC, 'U'},
                                              {0xC5, 0xB1, 'U'},
                                              {0xC3, 0x81, 'A'},
                                              {0xC3, 0x89, 'E'},
                                              {0xC3, 0x8D, 'I'},
                                              {0xC3, 0x93, 'O'},
                                              {0xC3, 0x96, 'O'},
                                              {0xC5, 0x90, 'O'},
                                              {0xC3, 0x9A, 'U'},
                                              {0xC3, 0x9C, 'U'},
                                              {0xC5, 0xB0, 'U'}}};

}  // namespace

std::string displayText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, so the byte is taken as unsigned before it is compared with
        // 128.
        const auto b = static_cast<uint8_t>(text[i]);
        if (b >= 128) {
            // A lead byte at the very end has no partner to look up and is dropped.
            if (i + 1 < text.size()) {
                const auto t = static_cast<uint8_t>(text[i + 1]);
                bool matched = false;
                for (const Accent& a : kAccents) {
                    if (a.lead == b && a.trail == t) {
                        out += a.plain;
                        // The trail byte belongs to the letter just written, so C3 A9 is consumed
                        // whole and yields one 'E'.
                        ++i;
                        matched = true;
                        break;
                    }
                }
                if (matched)
                    continue;
            }
            continue;  // any other high byte is dropped on its own
        }
        if (b == '(')
            out += '[';
        else if (b == ')')
            out += ']';
        else if (b >= 'a' && b <= 'z')
            out += static_cast<char>(b - 'a' + 'A');
        else
            out += static_cast<char>(b);
    }
    return out;
}

}  // namespace vtr

/*
 * Fills one number into a menu template by copying it character by character and swapping the
 * first matching field for the value. The template is taken as data, so an odd field in it can do
 * no more than show up as text.
 */
#include "frontend/menu_text.h"

#include <cctype>

namespace vtr {

std::string fillNumber(const std::string& templ, int value) {
    std::string out;
    out.reserve(templ.size() + 8);
    bool filled = false;
    for (size_t i = 0; i < templ.size(); ++i) {
        const char c = templ[i];
        if (c != '%' || i + 1 >= templ.size()) {
            out += c;
            continue;
        }
        if (templ[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        int width = 0;
        // At most two digits are taken, which holds width to 99; "%123d" finds '3' where the
        // letter should be and stays as text.
        while (j < templ.size() && std::isdigit(static_cast<unsigned char>(templ[j])) && j < i + 3)
            width = width * 10 + (templ[j++] - '0');
        if (!filled && j < templ.size() && (templ[j] == 'd' || templ[j] == 'i' || templ[j] == 'u')) {
            std::string number = std::to_string(value);
            if (static_cast<int>(number.size()) < width)
                number.insert(0, static_cast<size_t>(width) - number.size(), ' ');
            out += number;
            filled = true;
            i = j;
            continue;
        }
        // Just the '%' is copied and i is not moved on, so the next passes copy the digits and
        // letter after it.
        out += c;
    }
    return out;
}

}  // namespace vtr

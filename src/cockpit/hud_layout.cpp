#include "cockpit/hud_layout.h"

#include <algorithm>
#include <cmath>

namespace vtr {

namespace {

// Rounded to the nearest integer, halves away from zero; non-finite or huge values give 1 so
// that a broken window size still yields a drawable scale.
int roundedAtLeastOne(double v) {
    if (!std::isfinite(v) || v > 1.0e6)
        return 1;
    return std::max(1, static_cast<int>(std::lround(v)));
}

}  // namespace

HudLayout HudLayout::forWindow(int width, int height) {
    HudLayout l;
    l.scale = height / 240.0;
    l.offsetX = width / 2.0 - 160.0 * l.scale;
    l.offsetY = 0;
    l.lineWidth = roundedAtLeastOne(l.scale / 2.0);
    return l;
}

HudFontChoice chooseHudFont(double scale) {
    const int a = roundedAtLeastOne(scale);
    const int b = roundedAtLeastOne(scale / 2.0);
    if (std::fabs(a - scale) >= std::fabs(2.0 * b - scale))
        return {true, b};
    return {false, a};
}

}  // namespace vtr

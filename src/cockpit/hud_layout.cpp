#include "cockpit/hud_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

Rect43 letterbox43(int winW, int winH) {
    Rect43 r;
    // 64-bit products: a window size near the int limit must not overflow.
    if (static_cast<int64_t>(winH) * 4 < static_cast<int64_t>(winW) * 3) {
        r.width = static_cast<int>(static_cast<int64_t>(winH) * 4 / 3);
        r.height = winH;
    } else {
        r.width = winW;
        r.height = static_cast<int>(static_cast<int64_t>(winW) * 3 / 4);
    }
    r.x = (winW - r.width) / 2;
    r.y = (winH - r.height) / 2;
    return r;
}

int layoutLineWidth(double scale) {
    return roundedAtLeastOne(scale / 2.0);
}

HudLayout HudLayout::forWindow(int width, int height, bool wide) {
    HudLayout l;
    l.scale = height / 240.0;
    l.offsetX = width / 2.0 - 160.0 * l.scale;
    l.offsetY = 0;
    l.lineWidth = layoutLineWidth(l.scale);
    // A window narrower than 4:3 has no margin to spread into (its offset is negative).
    if (wide && l.offsetX > 0)
        l.sideShift = l.offsetX;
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

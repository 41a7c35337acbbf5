/*
 * Draws a cockpit display from the simulation state, either over the window or as a texture for
 * the 3D cockpit. drawDisplay clears the canvas, sets up a Painter that turns layout units
 * (320×240 for the window) into pixels, and hands it to the page chosen by the display number. For
 * the window it then adds the surrounding extras and presents the canvas. For a texture it stops
 * after the page, and DisplayTextures lays the lit pixels over the bezel picture and uploads the
 * result. The window's bezel is painted separately, by drawBezel into a Frame640. The canvas
 * carries one clip rectangle that the steps set and reset in turn, so their order matters.
 */
#include "cockpit/displays.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "cockpit/bitmap_font.h"
#include "cockpit/frame640.h"
#include "cockpit/hud_layout.h"
#include "cockpit/hud_text.h"
#include "cockpit/message_line.h"
#include "data/resource_archive.h"
#include "render/model.h"
#include "sim/torus.h"
#include "sim/world.h"

namespace vtr {
namespace {

using sim::V3;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00BF00;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kCyan = 0x00FFFF;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kSky = 0x00A0C0;
// Goes straight into a Frame640, whose pixels are 0xAABBGGRR, so it has an alpha byte where the
// canvas colours above have none. Its three colour bytes are equal, which makes their order
// irrelevant.
constexpr uint32_t kBezelGrey = 0xFF141414;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// Turns a velocity as the simulation stores it into the speed that is printed; the Mach figure is
// derived from the result.
constexpr double kKnots = 378.95;
constexpr double kWuPerNm = 380.0;

// Entry i stands at 30 × i degrees, the numbers being tens of degrees: entry 4, "12", is 120°.
constexpr std::array<const char*, 12> kCompass = {"N", "3",  "6",  "E", "12", "15",
                                                  "S", "21", "24", "W", "30", "33"};
// Indexed by weapon number, the same index that selectedWeapon and ammo use.
constexpr std::array<const char*, 4> kStationNames = {"GUN", "AIM-9X", "AIM-120", "JDAM"};
// Divided by kWuPerNm these print as 6 and 24. Entry 0 is a filler that keeps the index equal to
// the weapon number.
constexpr std::array<double, 3> kAttackRanges = {0, 2280, 9120};  // wu, weapons 1 and 2

// snprintf returns the length it wanted to write, which can exceed the buffer, so the string
// length is cut to 127 characters. An encoding error gives an empty string.
std::string format(const char* fmt, auto... args) {
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return n < 0 ? std::string()
                 : std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

// A number that int() and printf can take: non-finite values give 0 and huge ones are cut.
double sane(double v, double limit = 1.0e9) {
    // Tested before the clamp, because std::clamp hands a NaN back unchanged and converting that
    // to an integer is undefined.
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -limit, limit);
}

// Cuts toward zero without rounding. The default limit of 1e9 also fits where long has 32 bits.
long asLong(double v) {
    return static_cast<long>(sane(v));
}

V3 unitPosition(const sim::Unit& u) {
    return {u.x, u.y, u.z};
}

// b − a with the horizontal parts taken the short way round.
V3 offsetTo(const V3& a, const V3& b) {
    return {sim::wrapDelta(b.x, a.x), b.y - a.y, sim::wrapDelta(b.z, a.z)};
}

// validUnit has to be asked first, since it guards the index used after it.
bool live(const sim::World& w, int32_t i) {
    return w.validUnit(i) && !w.units[static_cast<size_t>(i)].destroyed;
}

// An aircraft standing on the ground does not count, so it is drawn and described like a ground
// unit.
bool airborne(const sim::Unit& u) {
    return u.category == sim::kCategoryAircraft && !u.onGround;
}

enum class Anchor { Left, Centre };

// Drawing helpers that take layout units and convert them through map, so that one page routine
// serves both the window and the texture. It holds references to the canvas, world and player and
// lives for a single drawDisplay call, which fills the first four members by position; their order
// must stay.
struct Painter {
    Canvas2D& canvas;
    DisplayMapping map;
    const sim::World& world;
    const sim::Unit& player;
    const BitmapFont* font = nullptr;
    int pixelSize = 1;
    bool textOn = true;
    double headingDeg = 0;
    V3 forward{0, 0, 1}, right{1, 0, 0};

    double px(double x) const { return map.x(x); }
    double py(double y) const { return map.y(y); }

    void line(double x0, double y0, double x1, double y1, uint32_t c, bool dashed = false) {
        canvas.drawLine(static_cast<float>(px(x0)), static_cast<float>(py(y0)),
                        static_cast<float>(px(x1)), static_cast<float>(py(y1)), c, map.lineWidth,
                        dashed);
    }
    // The canvas takes a single radius, so the horizontal scale decides it and the circle stays
    // round even where the two scales differ.
    void circle(double cx, double cy, double r, uint32_t c) {
        canvas.drawCircle(static_cast<float>(px(cx)), static_cast<float>(py(cy)),
                          static_cast<float>(r * map.scaleX), c, map.lineWidth);
    }
    void box(double x0, double y0, double x1, double y1, uint32_t c) {
        line(x0, y0, x1, y0, c);
        line(x1, y0, x1, y1, c);
        line(x1, y1, x0, y1, c);
        line(x0, y1, x0, y0, c);
    }
    // Sets the area back to transparent regardless of the clip, so a box drawn there afterwards
    // stands free of the sky fill or lines beneath it.
    void clear(double x0, double y0, double x1, double y1) {
        const double l = px(x0), t = py(y0);
        canvas.clearRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(px(x1) - l),
                         static_cast<int>(py(y1) - t));
    }
    // Converts the pixel width back to layout units. Without a font, or with a scale of 0, it
    // gives 0 and avoids the division.
    double textWidth(std::string_view t) const {
        return font && map.scaleX > 0 ? Canvas2D::textWidth(*font, t, pixelSize) / map.scaleX : 0;
    }
    // The display's own texts; a texture shows none of them.
    void text(double x, double y, std::string_view t, uint32_t c, Anchor a = Anchor::Left,
              bool shadow = false) {
        if (!textOn || !font)
            return;
        // Centring is done in layout units, so it must come before the conversion to pixels.
        if (a == Anchor::Centre)
            x -= textWidth(t) / 2;
        const double fx = px(x), fy = py(y);
        // Converting a non-finite or out-of-range double to int is undefined. The first kind is
        // dropped here and the rest are clamped to a million, which leaves ample room for adding
        // the shadow offset.
        if (!std::isfinite(fx) || !std::isfinite(fy))
            return;
        const int ix = static_cast<int>(std::clamp(fx, -1.0e6, 1.0e6));
        const int iy = static_cast<int>(std::clamp(fy, -1.0e6, 1.0e6));
        // The offset copy goes first so that it cannot overwrite the text itself.
        if (shadow)
            canvas.drawText(*font, ix + pixelSize, iy + pixelSize, t, 0, pixelSize);
        canvas.drawText(*font, ix, iy, t, c, pixelSize);
    }
    // The clip is inclusive, so the low edges round down and the high edges round up, keeping
    // partly covered border pixels.
    void clipTo(double x0, double y0, double x1, double y1) {
        canvas.clip = {static_cast<int>(std::floor(px(x0))), static_cast<int>(std::floor(py(y0))),
                       static_cast<int>(std::ceil(px(x1))), static_cast<int>(std::ceil(py(y1)))};
    }
    // Callers pass the airborne test as diamond: flying units become diamonds and the others
    // squares, both 4 units across.
    void marker(double x, double y, bool diamond, uint32_t c) {
        if (diamond) {
            line(x - 2, y, x, y - 2, c);
            line(x, y - 2, x + 2, y, c);
            line(x + 2, y, x, y + 2, c);
            line(x, y + 2, x - 2, y, c);
        } else {
            box(x - 2, y - 2, x + 2, y + 2, c);
        }
    }
    // The box is given as offsets from (cx, cy). It is cleared before its frame and text are
    // drawn, because clearing afterwards would wipe them out. Offsets 44 to 68 centre the text at
    // cx + 56.
    void readout(double cx, double cy, double x0, double y0, double x1, double y1,
                 const std::string& t) {
        clear(cx + x0, cy + y0, cx + x1, cy + y1);
        box(cx + x0, cy + y0, cx + x1, cy + y1, kWhite);
        text(cx + (x0 + x1) / 2, cy + (y0 + y1) / 2 - 2, t, kCyan, Anchor::Centre);
    }
};

// The range is in nautical miles. The index is clamped, so a bad setting picks the nearest end of
// the table instead of reading outside it.
int rangeOf(const DisplayInputs& in) {
    return kScopeRanges[static_cast<size_t>(std::clamp(in.rangeIndex, 0, 3))];
}

// Layout units per wu.
double drawScope(Painter& p, double cx, double cy, double r, uint32_t c, int range) {
    // The compass rose turns against the heading so that the player's course points up. At heading
    // 90 entry 3, "E", gets angle 0 and lands at the top; the minus on the cosine is there because
    // y grows downwards.
    for (int i = 0; i < 12; ++i) {
        const double t = (30.0 * i - p.headingDeg) * kDeg;
        const double sx = std::sin(t), sy = -std::cos(t);
        p.line(cx + sx * r, cy + sy * r, cx + sx * (r - 6), cy + sy * (r - 6), c);
        p.text(cx + sx * (r - 12), cy + sy * (r - 12) - 2, kCompass[static_cast<size_t>(i)], c,
               Anchor::Centre);
    }
    p.circle(cx, cy, r, c);
    p.circle(cx, cy, r / 2, c);
    // 0.71 and 0.35 are about the sine of 45° times the full and the half radius, which sets each
    // label just outside its ring at the upper right.
    p.text(cx + 0.71 * r + 2, cy - 0.71 * r - 6, format("%d", range), c);
    p.text(cx + 0.35 * r + 2, cy - 0.35 * r - 6, format("%d", range / 2), c);
    p.line(cx, cy - 4, cx - 3, cy + 3, kWhite);
    p.line(cx - 3, cy + 3, cx + 3, cy + 3, kWhite);
    p.line(cx + 3, cy + 3, cx, cy - 4, kWhite);
    // The outer ring stands for the full range: with r 80 and range 10 this is 80 / 3800, about
    // 0.021. scopePlace needs this factor to place anything on the scope.
    return r / (range * kWuPerNm);
}

// Projects the offset from the player on the horizontal right and forward directions, so height
// differences do not move a marker. A unit 3800 wu straight ahead, at range 10 and radius 80,
// comes out 80 units above the centre, on the outer ring.
void scopePlace(const Painter& p, const V3& at, double cx, double cy, double k, double& x,
                double& y) {
    const V3 d = offsetTo(unitPosition(p.player), at);
    x = cx + sim::dot(d, p.right) * k;
    y = cy - sim::dot(d, p.forward) * k;
}

// The clip rectangle cuts the scope; only positions that cannot be drawn at all are dropped.
bool onScope(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// Writes nothing without a living locked target. An airborne target gets its name and five lines,
// 6 units apart; any other gets its name and the distance.
void drawTargetText(Painter& p, double x, double y) {
    const sim::World& w = p.world;
    if (!live(w, w.human.lockedTarget))
        return;
    const sim::Unit& t = w.units[static_cast<size_t>(w.human.lockedTarget)];
    const bool air = airborne(t);
    const uint32_t c = air ? kRed : kCyan;
    p.text(x, y, upperAscii(t.name), c);
    const V3 rel = offsetTo(unitPosition(p.player), unitPosition(t));
    const double distance = sim::length(rel);
    if (air) {
        // Shown in thousands with one digit, cut and not rounded: 12345 prints as 12.3.
        const long a = asLong(t.y * 16);
        p.text(x, y + 6, format("ALT %ld.%ld", a / 1000, (a % 1000) / 100), c);
        // Measured from +z towards +x, as headings are. Adding 360 before the remainder turns −90
        // into 270.
        double bearing = std::fmod(sane(std::atan2(rel.x, rel.z) / kDeg) + 360.0, 360.0);
        if (bearing >= 360)
            bearing = 0;
        p.text(x, y + 12, format("TURN TO %ld", asLong(bearing)), c);
        p.text(x, y + 18, format("DIST %ld", asLong(distance / kWuPerNm)), c);
        const double kt = sane(t.speed * kKnots);
        // The second number is the first decimal, taken from ten times the value: 549 gives 0 and
        // 9, printed as 0.9.
        p.text(x, y + 24, format("MACH %ld.%ld", asLong(kt / 610), asLong(kt * 10 / 610) % 10), c);
        // The relative position one time unit later: the target moves along its heading and pitch,
        // and the player's own velocity is taken off. The loss of distance against now is the
        // closing speed, so the printed figure is positive while the two approach.
        const V3 next = rel +
                        V3{std::sin(t.heading) * std::cos(t.pitch), std::sin(t.pitch),
                           std::cos(t.heading) * std::cos(t.pitch)} *
                            t.speed -
                        w.human.flight.velocity;
        p.text(x, y + 30, format("VC %ld", asLong((distance - sim::length(next)) * kKnots)), c);
    } else {
        const double nm = sane(distance / kWuPerNm);
        p.text(x, y + 6, format("%ld.%ld", asLong(nm), asLong(nm * 10) % 10), c);
    }
}

// Serves both the full attitude page and the small inset of the other pages. Sizes derive from the
// height of the rectangle: g is a hundredth of it and q is the height of one degree, so the
// rectangle covers 100 / 1.6 = 62.5 degrees from top to bottom.
void drawAttitude(Painter& p, double a, double b, double c, double d, bool labels) {
    const double cx = (a + c) / 2, cy = (b + d) / 2;
    const double hgt = d - b;
    const double g = hgt / 100;
    const double q = 1.6 * g;
    // The detour through degrees lets sane replace a non-finite roll with 0 before the sine and
    // cosine spread it to every coordinate.
    const double r = sane(p.player.roll / kDeg, 1e6) * kDeg;
    const double pitch = sane(p.player.pitch / kDeg, 1e6);
    const double cr = std::cos(r), sr = std::sin(r);
    p.clipTo(a, b, c, d);

    Canvas2D& cv = p.canvas;
    // clipTo has just turned the rectangle into pixels. Cutting it to the surface here keeps the
    // loop from visiting pixels that do not exist.
    const CanvasClip& k = cv.clip;
    const int x0 = std::max(k.x0, 0), y0 = std::max(k.y0, 0);
    const int x1 = std::min(k.x1, cv.width() - 1), y1 = std::min(k.y1, cv.height() - 1);
    for (int iy = y0; iy <= y1; ++iy) {
        const double v = (iy - p.map.offsetY) / p.map.scaleY;
        // Each run of sky pixels in the row is one fill.
        int from = x0;
        // Runs one pixel past the right edge, where sky is false by definition, so that a run
        // reaching the edge is still flushed.
        for (int ix = x0; ix <= x1 + 1; ++ix) {
            const double u = (ix - p.map.offsetX) / p.map.scaleX;
            // A pixel is sky when it lies above the horizon line turned by the roll. With no roll
            // and a pitch of 10, the horizon is 16g below the centre, which is where the ladder
            // below puts its 0 rung. Past 88 degrees the whole area takes one side by the sign of
            // the pitch. Ground pixels are left untouched.
            const bool sky =
                ix <= x1 &&
                (std::fabs(pitch) > 88 ? pitch > 0 : pitch * q > (v - cy) * cr - (u - cx) * sr);
            if (!sky) {
                if (from < ix)
                    cv.fillSpan(from, ix - 1, iy, kSky);
                from = ix + 1;
            }
        }
    }
    // Each rung is moved along the rolled vertical by its distance from the present pitch. Rungs
    // further out than the full height are skipped, and the clip cuts the rest. The horizon rung
    // is longer, and rungs below it are dashed.
    for (int j = -90; j <= 90; j += 10) {
        const double f = (j - pitch) * q;
        if (std::fabs(f) > hgt)
            continue;
        const double half = g * (j == 0 ? 30 : 12);
        const double mx = cx + f * sr, my = cy - f * cr;
        p.line(mx - half * cr, my - half * sr, mx + half * cr, my + half * sr, kWhite, j < 0);
        if (labels && j != 0) {
            p.text(mx + (half + 2) * cr, my + (half + 2) * sr - 2, format("%d", std::abs(j)),
                   kWhite);
        }
    }
    // The aircraft symbol is fixed to the display and does not roll; the ladder moves behind it.
    p.line(cx - 16 * g, cy, cx - 5 * g, cy, kWhite);
    p.line(cx + 5 * g, cy, cx + 16 * g, cy, kWhite);
    p.line(cx - 5 * g, cy, cx, cy + 4 * g, kWhite);
    p.line(cx + 5 * g, cy, cx, cy + 4 * g, kWhite);
    // Lifts the clip for the whole surface, including the one drawDisplay set for the page.
    // Without this the frame drawn next could lose its edges to the clip.
    cv.resetClip();
    if (!labels || !p.textOn) {
        p.box(a, b, c, d, kWhite);
        return;
    }
    const sim::World& w = p.world;
    // Speed on the left, altitude on the right and heading above. These offsets are plain layout
    // units that do not scale with g, so they suit the full page and not the inset.
    p.readout(cx, cy, -68, -4, -44, 4,
              format("%ld", asLong(sim::length(w.human.flight.velocity) * kKnots)));
    p.readout(cx, cy, 44, -4, 68, 4, format("%ld", asLong(p.player.y * 16)));
    p.readout(cx, cy, -10, -48, 10, -40, format("%ld", asLong(p.headingDeg)));
}

// Breaks text greedily at spaces, with the width in pixels at glyph size 1. Runs of spaces shrink
// to one, a word wider than the limit keeps a line of its own uncut, and empty text still yields
// one empty line.
std::vector<std::string> wrapWords(const BitmapFont& font, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ')
            ++j;
        if (j == i)
            break;
        const std::string word = text.substr(i, j - i);
        const std::string joined = line.empty() ? word : line + " " + word;
        // The check for an empty line keeps an overlong first word from pushing a blank line ahead
        // of it.
        if (!line.empty() && Canvas2D::textWidth(font, joined, 1) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        i = j;
    }
    if (!line.empty() || lines.empty())
        lines.push_back(line);
    return lines;
}

// The window shows the last eight notices, one line each at fixed places. The texture wraps the
// text into its glass and draws in pixels on the canvas itself, because Painter::text writes
// nothing in texture mode. In both the newest notice is green.
void drawMessageLog(Painter& p, const DisplayInfo& info, bool textureMode,
                    const DisplayInputs& in) {
    const auto& notices = p.world.notices;
    if (!textureMode) {
        // With 11 notices the list starts at index 3, so the oldest drop off and the newest is
        // always the last row.
        const size_t n = notices.size();
        const size_t first = n > 8 ? n - 8 : 0;
        for (size_t i = first; i < n; ++i) {
            p.text(96, 76 + 10.0 * static_cast<double>(i - first), displayText(notices[i].text),
                   i + 1 == n ? kGreen : kYellow);
        }
        return;
    }
    const BitmapFont* font = in.small320;
    if (!font || notices.empty())
        return;
    struct Line {
        std::string text;
        bool newest;
    };
    std::vector<Line> lines;
    // Leaves a margin of 2 pixels on either side.
    const int width = info.px1 - info.px0 - 4;
    for (size_t i = 0; i < notices.size(); ++i) {
        for (std::string& l : wrapWords(*font, displayText(notices[i].text), width))
            lines.push_back({std::move(l), i + 1 == notices.size()});
    }
    const int step = font->height + 1;
    // A glass 100 pixels high with a font of 6 rows gives 98 / 7 = 14 lines. One too low for a
    // line gives 0, and nothing is drawn.
    const size_t fit = static_cast<size_t>(std::max(0, (info.py1 - info.py0 - 2) / step));
    // Counts wrapped lines, not notices, so the oldest notice still shown may have lost its
    // beginning.
    const size_t first = lines.size() > fit ? lines.size() - fit : 0;
    int y = info.py0 + 2;
    for (size_t i = first; i < lines.size(); ++i, y += step) {
        p.canvas.drawText(*font, info.px0 + 2, y, lines[i].text, lines[i].newest ? kGreen : kYellow,
                          1);
    }
}

// Shows the enemy units around the player, with those that target the player in yellow, and the
// missiles flying at the player.
void drawDefence(Painter& p, const DisplayInfo& d, const DisplayInputs& in) {
    const double cx = (d.sx0 + d.sx1) / 2.0, cy = (d.sy0 + d.sy1) / 2.0;
    const double k = drawScope(p, cx, cy, 80, kWhite, rangeOf(in));
    const sim::World& w = p.world;
    for (size_t i = 0; i < w.units.size(); ++i) {
        const sim::Unit& u = w.units[i];
        if (u.destroyed || u.side != sim::kSideEnemy)
            continue;
        const bool air = airborne(u);
        // Leaves out scenery and also parked aircraft, which are neither airborne nor of the
        // ground category.
        if (!air && u.category != sim::kCategoryGround)
            continue;
        double x, y;
        scopePlace(p, unitPosition(u), cx, cy, k, x, y);
        if (!onScope(x, y))
            continue;
        p.marker(x, y, air, u.target == w.playerIndex ? kYellow : kRed);
    }
    // Blinks the missile crosses: shown for steps 0 to 7, hidden for 8 to 15, and so on.
    if ((w.stepCount & 8) == 0) {
        for (const sim::Missile& m : w.missiles) {
            // The last test matters when there is no player index: a negative target could
            // otherwise equal it and count as a hit on the player.
            if (m.dead || m.target != w.playerIndex || w.playerIndex < 0)
                continue;
            double x, y;
            scopePlace(p, {m.x, m.y, m.z}, cx, cy, k, x, y);
            if (!onScope(x, y))
                continue;
            p.line(x - 3, y - 3, x + 3, y + 3, kYellow);
            p.line(x - 3, y + 3, x + 3, y - 3, kYellow);
        }
    }
    // The boxes follow the centre of the page, while their texts stand at fixed coordinates. They
    // line up horizontally for cx = 161, where the box centres are 91 and 121, so a changed page
    // rectangle needs the texts moved too.
    p.box(cx - 82, cy + 72, cx - 58, cy + 86, kWhite);
    p.box(cx - 52, cy + 72, cx - 28, cy + 86, kWhite);
    p.text(91, 194, "CHAFF", kWhite, Anchor::Centre);
    p.text(121, 194, "FLARE", kWhite, Anchor::Centre);
    p.text(91, 200, format("%d", w.human.chaff), kWhite, Anchor::Centre);
    p.text(121, 200, format("%d", w.human.flares), kWhite, Anchor::Centre);
}

// The scope's centre lies a quarter of the height above the bottom, which leaves most of the page
// to what is ahead.
void drawNavigation(Painter& p, const DisplayInfo& d, const DisplayInputs& in) {
    const double cx = (d.sx0 + d.sx1) / 2.0;
    const double cy = d.sy1 - (d.sy1 - d.sy0) / 4.0;
    const double k = drawScope(p, cx, cy, 130, kWhite, rangeOf(in));
    const sim::World& w = p.world;
    const int32_t route = p.player.route;
    // The route number is checked against the mission's list, so a unit without a valid route just
    // shows no waypoints.
    if (route >= 0 && static_cast<size_t>(route) < w.mission.routes.size()) {
        const auto& points = w.mission.routes[static_cast<size_t>(route)];
        for (size_t i = 0; i < points.size(); ++i) {
            double x, y;
            scopePlace(p, {points[i].x, points[i].y, points[i].z}, cx, cy, k, x, y);
            // The last waypoint has no onward leg, so the route is drawn open and does not return
            // to its start.
            if (i + 1 < points.size()) {
                double nx, ny;
                const sim::Waypoint& n = points[i + 1];
                scopePlace(p, {n.x, n.y, n.z}, cx, cy, k, nx, ny);
                p.line(x, y, nx, ny, kCyan);
            }
            // The waypoint being flown to is white. Numbers are printed from 1 while routePoint
            // counts from 0.
            const uint32_t c =
                static_cast<int64_t>(i) == w.human.flight.routePoint ? kWhite : kCyan;
            p.circle(x, y, 2, c);
            p.text(x + 3, y - 3, format("%d", static_cast<int>(i + 1)), c);
        }
    }
    for (size_t i = 0; i < w.units.size(); ++i) {
        const sim::Unit& u = w.units[i];
        if (u.destroyed || static_cast<int32_t>(i) == w.playerIndex ||
            u.category == sim::kCategoryScenery)
            continue;
        double x, y;
        scopePlace(p, unitPosition(u), cx, cy, k, x, y);
        if (!onScope(x, y))
            continue;
        p.marker(x, y, airborne(u), u.side == sim::kSideEnemy ? kRed : kGreen);
    }
    drawTargetText(p, 64, 178);
}

// Shows enemy units and marks the locked one. Flying enemies need the radar switched on; ground
// units appear without it.
void drawAttack(Painter& p, const DisplayInfo& d, const DisplayInputs& in) {
    const double cx = (d.sx0 + d.sx1) / 2.0, cy = (d.sy0 + d.sy1) / 2.0;
    const double k = drawScope(p, cx, cy, 80, kWhite, rangeOf(in));
    const sim::World& w = p.world;
    for (size_t i = 0; i < w.units.size(); ++i) {
        const sim::Unit& u = w.units[i];
        if (u.destroyed || u.side != sim::kSideEnemy || u.category == sim::kCategoryScenery)
            continue;
        const bool air = airborne(u);
        if (air && !w.human.radarOn)
            continue;
        double x, y;
        scopePlace(p, unitPosition(u), cx, cy, k, x, y);
        if (!onScope(x, y))
            continue;
        p.marker(x, y, air, air ? kRed : kCyan);
        // The frame turns from white to red when lockState reaches 2.
        if (static_cast<int32_t>(i) == w.human.lockedTarget)
            p.box(x - 5, y - 5, x + 5, y + 5, w.human.lockState == 2 ? kRed : kWhite);
    }
    // The range scale exists for weapons 1 and 2, and this test also keeps the index inside
    // kAttackRanges.
    if (w.human.selectedWeapon == 1 || w.human.selectedWeapon == 2) {
        const double range = kAttackRanges[static_cast<size_t>(w.human.selectedWeapon)];
        const double x = cx + 80, top = cy + 32 - 50, bottom = cy + 32;
        p.line(x, top, x, bottom, kWhite);
        p.line(x - 3, top, x + 3, top, kWhite);
        p.line(x - 3, bottom, x + 3, bottom, kWhite);
        p.text(x + 4, cy + 32 - 53, format("%d", static_cast<int>(range / kWuPerNm)), kWhite);
        if (live(w, w.human.lockedTarget)) {
            const sim::Unit& t = w.units[static_cast<size_t>(w.human.lockedTarget)];
            const double dist = sim::length(offsetTo(unitPosition(p.player), unitPosition(t)));
            // The pointer climbs the 50-unit scale with distance and stops at the top. With weapon
            // 1 a target at 1140 wu gives 1140 / 2280 = 0.5, so it stands 25 units above the
            // bottom.
            const double y = cy + 32 - 50 * std::min(1.0, sane(dist / range));
            p.line(x - 6, y - 2, x - 2, y, kRed);
            p.line(x - 6, y + 2, x - 2, y, kRed);
        }
    }
    drawTargetText(p, 70, 178);
}

void drawStores(Painter& p) {
    const sim::World& w = p.world;
    p.text(160, 62, "THRUST", kYellow, Anchor::Centre);
    // The low eight bits are a fraction; the shift leaves the whole part. 25600 becomes 100.
    const int e = w.human.flight.throttleActual >> 8;
    for (double gx : {128.0, 192.0}) {
        p.circle(gx, 78, 12, kWhite);
        // The needle sweeps 270 degrees: 0 points to −135°, 55 straight up and 110 to +135°, with
        // larger values held there. Both dials show the same throttle.
        const double a = (std::min(e, 110) * 270.0 / 110.0 - 135.0) * kDeg;
        p.line(gx, 78, gx + 10 * std::sin(a), 78 - 10 * std::cos(a), kGreen);
        p.text(gx, 92, e <= 100 ? format("%d", e) : std::string("BURN"), kWhite, Anchor::Centre);
    }
    p.box(150, 80, 170, 84, kWhite);
    // The command is already a whole number, so it is not shifted. 0 to 110 spread over the 20
    // units of the bar, with 55 at x = 160.
    const double mark = 150 + 20.0 * std::min(w.human.flight.throttleCommand, 110) / 110.0;
    p.line(mark, 79, mark, 85, kGreen);
    // Line segments in layout units, mirrored about x = 160.
    static constexpr double kOutline[][4] = {
        {160, 104, 152, 130}, {160, 104, 168, 130}, {152, 130, 120, 150},
        {168, 130, 200, 150}, {120, 150, 150, 152}, {200, 150, 170, 152},
        {150, 152, 146, 168}, {170, 152, 174, 168}, {146, 168, 174, 168}};
    for (const auto& l : kOutline)
        p.line(l[0], l[1], l[2], l[3], kWhite);
    p.text(160, 118, fillTemplate("GUN ###", w.human.ammo[0]), kWhite, Anchor::Centre);
    // The three station boxes are centred at x = 104, 160 and 216, and the selected one is white.
    for (int j = 1; j <= 3; ++j) {
        const double x = 104 + 56.0 * (j - 1);
        const uint32_t c = w.human.selectedWeapon == j ? kWhite : kCyan;
        p.box(x - 18, 176, x + 18, 196, c);
        p.text(x, 179, kStationNames[static_cast<size_t>(j)], c, Anchor::Centre);
        p.text(x, 187, format("%d", w.human.ammo[static_cast<size_t>(j)]), c, Anchor::Centre);
    }
    p.text(72, 140, "CHAFF " + std::to_string(w.human.chaff), kWhite);
    p.text(208, 140, "FLARE " + std::to_string(w.human.flares), kWhite);
    const int32_t sel = w.human.selectedWeapon;
    // The index test must come before ammo is read. The label needs at least one round left and a
    // bayDoor of at least 1.
    if (sel >= 1 && sel <= 3 && w.human.ammo[static_cast<size_t>(sel)] >= 1 &&
        w.human.bayDoor >= 1) {
        const std::string t = std::string(kStationNames[static_cast<size_t>(sel)]) + " -- READY";
        const double half = p.textWidth(t) / 2;
        // The label reaches down to y = 105 and so overlaps the tip of the aircraft outline at
        // 104; the clear removes it first.
        p.clear(160 - half - 2, 96, 160 + half + 2, 105);
        p.box(160 - half - 2, 96, 160 + half + 2, 105, kWhite);
        p.text(160, 98, t, kWhite, Anchor::Centre);
    }
}

// Window only: drawDisplay returns before this for a texture. The attitude page gets no inset of
// itself, and the message page does not repeat the newest notices.
void drawExtras(Painter& p, int display, const DisplayInputs& in) {
    const sim::World& w = p.world;
    if (display != 1) {
        drawAttitude(p, 256, 2, 319, 64, false);
        // Height above the ground under the player, with the same factor of 16 that the altitude
        // readout uses.
        const double agl = (p.player.y - w.groundHeight(p.player.x, p.player.z)) * 16;
        p.text(258, 52, format("%ld AGL", asLong(agl)), kWhite);
        if (w.human.flight.autopilotMode != 0)
            p.text(258, 58, w.human.flight.autopilotMode == 1 ? "AUTOLEVEL" : "AUTOPILOT", kRed);
    }
    // The notice disappears by itself once the camera clock reaches its expiry.
    if (in.viewNoticeExpiry > in.cameraClock)
        p.text(220, 10, in.viewNotice, kRed, Anchor::Left, true);
    if (display != 0) {
        const std::vector<std::string> lines =
            newestLines(currentNoticeLines(w.notices, w.missionTime), 2);
        double y = 222;
        for (const std::string& l : lines) {
            p.text(160, y, l, kCyan, Anchor::Centre);
            y += 8;
        }
    }
}

}  // namespace

DisplayMapping displayMapping(int width, int height, int display, bool textureMode) {
    DisplayMapping m;
    // An unknown display number also takes the window mapping, so the table below is never read
    // out of range.
    if (!textureMode || display < 0 || display >= kDisplayCount) {
        // The area the bezel's frame is shown in: the layout's screen rectangle is the glass,
        // whatever the window's shape.
        const Rect43 r = letterbox43(width, height);
        m.scaleX = r.width / 320.0;
        m.scaleY = r.height / 240.0;
        m.offsetX = r.x;
        m.offsetY = r.y;
        m.lineWidth = layoutLineWidth(m.scaleY);
        return m;
    }
    const DisplayInfo& d = kDisplays[static_cast<size_t>(display)];
    // Solves the straight line that sends the layout rectangle to the picture's glass. For sx 60
    // to 260 and px 28 to 228, for example, the scale is 1 and the offset −32, so 60 lands on 28.
    m.scaleX = static_cast<double>(d.px1 - d.px0) / (d.sx1 - d.sx0);
    m.scaleY = static_cast<double>(d.py1 - d.py0) / (d.sy1 - d.sy0);
    m.offsetX = d.px0 - m.scaleX * d.sx0;
    m.offsetY = d.py0 - m.scaleY * d.sy0;
    m.lineWidth = 1;
    return m;
}

void drawDisplay(Canvas2D& canvas, int width, int height, int display, bool textureMode,
                 const sim::World& world, const DisplayInputs& in) {
    // Comes first because it sets the canvas size, which may be cut from the one asked for; the
    // mapping below therefore reads the size back from the canvas. It also means that an unknown
    // display or a missing player leaves an empty canvas.
    canvas.begin(width, height);
    canvas.brightness = in.brightness;
    const sim::Unit* player = world.player();
    if (display < 0 || display >= kDisplayCount || !player)
        return;
    const DisplayInfo& d = kDisplays[static_cast<size_t>(display)];
    Painter p{canvas, displayMapping(canvas.width(), canvas.height(), display, textureMode), world,
              *player};
    const HudFontChoice choice = chooseHudFont(p.map.scaleX);
    p.font = choice.small640 ? in.small640 : in.small320;
    p.pixelSize = choice.pixelSize;
    p.textOn = !textureMode;
    // fmod keeps the sign of its input, so a heading of −90 needs the added 360 to become 270.
    double hd = std::fmod(sane(player->heading / kDeg), 360.0);
    if (hd < 0)
        hd += 360.0;
    p.headingDeg = hd;
    const double h = player->heading;
    // Both directions are horizontal and follow the heading alone, so pitch and roll do not tilt
    // the scopes. At heading 0 they are +z and +x.
    p.forward = {std::sin(h), 0, std::cos(h)};
    p.right = sim::normalize(sim::cross(V3{0, 1, 0}, p.forward));

    // Keeps scope lines and markers that run past the page inside its rectangle.
    p.clipTo(d.sx0, d.sy0, d.sx1, d.sy1);
    switch (display) {
        case 0:
            drawMessageLog(p, d, textureMode, in);
            break;
        case 1:
            drawAttitude(p, d.sx0, d.sy0, d.sx1, d.sy1, true);
            break;
        case 2:
            drawDefence(p, d, in);
            break;
        case 3:
            drawNavigation(p, d, in);
            break;
        case 4:
            drawAttack(p, d, in);
            break;
        case 5:
            drawStores(p);
            break;
        default:
            break;
    }
    // The extras lie outside the page rectangle and would be cut if its clip stayed in force.
    canvas.resetClip();
    // A texture is finished here: the canvas stays as drawn, and DisplayTextures::prepare reads
    // its pixels.
    if (textureMode)
        return;
    drawExtras(p, display, in);
    // Without GL functions the canvas is drawn but not shown, so its pixels can still be examined.
    if (in.gl)
        canvas.present(*in.gl);
}

// ---- Bezels ----

void DisplayPictures::load(const ResourceArchive& archive) {
    // Set even if pictures turn out to be missing, so a failed load is not repeated. Loading again
    // replaces earlier pictures, and a display whose file fails ends up with none.
    loaded_ = true;
    for (int i = 0; i < kDisplayCount; ++i) {
        IndexedImage image;
        if (loadPcx(archive, kDisplays[static_cast<size_t>(i)].picture, image) && image.width > 0 &&
            image.height > 0)
            pictures_[static_cast<size_t>(i)] = std::move(image);
        else
            pictures_[static_cast<size_t>(i)].reset();
    }
}

// Null for an unknown display or one without a picture. The pointer refers to the stored picture,
// so a later load or set can change or remove what it points to.
const IndexedImage* DisplayPictures::picture(int display) const {
    if (display < 0 || display >= kDisplayCount)
        return nullptr;
    const auto& p = pictures_[static_cast<size_t>(display)];
    return p ? &*p : nullptr;
}

// Marks the pictures as loaded, so that DisplayTextures::update does not load the archive's over
// them. Passing no picture empties the slot.
void DisplayPictures::set(int display, std::optional<IndexedImage> picture) {
    loaded_ = true;
    if (display >= 0 && display < kDisplayCount)
        pictures_[static_cast<size_t>(display)] = std::move(picture);
}

namespace {

// Must hold before pixels are indexed by width and height, since the buffer may be shorter than
// they claim.
bool wellFormed(const IndexedImage& p) {
    return p.width > 0 && p.height > 0 &&
           p.pixels.size() >= static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
}

uint32_t paletteRgb(const IndexedImage& p, uint8_t index) {
    const size_t k = static_cast<size_t>(index) * 3;
    return (static_cast<uint32_t>(p.palette[k]) << 16) |
           (static_cast<uint32_t>(p.palette[k + 1]) << 8) | p.palette[k + 2];
}

}  // namespace

void drawBezel(Frame640& frame, const IndexedImage* picture, int display) {
    // Remains visible around the picture, and fills the whole frame when there is no usable one.
    frame.fill(kBezelGrey);
    if (!picture || !wellFormed(*picture) || display < 0 || display >= kDisplayCount)
        return;
    const DisplayInfo& d = kDisplays[static_cast<size_t>(display)];
    // ex and ey are frame pixels per picture pixel, and fx and fy the frame position of the
    // picture's corner. The 2 converts layout units to frame pixels. With sx 60 to 260 and px 28
    // to 228, ex is 2 and fx 64, so picture column 28 lands on frame column 120, twice 60.
    const double ex = 2.0 * (d.sx1 - d.sx0) / (d.px1 - d.px0);
    const double fx = 2.0 * d.sx0 - d.px0 * ex;
    const double ey = 2.0 * (d.sy1 - d.sy0) / (d.py1 - d.py0);
    const double fy = 2.0 * d.sy0 - d.py0 * ey;
    uint32_t* out = frame.pixels();
    for (int i = 0; i < Frame640::kHeight; ++i) {
        // Works backwards from each frame pixel, so an enlarged picture has no gaps. floor matters
        // just outside the edge: −0.5 becomes −1 and is skipped, where a plain cast would give 0
        // and repeat the first row.
        const int py = static_cast<int>(std::floor((i - fy) / ey));
        if (py < 0 || py >= picture->height)
            continue;
        for (int j = 0; j < Frame640::kWidth; ++j) {
            const int px = static_cast<int>(std::floor((j - fx) / ex));
            if (px < 0 || px >= picture->width)
                continue;
            const uint32_t rgb = paletteRgb(
                *picture, picture->pixels[static_cast<size_t>(py) * picture->width + px]);
            // The frame holds 0xAABBGGRR.
            out[static_cast<size_t>(i) * Frame640::kWidth + j] =
                0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
        }
    }
}

namespace {

// The bezel through its palette as texels (bytes R, G, B, A in memory, as on every target).
void bezelTexels(const IndexedImage& picture, std::vector<uint32_t>& texels) {
    // The words below are packed with red in the lowest byte, which is the first in memory on
    // little-endian machines alone.
    static_assert(std::endian::native == std::endian::little);
    // Converts the palette once, so each pixel costs a single lookup.
    std::array<uint32_t, 256> colours;
    for (size_t i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | static_cast<uint32_t>(picture.palette[i * 3]) |
                     static_cast<uint32_t>(picture.palette[i * 3 + 1]) << 8 |
                     static_cast<uint32_t>(picture.palette[i * 3 + 2]) << 16;
    // Reads a full texture's worth of pixels without checking, so callers must have passed the
    // picture through mergeable.
    const size_t count = static_cast<size_t>(kDisplayTextureSize) * kDisplayTextureSize;
    texels.resize(count);
    for (size_t i = 0; i < count; ++i)
        texels[i] = colours[picture.pixels[i]];
}

// The bezel texels with every lit canvas pixel inside the glass laid over them. With the bezel
// already in place (an earlier merge of the same picture), only the glass is written.
void overlayGlass(const Canvas2D& canvas, const std::vector<uint32_t>& bezel, int display,
                  std::vector<uint8_t>& rgba, bool bezelInPlace = false) {
    constexpr int n = kDisplayTextureSize;
    const DisplayInfo& d = kDisplays[static_cast<size_t>(display)];
    // With bezelInPlace, rgba must already have its full size from an earlier merge, because it is
    // not resized again.
    if (!bezelInPlace) {
        rgba.resize(static_cast<size_t>(n) * n * 4);
        std::memcpy(rgba.data(), bezel.data(), rgba.size());
    }
    // The canvas is const here, which selects the read-only pixels(). The mutable one would make
    // the next begin() clear the whole surface.
    const uint32_t* lit = canvas.pixels();
    const size_t stride = static_cast<size_t>(canvas.width());
    // px1 is inclusive, hence the + 1 for an exclusive end. Both ends are held inside the texture.
    const size_t glass0 = static_cast<size_t>(std::max(d.px0, 0));
    const size_t glass1 = static_cast<size_t>(std::min(d.px1 + 1, n));
    if (glass0 >= glass1)
        return;
    std::array<uint32_t, n> glass;
    for (int y = std::max(d.py0, 0); y <= std::min(d.py1, n - 1); ++y) {
        const uint32_t* canvasRow = lit + static_cast<size_t>(y) * stride;
        const uint32_t* bezelRow = bezel.data() + static_cast<size_t>(y) * n;
        for (size_t x = glass0; x < glass1; ++x) {
            const uint32_t c = canvasRow[x];
            // Swaps red and blue and sets full opacity: red 0xFF0000 becomes 0xFF0000FF.
            const uint32_t texel = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
            // Picks the canvas or the bezel pixel without a branch. Unlit pixels write the bezel
            // again, which also erases what an earlier frame lit there.
            const uint32_t mask = (c & 0xFFFFFF) != 0 ? ~0u : 0u;
            glass[x] = (texel & mask) | (bezelRow[x] & ~mask);
        }
        std::memcpy(rgba.data() + (static_cast<size_t>(y) * n + glass0) * 4, glass.data() + glass0,
                    (glass1 - glass0) * 4);
    }
}

// The canvas must be at least as large as the texture, because overlayGlass indexes its rows by
// texture coordinates.
bool mergeable(const Canvas2D& canvas, const IndexedImage& picture, int display) {
    constexpr int n = kDisplayTextureSize;
    return display >= 0 && display < kDisplayCount && picture.width == n && picture.height == n &&
           wellFormed(picture) && canvas.width() >= n && canvas.height() >= n;
}

}  // namespace

// A merge without any cache, which builds the bezel afresh on each call. On false, rgba is
// unchanged.
bool mergeDisplayTexture(const Canvas2D& canvas, const IndexedImage& picture, int display,
                         std::vector<uint8_t>& rgba) {
    if (!mergeable(canvas, picture, display))
        return false;
    std::vector<uint32_t> bezel;
    bezelTexels(picture, bezel);
    overlayGlass(canvas, bezel, display, rgba);
    return true;
}

// ---- Live textures ----

size_t DisplayTextures::assignParts(Model& model) const {
    // Gives each part whose texture name is a display's picture the live texture instead, and
    // returns how many assignments it made. Parts with frames are left alone, and a display
    // without a texture leaves its part as it was.
    size_t n = 0;
    for (ModelPart& part : model.parts) {
        if (!part.frames.empty())
            continue;
        for (int i = 0; i < kDisplayCount; ++i) {
            const GLuint t = textures_[static_cast<size_t>(i)];
            if (t != 0 && part.textureName == kDisplays[static_cast<size_t>(i)].picture) {
                part.texture = t;
                ++n;
            }
        }
    }
    return n;
}

// The part of the update that makes no GL calls: draws the page, then merges it into the display's
// staging buffer. False means there is nothing to upload.
bool DisplayTextures::prepare(int display, const sim::World& world, const DisplayInputs& in) {
    const IndexedImage* picture = pictures_.picture(display);
    if (!picture || picture->width != kDisplayTextureSize || picture->height != kDisplayTextureSize)
        return false;
    DisplayInputs textureIn = in;
    textureIn.gl = nullptr;
    drawDisplay(canvas_, kDisplayTextureSize, kDisplayTextureSize, display, true, world, textureIn);
    if (!mergeable(canvas_, *picture, display))
        return false;
    // The bezel's texels are made again only when its picture changes; until then its texture
    // keeps them outside the glass.
    Bezel& b = bezels_[static_cast<size_t>(display)];
    // Compares the contents, so a picture replaced by a different one is noticed.
    if (b.texels.empty() || b.source.pixels != picture->pixels ||
        b.source.palette != picture->palette) {
        b.source = *picture;
        bezelTexels(*picture, b.texels);
        // An empty staging buffer is the sign that the bezel is not in place, so the next overlay
        // copies all of it and not just the glass.
        b.staging.clear();
    }
    overlayGlass(canvas_, b.texels, display, b.staging, !b.staging.empty());
    last_ = static_cast<size_t>(display);
    return true;
}

void DisplayTextures::update(const GlFunctions& gl, Model* cockpit, const ResourceArchive& archive,
                             const sim::World& world, const DisplayInputs& in) {
    if (!cockpit)
        return;
    // Textures are made once, on the first call that has a cockpit. Parts are assigned in that
    // call too, so a different model passed later does not get them here.
    if (!made_) {
        made_ = true;
        if (!pictures_.loaded())
            pictures_.load(archive);
        for (int i = 0; i < kDisplayCount; ++i) {
            const IndexedImage* p = pictures_.picture(i);
            if (!p || p->width != kDisplayTextureSize || p->height != kDisplayTextureSize)
                continue;
            GLuint t = 0;
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            // Reserves storage without contents; the pixels arrive through glTexSubImage2D below.
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GL_RGBA8), kDisplayTextureSize,
                         kDisplayTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The default minifying filter expects mipmaps, and without them the texture would be
            // incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GL_LINEAR));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GL_LINEAR));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(GL_CLAMP_TO_EDGE));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(GL_CLAMP_TO_EDGE));
            textures_[static_cast<size_t>(i)] = t;
        }
        // Has to follow the loop, because assignParts skips displays whose texture is still 0.
        partsAssigned_ = assignParts(*cockpit);
    }
    for (int i = 0; i < kDisplayCount; ++i) {
        const GLuint t = textures_[static_cast<size_t>(i)];
        // A display that cannot be prepared is skipped, and its texture keeps its previous
        // contents.
        if (t == 0 || !prepare(i, world, in))
            continue;
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Sends the buffer before the next display is prepared. The size matches the storage
        // reserved above, so the texture is refilled in place.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kDisplayTextureSize, kDisplayTextureSize, GL_RGBA,
                        GL_UNSIGNED_BYTE, staging().data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace vtr

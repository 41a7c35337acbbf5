/*
 * Draws the head-up display for one frame from a read-only simulation world, and works out the
 * landing guidance, gun lead and goal texts it shows. drawHud prepares one Painter with the
 * canvas, layout mapping, font and camera axes, then hands it to the drawing functions in turn.
 * Screen-fixed elements use layout units with x = 160 in the middle, while the ladder, sight and
 * target marker are projected straight to window pixels. The Painter's side and the canvas clip
 * are shared state, so a function that changes them puts them back before the next one draws.
 * Later elements cover earlier ones, which the tapes use for their read-out boxes.
 */
#include "cockpit/hud.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "cockpit/bitmap_font.h"
#include "cockpit/hud_layout.h"
#include "cockpit/hud_legacy_texts.h"
#include "cockpit/hud_text.h"
#include "cockpit/message_line.h"
#include "data/legacy_image.h"
#include "sim/torus.h"
#include "sim/world.h"

namespace vtr {

namespace {

using sim::V3;

// Colours here are written 0xRRGGBB without an alpha byte, a different order from the 0xAABBGGRR
// pixels of Frame640.
constexpr uint32_t kGreen = 0x00BF00;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kCyan = 0x00FFFF;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kShadow = 0;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// Turns the length of a velocity vector into the figure shown on the speed tape and in the
// target's VC line.
constexpr double kKnots = 378.95;
// A full turn is 33554432 (2 to the 25th) of these units.
constexpr double kLegacyAngle = kPi / 16777216.0;  // radians per legacy angle unit

// Indexed by group number, so the order is data: moving an entry renames groups in the goal texts.
constexpr std::array<const char*, 24> kFlightCallSigns = {
    "ALPHA",   "BETA",   "DELTA",   "EPSILON", "GAMMA",  "OMEGA", "THETA", "STORM",
    "SKULL",   "ZOMBIE", "VAMPIRE", "GHOST",   "DRAGON", "VIPER", "COBRA", "MULE",
    "BANSHEE", "LAMBDA", "OMICRON", "SIGMA",   "PSI",    "KAPPA", "ZETA",  "VICTORY"};
constexpr std::array<const char*, 35> kGroundGroupNames = {
    "BRAVO",     "BARSTOW", "OAK",    "SHEPHERD", "RILEY",     "SAGEBRUSH", "MALONE",
    "CACTUS",    "UTAH",    "LOGAN",  "PRESTON",  "CLAYTON",   "TURNER",    "MADISON",
    "TALBOT",    "TYLER",   "DREW",   "RYAN",     "HEMINGWAY", "DRACO",     "HYDRA",
    "SUTTON",    "HARKER",  "ORCHID", "BIRCH",    "MAPLE",     "REDWOOD",   "PINE",
    "SPEAKEASY", "SAUGUS",  "LOADER", "CYLLA",    "KHARYBDIS", "TRITON",    "NORMAN"};

// Looks up a group name by an index from mission data; an index outside the table gives "?"
// instead of reading past its end.
template <size_t N>
std::string tableName(const std::array<const char*, N>& table, int64_t index) {
    // The negative test has to come first, because the cast would turn -1 into a huge unsigned
    // value.
    if (index < 0 || static_cast<uint64_t>(index) >= N)
        return "?";
    return table[static_cast<size_t>(index)];
}

// printf-style text held in a 128-byte buffer, so a result is cut at 127 characters; a formatting
// error gives an empty string.
std::string format(const char* fmt, auto... args) {
    char buf[128];
    // snprintf returns the length the full text would have had, which can exceed the buffer, hence
    // the min below.
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return n < 0 ? std::string()
                 : std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

// Unit vector for a heading and elevation in radians. Heading 0 looks along +z and grows towards
// +x, so a heading of 90° at elevation 0 gives (1, 0, 0); positive elevation points up.
V3 direction(double heading, double elevation) {
    return {std::sin(heading) * std::cos(elevation), std::sin(elevation),
            std::cos(heading) * std::cos(elevation)};
}

// b − a with the horizontal parts taken the short way round.
V3 wrappedOffset(const V3& a, const V3& b) {
    return {sim::wrapDelta(b.x, a.x), b.y - a.y, sim::wrapDelta(b.z, a.z)};
}

V3 unitPosition(const sim::Unit& u) {
    return {u.x, u.y, u.z};
}

// A number that int() and printf can take: non-finite values give 0 and huge ones are cut.
double sane(double v, double limit = 1.0e9) {
    // NaN has to be caught before the clamp, which would pass it through, and converting NaN to an
    // integer is undefined.
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -limit, limit);
}

// Remaining hit points as a whole percentage. Zero is kept for units with no hit points left: 3 of
// 1000 divides to 0 but shows as 1. Hit points above the maximum show as more than 100.
int airframePercent(int32_t hitPoints, int32_t maxHitPoints) {
    if (hitPoints <= 0)
        return 0;
    // The product is taken in 64 bits since hit points times 100 can overflow 32, and a maximum of
    // 0 or less is divided as 1.
    const int64_t pct = static_cast<int64_t>(hitPoints) * 100 / std::max<int32_t>(maxHitPoints, 1);
    return static_cast<int>(std::clamp<int64_t>(pct, 1, INT32_MAX));
}

// A missing player counts as dead, so callers that see false here may rely on world.player() being
// non-null.
bool playerDead(const sim::World& w) {
    const sim::Unit* p = w.player();
    return p == nullptr || p->destroyed != 0 || w.human.flight.crashed != 0;
}

// The locked unit, or null when the lock is invalid or the unit is destroyed. The pointer leads
// into w.units and lasts only as long as that vector is not changed.
const sim::Unit* liveTarget(const sim::World& w) {
    if (!w.validUnit(w.human.lockedTarget))
        return nullptr;
    const sim::Unit& t = w.units[static_cast<size_t>(w.human.lockedTarget)];
    return t.destroyed ? nullptr : &t;
}

// The route point the player is heading for, or null when the player has no route or the point
// index is outside it; both indices are checked before use.
const sim::Waypoint* currentWaypoint(const sim::World& w, const sim::Unit& player) {
    if (player.route < 0 || static_cast<size_t>(player.route) >= w.mission.routes.size())
        return nullptr;
    const auto& route = w.mission.routes[static_cast<size_t>(player.route)];
    const int32_t i = w.human.flight.routePoint;
    if (i < 0 || static_cast<size_t>(i) >= route.size())
        return nullptr;
    return &route[static_cast<size_t>(i)];
}

std::string imageText(const sim::World& w, uint32_t offset) {
    return w.image ? w.image->textAt(offset) : std::string();
}

// Goes through one indirection: the 32-bit value at pointerOffset is itself the offset of the
// text. Without an image the result is empty.
std::string imagePointedText(const sim::World& w, uint32_t pointerOffset) {
    return w.image ? w.image->textAt(w.image->u32At(pointerOffset)) : std::string();
}

enum class Anchor { Left, Centre, Right };

// One frame's drawing state: the canvas, the layout mapping, the font and the camera.
struct Painter {
    // The canvas is borrowed and must outlive the Painter, which drawHud builds afresh on each
    // call.
    Canvas2D& canvas;
    HudLayout layout;
    // The window edge that layout positions keep to just now (see OnSide).
    HudSide side = HudSide::Centre;
    // May be null; text then measures 0 and is not drawn, while lines and circles still are.
    const BitmapFont* font = nullptr;
    int pixelSize = 1;
    double lineHeight = 0;  // layout units
    // Window size in pixels, unlike lineHeight above.
    double width = 0, height = 0;
    // Camera axes; project() expects them normalised and at right angles to each other.
    V3 forward{}, up{}, right{};
    // Focal length in pixels; drawHud replaces it with 256 times the layout scale.
    double focal = 256;

    // Depends on the side in force at the moment of the call, so the same layout x lands elsewhere
    // inside an OnSide scope.
    double px(double x) const { return layout.x(x, side); }
    double py(double y) const { return layout.y(y); }
    double s() const { return layout.scale; }

    void pixelLine(double x0, double y0, double x1, double y1, uint32_t c, bool dashed = false) {
        canvas.drawLine(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                        static_cast<float>(y1), c, layout.lineWidth, dashed);
    }
    void line(double x0, double y0, double x1, double y1, uint32_t c) {
        pixelLine(px(x0), py(y0), px(x1), py(y1), c);
    }
    void circle(double cx, double cy, double r, uint32_t c) {
        canvas.drawCircle(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(r), c,
                          layout.lineWidth);
    }
    // The canvas measures in pixels; dividing by the scale gives layout units, so the result can
    // be subtracted from layout positions in text().
    double textWidth(std::string_view text) const {
        return font ? Canvas2D::textWidth(*font, text, pixelSize) / s() : 0.0;
    }
    // Text at a pixel position (top-left corner).
    void pixelText(double x, double y, std::string_view text, uint32_t c, bool shadow = false) {
        // A position that is not finite drops the text, and the clamp below keeps the conversion
        // to int in range.
        if (!font || !std::isfinite(x) || !std::isfinite(y))
            return;
        const int ix = static_cast<int>(std::clamp(x, -1.0e6, 1.0e6));
        const int iy = static_cast<int>(std::clamp(y, -1.0e6, 1.0e6));
        // The shadow goes down first, one font pixel right and below, so that the text covers it.
        if (shadow)
            canvas.drawText(*font, ix + pixelSize, iy + pixelSize, text, kShadow, pixelSize);
        canvas.drawText(*font, ix, iy, text, c, pixelSize);
    }
    void text(double x, double y, std::string_view t, uint32_t c, Anchor a = Anchor::Left,
              bool shadow = false) {
        // The anchor shift is made in layout units, before px() maps the position to the window.
        if (a == Anchor::Centre)
            x -= textWidth(t) / 2.0;
        else if (a == Anchor::Right)
            x -= textWidth(t);
        pixelText(px(x), py(y), t, c, shadow);
    }
    // Clears a layout rectangle and outlines it.
    void box(double x0, double y0, double x1, double y1, uint32_t c) {
        // Clearing wipes whatever was drawn inside the rectangle, so a read-out has to be written
        // after its box.
        const double l = px(x0), t = py(y0);
        canvas.clearRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(px(x1) - l),
                         static_cast<int>(py(y1) - t));
        line(x0, y0, x1, y0, c);
        line(x1, y0, x1, y1, c);
        line(x1, y1, x0, y1, c);
        line(x0, y1, x0, y0, c);
    }
    // Perspective projection of an offset from the eye to window pixels. With a focal length of
    // 256, a point 100 ahead and 10 to the right lands 25.6 pixels right of the centre. A false
    // result means x and y must not be used.
    bool project(const V3& r, double& x, double& y) const {
        const double depth = sim::dot(r, forward);
        // Written as a negated test so that a NaN depth is rejected together with points beside or
        // behind the camera.
        if (!(depth > 1e-6))
            return false;
        x = width / 2 + sim::dot(r, right) * focal / depth;
        y = height / 2 - sim::dot(r, up) * focal / depth;
        return std::isfinite(x) && std::isfinite(y);
    }
};

// Lays a group of screen-fixed elements against one edge of the window while it lives; the
// layout's side shift says how far that is (nothing unless the HUD is wide).
class OnSide {
public:
    // Remembers the side it replaces rather than assuming Centre, so scopes can be nested. Copying
    // is disabled because a copy would restore the side a second time.
    OnSide(Painter& p, HudSide side) : p_(p), before_(p.side) { p.side = side; }
    ~OnSide() { p_.side = before_; }
    OnSide(const OnSide&) = delete;
    OnSide& operator=(const OnSide&) = delete;

private:
    Painter& p_;
    HudSide before_;
};

// Draws rungs every 10 degrees as directions in space around the player's heading, so they tilt
// and slide with the camera. Each rung is projected by its two ends and its middle, and is skipped
// if one of them is not in front of the camera.
void drawPitchLadder(Painter& p, const sim::Unit& player) {
    Canvas2D& c = p.canvas;
    c.clip = {static_cast<int>(p.px(60)), static_cast<int>(p.py(40)), static_cast<int>(p.px(260)),
              static_cast<int>(p.py(194))};
    const double h = player.heading;
    const double pitchDeg = sane(player.pitch / kDeg, 1.0e6);
    // Rounds the pitch down to a ten, also below zero: 23 gives 20 and -3 gives -10. The loop then
    // covers six rungs, 0 to 50 for a pitch of 23.
    const int64_t p0 = static_cast<int64_t>(std::floor(pitchDeg / 10.0)) * 10;
    // Horizontal vector to the right of the heading. Taking it from the heading alone, without
    // bank, keeps the rungs parallel to the horizon.
    const V3 side = sim::normalize(sim::cross(V3{0, 1, 0}, V3{std::sin(h), 0, std::cos(h)}));
    const double s = p.s();
    for (int64_t a = p0 - 20; a <= p0 + 30; a += 10) {
        const double ar = static_cast<double>(a) * kDeg;
        // Only the ratio of 5 to 42 shows on screen: each rung reaches about 6.8 degrees to either
        // side of its middle.
        const V3 d = direction(h, ar) * 42.0;
        const V3 leftEnd = d - side * 5.0, rightEnd = d + side * 5.0;
        double lx, ly, rx, ry, cx, cy;
        if (!p.project(leftEnd, lx, ly) || !p.project(rightEnd, rx, ry) || !p.project(d, cx, cy))
            continue;
        // Brings the angle into -180..179, then folds it over the vertical so that labels stay
        // within ±90: 100 becomes 80, -100 becomes -80 and 180 becomes 0.
        int64_t wrapped = ((a % 360) + 360) % 360;
        if (wrapped >= 180)
            wrapped -= 360;
        int64_t n = wrapped <= 90 ? wrapped : 180 - wrapped;
        if (n < -90)
            n = -180 - n;
        const double ux0 = rx - lx, uy0 = ry - ly;
        const double len = std::hypot(ux0, uy0);
        // A rung shorter than a pixel has no usable direction, and dividing by its length could
        // give infinities.
        if (len < 1.0)
            continue;
        const double ux = ux0 / len, uy = uy0 / len;
        const double k = 16.0 * s;
        // The horizon gets longer strokes, from 4 layout units outside each end to 16 inside, and
        // neither end ticks nor labels.
        if (n == 0) {
            p.pixelLine(lx - k / 4 * ux, ly - k / 4 * uy, lx + k * ux, ly + k * uy, kGreen);
            p.pixelLine(rx + k / 4 * ux, ry + k / 4 * uy, rx - k * ux, ry - k * uy, kGreen);
            continue;
        }
        // One of the two perpendiculars to the rung; the probe below decides which one the end
        // ticks use.
        double tx = -uy, ty = ux;
        double towardX, towardY;
        // Probes a point one degree away: the rung at 20 looks at 19 and the one at -20 at -19, so
        // their ticks point towards the horizon. If the probe can't be projected, the first
        // perpendicular stays.
        const double tiltDeg = n >= 0 ? static_cast<double>(a - 1) : static_cast<double>(a + 1);
        if (p.project(direction(h, tiltDeg * kDeg) * 42.0, towardX, towardY) &&
            tx * (towardX - cx) + ty * (towardY - cy) < 0) {
            tx = -tx;
            ty = -ty;
        }
        const bool dashed = n < 0;
        p.pixelLine(lx, ly, lx + k * ux, ly + k * uy, kGreen, dashed);
        p.pixelLine(rx, ry, rx - k * ux, ry - k * uy, kGreen, dashed);
        p.pixelLine(lx, ly, lx + 3 * s * tx, ly + 3 * s * ty, kGreen);
        p.pixelLine(rx, ry, rx + 3 * s * tx, ry + 3 * s * ty, kGreen);
        const std::string label = format("%3d", static_cast<int>(n));
        // Labels are centred on points 10 layout units beyond the rung's ends, measured along the
        // rung, so they follow its tilt.
        const double half = p.textWidth(label) * s / 2.0;
        const double halfH = p.lineHeight * s / 2.0;
        p.pixelText(lx - 10 * s * ux - half, ly - 10 * s * uy - halfH, label, kGreen);
        p.pixelText(rx + 10 * s * ux - half, ry + 10 * s * uy - halfH, label, kGreen);
    }
    // The clip starts at layout x = 60; left in place it would cut off the speed tape at 54 and
    // other elements drawn later.
    c.resetClip();
}

// Draws a tape with 2.844 layout units per degree, centred on the current heading, then the
// read-out box and a pointer to the current waypoint.
void drawHeadingTape(Painter& p, const sim::World& w, const sim::Unit& player) {
    // Adding two turns makes moderately negative headings positive, so -90 becomes 270; the test
    // below catches those under -720.
    double hd = std::fmod(sane(player.heading / kDeg, 1.0e9) + 720.0, 360.0);
    if (hd < 0)
        hd += 360.0;
    p.line(80, 31, 240, 31, kGreen);
    p.line(160, 31, 160, 34, kGreen);
    // Starts on the ten at or below 30 degrees left of the heading, so t may be negative: heading
    // 5 starts at -30. The tape's half width of 80 units holds only about 28 degrees, so outer
    // ticks are dropped by the range check.
    for (int64_t t = static_cast<int64_t>(std::floor((hd - 30) / 10)) * 10; t <= hd + 30; t += 10) {
        const double x = 160 + 2.844 * (static_cast<double>(t) - hd);
        if (x < 80 || x > 240)
            continue;
        const bool major = t % 20 == 0;
        p.line(x, major ? 28 : 29, x, 31, kGreen);
        if (major) {
            // The angle is wrapped for display only: the tick at -20 is labelled 340 but keeps its
            // place left of 0.
            const std::string label = trimLead(fillTemplate("###", ((t % 360) + 360) % 360));
            p.text(x, 22, label, kGreen, Anchor::Centre);
        }
    }
    // Drawn after the ticks so that it clears a label passing beneath it.
    p.box(152, 20, 168, 28, kGreen);
    // The modulo comes after rounding, so 359.6 becomes 360, then 0, and reads "N".
    const int64_t r = std::lround(hd) % 360;
    std::string heading;
    switch (r) {
        case 0:
            heading = "N";
            break;
        case 90:
            heading = "E";
            break;
        case 180:
            heading = "S";
            break;
        case 270:
            heading = "W";
            break;
        default:
            heading = trimLead(fillTemplate("###", r));
    }
    p.text(160, 24 - p.lineHeight / 2, heading, kGreen, Anchor::Centre);

    if (const sim::Waypoint* wp = currentWaypoint(w, player)) {
        const double dx = sim::wrapDelta(wp->x, player.x), dz = sim::wrapDelta(wp->z, player.z);
        const double b = std::atan2(dx, dz) / kDeg;
        // The remainder picks the shorter turn, within ±180: bearing 10 at heading 350 gives 20,
        // not -340.
        const double rel = std::remainder(b - hd, 360.0);
        const double x = 160 + 2.844 * rel;
        // On the tape the waypoint is a caret below its bearing; beyond either end an arrowhead
        // shows which way to turn.
        if (x >= 80 && x <= 240) {
            p.line(x, 32, x + 4, 36, kGreen);
            p.line(x, 32, x - 4, 36, kGreen);
        } else if (x < 80) {
            p.line(78, 32, 75, 35, kGreen);
            p.line(78, 38, 75, 35, kGreen);
        } else {
            p.line(242, 32, 245, 35, kGreen);
            p.line(242, 38, 245, 35, kGreen);
        }
    }
}

// Draws a tape of 0.5 layout units per knot, so its 80 units span 80 knots either way. v must be
// finite and within int range, which drawHud ensures with sane().
void drawSpeedTape(Painter& p, double v) {
    const OnSide left(p, HudSide::Left);
    p.line(54, 80, 54, 160, kGreen);
    p.line(54, 120, 57, 120, kGreen);
    // The cast truncates, so 253 gives 25 tens and a first tick of 170. That lies just below the
    // visible span, at y = 161.5, and the range check drops it.
    const int64_t first = -80 - 10 * static_cast<int64_t>(v / -10.0);
    for (int64_t t = first; t <= v + 80; t += 10) {
        if (t < 0)
            continue;
        const double y = 120 - 0.5 * (static_cast<double>(t) - v);
        if (y < 80 || y > 160)
            continue;
        p.line(54, y, 51, y, kGreen);
        // Labels appear every 50 knots and are given in tens: 250 is written as 25.
        if (t % 50 == 0)
            p.text(49, y - p.lineHeight / 2, format("%lld", static_cast<long long>(t / 10)), kGreen,
                   Anchor::Right);
    }
    p.box(27, 116, 51, 124, kGreen);
    // From 610 upwards the figure changes to a Mach number with 610 as Mach 1, so 732 reads
    // "M1.20".
    const std::string speed =
        v < 610 ? format("%d", static_cast<int>(v)) : format("M%.2f", v / 610);
    p.text(39, 120 - p.lineHeight / 2, speed, kGreen, Anchor::Centre);
}

// Works like the speed tape at 0.05 layout units per unit of altitude, giving 800 either way.
// Labels come every 500 and are in thousands, so 2500 reads "2.5".
void drawAltitudeTape(Painter& p, double altitude, double aboveGround) {
    const OnSide right(p, HudSide::Right);
    p.line(266, 80, 266, 160, kGreen);
    p.line(266, 120, 263, 120, kGreen);
    const int64_t first = -800 - 100 * static_cast<int64_t>(altitude / -100.0);
    for (int64_t t = first; t <= altitude + 800; t += 100) {
        if (t < 0)
            continue;
        const double y = 120 - 0.05 * (static_cast<double>(t) - altitude);
        if (y < 80 || y > 160)
            continue;
        p.line(266, y, 269, y, kGreen);
        if (t % 500 == 0)
            p.text(272, y - p.lineHeight / 2, format("%.1f", static_cast<double>(t) / 1000.0),
                   kGreen);
    }
    // Marks where the ground lies on the same scale: 600 above ground puts it at y = 150, and
    // above 800 it falls off the tape and is not drawn.
    const double g = 120 + 0.05 * aboveGround;
    if (g >= 80 && g <= 160) {
        p.line(266, g, 264, g + 2, kGreen);
        p.line(266, g, 264, g - 2, kGreen);
    }
    p.box(269, 116, 291, 124, kGreen);
    p.text(280, 120 - p.lineHeight / 2, format("%d", static_cast<int>(altitude)), kGreen,
           Anchor::Centre);
}

// Crossed bars show the deviation at 22.4 layout units per degree, stopping at 2.5 degrees, with
// marks at one and two. Being right of the centre line gives a negative localiser angle and moves
// the upright bar left; being above the glide slope moves the level bar down. The bars thus show
// where to steer.
void drawIls(Painter& p, const IlsSolution& ils) {
    const double s = p.s();
    const double dl = std::clamp(ils.localiserDeg, -2.5, 2.5);
    const double dg = std::clamp(ils.glideSlopeDeg, -2.5, 2.5);
    const double cx = p.width / 2, cy = p.height / 2;
    const double step = 22.4 * s;
    p.pixelLine(cx + dl * step, cy - 45 * s, cx + dl * step, cy + 45 * s, kGreen);
    p.pixelLine(cx - 45 * s, cy + dg * step, cx + 45 * s, cy + dg * step, kGreen);
    for (int i : {-2, -1, 1, 2}) {
        p.pixelLine(cx + step * i, cy - 3 * s, cx + step * i, cy + 3 * s, kGreen);
        p.pixelLine(cx - 3 * s, cy + step * i, cx + 3 * s, cy + step * i, kGreen);
    }
    p.text(112, 152, format("ILS %04.1f", sane(ils.distanceNm)), kGreen);
}

void drawSight(Painter& p, const sim::World& w) {
    const double s = p.s();
    const double cx = p.width / 2, cy = p.height / 2;
    switch (w.human.selectedWeapon) {
        case 0: {
            // Without a usable lead the gun sight is offset by the turn rates alone; the lead's
            // angles to the camera axes replace this when the aim point is in front.
            double ax = w.human.flight.yawRate * -23.5 * kLegacyAngle;
            double ay = w.human.flight.pitchRate * -23.5 * kLegacyAngle;
            if (const std::optional<V3> lead = gunLead(w)) {
                const double depth = sim::dot(*lead, p.forward);
                if (depth > 1e-6) {
                    ax = std::atan2(sim::dot(*lead, p.right), depth);
                    ay = std::atan2(sim::dot(*lead, p.up), depth);
                }
            }
            // Limits the angles to ±0.6 radians, where the tangent is still moderate, and turns
            // non-finite ones into 0.
            ax = std::clamp(sane(ax), -0.6, 0.6);
            ay = std::clamp(sane(ay), -0.6, 0.6);
            const double x = cx + std::tan(ax) * p.focal, y = cy - std::tan(ay) * p.focal;
            p.circle(x, y, 6 * s, kGreen);
            p.canvas.setPixel(static_cast<int>(x), static_cast<int>(y), kGreen);
            p.pixelLine(x - 7 * s, y, x - 6 * s, y, kGreen);
            p.pixelLine(x + 7.5 * s, y, x + 6 * s, y, kGreen);
            p.pixelLine(x, y - 6 * s, x, y - 7 * s, kGreen);
            p.pixelLine(x, y + 6 * s, x, y + 7.5 * s, kGreen);
            break;
        }
        case 1:
        case 2: {
            p.circle(cx, cy, (w.human.selectedWeapon == 1 ? 28 : 20) * s, kGreen);
            // The diamond follows the seeker from lock state 1 on and turns red at 2.
            if (w.human.lockState >= 1) {
                const uint32_t c = w.human.lockState == 2 ? kRed : kGreen;
                // 1.5 radians is just under a quarter turn, beyond which the tangent would change
                // sign and throw the diamond to the opposite side.
                const double x =
                    cx + std::tan(std::clamp(sane(w.human.seekerAzimuth), -1.5, 1.5)) * p.focal;
                const double y =
                    cy - std::tan(std::clamp(sane(w.human.seekerElevation), -1.5, 1.5)) * p.focal;
                const double d = 8 * s;
                p.pixelLine(x, y - d, x + d, y, c);
                p.pixelLine(x + d, y, x, y + d, c);
                p.pixelLine(x, y + d, x - d, y, c);
                p.pixelLine(x - d, y, x, y - d, c);
            }
            break;
        }
        default:
            break;
    }
}

// Boxes the live target when it projects inside the window; otherwise a small circle near the
// window's edge shows its direction. The ring at the centre is drawn with or without a target.
void drawTargetMarker(Painter& p, const sim::World& w, const sim::Unit& player) {
    const double s = p.s();
    const uint32_t c = w.human.lockState == 2 ? kRed : kGreen;
    if (const sim::Unit* t = liveTarget(w)) {
        const V3 rel = wrappedOffset(unitPosition(player), unitPosition(*t));
        double x, y;
        if (p.project(rel, x, y) && x >= 0 && x < p.width && y >= 0 && y < p.height) {
            const double d = 6 * s;
            p.pixelLine(x - d, y - d, x + d, y - d, c);
            p.pixelLine(x + d, y - d, x + d, y + d, c);
            p.pixelLine(x + d, y + d, x - d, y + d, c);
            p.pixelLine(x - d, y + d, x - d, y - d, c);
        } else {
            // Uses the sideways and upward parts without dividing by depth, so the direction also
            // holds for a target behind the camera.
            const double a = sim::dot(rel, p.right), b = -sim::dot(rel, p.up);
            // The scale that puts the circle on a rectangle slightly inside the window. In a
            // 640×480 window at scale 2 the half width is 310, so a = 620 and b = 0 give m = 2 and
            // a circle 310 pixels right of the centre.
            const double m = std::max(std::fabs(b) / (p.height / 2 - 7 * s),
                                      std::fabs(a) / (p.width / 2 - 5 * s));
            // A target exactly ahead or behind has no sideways direction, and dividing by m would
            // fail.
            if (m > 1e-6)
                p.circle(p.width / 2 + a / m, p.height / 2 + b / m, 4 * s, c);
        }
    }
    p.circle(p.width / 2, p.height / 2, 3 * s, c);
}

void drawLeftBlock(Painter& p, const sim::World& w, const sim::Unit& player) {
    const OnSide left(p, HudSide::Left);
    const sim::PlayerFlight& f = w.human.flight;
    const int thr = f.throttleCommand;
    p.text(
        50, 172,
        thr >= 110 ? std::string("THR: BURN") : "THR: " + trimLead(fillTemplate("###", thr)) + "%",
        kGreen);
    const double g = sane(f.gLoad, 1.0e6);
    // The sign is printed apart from the zero-padded size, so the column stays put: 1 reads
    // "+01.0G" and -0.5 reads "-00.5G".
    p.text(50, 180, format("%c%04.1fG", g < 0 ? '-' : '+', std::fabs(g)), kGreen);
    p.text(50, 188,
           fillTemplate(imageText(w, hud_texts::kFuelTemplate), static_cast<int64_t>(sane(f.fuel))),
           kGreen);
    p.text(50, 196,
           format("AIRFRAME: %d%%", airframePercent(player.hitPoints, player.maxHitPoints)),
           kGreen);
    // Names the countermeasure for live missiles aimed at the player: guidance 1 calls for flares,
    // and anything else, including a weapon index outside the table, for chaff. Both words can
    // show together.
    bool chaff = false, flare = false;
    for (const sim::Missile& m : w.missiles) {
        if (m.dead || m.target != w.playerIndex)
            continue;
        const bool heat = m.weapon >= 0 &&
                          static_cast<size_t>(m.weapon) < w.mission.weaponTypes.size() &&
                          w.mission.weaponTypes[static_cast<size_t>(m.weapon)].guidance == 1;
        (heat ? flare : chaff) = true;
    }
    if (chaff)
        p.text(50, 204, "CHAFF", kRed);
    if (flare)
        p.text(76, 204, "FLARE", kRed);
}

void drawWaypointBlock(Painter& p, const sim::World& w, const sim::Unit& player) {
    const sim::Waypoint* wp = currentWaypoint(w, player);
    if (!wp)
        return;
    const OnSide left(p, HudSide::Left);
    p.text(50, 46,
           fillTemplate(imageText(w, hud_texts::kWaypointTemplate),
                        static_cast<int64_t>(w.human.flight.routePoint) + 1),
           kGreen);
    std::string order = "FOLLOW ROUTE";
    // The waypoint's parameter is matched against unit ids, not used as an index; if no unit has
    // that id the text stays "FOLLOW ROUTE".
    if (wp->type == 3) {
        for (const sim::Unit& u : w.units)
            if (u.id == wp->parameter) {
                order = "ATTACK " + upperAscii(u.name);
                break;
            }
    } else if (wp->type == 2 || wp->type == 4) {
        order = "ATTACK FLT GROUP";
    }
    p.text(50, 54, order, kGreen);
    // Horizontal distance only, the short way round the map; 1900 world units read "RANGE: 05.00".
    const double dist =
        std::hypot(sim::wrapDelta(wp->x, player.x), sim::wrapDelta(wp->z, player.z));
    p.text(50, 62, format("RANGE: %05.2f", sane(dist / 380.0)), kGreen);
}

void drawTargetBlock(Painter& p, const sim::World& w, const sim::Unit& player) {
    const sim::Unit* t = liveTarget(w);
    if (!t)
        return;
    const OnSide right(p, HudSide::Right);
    // An aircraft standing on the ground gets the same heading text as a ground target.
    const bool airborne = t->category == sim::kCategoryAircraft && !t->onGround;
    p.text(274, 172,
           imagePointedText(
               w, airborne ? hud_texts::kAirTargetPointer : hud_texts::kOtherTargetPointer),
           kGreen, Anchor::Right);
    p.text(274, 180, upperAscii(t->name), kGreen, Anchor::Right);
    const V3 rel = wrappedOffset(unitPosition(player), unitPosition(*t));
    // The offset one time unit later if both keep their velocity. The drop in distance is the
    // closing speed: flying at 1 towards a still target 1000 ahead gives 999, so VC reads 378. An
    // opening target reads negative.
    const V3 next = rel + direction(t->heading, t->pitch) * t->speed - w.human.flight.velocity;
    const double now = sim::length(rel);
    const double vc = (now - sim::length(next)) * kKnots;
    p.text(274, 188, format("VC: %5d", static_cast<int>(sane(vc))), kGreen, Anchor::Right);
    p.text(274, 196, format("RANGE: %05.2f", sane(now / 380.0)), kGreen, Anchor::Right);
    p.text(274, 204, format("AIRFRAME: %d%%", airframePercent(t->hitPoints, t->maxHitPoints)),
           kGreen, Anchor::Right);
}

void drawBottomRow(Painter& p, const sim::World& w) {
    const sim::PlayerFlight& f = w.human.flight;
    // The bounds protect both the ammo array and the table of text pointers, whose entries are 4
    // bytes apart.
    if (w.human.selectedWeapon >= 0 && w.human.selectedWeapon < 4) {
        const auto weapon = static_cast<uint32_t>(w.human.selectedWeapon);
        p.text(160, 196,
               fillTemplate(imagePointedText(w, hud_texts::kWeaponTemplatePointers + 4 * weapon),
                            w.human.ammo[weapon]),
               kGreen, Anchor::Centre);
    }
    // Gear and flaps follow the commanded state and show at once, while the brake follows the
    // actual position and stays lit until it is fully in.
    if (!f.gearUpCommand)
        p.text(121, 204, "GEAR", kGreen, Anchor::Centre);
    if (f.flapsDownCommand)
        p.text(147, 204, "FLAPS", kGreen, Anchor::Centre);
    if (f.airBrakePosition != 0)
        p.text(173, 204, "BRAKE", kGreen, Anchor::Centre);
    if (w.human.radarOn)
        p.text(199, 204, "RADAR", kGreen, Anchor::Centre);
    // Bit 4 of the step counter makes the warning blink, 16 steps on and 16 off, so it stands
    // still when the steps do.
    if (f.stallWarning != 0 && (w.stepCount & 16) != 0)
        p.text(160, 80, f.stallWarning == 2 ? "--STALL--" : "STALL WARNING", kRed, Anchor::Centre);
}

// Lists the goals in four sections down the left side. The title says completed only when there
// are required primary goals, all are done and no failure goal has been met.
void drawGoalsPanel(Painter& p, const sim::World& w) {
    const double u = p.lineHeight + 2;
    const bool allPrimary =
        w.counters.goalsRequired[0] > 0 && w.counters.goalsDone[0] >= w.counters.goalsRequired[0];
    p.text(160, 12,
           allPrimary && w.counters.goalsDone[3] == 0 ? "MISSION COMPLETED" : "MISSION GOALS",
           kGreen, Anchor::Centre);
    static constexpr std::array<const char*, 4> kHeaders = {
        "PRIMARY GOALS", "SECONDARY GOALS", "BONUS GOALS", "IMMEDIATE MISSION FAILURES"};
    const OnSide left(p, HudSide::Left);
    double y = 12 + 2 * u;
    for (int section = 0; section < 4; ++section) {
        p.text(10, y, kHeaders[static_cast<size_t>(section)], kCyan);
        double lineY = y + 12;
        for (const sim::Goal& g : w.mission.goals) {
            // Only goals with action 3 are listed, and a section number out of range goes to the
            // nearest one: -2 to primary, 7 to failures.
            if (g.action != 3 || std::clamp(g.actionParam, 0, 3) != section)
                continue;
            std::string line = goalLineText(w, g, section);
            uint32_t colour = kGreen;
            // In the last section a met goal is a failure, so it turns red instead of yellow.
            if (g.done) {
                line += section == 3 ? " - OCCURED -" : " - COMPLETED -";
                colour = section == 3 ? kRed : kYellow;
            }
            p.text(10, lineY, line, colour);
            lineY += u;
        }
        // The next header follows the last line directly; an empty section still takes the 12
        // units of its own header.
        y = lineY;
    }
}

// Draws what does not depend on the cockpit view: mission result, goals panel and messages. A
// failed mission or dead player takes precedence over a win.
void drawTail(Painter& p, const sim::World& w, const HudInputs& in, bool dead) {
    {
        // The inner block ends this scope early, so the goals panel and the centred messages start
        // from the normal side.
        const OnSide left(p, HudSide::Left);
        if (w.counters.goalsDone[3] >= 1 || dead)
            p.text(10, 6, imageText(w, hud_texts::kMissionFailed), kRed);
        else if (w.counters.goalsRequired[0] >= 1 &&
                 w.counters.goalsDone[0] >= w.counters.goalsRequired[0])
            p.text(10, 6, imageText(w, hud_texts::kMissionWon), kCyan);
    }
    if (in.goalsPanel && !dead)
        drawGoalsPanel(p, w);
    const std::vector<std::string> lines = hudMessageLines(w.notices, w.missionTime, in.paused);
    double y = 213;
    for (const std::string& line : lines) {
        p.text(160, y, line, kCyan, Anchor::Centre);
        y += 8;
    }
}

}  // namespace

// Collects the nodes of type 1 from the taxi networks. Their parameter counts 512 to a full turn,
// so 128 becomes a heading of a quarter turn.
std::vector<HudRunway> missionRunways(const sim::World& world) {
    std::vector<HudRunway> out;
    for (const auto& network : world.mission.taxiNetworks)
        for (const sim::TaxiNode& n : network)
            if (n.type == 1)
                out.push_back({n.x, n.z, n.parameter * (2.0 * kPi / 512.0)});
    return out;
}

// Finds the nearest runway in range and gives the player's deviation from its approach. Returns
// nothing when the player is dead, on the ground, too far off, past the threshold or too far to
// the side.
std::optional<IlsSolution> ilsSolution(const sim::World& world,
                                       const std::vector<HudRunway>& runways) {
    const sim::Unit* player = world.player();
    if (!player || playerDead(world) || player->onGround)
        return std::nullopt;
    const V3 pos = unitPosition(*player);
    const HudRunway* best = nullptr;
    // 4560 world units are 12 in the units of distanceNm (380 each). The distance includes height,
    // and of equally near runways the last one wins.
    double bestDist = 4560.0;
    double bestGround = 0;
    for (const HudRunway& r : runways) {
        const double ground = world.groundHeight(r.x, r.z);
        const double d = sim::length(wrappedOffset({r.x, ground, r.z}, pos));
        if (d <= bestDist) {
            best = &r;
            bestDist = d;
            bestGround = ground;
        }
    }
    if (!best)
        return std::nullopt;
    double dirX = std::sin(best->heading), dirZ = std::cos(best->heading);
    // A runway can be approached from both ends, so its direction is reversed if it points against
    // the player's flight.
    if (dirX * world.human.flight.forward.x + dirZ * world.human.flight.forward.z < 0) {
        dirX = -dirX;
        dirZ = -dirZ;
    }
    const double rx = sim::wrapDelta(pos.x, best->x), rz = sim::wrapDelta(pos.z, best->z);
    const double along = rx * dirX + rz * dirZ;
    // Along is negative before the runway point; guidance ends 20 units short of it.
    if (along > -20)
        return std::nullopt;
    const double d = -along;
    const double cross = rx * dirZ - rz * dirX;  // positive right of the centre line
    const double t = std::atan2(cross, d);
    // The limit is 35 degrees either side of the centre line; the negated form also rejects NaN.
    if (!(std::fabs(t) < 0.6108652381980153))
        return std::nullopt;
    IlsSolution s;
    s.distanceNm = d / 380.0;
    // The sign is turned, so right of the line is negative: 100 to the right at 1900 out gives
    // about -3.01. The glide slope is measured from 3 degrees, so 100 above the ground at 1900
    // gives about +0.01.
    s.localiserDeg = -t / kDeg;
    s.glideSlopeDeg = (std::atan2(pos.y - bestGround, d) - 3.0 * kDeg) / kDeg;
    double hdg = std::atan2(dirX, dirZ) / kDeg;
    if (hdg < 0)
        hdg += 360.0;
    s.runwayHeadingDeg = hdg;
    return s;
}

// Offset from the player to the point where a shot covering 4 world units per time unit would meet
// the target, if the target flies straight on. The player's own velocity is not included.
std::optional<V3> gunLead(const sim::World& world) {
    const sim::Unit* player = world.player();
    const sim::Unit* target = liveTarget(world);
    if (!player || !target)
        return std::nullopt;
    const V3 d = wrappedOffset(unitPosition(*player), unitPosition(*target));
    const V3 v = direction(target->heading, target->pitch) * target->speed;
    // Flight time of a shot to where the target will be after t. The wanted time is one where the
    // result equals t.
    auto estimate = [&](double t) { return sim::length(d + v * t) / 4.0; };
    const double t0 = std::floor(sane(sim::length(d) / 4.0));
    double best = estimate(t0);
    double bestError = std::fabs(best - t0);
    if (bestError >= 1) {
        // Steps back from the time to the present position, at most 12 units, and keeps the
        // closest match. For a target 400 ahead approaching at 0.1, t0 = 100 gives 97.5, an error
        // of 2.5; t = 98 gives 97.55, within 1, and the search stops.
        for (int back = 1; back <= 12; ++back) {
            const double t = t0 - back;
            const double e = estimate(t);
            const double error = std::fabs(e - t);
            if (error < bestError) {
                best = e;
                bestError = error;
            }
            if (error < 1)
                break;
        }
    }
    const V3 lead = d + v * best;
    // A lead of no length has no direction to aim along; NaN fails this test too.
    if (!(sim::length(lead) > 1e-9))
        return std::nullopt;
    return lead;
}

// Names what a goal is about. Kinds other than 0, 2 and 3 are looked up as a unit id, giving the
// unit's name, group and wing position counted from 1, or "?" if no unit matches.
std::string goalSubjectText(const sim::World& world, const sim::Goal& goal) {
    switch (goal.subjectKind) {
        case 0:
            return "FLIGHT GROUP " + tableName(kFlightCallSigns, goal.subject);
        case 2: {
            const char* fraction = goal.actionArg == 1   ? "25% OF "
                                   : goal.actionArg == 2 ? "50% OF "
                                                         : "";
            return fraction + std::string("GROUND TARGET GROUP ") +
                   tableName(kGroundGroupNames, goal.subject);
        }
        case 3:
            return "VTR GROUP STORM";
        default:
            break;
    }
    for (const sim::Unit& u : world.units) {
        if (u.id != goal.subject)
            continue;
        // Aircraft and other units number their groups separately, so the category decides which
        // table applies.
        const std::string group = u.category != sim::kCategoryAircraft
                                      ? tableName(kGroundGroupNames, u.group)
                                      : tableName(kFlightCallSigns, u.group);
        return u.name + " " + group + " " + std::to_string(static_cast<int64_t>(u.wingSlot) + 1);
    }
    return "?";
}

// Adds the requirement to the subject. In section 3 the wording is fixed whatever the condition;
// elsewhere a condition outside 0..3 leaves the subject without a verb.
std::string goalLineText(const sim::World& world, const sim::Goal& goal, int section) {
    std::string line = goalSubjectText(world, goal);
    if (section == 3)
        return line + " IS DESTROYED";
    static constexpr std::array<const char*, 4> kVerbs = {" MUST BE DESTROYED", " MUST GET AIRBORN",
                                                          " MUST REACH ITS DESTINATION",
                                                          " MUST HAVE BEEN SIGHTED"};
    // Kind 3 takes the destination wording without regard to its condition.
    if (goal.subjectKind == 3)
        line += kVerbs[2];
    else if (goal.condition >= 0 && goal.condition <= 3)
        line += kVerbs[static_cast<size_t>(goal.condition)];
    return line;
}

// Draws the whole HUD for one frame. The canvas has to be begun first, since the layout and the
// Painter take their size from it, and the font is chosen from the resulting scale.
void drawHud(Canvas2D& canvas, const sim::World& world, const HudInputs& in) {
    canvas.begin(in.width, in.height);
    canvas.brightness = in.brightness;
    Painter p{canvas, HudLayout::forWindow(canvas.width(), canvas.height(), in.wide)};
    p.width = canvas.width();
    p.height = canvas.height();
    const HudFontChoice choice = chooseHudFont(p.s());
    p.font = choice.small640 ? in.small640 : in.small320;
    p.pixelSize = choice.pixelSize;
    // The glyph height in window pixels is divided by the scale to give layout units: height 8 at
    // pixel size 2 and scale 2 gives 8.
    if (p.font && p.s() > 0)
        p.lineHeight = p.font->height * p.pixelSize / p.s();
    // Tied to the scale so that projected elements keep their proportion to the fixed layout at
    // other window sizes.
    p.focal = 256.0 * p.s();

    const sim::Unit* player = world.player();
    const bool dead = playerDead(world);
    // A zero vector asks for the player's own axes. Both are replaced together, as mixing one from
    // each source could give axes that are not at right angles.
    const bool ownAxes = sim::length(in.cameraForward) == 0 || sim::length(in.cameraUp) == 0;
    p.forward = sim::normalize(ownAxes ? world.human.flight.forward : in.cameraForward);
    p.up = sim::normalize(ownAxes ? world.human.flight.up : in.cameraUp);
    // Follows the normalising above so that it has unit length too; up × forward points right
    // here, as +y × +z gives +x.
    p.right = sim::cross(p.up, p.forward);

    if (in.viewNoticeExpiry > in.cameraClock) {
        const OnSide right(p, HudSide::Right);
        p.text(220, 10, in.viewNotice, kRed, Anchor::Left, true);
    }

    // The flight symbols need camera mode 1 or 2 and a living player, whereas the notices above
    // and drawTail below appear in other modes as well.
    bool symbology = !dead && (in.cameraMode == 1 || in.cameraMode == 2);
    if (world.human.flight.autopilotMode != 0 && !dead) {
        const OnSide left(p, HudSide::Left);
        p.text(20, 220, world.human.flight.autopilotMode == 1 ? "AUTO LEVELING" : "AUTO PILOT",
               kRed, Anchor::Left, true);
    }

    if (symbology && player) {
        drawPitchLadder(p, *player);
        drawHeadingTape(p, world, *player);
        const double knots = sane(sim::length(world.human.flight.velocity) * kKnots);
        drawSpeedTape(p, knots);
        const double altitude = sane(player->y * 16.0);
        // Height above ground uses the same factor of 16 as the altitude, so the tape can show
        // both on one scale.
        const double aboveGround =
            sane((player->y - world.groundHeight(player->x, player->z)) * 16.0);
        drawAltitudeTape(p, altitude, aboveGround);
        if (world.human.flight.gearPosition < 64) {
            // The runway list is gathered from the mission on each such frame unless the caller
            // supplies one.
            const std::vector<HudRunway> own =
                in.runways ? std::vector<HudRunway>{} : missionRunways(world);
            if (const auto ils = ilsSolution(world, in.runways ? *in.runways : own))
                drawIls(p, *ils);
        }
        drawSight(p, world);
        drawTargetMarker(p, world, *player);
        drawLeftBlock(p, world, *player);
        drawWaypointBlock(p, world, *player);
        drawTargetBlock(p, world, *player);
        drawBottomRow(p, world);
    }

    drawTail(p, world, in, dead);
    // Without GL functions the finished picture simply stays in the canvas.
    if (in.gl)
        canvas.present(*in.gl);
}

}  // namespace vtr

/*
 * Draws a jet over a disc of sky by testing points against shapes, and packs finished PNG pictures
 * into a Windows icon container. drawIcon takes a grid of samples in each pixel, drops those
 * outside the disc and turns those within the ring back into the jet's upright unit square, where
 * the shape tests choose a colour. The samples on the disc give the pixel its colour, and their
 * share of the grid gives its alpha. icoFile does no drawing: its caller encodes the pixels as PNG
 * in between.
 */
#include "icons/icon_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vtricons {

namespace {

struct Point {
    double x, y;
};
struct Colour {
    double r, g, b;
};

// The jet seen from above, nose up, in a unit square (y grows downwards); the left half is the
// mirror of this right half.
constexpr std::array<Point, 11> kRightHalf = {{{0.500, 0.080},
                                               {0.535, 0.190},
                                               {0.548, 0.350},
                                               {0.840, 0.620},
                                               {0.840, 0.680},
                                               {0.552, 0.620},
                                               {0.552, 0.760},
                                               {0.680, 0.850},
                                               {0.680, 0.890},
                                               {0.530, 0.860},
                                               {0.500, 0.860}}};

// Walks down the right side from nose to tail, then back up the mirrored left side, so the 20
// points form one closed loop in order. The point (0.840, 0.620), for example, returns as (0.160,
// 0.620).
std::vector<Point> jetOutline() {
    std::vector<Point> outline(kRightHalf.begin(), kRightHalf.end());
    for (size_t i = kRightHalf.size() - 1; i-- > 1;)  // the nose and tail centre once each
        outline.push_back({1.0 - kRightHalf[i].x, kRightHalf[i].y});
    return outline;
}

// Even-odd test: each edge crossed by a ray from p towards larger x flips the result.
bool inside(const std::vector<Point>& polygon, Point p) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        // The first comparison is true only when the edge's ends lie on different sides of p.y. It
        // therefore skips horizontal edges, which would divide by zero, and counts a shared corner
        // consistently.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

bool inFlame(Point p) {
    // A narrow triangle behind the tail.
    if (p.y < 0.860 || p.y > 0.985)
        return false;
    // The half width shrinks from 0.028 at y = 0.860 to zero at 0.985; halfway, at 0.9225, it is
    // 0.014.
    const double half = 0.028 * (0.985 - p.y) / 0.125;
    return std::abs(p.x - 0.5) <= half;
}

bool inCanopy(Point p) {
    const double dx = (p.x - 0.5) / 0.020, dy = (p.y - 0.245) / 0.065;
    return dx * dx + dy * dy <= 1.0;
}

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Colour kSkyTop{0.40, 0.69, 0.95}, kSkyLow{0.10, 0.27, 0.55};
constexpr Colour kRing{0.05, 0.12, 0.24};
constexpr Colour kJetLit{0.93, 0.95, 0.97}, kJetShade{0.66, 0.72, 0.79};
constexpr Colour kCanopy{0.07, 0.16, 0.30}, kFlame{1.00, 0.62, 0.18};

}  // namespace

std::vector<uint8_t> drawIcon(int size) {
    const std::vector<Point> jet = jetOutline();
    const double radius = 0.48;
    // The ring stays at least a pixel wide at the smallest sizes.
    const double ring = std::max(0.035, 1.1 / size);
    // The jet is turned 45 degrees clockwise (climbing to the upper right) and made smaller to
    // fit the disc: each sample is turned back into the jet's own square.
    const double scale = 0.80, angle = -std::numbers::pi / 4.0;
    const double c = std::cos(angle), s = std::sin(angle);
    // Small pictures get 64 samples a pixel instead of 16, as each of their pixels covers more of
    // the shapes.
    const int samples = size <= 32 ? 8 : 4;

    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Colour sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = (px + (sx + 0.5) / samples) / size;
                    const double y = (py + (sy + 0.5) / samples) / size;
                    const double dx = x - 0.5, dy = y - 0.5;
                    const double distance = std::sqrt(dx * dx + dy * dy);
                    if (distance > radius)
                        continue;
                    Colour colour;
                    if (distance > radius - ring) {
                        colour = kRing;
                    } else {
                        // The shade follows the picture's y, not the turned point, so the sky
                        // stays level behind the tilted jet. The clamp is needed because mix would
                        // run past its end colours.
                        colour = mix(kSkyTop, kSkyLow, std::clamp(y * 1.1 - 0.05, 0.0, 1.0));
                        // For a sample up and to the right, dx = 0.2 and dy = -0.2, this gives
                        // about (0.5, 0.146), just behind the nose.
                        const Point local{0.5 + (c * dx - s * dy) / scale,
                                          0.5 + (s * dx + c * dy) / scale};
                        if (inside(jet, local)) {
                            colour = inCanopy(local) ? kCanopy
                                     : local.x > 0.5 ? kJetShade
                                                     : kJetLit;
                        } else if (inFlame(local)) {
                            colour = kFlame;
                        }
                    }
                    sum.r += colour.r;
                    sum.g += colour.g;
                    sum.b += colour.b;
                    ++covered;
                }
            }
            uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
            // Leaving here also keeps channel from dividing by zero.
            if (covered == 0)
                continue;  // fully transparent black
            // Divides by the covered samples, not the whole grid, so edge pixels keep their full
            // colour and only alpha fades: 4 of 16 samples give alpha 64.
            auto channel = [covered](double v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v / covered, 0.0, 1.0) * 255));
            };
            out[0] = channel(sum.r);
            out[1] = channel(sum.g);
            out[2] = channel(sum.b);
            out[3] = static_cast<uint8_t>(std::lround(255.0 * covered / (samples * samples)));
        }
    }
    return rgba;
}

std::vector<uint8_t> icoFile(std::span<const IcoEntry> entries) {
    std::vector<uint8_t> out;
    auto put16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&put16](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);  // reserved
    put16(1);  // an icon
    put16(static_cast<uint32_t>(entries.size()));
    // Picture data starts after the 6-byte header and one 16-byte record per entry, so at byte 102
    // for six entries. The last loop must append the pictures in the same order, or these offsets
    // point at the wrong ones.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (const IcoEntry& e : entries) {
        out.push_back(static_cast<uint8_t>(e.size >= 256 ? 0 : e.size));  // 0 stands for 256
        out.push_back(static_cast<uint8_t>(e.size >= 256 ? 0 : e.size));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(1);   // planes
        put16(32);  // bits per pixel
        put32(static_cast<uint32_t>(e.png.size()));
        put32(offset);
        offset += static_cast<uint32_t>(e.png.size());
    }
    for (const IcoEntry& e : entries)
        out.insert(out.end(), e.png.begin(), e.png.end());
    return out;
}

}  // namespace vtricons

/*
 * Renders ten short films in memory and can save them to a folder. The jet is first turned into a
 * flat list of coloured triangles, which the intro and the two endings pose, light and project
 * through a camera frame by frame. Every film hands makeVideo a look, a finished sound track and a
 * scene callback. makeVideo writes the palette first, then alternates a second of sound with the
 * frames of that second. Colours are palette indices throughout, so the ramps and the cube set up
 * by videoPalette must agree with what cube and drawBackdrop compute.
 */
#include "demodata/demo_videos.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "data/file_bytes.h"
#include "datakit/kdv_writer.h"
#include "demodata/demo_models.h"
#include "demodata/demo_paint.h"

namespace demodata {

namespace {

// Pictures are 320×240, scaled up by the player; the palette is 1..31 a sky ramp, 32..39 a
// ground ramp and 40..255 a 6×6×6 colour cube for the models, the medals and the text. Index 0
// (which a frame can never write) is left out.
constexpr int kW = 320;
constexpr int kH = 240;
// The three ranges must meet without overlapping: 1 + 31 = 32, 32 + 8 = 40, and 40 + 216 cube
// entries end exactly at 255, the last index a byte can hold.
constexpr int kSkyFirst = 1, kSkyCount = 31;
constexpr int kGroundFirst = 32, kGroundCount = 8;
constexpr int kCubeFirst = 40;
constexpr double kPi = 3.14159265358979323846;

// Rounds a channel to the nearest of six levels 51 apart: 100 gives (500 + 127) / 255 = 2, which
// shows as 102. White gives 40 + 5 * 43 = 255, so the index always fits the byte.
uint8_t cube(Rgb c) {
    const auto level = [](uint8_t v) { return (v * 5 + 127) / 255; };
    return static_cast<uint8_t>(kCubeFirst + level(c.r) * 36 + level(c.g) * 6 + level(c.b));
}

// The end colours of the two ramps. The sky runs from the top of the picture to the horizon, the
// ground from the horizon (far) down to the bottom edge (near).
struct Look {
    Rgb skyTop, skyHorizon, groundNear, groundFar;
};

// The 1×1 picture serves only as a palette builder, so its pixels are never used. The order r * 36
// + g * 6 + b must match the one in cube.
datakit::KdvPalette videoPalette(const Look& look) {
    Picture p(1, 1);
    p.setRamp(kSkyFirst, kSkyCount, look.skyTop, look.skyHorizon);
    p.setRamp(kGroundFirst, kGroundCount, look.groundFar, look.groundNear);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.setColour(kCubeFirst + r * 36 + g * 6 + b,
                            {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                             static_cast<uint8_t>(b * 51)});
    datakit::KdvPalette out{};
    std::copy(p.image().palette.begin(), p.image().palette.end(), out.begin());
    return out;
}

// Sky above the horizon row, ground bands below it.
void drawBackdrop(Picture& p, int horizon) {
    // With the horizon at row 132, row 66 gets sky index 1 + 66 * 31 / 132 = 16 and the last row
    // gets ground index 32 + 107 * 8 / 108 = 39. A horizon of kH fills the whole picture with sky.
    // Every row is painted, so this has to come before anything else in a scene.
    for (int y = 0; y < kH; ++y) {
        uint8_t c;
        if (y < horizon) {
            c = static_cast<uint8_t>(kSkyFirst +
                                     std::min(kSkyCount - 1, y * kSkyCount / std::max(horizon, 1)));
        } else {
            const int band = std::min(kGroundCount - 1,
                                      (y - horizon) * kGroundCount / std::max(kH - horizon, 1));
            c = static_cast<uint8_t>(kGroundFirst + band);
        }
        p.fillRect(0, y, kW, 1, c);
    }
}

// ---- the model, drawn flat-shaded with a depth buffer ----

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec scale(Vec a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged, which keeps NaN out of the shading when a triangle has no
// area.
Vec unit(Vec a) {
    const double n = std::sqrt(dot(a, a));
    return n > 0 ? scale(a, 1 / n) : a;
}

// One face in the model's own axes, in metres, before any pose is applied.
struct Triangle {
    Vec p[3];
    Rgb colour;
};

// The triangles of the package's fullest variant in metres (x right, y forward, z up), every
// part placed by the first mesh's child offsets; pictures are shown as a light grey.
std::vector<Triangle> modelTriangles(const datakit::ModelPackageDef& pkg) {
    std::vector<Triangle> out;
    if (pkg.variants.empty())
        return out;
    const datakit::ModelVariantDef* variant = &pkg.variants.front();
    for (const auto& v : pkg.variants) {
        // The strict comparison keeps the earliest variant when several have the same number of
        // meshes.
        if (v.meshes.size() > variant->meshes.size())
            variant = &v;
    }
    // Model coordinates are 16.16 fixed point: 65536 stands for 4.8768 metres.
    constexpr double kMetresPerFixed = 4.8768 / 65536.0;
    for (size_t k = 0; k < variant->meshes.size(); ++k) {
        const datakit::ModelMeshDef& mesh = variant->meshes[k];
        Vec offset;
        const auto& children = variant->meshes.front().childOffsets;
        // Mesh k takes entry k - 1 of the first mesh's offsets. Mesh 0, and a mesh beyond the end
        // of that list, stays at the origin.
        if (k > 0 && k - 1 < children.size()) {
            offset = {children[k - 1][0] * kMetresPerFixed, children[k - 1][1] * kMetresPerFixed,
                      children[k - 1][2] * kMetresPerFixed};
        }
        for (const datakit::ModelFaceDef& f : mesh.faces) {
            Triangle t;
            bool ok = true;
            for (int i = 0; i < 3; ++i) {
                // One bad vertex index drops the whole face, since the corners already filled in
                // are of no use alone.
                if (f.vertex[i] >= mesh.vertices.size()) {
                    ok = false;
                    break;
                }
                const auto& v = mesh.vertices[f.vertex[i]];
                t.p[i] = Vec{v.x * kMetresPerFixed, v.y * kMetresPerFixed, v.z * kMetresPerFixed} +
                         offset;
            }
            if (!ok)
                continue;
            // The grey also stays when the face's material index is out of range.
            t.colour = {168, 174, 182};
            if (f.material < mesh.materials.size() && mesh.materials[f.material].texture.empty()) {
                const auto& m = mesh.materials[f.material];
                t.colour = {m.red, m.green, m.blue};
            }
            out.push_back(t);
        }
    }
    return out;
}

// Right, up and forward are unit vectors at right angles. The focal length is in pixels: 320 on a
// 320-pixel-wide picture gives a view about 53 degrees across.
struct Camera {
    Vec eye, right, up, forward;
    double focal = 320;
};

// Looking along +y gives right = +x and up = +z. The target must not be straight above or below
// the eye: the cross product with the z axis would then be zero, and right and up with it.
Camera lookAt(Vec eye, Vec target) {
    Camera c;
    c.eye = eye;
    c.forward = unit(target - eye);
    c.right = unit(cross(c.forward, {0, 0, 1}));
    c.up = cross(c.right, c.forward);
    return c;
}

// Heading about z (0 along +y), then pitch and roll.
Vec pose(Vec p, double heading, double pitch, double roll) {
    // Roll comes first, while the nose still lies along y, so that it turns the model about its
    // own length. Positive roll lowers the right side, positive pitch raises the nose and positive
    // heading swings the nose towards +x. A heading of pi faces the model down the y axis towards
    // -y.
    const double cr = std::cos(roll), sr = std::sin(roll);
    p = {p.x * cr + p.z * sr, p.y, -p.x * sr + p.z * cr};
    const double cp = std::cos(pitch), sp = std::sin(pitch);
    p = {p.x, p.y * cp - p.z * sp, p.y * sp + p.z * cp};
    const double ch = std::cos(heading), sh = std::sin(heading);
    return {p.x * ch + p.y * sh, -p.x * sh + p.y * ch, p.z};
}

// Draws models into one picture with hidden surfaces removed. The depth buffer is filled only in
// the constructor, so each frame needs a new painter. The picture is held by reference: it must
// outlive the painter and be kW by kH in size.
class ModelPainter {
public:
    explicit ModelPainter(Picture& p) : p_(p), depth_(static_cast<size_t>(kW) * kH, 1e30) {}

    void draw(const std::vector<Triangle>& model, Vec at, double heading, double pitch, double roll,
              const Camera& cam) {
        // The light is fixed in the world and the normals are taken after posing, so the faces
        // brighten and darken as the model turns.
        const Vec light = unit({0.4, -0.5, 0.8});
        for (const Triangle& t : model) {
            Vec w[3];
            for (int i = 0; i < 3; ++i)
                w[i] = pose(t.p[i], heading, pitch, roll) + at;
            const Vec n = unit(cross(w[1] - w[0], w[2] - w[0]));
            // The absolute value lights a face the same from either side, so the winding of the
            // triangles doesn't matter. The shade stays between 0.35 and 1, which keeps the scaled
            // channels within a byte.
            const double shade = 0.35 + 0.65 * std::fabs(dot(n, light));
            const Rgb c = {static_cast<uint8_t>(t.colour.r * shade),
                           static_cast<uint8_t>(t.colour.g * shade),
                           static_cast<uint8_t>(t.colour.b * shade)};
            double sx[3], sy[3], sz[3];
            bool visible = true;
            for (int i = 0; i < 3; ++i) {
                const Vec d = w[i] - cam.eye;
                sz[i] = dot(d, cam.forward);
                // A triangle with a corner nearer than half a metre, or behind the eye, is left
                // out whole rather than clipped. The divisions below therefore never meet a zero
                // or negative depth.
                if (sz[i] < 0.5) {
                    visible = false;
                    break;
                }
                // A point 10 m to the right at a depth of 100 m lands on 160 + 10 / 100 * 320 =
                // column 192. The row below subtracts because rows count downwards while up is
                // positive.
                sx[i] = kW / 2.0 + dot(d, cam.right) / sz[i] * cam.focal;
                sy[i] = kH / 2.0 - dot(d, cam.up) / sz[i] * cam.focal;
            }
            if (visible)
                fill(sx, sy, sz, cube(c));
        }
    }

private:
    void fill(const double* x, const double* y, const double* z, uint8_t colour) {
        // Twice the signed area. Dividing by it below makes the weights positive inside for both
        // windings, while a triangle seen edge-on is skipped before it can divide by zero.
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::fabs(area) < 1e-9)
            return;
        // The box is cut to the picture, so a triangle wholly outside gives an empty loop, and the
        // depth index stays in range.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
        const int x1 = std::min(kW - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
        const int y1 = std::min(kH - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                // The pixel's centre is tested. The weights a, b and c sum to 1 and are all
                // non-negative inside; zero counts as inside, so neighbours sharing an edge leave
                // no gap.
                const double cx = px + 0.5, cy = py + 0.5;
                const double a = ((x[1] - cx) * (y[2] - cy) - (x[2] - cx) * (y[1] - cy)) / area;
                const double b = ((x[2] - cx) * (y[0] - cy) - (x[0] - cx) * (y[2] - cy)) / area;
                const double c = 1 - a - b;
                if (a < 0 || b < 0 || c < 0)
                    continue;
                const double d = a * z[0] + b * z[1] + c * z[2];
                double& stored = depth_[static_cast<size_t>(py) * kW + px];
                // Only a strictly nearer point replaces the stored one, so at equal depth the
                // triangle drawn first stays.
                if (d < stored) {
                    stored = d;
                    p_.put(px, py, colour);
                }
            }
        }
    }

    Picture& p_;
    std::vector<double> depth_;
};

// ---- sound: unsigned 8-bit at 22050 Hz ----

struct Track {
    // Both channels hold samples around 0 with full volume near 1. Sounds are added up here and
    // limited only when turned into bytes, so overlapping tones may pass 1 in between.
    std::vector<double> left, right;
    // The right channel takes its length from the left one, so left must stay declared first.
    explicit Track(double seconds)
        : left(static_cast<size_t>(seconds * vtr::kKdvSampleRate), 0.0), right(left.size(), 0.0) {}
    size_t size() const { return left.size(); }
    // Mixes in a note with its octave at 0.3 strength. Whatever runs past the end of the track is
    // cut off.
    void tone(double start, double length, double hz, double volume, double pan = 0) {
        const size_t a = static_cast<size_t>(start * vtr::kKdvSampleRate);
        const size_t n = static_cast<size_t>(length * vtr::kKdvSampleRate);
        for (size_t i = 0; i < n && a + i < size(); ++i) {
            const double t = static_cast<double>(i) / vtr::kKdvSampleRate;
            // The note rises from silence in 1/80 s, which avoids a click, and has decayed to
            // about 5 % (e to the -3) at the end of its length.
            const double envelope = std::min(1.0, t * 80) * std::exp(-3.0 * t / length);
            const double s =
                volume * envelope * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t));
            // Panning only lowers the far side: a pan of 0.5 leaves the right at full and halves
            // the left. The pan must lie within -1..1, or one channel changes sign.
            left[a + i] += s * std::min(1.0, 1 - pan);
            right[a + i] += s * std::min(1.0, 1 + pan);
        }
    }
    // Jet noise: smoothed noise whose loudness and pan follow the given functions of time.
    template <typename Loud, typename Pan>
    void jet(Loud loudness, Pan pan, uint32_t seed) {
        double lowL = 0, lowR = 0;
        for (size_t i = 0; i < size(); ++i) {
            const double t = static_cast<double>(i) / vtr::kKdvSampleRate;
            // The noise depends only on the seed and the sample number, so every run gives the
            // same sound. Both channels smooth the same noise, leaving the pan as the difference
            // between them.
            const double n = hash3(seed, static_cast<uint32_t>(i), 7) / 4294967296.0 * 2 - 1;
            lowL += (n - lowL) * 0.18;
            lowR += (n - lowR) * 0.18;
            const double v = loudness(t), q = pan(t);
            left[i] += 1.6 * v * lowL * std::min(1.0, 1 - q);
            right[i] += 1.6 * v * lowR * std::min(1.0, 1 + q);
        }
    }
    // Silence is 128 and a sample of 1 becomes 238; 1.2 would be 260 and is held at 255. A range
    // reaching past the end gives fewer bytes, without padding.
    static std::vector<uint8_t> bytes(const std::vector<double>& s, size_t from, size_t to) {
        std::vector<uint8_t> out;
        for (size_t i = from; i < to && i < s.size(); ++i)
            out.push_back(
                static_cast<uint8_t>(std::clamp(128 + std::lround(s[i] * 110), 1L, 255L)));
        return out;
    }
};

// A whole video: frames drawn by `scene`, sound in one chunk before every second's frames.
template <typename Scene>
std::vector<uint8_t> makeVideo(const Look& look, int rateValue, int frames, const Track& sound,
                               bool stereo, Scene scene) {
    // The encoder and the file get the same palette, and it is written before the first frame. The
    // track may be shorter than the film, but the scene must be able to draw a frame from its
    // number alone.
    const datakit::KdvPalette palette = videoPalette(look);
    datakit::KdvFrameEncoder encoder(kW, kH, &palette);
    datakit::KdvWriter writer(kW, kH, rateValue);
    writer.palette(palette);
    const int fps = vtr::kdvFramesPerSecond(rateValue);
    // At 15 frames a second this is 22050 / 15 = 1470 samples, at 30 it is 735. Both divide
    // evenly, so sound and picture don't drift apart.
    const size_t perFrame = vtr::kKdvSampleRate / fps;
    for (int n = 0; n < frames; ++n) {
        if (n % fps == 0) {
            const size_t from = static_cast<size_t>(n) * perFrame;
            // The last chunk takes everything left in the track, so sound that outlasts the frames
            // isn't lost. With 45 frames at 15 a second the chunks start at frames 0, 15 and 30,
            // and the third runs to the end.
            const size_t to = n + fps >= frames ? sound.size() : from + perFrame * fps;
            if (stereo) {
                writer.stereoSound(Track::bytes(sound.left, from, to),
                                   Track::bytes(sound.right, from, to));
            } else {
                writer.monoSound(Track::bytes(sound.left, from, to));
            }
        }
        Picture p(kW, kH, kSkyFirst);
        scene(p, n);
        writer.frame(encoder.encode(p.image().pixels));
    }
    return writer.build();
}

const Look kDayLook = {{20, 50, 120}, {170, 200, 230}, {60, 90, 40}, {120, 140, 90}};
const Look kDuskLook = {{30, 20, 70}, {250, 150, 70}, {40, 35, 30}, {110, 80, 60}};
const Look kNightLook = {{5, 8, 20}, {30, 45, 80}, {20, 25, 30}, {40, 45, 55}};

const Rgb kWhite = {255, 255, 255};
const Rgb kAmber = {255, 204, 51};

std::vector<uint8_t> logoVideo() {
    Track sound(2.0);
    sound.tone(0.2, 1.6, 880, 0.35);
    sound.tone(0.45, 1.4, 1320, 0.25);
    return makeVideo(kNightLook, 8, 30, sound, false, [](Picture& p, int n) {
        drawBackdrop(p, kH);
        // The finished title is drawn first and a flat bar then hides what isn't revealed yet, so
        // this order matters. The bar's left edge moves 24 pixels a frame: 312 at frame 13, and
        // 320 at frame 14, where its width is zero and the second line appears.
        const int reveal = std::min(kW, n * 24);
        p.textCentred(kW / 2, 90, "VTRNATIVE", cube(kAmber), 5);
        p.fillRect(reveal, 80, kW - reveal, 50, kSkyFirst + 12);
        if (n >= 14)
            p.textCentred(kW / 2, 150, "PRESENTS", cube(kWhite), 2);
    });
}

std::vector<uint8_t> introVideo(const std::vector<Triangle>& jet) {
    constexpr int kFrames = 120;  // 4 s at 30 frames a second
    const auto place = [](double t) {
        // Towards the camera low over the ground, then a climbing turn away to the right.
        const double approach = std::min(t, 2.6);
        // The approach time stops at 2.6 s, where y is 260 - 247 = 13. The climb is added from
        // that same point with k starting at 0, so the path has no jump.
        Vec at = {6 * std::sin(approach * 1.3), 260 - approach * 95, 12 + 3 * std::sin(t)};
        if (t > 2.6) {
            const double k = t - 2.6;
            at = at + Vec{k * 60, k * 20, k * 30};
        }
        return at;
    };
    Track sound(kFrames / 30.0);
    // Loudness falls with the distance from the origin: about 0.15 at 260 m and full within
    // roughly 40 m. The pan follows the jet's x and is fully to one side at 40 m.
    sound.jet(
        [&place](double t) {
            const Vec at = place(t);
            return std::min(1.0, 40.0 / std::sqrt(dot(at, at) + 1));
        },
        [&place](double t) { return std::clamp(place(t).x / 40.0, -1.0, 1.0); }, 11);
    // The chord starts at 2.9 s, just after the title at frame 84 (2.8 s), and its 1.1 s end with
    // the track.
    for (double hz : {110.0, 165.0, 220.0})
        sound.tone(2.9, 1.1, hz, 0.18);
    const Camera cam = lookAt({0, -30, 12}, {0, 200, 20});
    return makeVideo(kDayLook, 4, kFrames, sound, true, [&](Picture& p, int n) {
        drawBackdrop(p, 132);
        const double t = n / 30.0;
        // Goes from 0 to 1 in two thirds of a second after the path bends. It drives heading,
        // pitch and bank together, so the jet leans into the turn as its nose swings from the
        // camera towards +x.
        const double turn = t > 2.6 ? std::min(1.0, (t - 2.6) * 1.5) : 0;
        ModelPainter painter(p);
        painter.draw(jet, place(t), kPi - turn * 1.2, turn * 0.3,
                     0.25 * std::sin(t * 2.1) - turn * 0.9, cam);
        // Text goes on after the model because it has no depth and would otherwise be painted
        // over.
        if (n >= 84) {
            p.textCentred(kW / 2, 40, "VTR", cube(kAmber), 8);
            if (n >= 96)
                p.textCentred(kW / 2, 104, "NATIVE REBUILD", cube(kWhite), 2);
        }
    });
}

std::vector<uint8_t> creditsVideo() {
    const std::vector<std::string> lines = {"VTRNATIVE",
                                            "",
                                            "A NATIVE REBUILD",
                                            "",
                                            "PROGRAMMING",
                                            "THE VTRNATIVE DEVELOPERS",
                                            "",
                                            "DEMO ART AND SOUND",
                                            "MADE BY OUR OWN CODE",
                                            "",
                                            "THANK YOU FOR PLAYING"};
    constexpr int kFrames = 60;  // 4 s at 15 frames a second
    Track sound(4.0);
    const double notes[] = {262, 330, 392, 523, 392, 330, 294, 349, 440, 587, 440, 349};
    // Sixteen notes a quarter second apart wrap round the twelve-note list, so note 12 is the
    // first pitch again. Each lasts half a second and overlaps the next; the last is cut by the
    // end of the track.
    for (int i = 0; i < 16; ++i)
        sound.tone(i * 0.25, 0.5, notes[i % 12], 0.22);
    return makeVideo(kNightLook, 8, kFrames, sound, false, [&](Picture& p, int n) {
        drawBackdrop(p, kH);
        // The text rises 6 pixels a frame, with the first line starting just below the picture. At
        // frame 59 the last line, 220 pixels lower, has reached y = 240 - 354 + 220 = 106 and is
        // still in view, so adding lines means adding frames.
        const int top = kH - n * 6;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int y = top + static_cast<int>(i) * 22;
            if (y > -20 && y < kH)
                p.textCentred(kW / 2, y, lines[i], cube(i == 0 ? kAmber : kWhite), 2);
        }
    });
}

// What differs between the medal films. The strings are only pointed to, so they must outlive the
// struct; pitch multiplies the frequencies of the fanfare.
struct Medal {
    const char* file;
    const char* name;
    const char* citation;
    Rgb metal;
    Rgb ribbon;
    double pitch;
};

std::vector<uint8_t> medalVideo(const Medal& m) {
    constexpr int kFrames = 30;  // 2 s at 15 frames a second
    Track sound(2.0);
    // Frequency ratios of a rising major chord up to the octave. The last note starts at 0.76 s
    // and lasts 1.2 s, so it just fits into the two seconds.
    const double steps[] = {1.0, 1.25, 1.5, 2.0};
    for (int i = 0; i < 4; ++i)
        sound.tone(0.1 + i * 0.22, i == 3 ? 1.2 : 0.4, 262 * m.pitch * steps[i], 0.3);
    return makeVideo(kNightLook, 8, kFrames, sound, false, [&m](Picture& p, int n) {
        drawBackdrop(p, kH);
        const int cx = kW / 2, cy = 100;
        // The ribbon, then the medal with a rim, a star and a glint sweeping over it.
        p.fillRect(cx - 22, 20, 44, 40, cube(m.ribbon));
        p.fillRect(cx - 6, 20, 12, 40, cube(kWhite));
        const Rgb dark = mix({0, 0, 0}, m.metal, 0.6);
        p.fillDisc(cx, cy, 42, cube(dark));
        p.fillDisc(cx, cy, 36, cube(m.metal));
        for (int k = 0; k < 5; ++k) {
            // The first tip points up, as rows count downwards. Each triangle joins the centre to
            // a tip and to the tip two places on (144 degrees), and the five overlapping triangles
            // make the star.
            const double a = -kPi / 2 + k * 2 * kPi / 5, b = a + 2 * kPi / 5 * 2;
            p.fillTriangle(cx, cy, cx + static_cast<int>(30 * std::cos(a)),
                           cy + static_cast<int>(30 * std::sin(a)),
                           cx + static_cast<int>(30 * std::cos(b)),
                           cy + static_cast<int>(30 * std::sin(b)), cube(dark));
        }
        // The glint is a diagonal band that moves 8 pixels a frame. Points on the inner disc have
        // offsets x + y of about -50 to 50, so the band is off it at frame 0 (-60), crosses during
        // frames 1 to 14 and is gone from frame 15 on.
        const int sweep = n * 8 - 60;
        for (int y = cy - 42; y <= cy + 42; ++y)
            for (int x = cx - 42; x <= cx + 42; ++x) {
                const int d = (x - cx) + (y - cy) - sweep;
                // The circle test uses the inner radius of 36, which keeps the glint off the
                // darker rim.
                if (d > -5 && d < 5 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 36 * 36)
                    p.put(x, y, cube(mix(m.metal, kWhite, 0.7)));
            }
        if (n >= 6)
            p.textCentred(kW / 2, 162, m.name, cube(kAmber), 2);
        if (n >= 12)
            p.textCentred(kW / 2, 190, m.citation, cube(kWhite), 1);
    });
}

std::vector<uint8_t> endingVideo(const std::vector<Triangle>& jet, const char* title,
                                 const char* subtitle, const Look& look) {
    constexpr int kFrames = 45;  // 3 s at 15 frames a second
    // The jet flies away from the camera and climbs. Its y starts at 40 and only grows, so the
    // loudness below can divide by it: 0.75 at the start, about 0.1 at the end.
    const auto place = [](double t) { return Vec{-4 + t * 3, 40 + t * 90, 16 + t * 12}; };
    Track sound(3.0);
    sound.jet([&place](double t) { return std::min(1.0, 30.0 / place(t).y); },
              [](double t) { return -0.2 + t * 0.1; }, 23);
    for (double hz : {196.0, 247.0, 294.0})
        sound.tone(1.4, 1.6, hz, 0.16);
    const Camera cam = lookAt({0, -20, 10}, {0, 200, 30});
    return makeVideo(look, 8, kFrames, sound, true, [&](Picture& p, int n) {
        drawBackdrop(p, 150);
        // The sun covers rows 122 to 158. The flat ground drawn next hides everything from row 150
        // down, so the sun seems to set; it also replaces the backdrop's ground bands. The jet has
        // to follow both.
        p.fillDisc(kW / 2 + 60, 140, 18, cube({255, 220, 120}));
        p.fillRect(0, 150, kW, kH - 150, kGroundFirst);
        const double t = n / 15.0;
        ModelPainter painter(p);
        painter.draw(jet, place(t), 0.05, 0.15, 0.2 * std::sin(t * 2), cam);
        if (n >= 20)
            p.textCentred(kW / 2, 170, title, cube(kAmber), 4);
        if (n >= 30)
            p.textCentred(kW / 2, 210, subtitle, cube(kWhite), 1);
    });
}

}  // namespace

// The model is converted once and shared by the three films that show the jet. Everything is held
// in memory until the caller is done with the list.
std::vector<std::pair<std::string, std::vector<uint8_t>>> demoVideos() {
    const std::vector<Triangle> jet = modelTriangles(demoModelPackage("VTR"));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    out.emplace_back("ZEPH_640.KDV", logoVideo());
    out.emplace_back("HVTRINTR.KDV", introVideo(jet));
    out.emplace_back("HCREDITS.KDV", creditsVideo());
    const Medal medals[] = {
        {"HAIR.KDV",
         "AIR MEDAL",
         "FOR COMPLETION OF CAMPAIGN 1",
         {205, 127, 50},
         {0, 60, 160},
         1.0},
        {"HFLY.KDV",
         "FLYING CROSS",
         "FOR COMPLETION OF CAMPAIGN 2",
         {200, 200, 210},
         {160, 20, 40},
         1.12},
        {"HSTAR.KDV",
         "SILVER STAR",
         "FOR COMPLETION OF CAMPAIGN 3",
         {220, 220, 230},
         {20, 90, 160},
         1.26},
        {"HAFC.KDV",
         "AIR FORCE CROSS",
         "FOR COMPLETION OF CAMPAIGN 4",
         {230, 190, 60},
         {0, 80, 200},
         1.33},
        {"HPRES.KDV",
         "PRESIDENT UNIT CITATION",
         "FOR COMPLETION OF CAMPAIGN 5",
         {240, 200, 80},
         {180, 20, 20},
         1.5},
    };
    for (const Medal& m : medals)
        out.emplace_back(m.file, medalVideo(m));
    out.emplace_back("HEND.KDV",
                     endingVideo(jet, "THE END", "THE WAR IS OVER - WELL FLOWN", kDuskLook));
    out.emplace_back("HSECRET.KDV",
                     endingVideo(jet, "TOP SECRET", "THE LAST CAMPAIGN IS WON", kNightLook));
    return out;
}

// All films are rendered before the first is written. The first failed write ends the loop,
// leaving the files already written in place; error is set only on failure. An existing folder is
// accepted, and files of the same names are the ones written to.
bool writeDemoVideos(const std::string& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder;
        return false;
    }
    for (const auto& [name, bytes] : demoVideos()) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        if (!vtr::writeFileBytes(path, bytes)) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace demodata

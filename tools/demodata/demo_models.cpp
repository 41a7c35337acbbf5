/*
 * Draws the demo's textures and 3D models from code and writes them to an archive. putDemoModels
 * stores the pictures first, then walks the table in makers() and writes each package under its
 * name plus ".PAK". Models and pictures are tied together only by file name: a material names a
 * ".PCX" that putPictures must also write under that name. Geometry is in metres with x to the
 * right, y forward and z up, and a radius is converted to world units when it is set. Most models
 * are a single mesh; the jets add child meshes whose order must match the list of offsets given to
 * the body.
 */
#include "demodata/demo_models.h"

#include <cmath>
#include <functional>
#include <map>

#include "datakit/model_writer.h"
#include "datakit/picture_writer.h"
#include "demodata/demo_mesh.h"
#include "demodata/demo_paint.h"

namespace demodata {

namespace {

using datakit::ModelMeshDef;
using datakit::ModelPackageDef;
using datakit::ModelVariantDef;

// Metres per world unit. Radii are divided by it and the airfield's sizes, given in world units,
// are multiplied by it: a 17 m jet with a radius of 0.55 of its length gets 9.35 / 4.8768, about
// 1.92 units.
constexpr double kWu = 4.8768;

// ---- pictures -------------------------------------------------------------------------------

// A camouflage skin: blotches of three colours, panel lines and a light belly toward the bottom
// rows (the side projection puts the top of the aircraft at the top of the picture).
std::vector<uint8_t> skinPcx(uint32_t seed, Rgb a, Rgb b, Rgb c, Rgb panel) {
    // The palette holds three ramps of eight shades, starting at 0, 8 and 16, and the panel colour
    // at 24. The pixel loop relies on this layout when it adds a shade to a ramp's start.
    Picture p(64, 64);
    p.setRamp(0, 8, mix(a, {0, 0, 0}, 0.3), a);
    p.setRamp(8, 8, mix(b, {0, 0, 0}, 0.3), b);
    p.setRamp(16, 8, mix(c, {0, 0, 0}, 0.3), c);
    p.setColour(24, panel);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double n = fractalNoise(seed, x, y, 16, 3, 4);
            const double fine = valueNoise(seed + 1, x, y, 4, 16);
            // The coarse noise picks the ramp and the fine noise a shade in its upper part. With n
            // = 0.5 and fine = 0.5 the pixel is 8 + 3 + 2 = 13. The fine noise must stay below 1,
            // since an offset of 3 + 5 would land in the next ramp.
            const int base = n < 0.42 ? 0 : n < 0.6 ? 8 : 16;
            p.put(x, y, static_cast<uint8_t>(base + 3 + static_cast<int>(fine * 5)));
            // Panel lines overwrite the camouflage at every 16th column and at rows 0, 21, 42 and
            // 63, so they must come after the blotch is put.
            if (x % 16 == 0 || y % 21 == 0)
                p.put(x, y, 24);
        }
    }
    return datakit::encodePcx(p.image());
}

// Paints a mottled wall in shades 3 and up of an eight-step ramp, then lays either windows or dark
// upright grooves over it. The window colour has no effect when `windows` is false.
std::vector<uint8_t> wallPcx(uint32_t seed, Rgb wall, Rgb window, bool windows) {
    Picture p(64, 64);
    p.setRamp(0, 8, mix(wall, {0, 0, 0}, 0.25), wall);
    p.setColour(9, window);
    p.setColour(10, mix(wall, {0, 0, 0}, 0.5));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            p.put(x, y,
                  static_cast<uint8_t>(3 + static_cast<int>(valueNoise(seed, x, y, 4, 16) * 4)));
    if (windows) {
        // Gives three rows of six windows: rows start at 8, 24 and 40, columns at 4, 14 and so on
        // to 54, and each window is 6 by 8 pixels. The last column ends at 59, which leaves a
        // margin of four pixels on both sides.
        for (int y = 8; y < 56; y += 16)
            for (int x = 4; x < 60; x += 10)
                p.fillRect(x, y, 6, 8, 9);
    } else {
        for (int x = 0; x < 64; x += 8)
            p.fillRect(x, 0, 1, 64, 10);
    }
    return datakit::encodePcx(p.image());
}

// An explosion or fire frame: a ragged ball of hot colours on index 0 (transparent).
std::vector<uint8_t> fireFramePcx(int frame, int frames, bool flame) {
    Picture p(64, 64);
    // Index 0 stays out of both ramps because it is the transparent one: 1 to 15 are the hot
    // colours and 16 to 23 the greys for the smoke of a dying explosion.
    p.setRamp(1, 15, {120, 20, 0}, {255, 250, 200});
    p.setRamp(16, 8, {40, 40, 40}, {110, 100, 90});
    // Runs from 0 to just under 1, so the last of eight frames has t = 0.875 and the explosion has
    // not wholly cooled when the sequence ends.
    const double t = static_cast<double>(frame) / frames;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double dx = (x - 31.5) / 32, dy = (y - 31.5) / 32;
            // The frame number is part of the seed, so the ragged edge changes from frame to
            // frame. The added 100 keeps the flame's seeds, 100 to 139, apart from the
            // explosion's, 0 to 91.
            const double n =
                fractalNoise(static_cast<uint32_t>(frame * 13 + (flame ? 100 : 0)), x, y, 16, 3, 4);
            double r = std::sqrt(dx * dx + dy * dy);
            // A flame is narrower than it is tall, and its hottest point lies at dy = -0.3, above
            // the middle of the picture.
            if (flame)
                r = std::sqrt(dx * dx * 2.5 + (dy + 0.3) * (dy + 0.3) * 0.6);
            // An explosion grows with time while a flame keeps its size and only flickers with the
            // noise. For n = 0.5 the ball goes from 0.3 in the first frame to 0.825 in the last of
            // eight.
            const double radius = flame ? 0.7 + 0.2 * n : 0.3 + 0.6 * t + 0.25 * (n - 0.5);
            if (r > radius)
                continue;
            // Heat falls from the centre to the edge, and for an explosion also with time. At the
            // centre with t = 0.5 and n = 0.5 it is 0.7 + 0.15 = 0.85, which becomes index 1 + 11
            // = 12.
            const double heat = (1 - r / radius) * (flame ? 1.0 : 1.2 - t) + 0.3 * n;
            // Only the last three of eight frames pass t > 0.6. There the cool parts turn to grey
            // smoke while the hotter core keeps burning.
            if (!flame && t > 0.6 && heat < 0.35)
                p.put(x, y, static_cast<uint8_t>(16 + std::min(7, static_cast<int>(n * 8))));
            else
                p.put(x, y,
                      static_cast<uint8_t>(1 + std::clamp(static_cast<int>(heat * 14), 0, 14)));
        }
    }
    return datakit::encodePcx(p.image());
}

// A grey picture for modulating materials: 128 is neutral, lower darkens.
std::vector<uint8_t> smokePcx(int frame) {
    // The picture starts out neutral, and the palette maps each index to the grey of the same
    // value, so the numbers written below are brightnesses as they stand.
    Picture p(32, 32, 128);
    for (int i = 0; i < 256; ++i)
        p.setColour(i, {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = (x - 15.5) / 16, dy = (y - 15.5) / 16;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double n = fractalNoise(static_cast<uint32_t>(300 + frame), x, y, 8, 2, 4);
            // Smoke is densest in the middle, gone at a distance of 1, and 15 percent thinner with
            // each frame. Near the centre with n = 0.5, frame 0 gives k = 0.76 and a pixel of 128
            // - 53 = 75, while frame 3 gives about 99. The corners stay at 128, so the square
            // outline of the sheet does not show there.
            const double k = std::clamp(1 - r, 0.0, 1.0) * (0.6 + 0.4 * n) * (1 - frame * 0.15);
            p.put(x, y, static_cast<uint8_t>(128 - std::clamp(static_cast<int>(k * 70), 0, 70)));
        }
    return datakit::encodePcx(p.image());
}

// Shades the glass from bright at the top row to dark at the bottom one, with a diagonal streak
// four steps brighter. The clamp matters in the first rows: at x = y = 2 the sum is 17, beyond the
// 16 colours.
std::vector<uint8_t> canopyPcx() {
    Picture p(16, 16);
    p.setRamp(0, 16, {20, 40, 60}, {120, 170, 210});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            p.put(x, y, static_cast<uint8_t>(std::clamp(15 - y + (x == y ? 4 : 0), 0, 15)));
    return datakit::encodePcx(p.image());
}

// A cockpit display bezel: a dark frame with buttons round a black glass.
std::vector<uint8_t> bezelPcx(const std::string& label, bool small) {
    Picture p(128, 128, 1);
    p.setColour(0, {0, 0, 0});
    p.setColour(1, {45, 48, 52});
    p.setColour(2, {70, 74, 80});
    p.setColour(3, {20, 22, 24});
    p.setColour(4, {160, 165, 150});
    p.setColour(5, {5, 8, 6});
    p.frameRect(0, 0, 128, 128, 2, 3);
    // The corners are inclusive, hence the + 1 in the glass's size below. The small glass covers
    // 89 by 84 pixels and the large one 91 by 94.
    const int x0 = small ? 20 : 18, y0 = small ? 20 : 17, x1 = 108, y1 = small ? 103 : 110;
    // The dark rim reaches two pixels beyond the glass on each side. It is a filled rectangle, so
    // the glass has to be painted after it.
    p.fillRect(x0 - 2, y0 - 2, x1 - x0 + 5, y1 - y0 + 5, 3);
    p.fillRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, 5);
    // Five buttons on each side at rows 24, 42, 60, 78 and 96. They end at column 13 and start
    // again at 114, clear of the rim, which lies between 16 and 110 at its widest.
    for (int k = 0; k < 5; ++k) {
        p.fillRect(6, 24 + 18 * k, 8, 10, 2);
        p.fillRect(114, 24 + 18 * k, 8, 10, 2);
    }
    p.textCentred(64, 115, label, 4);
    return datakit::encodePcx(p.image());
}

// Paints a cockpit panel in two close greys, shades 2 and 3, with a row of six lighter knobs near
// the bottom at columns 8 to 58.
std::vector<uint8_t> panelPcx() {
    Picture p(64, 64, 2);
    p.setRamp(0, 8, {25, 27, 30}, {75, 80, 88});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            p.put(x, y, static_cast<uint8_t>(2 + static_cast<int>(valueNoise(9, x, y, 8, 8) * 2)));
    for (int k = 0; k < 6; ++k)
        p.fillDisc(8 + 10 * k, 54, 3, 6);
    return datakit::encodePcx(p.image());
}

// Writes each picture that the materials below refer to. Renaming one here means changing the
// matching name in the models too. Each skin and wall has its own seed, so their patterns differ
// even where the colours are close.
void putPictures(datakit::ArchiveWriter& archive) {
    archive.add("SKINGREY.PCX",
                skinPcx(1, {120, 125, 130}, {95, 100, 108}, {150, 155, 160}, {70, 72, 78}));
    archive.add("SKINBLUE.PCX",
                skinPcx(2, {70, 90, 120}, {100, 120, 150}, {150, 165, 185}, {50, 60, 80}));
    archive.add("SKINRED.PCX",
                skinPcx(3, {120, 70, 55}, {150, 120, 85}, {90, 95, 70}, {60, 40, 30}));
    archive.add("SKINSAND.PCX",
                skinPcx(4, {170, 150, 110}, {140, 115, 80}, {190, 175, 140}, {100, 85, 60}));
    archive.add("SKINGRN.PCX", skinPcx(5, {70, 90, 50}, {100, 90, 60}, {50, 60, 40}, {40, 45, 30}));
    archive.add("SKINNAVY.PCX",
                skinPcx(6, {90, 100, 115}, {110, 120, 135}, {130, 140, 155}, {60, 66, 75}));
    archive.add("WALLGREY.PCX", wallPcx(7, {150, 150, 145}, {40, 60, 80}, true));
    archive.add("WALLTAN.PCX", wallPcx(8, {170, 150, 120}, {50, 60, 70}, true));
    archive.add("HANGAR.PCX", wallPcx(9, {110, 120, 115}, {0, 0, 0}, false));
    archive.add("CANOPY.PCX", canopyPcx());
    archive.add("PANEL.PCX", panelPcx());
    // Frames are numbered from 1 in the file names but from 0 in the drawing. The counts here,
    // eight for EXPL and four each for FIRE and SMOKE, must match those that the animated models
    // ask for.
    for (int f = 0; f < 8; ++f)
        archive.add("EXPL" + std::to_string(f + 1) + ".PCX", fireFramePcx(f, 8, false));
    for (int f = 0; f < 4; ++f)
        archive.add("FIRE" + std::to_string(f + 1) + ".PCX", fireFramePcx(f, 4, true));
    for (int f = 0; f < 4; ++f)
        archive.add("SMOKE" + std::to_string(f + 1) + ".PCX", smokePcx(f));
    // The bezels of the six cockpit displays; the cockpit's screens carry these pictures.
    archive.add("VTRTOPS.PCX", bezelPcx("HUD", true));
    archive.add("VTRTOPLT.PCX", bezelPcx("ADI", true));
    archive.add("VTRSCRS.PCX", bezelPcx("DEF", false));
    archive.add("VTRSCRN.PCX", bezelPcx("NAV", false));
    archive.add("VTRSCRLT.PCX", bezelPcx("ATK", false));
    archive.add("VTRSCRBT.PCX", bezelPcx("STR", false));
}

// ---- aircraft -------------------------------------------------------------------------------

struct JetDesign {
    double length = 17;  // m
    // Full span from tip to tip; jetBody halves it and measures the wing from the centre line.
    double span = 10;
    double bodyWidth = 1.2;  // half width of the fuselage
    double bodyHeight = 1.1;
    // With the defaults the tip lies (5 - 1.2) * 0.45 = 1.71 m behind the root's leading edge.
    double sweep = 0.45;  // wing leading edge run per metre of span
    double wingRoot = 6;  // root chord
    bool twinFins = false;
    bool canards = false;
    bool twinEngines = true;
    bool bubble = true;
    std::string skin = "SKINGREY.PCX";
    // Sets where the origin falls along the fuselage. At 0.5 it is midway; a larger share moves
    // the whole jet forward over its origin without changing its shape.
    double noseAhead = 0.5;  // share of the length ahead of the origin
};

// The fuselage, canopy, wings and tails of a jet; movable surfaces are left to the caller when
// `split` is set (the player's aircraft animates them).
void jetBody(MeshBuilder& m, const JetDesign& d, bool split) {
    // Material numbers belong to one mesh, so each builder has to register its own, even for the
    // same picture.
    const uint32_t skin = m.material(textured(d.skin));
    const uint32_t glass = m.material(textured("CANOPY.PCX"));
    const uint32_t dark = m.material(plain(30, 30, 32));
    const double nose = d.length * d.noseAhead, tail = nose - d.length;
    const double w = d.bodyWidth, h = d.bodyHeight;
    // Turns a share of the length into a y position, with 0 at the tail and 1 at the nose. With
    // the default design at(0.6) is -8.5 + 10.2 = 1.7 m.
    auto at = [&](double k) { return tail + k * d.length; };
    // Each section gives its y position, its centre and its half width and half height. The body
    // is widest at 0.62, and with two engines it stays broad to the tail, where a single-engined
    // one narrows to 0.6 of the width.
    m.loft({{at(1.0), 0, -0.1 * h, 0.02, 0.02},
            {at(0.93), 0, -0.05 * h, 0.35 * w, 0.4 * h},
            {at(0.8), 0, 0, 0.7 * w, 0.75 * h},
            {at(0.62), 0, 0, w, h},
            {at(0.3), 0, 0, w * (d.twinEngines ? 1.15 : 1.0), h},
            {at(0.08), 0, 0, w * (d.twinEngines ? 1.0 : 0.8), 0.85 * h},
            {at(0.0), 0, 0, w * (d.twinEngines ? 0.95 : 0.6), 0.7 * h}},
           skin);
    // Canopy
    m.loft({{at(0.84), 0, 0.55 * h, 0.05, 0.05},
            {at(0.77), 0, 0.8 * h, 0.45 * w, 0.45 * h},
            {at(0.68), 0, 0.75 * h, 0.45 * w, 0.4 * h},
            {at(0.58), 0, 0.6 * h, 0.1, 0.1}},
           glass);
    // Intakes under the wing roots and the exhausts
    for (double s : {-1.0, 1.0}) {
        // A single engine is drawn in the first pass with r = 0, on the centre line, and the
        // second pass is dropped so that it does not appear twice.
        if (!d.twinEngines && s > 0)
            break;
        const double r = d.twinEngines ? s * 0.55 * w : 0;
        m.box({r, at(0.55), -0.7 * h}, {0.35 * w, 0.12 * d.length, 0.3 * h}, skin);
        m.tube({r, at(0.0), 0}, {r, at(-0.02), 0}, 0.45 * w, 0.4 * w, 8, dark);
    }
    // Wings: a swept plate from the body side to the tip
    const double root = d.wingRoot, tip = root * 0.3, half = d.span / 2;
    const double lead = at(0.6);
    if (!split) {
        for (double s : {-1.0, 1.0}) {
            // The root starts at 0.8 of the body's half width, inside the fuselage, so no gap
            // opens where the wing meets the rounded side. With the defaults the leading edge runs
            // from y = 1.7 at the root to -0.01 at the tip, and the tip chord is 30 percent of the
            // root's.
            m.prism({{s * w * 0.8, lead, 0},
                     {s * half, lead - (half - w) * d.sweep, 0},
                     {s * half, lead - (half - w) * d.sweep - tip, 0},
                     {s * w * 0.8, lead - root, 0}},
                    {0, 0, 0.25}, skin);
        }
    }
    // Tails
    const double finRoot = d.length * 0.2;
    // A single fin uses s = 0, which puts all its corners on the centre line. Twin fins stand at
    // 0.7 of the half width and lean outward, reaching 0.91 at the top.
    for (double s : (d.twinFins ? std::vector<double>{-0.7, 0.7} : std::vector<double>{0})) {
        m.prism({{s * w, at(0.22), 0.6 * h},
                 {s * w * (d.twinFins ? 1.3 : 1), at(0.05), 0.6 * h + d.length * 0.25},
                 {s * w * (d.twinFins ? 1.3 : 1), at(0.0), 0.6 * h + d.length * 0.25},
                 {s * w, at(0.22) - finRoot, 0.6 * h}},
                {0.2, 0, 0}, skin);
    }
    // The tailplane is left out together with the wings when `split` is set; fins and canards are
    // drawn in both cases.
    if (!split) {
        for (double s : {-1.0, 1.0})
            m.prism({{s * w, at(0.2), 0},
                     {s * (w + d.span * 0.22), at(0.06), 0},
                     {s * (w + d.span * 0.22), at(0.0), 0},
                     {s * w, at(0.02), 0}},
                    {0, 0, 0.18}, skin);
    }
    if (d.canards) {
        for (double s : {-1.0, 1.0})
            m.prism({{s * w, at(0.8), 0.2 * h},
                     {s * (w + d.span * 0.16), at(0.74), 0.25 * h},
                     {s * (w + d.span * 0.16), at(0.71), 0.25 * h},
                     {s * w, at(0.7), 0.2 * h}},
                    {0, 0, 0.12}, skin);
    }
}

// A wheel leg with its wheel, the leg's top at the origin.
void gearLeg(MeshBuilder& m, double legLength, double wheelRadius) {
    const uint32_t metal = m.material(plain(170, 170, 175));
    const uint32_t tyre = m.material(plain(25, 25, 25));
    // The wheel's centre is at the leg's lower end, so the tyre touches the ground legLength +
    // wheelRadius below the origin: 1.2 + 0.4 = 1.6 m for the computer's jets.
    m.tube({0, 0, 0}, {0, 0, -legLength}, 0.08, 0.08, 6, metal);
    m.tube({-0.15, 0, -legLength}, {0.15, 0, -legLength}, wheelRadius, wheelRadius, 10, tyre);
}

// Builds a jet flown by the computer as two variants. The detailed one has the whole airframe in
// one mesh and three wheels as children; the coarse one is the airframe alone, without canards or
// wheels.
ModelPackageDef computerJet(const JetDesign& d) {
    MeshBuilder body("BODY");
    jetBody(body, d, false);
    const double h = d.bodyHeight;
    const double nose = d.length * d.noseAhead;
    std::vector<MeshBuilder> wheels;
    std::vector<V3> offsets;
    // Where the legs are attached: on the belly at -h, one leg a fifth of the length behind the
    // nose and two at three fifths, 1.3 m to either side.
    const V3 places[3] = {{0, nose - d.length * 0.2, -h},
                          {-1.3, nose - d.length * 0.6, -h},
                          {1.3, nose - d.length * 0.6, -h}};
    for (int k = 0; k < 3; ++k) {
        MeshBuilder w("WHEEL" + std::to_string(k + 1));
        gearLeg(w, 1.2, 0.4);
        wheels.push_back(w);
        offsets.push_back(places[k]);
    }
    // The offsets go to the body while the wheels follow it as separate meshes, so both lists must
    // keep the same order. The wheels are drawn around their own origins and get their places only
    // from here.
    ModelMeshDef first = body.build(offsets);
    first.radius = datakit::fixedWu(d.length * 0.55 / kWu);
    ModelVariantDef detailed{12, {first}};
    for (const MeshBuilder& w : wheels)
        detailed.meshes.push_back(w.build());
    MeshBuilder coarse("BODY");
    JetDesign simple = d;
    simple.canards = false;
    jetBody(coarse, simple, false);
    ModelMeshDef low = coarse.build();
    // Both variants share one radius, so the jet's size for that purpose does not change when the
    // other variant is used.
    low.radius = first.radius;
    // The variants are listed in rising order of their number, as they are in the player's
    // package.
    return package({{5, {low}}, detailed});
}

// The player's jet: eighteen parts whose order the flight animation relies on, and the cockpit.
ModelPackageDef playerJet() {
    JetDesign d;
    d.length = 19;
    d.span = 11;
    d.bodyWidth = 1.25;
    d.bodyHeight = 1.3;
    d.wingRoot = 7;
    d.twinFins = true;
    d.skin = "SKINGREY.PCX";
    // The pilot sits 10.8 m ahead of the origin: keep the canopy there.
    d.noseAhead = 0.74;
    // With these figures the nose is at 14.06 m and the tail at -4.94 m. The canopy, from 0.58 to
    // 0.84 of the length, then spans 6.08 to 11.02 m, which takes in the pilot's eye at 10.8 m.
    const double nose = d.length * d.noseAhead, tail = nose - d.length;
    const double w = d.bodyWidth, h = d.bodyHeight, half = d.span / 2;
    // Repeats the wing's leading edge position from jetBody, at(0.6), here 6.46 m. The two have to
    // change together, because the wing is drawn here and not there.
    const double lead = tail + 0.6 * d.length;

    MeshBuilder body("BODY");
    // The body goes in with `split` set, so it has no wings or tailplane yet; the fixed wing is
    // added below and the moving surfaces become parts of their own.
    jetBody(body, d, true);
    const uint32_t skin = body.material(textured(d.skin));
    // Fixed inner wings in the body mesh; the surfaces hinge on their trailing edge.
    for (double s : {-1.0, 1.0})
        body.prism({{s * w * 0.8, lead, 0},
                    {s * half, lead - (half - w) * d.sweep, 0},
                    {s * half, lead - (half - w) * d.sweep - 1.8, 0},
                    {s * w * 0.8, lead - 5.2, 0}},
                   {0, 0, 0.25}, skin);

    // The trailing edge of the fixed wing at its root, 6.46 - 5.2 = 1.26 m. The 5.2 is the root
    // chord used in the wing above and must follow it.
    const double hingeF = lead - 5.2;
    std::vector<MeshBuilder> parts;
    std::vector<V3> offsets;
    // Adds one movable part. It is drawn with its pivot at the origin, so that turning the mesh
    // turns it about its hinge, and the pivot goes into the offsets in the same step. The first
    // call makes slot 1, as the body itself is slot 0; inserting or dropping a call shifts the
    // later slots and breaks the order the animation relies on.
    auto part = [&](const std::string& name, V3 pivot,
                    const std::function<void(MeshBuilder&)>& draw) {
        MeshBuilder m(name);
        draw(m);
        parts.push_back(m);
        offsets.push_back(pivot);
    };
    const uint32_t kDark = 0;  // material indices are per mesh; each part adds its own
    (void)kDark;
    // Returns a drawing function for a flat surface that hangs back from its hinge at y = 0. Side,
    // extent and chord are captured by value, since the function outlives this call. Flaps reach
    // from 1.125 to 3.025 m and ailerons from there to 5.225 m, so they do not overlap.
    auto surface = [&](double s, double inner, double outer, double chord) {
        return [=](MeshBuilder& m) {
            const uint32_t mat = m.material(textured("SKINGREY.PCX"));
            m.prism({{s * inner, 0, 0},
                     {s * outer, 0, 0},
                     {s * outer, -chord, 0},
                     {s * inner, -chord, 0}},
                    {0, 0, 0.15}, mat);
        };
    };
    // 1, 2: ailerons (outer trailing edge), 3, 4: flaps (inner trailing edge). The poses turn
    // slot 1's trailing edge up on a right roll, and slots 1 and 3 about hinges swept back to the
    // right: the right wing's surfaces come first.
    part("RAIL", {0, hingeF - 0.2 * d.sweep * half, 0}, surface(1, half * 0.55, half * 0.95, 1.2));
    part("LAIL", {0, hingeF - 0.2 * d.sweep * half, 0}, surface(-1, half * 0.55, half * 0.95, 1.2));
    part("RFLAP", {0, hingeF, 0}, surface(1, w * 0.9, half * 0.55, 1.3));
    part("LFLAP", {0, hingeF, 0}, surface(-1, w * 0.9, half * 0.55, 1.3));
    // 5: the all-moving tailplane, pivoting about its spar
    part("STAB", {0, tail + 1.6, 0}, [&](MeshBuilder& m) {
        // Both halves lie in one mesh on one pivot and so always move together. The pivot is 1.6 m
        // ahead of the tail, which puts the rear tips level with the tail's end.
        const uint32_t mat = m.material(textured("SKINGREY.PCX"));
        for (double s : {-1.0, 1.0})
            m.prism({{s * w, 1.4, 0},
                     {s * (w + 2.6), -0.6, 0},
                     {s * (w + 2.6), -1.6, 0},
                     {s * w, -1.4, 0}},
                    {0, 0, 0.18}, mat);
    });
    // 6, 7: wing tip rails with training rounds
    for (double s : {-1.0, 1.0})
        part(s < 0 ? "LRAIL" : "RRAIL", {s * half, lead - (half - w) * d.sweep - 1.0, 0},
             [&](MeshBuilder& m) {
                 // The loop takes the left side first, so slot 6 is LRAIL and slot 7 RRAIL, the
                 // opposite order to the ailerons and flaps.
                 const uint32_t mat = m.material(plain(225, 225, 220));
                 m.tube({0, 1.4, 0}, {0, -1.4, 0}, 0.09, 0.09, 6, mat);
             });
    // 8: the afterburner flame, shown only on full power
    part("FLAME", {0, tail, 0}, [&](MeshBuilder& m) {
        const uint32_t hot = m.material(plain(255, 170, 60, true));
        // The two flames start at the same sideways positions as the exhausts that jetBody draws,
        // 0.55 of the half width. They begin narrower than the nozzles and taper to almost nothing
        // 4.5 m behind the tail.
        for (double s : {-0.55 * w, 0.55 * w})
            m.tube({s, 0, 0}, {s, -4.5, 0}, 0.45, 0.05, 8, hot);
    });
    // 9: nose gear, folding forward; 10, 11: main gears, folding outward (slot 10 swings to the
    // right)
    const double gearDrop = 3.93 - h;
    // The leg length is worked out so that the wheel reaches 3.93 m below the origin: the pivot is
    // at -1.04 m, the leg is 2.63 - 0.35 + 0.26 = 2.54 m long, and the wheel adds 0.35 m.
    part("NGEAR", {0, nose - 4.0, -h * 0.8},
         [&](MeshBuilder& m) { gearLeg(m, gearDrop - 0.35 + h * 0.2 - 0.0, 0.35); });
    part("RGEAR", {1.6, lead - 4.0, -h * 0.7},
         [&](MeshBuilder& m) { gearLeg(m, gearDrop - 0.45 + h * 0.1, 0.45); });
    part("LGEAR", {-1.6, lead - 4.0, -h * 0.7},
         [&](MeshBuilder& m) { gearLeg(m, gearDrop - 0.45 + h * 0.1, 0.45); });
    // 12: speed brake on the spine, hinged at its front
    part("BRAKE", {0, lead - 3.0, h * 0.95}, [&](MeshBuilder& m) {
        const uint32_t mat = m.material(textured("SKINGREY.PCX"));
        // The box is centred 1 m behind the pivot with a half length of 1 m, so its front edge
        // lies on the hinge and the plate lifts from the rear.
        m.box({0, -1.0, 0.05}, {0.6, 1.0, 0.05}, mat);
    });
    // 13: the open weapon bay with a store; 14, 15: its doors; 16: spare; 17: the closed bay
    part("BAY", {0, lead - 2.0, -h}, [&](MeshBuilder& m) {
        const uint32_t dark = m.material(plain(40, 42, 45));
        const uint32_t store = m.material(plain(210, 210, 200));
        // The bay has the same outline as BAYSHUT, 1.1 by 4.4 m, and the same pivot, so one can
        // take the place of the other.
        m.box({0, 0, 0.15}, {0.55, 2.2, 0.12}, dark);
        m.tube({0, 1.8, -0.1}, {0, -1.8, -0.1}, 0.15, 0.15, 6, store);
    });
    // Each door's pivot is at the bay's outer edge and the plate reaches 0.54 m inward. Closed,
    // the two stop 1 cm short of the centre line on either side.
    part("LDOOR", {-0.55, lead - 2.0, -h}, [&](MeshBuilder& m) {
        const uint32_t mat = m.material(textured("SKINGREY.PCX"));
        m.box({0.27, 0, 0}, {0.27, 2.2, 0.04}, mat);
    });
    part("RDOOR", {0.55, lead - 2.0, -h}, [&](MeshBuilder& m) {
        const uint32_t mat = m.material(textured("SKINGREY.PCX"));
        m.box({-0.27, 0, 0}, {0.27, 2.2, 0.04}, mat);
    });
    // A nose probe fills the spare slot 16. Without some mesh here BAYSHUT would move up from slot
    // 17.
    part("PITOT", {0, nose, -0.05 * h}, [&](MeshBuilder& m) {
        const uint32_t mat = m.material(plain(200, 200, 200));
        m.tube({0, 0, 0}, {0, 1.2, 0}, 0.04, 0.02, 4, mat);
    });
    part("BAYSHUT", {0, lead - 2.0, -h}, [&](MeshBuilder& m) {
        const uint32_t mat = m.material(textured("SKINGREY.PCX"));
        m.box({0, 0, -0.02}, {0.55, 2.2, 0.04}, mat);
    });

    // The body can be built only now, when all seventeen pivots have been collected. The parts are
    // then appended in the order in which they were added.
    ModelMeshDef first = body.build(offsets);
    first.radius = datakit::fixedWu(d.length * 0.6 / kWu);
    ModelVariantDef external{12, {first}};
    for (const MeshBuilder& m : parts)
        external.meshes.push_back(m.build());

    // The cockpit, seen from the pilot's eye 10.8 m ahead and 2.1 m above the origin.
    const V3 eye{0, 10.8, 2.1};
    MeshBuilder pit("PIT");
    const uint32_t panel = pit.material(textured("PANEL.PCX"));
    const uint32_t frame = pit.material(plain(35, 37, 40));
    // The panel's near face is 0.75 - 0.12 = 0.63 m ahead of the eye. The displays below are
    // placed against that face, so moving the panel means moving them too.
    pit.box(eye + V3{0, 0.75, -0.42}, {0.6, 0.12, 0.22}, panel);  // main panel
    pit.box(eye + V3{0, 0.62, -0.18}, {0.62, 0.2, 0.03}, frame);  // glare shield
    for (double s : {-1.0, 1.0}) {
        pit.box(eye + V3{s * 0.62, 0.1, -0.35}, {0.06, 0.7, 0.2}, frame);  // canopy rails
        pit.tube(eye + V3{s * 0.75, 0.95, -0.2}, eye + V3{s * 0.3, 1.7, 0.55}, 0.012, 0.012, 4,
                 frame);
    }
    ModelVariantDef cockpit{0, {}};
    ModelMeshDef pitMesh = pit.build();
    // The cockpit is modelled far from its origin, so the radius must cover the distance and not
    // just its own size. The farthest frame ends are about 12.8 m away.
    pitMesh.radius = datakit::fixedWu(14.0 / kWu);
    cockpit.meshes.push_back(pitMesh);
    // The six displays carry the bezel pictures, which the live display textures replace. They
    // stand in one row on the panel's face below the glare shield, seen looking down about 30
    // degrees: attack, defence, HUD repeater, horizon, navigation, stores from left to right.
    const char* screens[6] = {"VTRTOPS.PCX", "VTRTOPLT.PCX", "VTRSCRS.PCX",
                              "VTRSCRN.PCX", "VTRSCRLT.PCX", "VTRSCRBT.PCX"};
    // Sideways places in the order of `screens`, not from left to right: the first two are the
    // inner pair, the next two the middle pair and the last two the outer one.
    const double across[6] = {-0.1, 0.1, -0.3, 0.3, -0.5, 0.5};
    for (int k = 0; k < 6; ++k) {
        MeshBuilder s("MFD" + std::to_string(k + 1));
        const uint32_t mat = s.material(textured(screens[k]));
        const double e = 0.09;
        // At 0.62 m the displays stand 1 cm in front of the panel's face, so they are not hidden
        // in it. Each is 0.18 m wide on a spacing of 0.2 m, and the outer ones end at 0.59 m, just
        // inside the panel's edge at 0.6 m.
        const V3 c = eye + V3{across[k], 0.62, -0.44};
        s.quadSheet(c + V3{-e, 0, -e}, c + V3{e, 0, -e}, c + V3{e, 0, e}, c + V3{-e, 0, e}, mat);
        cockpit.meshes.push_back(s.build());
    }
    MeshBuilder hud("VTRHUD");
    // The faintest of the smoke frames serves as glass, so it darkens the view only a little.
    const uint32_t hudGlass = hud.material(modulating("SMOKE4.PCX"));
    const V3 hc = eye + V3{0, 0.55, -0.02};
    hud.quadSheet(hc + V3{-0.1, 0, -0.1}, hc + V3{0.1, 0, -0.1}, hc + V3{0.1, 0, 0.1},
                  hc + V3{-0.1, 0, 0.1}, hudGlass);
    // The display glass goes in last, as mesh 7, after the cockpit frame in 0 and the six displays
    // in 1 to 6.
    cockpit.meshes.push_back(hud.build());
    // The cockpit model's child offsets stay empty: every mesh is built where it sits.
    return package({cockpit, external});
}

// ---- ground units, structures and scenery ---------------------------------------------------

ModelPackageDef single(const MeshBuilder& m, double radiusMetres = 0) {
    // Wraps one mesh as a package with a single variant. A radius of 0, the default, keeps the one
    // that the builder set; a positive one replaces it and is given in metres.
    ModelMeshDef mesh = m.build();
    if (radiusMetres > 0)
        mesh.radius = datakit::fixedWu(radiusMetres / kWu);
    return package({{12, {mesh}}});
}

// Tarmac with its markings as thin slabs on top: edge lines, centre-line dashes and the
// threshold bars at both ends.
ModelPackageDef runway() {
    MeshBuilder m("RUNWAY");
    const uint32_t tarmac = m.material(plain(62, 62, 66));
    const uint32_t paint = m.material(plain(225, 225, 220));
    // Both are half sizes, so the runway is about 4994 m long and 78 m wide.
    const double half = 512 * kWu, width = 8 * kWu;
    m.box({0, 0, 0.05}, {width, half, 0.05}, tarmac);
    // The tarmac's top is at 0.1 m and the paint lies from 0.1 to 0.12 m. The paint has to rise
    // above the slab, or the two surfaces would fall in one plane and flicker.
    for (double s : {-1.0, 1.0})
        m.box({s * (width - 1), 0, 0.11}, {0.4, half - 2, 0.01}, paint);
    // Dashes of 30 m with gaps of 30 m. The 60 m left free at both ends keeps them away from the
    // threshold bars, which reach 40 m in from the end.
    for (double f = -half + 60; f < half - 60; f += 60)
        m.box({0, f, 0.11}, {0.45, 15, 0.01}, paint);
    for (double end : {-1.0, 1.0})
        for (int k = 0; k < 8; ++k) {
            // Eight bars need seven gaps, hence the division by 7. They run from 4 m inside one
            // edge to 4 m inside the other, about 10 m apart.
            const double r = -width + 4 + k * (2 * width - 8) / 7.0;
            m.box({r, end * (half - 25), 0.11}, {0.9, 15, 0.01}, paint);
        }
    return single(m);
}

// A strip 840 world units long with three crossings, at the middle and near both ends. The
// crossings lie at the same height as the strip, which does not show because they share its
// material.
ModelPackageDef taxiway() {
    MeshBuilder m("TAXIWAY");
    const uint32_t mat = m.material(plain(70, 70, 74));
    m.box({0, 0, 0.05}, {3 * kWu, 420 * kWu, 0.05}, mat);
    for (double f : {-400.0, 0.0, 400.0})
        m.box({0, f * kWu, 0.05}, {40 * kWu, 2.5 * kWu, 0.05}, mat);
    return single(m);
}

ModelPackageDef hangar() {
    MeshBuilder m("HANGAR");
    const uint32_t wall = m.material(textured("HANGAR.PCX"));
    const uint32_t roof = m.material(plain(90, 100, 95));
    const uint32_t dark = m.material(plain(20, 20, 22));
    m.box({0, 0, 6}, {15, 20, 6}, wall);
    // The roof's section is centred on the top of the walls at 12 m, so its lower half is hidden
    // in the building and the upper half forms a vault up to 16 m.
    m.loft({{-20, 0, 12, 14.5, 4}, {20, 0, 12, 14.5, 4}}, roof);
    // The dark slab for the door stands 0.15 m out from the front wall at y = 20, so the two
    // surfaces do not coincide.
    m.box({0, 20.05, 5}, {11, 0.1, 5}, dark);
    return single(m);
}

// Stacks a shaft up to 16 m, a glass cab 4 m deep and a roof slab from 20 to 20.6 m, with a low
// annexe at the side.
ModelPackageDef tower() {
    MeshBuilder m("TOWER");
    const uint32_t wall = m.material(textured("WALLGREY.PCX"));
    const uint32_t glass = m.material(textured("CANOPY.PCX"));
    const uint32_t roof = m.material(plain(60, 60, 60));
    m.box({0, 0, 8}, {3, 3, 8}, wall);
    m.prism({{-4.5, -4.5, 18}, {4.5, -4.5, 18}, {4.5, 4.5, 18}, {-4.5, 4.5, 18}}, {0, 0, 4}, glass);
    m.box({0, 0, 20.3}, {5, 5, 0.3}, roof);
    m.box({8, 0, 4}, {6, 8, 4}, wall);
    return single(m);
}

// Takes `w` and `d` as half sizes but `h` as the full height: 12, 5, 5 gives a block 24 by 10 m
// and 5 m high. The roof slab sits on top and overhangs by 0.3 m.
ModelPackageDef building(const std::string& name, double w, double d, double h, const char* wall) {
    MeshBuilder m(name);
    const uint32_t walls = m.material(textured(wall));
    const uint32_t roof = m.material(plain(80, 75, 70));
    m.box({0, 0, h / 2}, {w, d, h / 2}, walls);
    m.box({0, 0, h + 0.2}, {w + 0.3, d + 0.3, 0.2}, roof);
    return single(m);
}

ModelPackageDef fuelTanks() {
    MeshBuilder m("FUELTANK");
    const uint32_t white = m.material(plain(215, 215, 205));
    const uint32_t band = m.material(plain(170, 60, 40));
    for (double r : {-9.0, 9.0}) {
        m.tube({r, 0, 0}, {r, 0, 8}, 7, 7, 12, white);
        // The band is slightly wider than the tank below it, so it stands out as a rim.
        m.tube({r, 0, 8}, {r, 0, 8.6}, 7.1, 7.1, 12, band);
    }
    return single(m);
}

// Ground target 1: a chemical works of tanks, a stack and pipe bridges.
ModelPackageDef chemicalPlant() {
    MeshBuilder m("GSP_11H");
    const uint32_t wall = m.material(textured("WALLTAN.PCX"));
    const uint32_t steel = m.material(plain(160, 165, 170));
    const uint32_t tank = m.material(plain(200, 190, 150));
    const uint32_t stack = m.material(plain(150, 60, 50));
    m.box({0, 0, 5}, {14, 9, 5}, wall);
    m.tube({-20, 10, 0}, {-20, 10, 12}, 6, 6, 10, tank);
    m.tube({-20, -8, 0}, {-20, -8, 12}, 6, 6, 10, tank);
    m.tube({10, 14, 0}, {10, 14, 35}, 1.6, 1.1, 8, stack);
    // Both pipes start on the side of a tank, whose centre is at x = -20 with a radius of 6, and
    // end inside the hall, so neither end is left open to view.
    m.tube({-14, 10, 9}, {-6, 0, 9}, 0.5, 0.5, 6, steel);
    m.tube({-14, -8, 9}, {-6, 0, 9}, 0.5, 0.5, 6, steel);
    return single(m);
}

// Ground target 2: a power station with two cooling towers and a domed reactor hall.
ModelPackageDef powerPlant() {
    MeshBuilder m("GSP_08");
    const uint32_t concrete = m.material(plain(190, 190, 185));
    const uint32_t wall = m.material(textured("WALLGREY.PCX"));
    for (double r : {-30.0, 30.0}) {
        // Two cones meet at the waist with the same radius of 11, which gives the tower its
        // pinched shape without a step.
        m.tube({r, 25, 0}, {r, 25, 30}, 18, 11, 14, concrete);
        m.tube({r, 25, 30}, {r, 25, 42}, 11, 12.5, 14, concrete);
    }
    m.tube({0, -15, 0}, {0, -15, 18}, 14, 14, 14, concrete);
    m.tube({0, -15, 18}, {0, -15, 27}, 14, 4, 14, concrete);
    m.box({0, 5, 6}, {12, 8, 6}, wall);
    return single(m);
}

// The missile site's radar: a cabin with a tilted dish.
ModelPackageDef radar() {
    MeshBuilder m("RDAR_03");
    const uint32_t olive = m.material(textured("SKINGRN.PCX"));
    const uint32_t dish = m.material(plain(200, 205, 200));
    const uint32_t dark = m.material(plain(30, 30, 30));
    m.box({0, 0, 1.6}, {1.5, 3.5, 1.2}, olive);
    // Four wheels with a radius of 0.45 m and their centres at the same height, so they just touch
    // the ground.
    for (double f : {-2.5, 2.5})
        for (double r : {-1.4, 1.4})
            m.tube({r - 0.2, f, 0.45}, {r + 0.2, f, 0.45}, 0.45, 0.45, 8, dark);
    m.tube({0, 0, 2.8}, {0, 0, 4.2}, 0.2, 0.2, 6, dark);
    // A wide cone stands in for the dish: it opens from 0.3 to 2.8 m while rising forward, so it
    // faces ahead and up from the mast's top.
    m.tube({0, 0.5, 5.5}, {0, -0.3, 4.3}, 2.8, 0.3, 12, dish);
    return single(m);
}

// A missile launcher: a trailer with a rail and a round on it.
ModelPackageDef launcher() {
    MeshBuilder m("SA2");
    const uint32_t olive = m.material(textured("SKINGRN.PCX"));
    const uint32_t round = m.material(plain(220, 220, 210));
    const uint32_t dark = m.material(plain(40, 40, 40));
    m.box({0, 0, 0.6}, {1.6, 1.6, 0.6}, olive);
    m.tube({0, -3, 1.2}, {0, 3, 4.5}, 0.2, 0.2, 6, dark);
    // The round lies above the rail and nearly parallel to it, both climbing at a little under 30
    // degrees, and it narrows to a point at the front.
    m.tube({0, -3.5, 1.6}, {0, 4.5, 5.9}, 0.35, 0.05, 8, round);
    for (double s : {-1.0, 1.0})
        m.prism({{s * 0.3, -2.9, 1.6},
                 {s * 1.0, -3.6, 1.6},
                 {s * 1.0, -3.9, 1.4},
                 {s * 0.3, -3.3, 1.4}},
                {0, 0, 0.05}, round);
    return single(m);
}

// An anti-aircraft gun: turntable, shield and twin barrels.
ModelPackageDef aaGun() {
    MeshBuilder m("ARTEMIS");
    const uint32_t olive = m.material(textured("SKINGRN.PCX"));
    const uint32_t dark = m.material(plain(35, 35, 35));
    m.tube({0, 0, 0}, {0, 0, 0.8}, 2.2, 2.0, 10, olive);
    m.box({0, 0, 1.4}, {1.0, 1.0, 0.7}, olive);
    for (double s : {-0.3, 0.3})
        m.tube({s, 0.6, 1.6}, {s, 4.5, 3.8}, 0.09, 0.07, 6, dark);
    return single(m);
}

// A walled missile-site revetment with a command bunker.
ModelPackageDef siteRevetment() {
    MeshBuilder m("SAMSITE");
    const uint32_t earth = m.material(plain(120, 105, 80));
    const uint32_t concrete = m.material(plain(150, 150, 145));
    for (int k = 0; k < 8; ++k) {
        // An eighth of a turn in radians. Each segment ends at the angle where the next begins, so
        // the eight close into a ring. The inner edge is at 0.85 of the radius, which makes the
        // wall 4.5 m thick.
        const double a = k * 0.7853981633974483, b = (k + 1) * 0.7853981633974483;
        const V3 p{30 * std::sin(a), 30 * std::cos(a), 0}, q{30 * std::sin(b), 30 * std::cos(b), 0};
        m.prism({p, q, q * 0.85, p * 0.85}, {0, 0, 3}, earth);
    }
    m.box({0, 0, 1.5}, {5, 4, 1.5}, concrete);
    return single(m);
}

ModelPackageDef truck() {
    MeshBuilder m("TRUCK");
    const uint32_t olive = m.material(textured("SKINGRN.PCX"));
    const uint32_t dark = m.material(plain(30, 30, 30));
    m.box({0, 2.2, 1.3}, {1.2, 1.0, 1.0}, olive);
    m.box({0, -1.0, 1.5}, {1.25, 2.4, 1.2}, olive);
    for (double f : {-2.5, 0.0, 2.4})
        m.tube({-1.35, f, 0.5}, {1.35, f, 0.5}, 0.5, 0.5, 8, dark);
    return single(m);
}

ModelPackageDef tank() {
    MeshBuilder m("TANK");
    const uint32_t olive = m.material(textured("SKINSAND.PCX"));
    const uint32_t dark = m.material(plain(35, 35, 30));
    m.box({0, 0, 1.0}, {1.8, 3.4, 0.6}, olive);
    for (double s : {-1.5, 1.5})
        m.box({s, 0, 0.55}, {0.45, 3.6, 0.55}, dark);
    m.box({0, -0.3, 2.0}, {1.1, 1.4, 0.4}, olive);
    // The barrel begins inside the turret, whose front is at y = 1.1, so no gap shows at its base.
    m.tube({0, 1.0, 2.0}, {0, 5.0, 2.1}, 0.12, 0.1, 6, dark);
    return single(m);
}

ModelPackageDef ship() {
    MeshBuilder m("SHIP");
    const uint32_t hull = m.material(textured("SKINNAVY.PCX"));
    const uint32_t deck = m.material(plain(110, 110, 115));
    // The sections run from the stern at -40 m to a narrow bow at 45 m. The hull reaches below z =
    // 0, so part of it lies under a water surface at that height.
    m.loft({{-40, 0, 1, 5, 3}, {-20, 0, 1, 6, 3.5}, {30, 0, 1.5, 5, 4}, {45, 0, 3, 0.3, 2.5}},
           hull);
    m.box({0, -5, 7}, {3.5, 9, 3}, deck);
    m.tube({0, -3, 10}, {0, -3, 18}, 0.3, 0.2, 6, deck);
    return single(m);
}

ModelPackageDef tree() {
    MeshBuilder m("TREE");
    const uint32_t trunk = m.material(plain(90, 60, 35));
    const uint32_t crown = m.material(plain(40, 95, 40));
    m.tube({0, 0, 0}, {0, 0, 4}, 0.4, 0.3, 5, trunk);
    // The crown starts 1 m below the trunk's top, which hides the joint.
    m.tube({0, 0, 3}, {0, 0, 14}, 4, 0, 7, crown);
    return single(m);
}

// ---- weapons, decoys, parachute and effects -------------------------------------------------

ModelPackageDef missile(const std::string& name, double length, double radius, double finSpan,
                        bool canards) {
    MeshBuilder m(name);
    const uint32_t white = m.material(plain(230, 230, 225));
    const uint32_t grey = m.material(plain(120, 120, 125));
    const double half = length / 2;
    // The missile points along +y with its middle at the origin. The body takes 85 percent of the
    // length and the nose cone the rest: for 2.9 m the cone starts at 1.015 m and ends at 1.45 m.
    m.tube({0, -half, 0}, {0, half * 0.7, 0}, radius, radius, 8, white);
    m.tube({0, half * 0.7, 0}, {0, half, 0}, radius, 0.01, 8, grey);
    for (int k = 0; k < 2; ++k) {
        // The first pass draws the level pair of fins and the second the upright pair. The
        // thickness has to switch axis with the span, as it must point across the fin's plane.
        const V3 span = k == 0 ? V3{finSpan, 0, 0} : V3{0, 0, finSpan};
        const V3 thick = k == 0 ? V3{0, 0, 0.02} : V3{0.02, 0, 0};
        m.prism({{0, -half, 0},
                 span * -1 + V3{0, -half, 0},
                 span * -1 + V3{0, -half + 0.25, 0},
                 {0, -half + 0.5, 0}},
                thick, grey);
        m.prism({{0, -half, 0},
                 span + V3{0, -half, 0},
                 span + V3{0, -half + 0.25, 0},
                 {0, -half + 0.5, 0}},
                thick, grey);
        if (canards) {
            // Forward fins have 0.6 of the tail fins' span and are triangles, set halfway from the
            // middle to the nose tip.
            const V3 c = span * 0.6;
            m.prism({{0, half * 0.5, 0}, c * -1 + V3{0, half * 0.5, 0}, {0, half * 0.5 + 0.3, 0}},
                    thick, grey);
            m.prism({{0, half * 0.5, 0}, c + V3{0, half * 0.5, 0}, {0, half * 0.5 + 0.3, 0}}, thick,
                    grey);
        }
    }
    return single(m);
}

ModelPackageDef bomb() {
    MeshBuilder m("JDAM");
    const uint32_t olive = m.material(plain(90, 100, 75));
    const uint32_t grey = m.material(plain(140, 140, 140));
    m.loft({{-1.9, 0, 0, 0.15, 0.15},
            {-1.2, 0, 0, 0.2, 0.2},
            {0.9, 0, 0, 0.2, 0.2},
            {1.5, 0, 0, 0.05, 0.05}},
           olive);
    // Each pass adds one level and one upright fin on the same side, four in all. Their tips reach
    // 0.1 m behind the body's end.
    for (double s : {-1.0, 1.0}) {
        m.prism({{0, -1.9, 0}, {s * 0.45, -2.0, 0}, {s * 0.45, -1.6, 0}, {0, -1.4, 0}},
                {0, 0, 0.02}, grey);
        m.prism({{0, -1.9, 0}, {0, -2.0, s * 0.45}, {0, -1.6, s * 0.45}, {0, -1.4, 0}},
                {0.02, 0, 0}, grey);
    }
    return single(m);
}

ModelPackageDef bullet() {
    MeshBuilder m("BULLET");
    const uint32_t tracer = m.material(plain(255, 235, 140, true));
    m.tube({0, -1.5, 0}, {0, 1.5, 0}, 0.06, 0.03, 4, tracer);
    return single(m);
}

// A bright camera-facing star for flares.
ModelPackageDef flare() {
    MeshBuilder m("FLARE");
    const uint32_t hot = m.material(plain(255, 250, 210, true));
    const uint32_t glow = m.material(plain(255, 160, 60, true));
    m.quadSheet({-0.8, 0, -0.8}, {0.8, 0, -0.8}, {0.8, 0, 0.8}, {-0.8, 0, 0.8}, glow);
    // The hot core lies 0.05 m nearer on the -y side than the glow. In the same plane the two
    // sheets would compete for the same pixels.
    m.quadSheet({-0.4, -0.05, -0.4}, {0.4, -0.05, -0.4}, {0.4, -0.05, 0.4}, {-0.4, -0.05, 0.4},
                hot);
    return single(m, 1);
}

ModelPackageDef chaff() {
    MeshBuilder m("CHAFF");
    const uint32_t foil = m.material(plain(210, 215, 225, true));
    for (int k = 0; k < 12; ++k) {
        // The strips are scattered by a hash with fixed inputs, so each build gives the same
        // cloud. Two separate bytes give the sideways and the upward place, mapped from 0..255 to
        // -3..3 m: a byte of 51 becomes (0.4 - 1) * 3 = -1.8.
        const uint32_t h = hash3(77, static_cast<uint32_t>(k), 0);
        const double r = ((h & 255) / 127.5 - 1) * 3, u = (((h >> 8) & 255) / 127.5 - 1) * 3;
        m.quadSheet({r - 0.2, 0, u - 0.2}, {r + 0.2, 0, u - 0.2}, {r + 0.2, 0, u + 0.2},
                    {r - 0.2, 0, u + 0.2}, foil);
    }
    return single(m, 4);
}

// An animated camera-facing quad (explosions): one material per frame, the first animated.
ModelPackageDef animatedQuad(const std::string& name, const std::string& prefix, int frames,
                             double half) {
    MeshBuilder m(name);
    const uint32_t first =
        m.material(animated(prefix + "1.PCX", static_cast<uint8_t>(frames), true));
    // The remaining frames must follow the first material directly and in order. The sheet itself
    // uses only the first one, which carries the frame count. The count is stored in a byte, so it
    // cannot exceed 255.
    for (int f = 2; f <= frames; ++f)
        m.appendMaterial(textured(prefix + std::to_string(f) + ".PCX", true));
    m.quadSheet({-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}, first);
    // The corner of the square is 1.414 times `half` away, so a factor of 1.5 encloses it: 8.5 m
    // within 9 m for the explosion.
    return single(m, half * 1.5);
}

ModelPackageDef flames() {
    MeshBuilder m("FLAMES");
    // The 4 must agree with the loop below and with the number of FIRE pictures written.
    const uint32_t first = m.material(animated("FIRE1.PCX", 4, true));
    for (int f = 2; f <= 4; ++f)
        m.appendMaterial(textured("FIRE" + std::to_string(f) + ".PCX", true));
    // Two crossed sheets look like a fire from every side.
    m.quadSheet({-4, 0, 0}, {4, 0, 0}, {4, 0, 9}, {-4, 0, 9}, first);
    m.quadSheet({0, -4, 0}, {0, 4, 0}, {0, 4, 9}, {0, -4, 9}, first);
    return single(m, 9);
}

ModelPackageDef smokePuff(const std::string& name, double size) {
    MeshBuilder m(name);
    // The mode has to be changed before the material is handed to the mesh. The first frame then
    // modulates like the frames appended after it.
    datakit::ModelMaterialDef puff = animated("SMOKE1.PCX", 4, false);
    puff.modeByte = 0x80;  // modulating: the frames darken what lies behind
    const uint32_t first = m.material(puff);
    for (int f = 2; f <= 4; ++f)
        m.appendMaterial(modulating("SMOKE" + std::to_string(f) + ".PCX"));
    // An upright and a level sheet cross, so the puff shows a face both from the side and from
    // above.
    m.quadSheet({-size, 0, -size}, {size, 0, -size}, {size, 0, size}, {-size, 0, size}, first);
    m.quadSheet({-size, -size, 0}, {size, -size, 0}, {size, size, 0}, {-size, size, 0}, first);
    return single(m, size * 1.5);
}

// A missile's trail piece: drawn along the missile's path, it reaches back about as far as the
// missile flies in a step, so that the pieces join into one streak of smoke.
ModelPackageDef smokeStreak(const std::string& name, double halfWidth, double length) {
    MeshBuilder m(name);
    datakit::ModelMaterialDef puff = animated("SMOKE1.PCX", 4, false);
    puff.modeByte = 0x80;
    const uint32_t first = m.material(puff);
    for (int f = 2; f <= 4; ++f)
        m.appendMaterial(modulating("SMOKE" + std::to_string(f) + ".PCX"));
    const double w = halfWidth;
    // Both sheets run from the origin backward only, so the radius below is the full length and
    // not half of it.
    m.quadSheet({-w, 0, 0}, {w, 0, 0}, {w, -length, 0}, {-w, -length, 0}, first);
    m.quadSheet({0, 0, -w}, {0, 0, w}, {0, -length, w}, {0, -length, -w}, first);
    return single(m, length);
}

ModelPackageDef debris(const std::string& name, bool burning) {
    MeshBuilder m(name);
    const uint32_t metal = m.material(plain(60, 58, 55));
    const uint32_t hot = m.material(plain(255, 120, 30, true));
    // The slanted thickness skews the four-sided plate, which makes it look like a torn piece and
    // not a cut block.
    m.prism({{-0.6, -0.4, 0}, {0.5, -0.5, 0}, {0.7, 0.3, 0}, {-0.2, 0.6, 0}}, {0.1, 0.1, 0.4},
            metal);
    if (burning)
        m.tube({0, 0, 0.2}, {0, 0, 1.2}, 0.3, 0.05, 5, hot);
    return single(m, 1);
}

ModelPackageDef pothole() {
    MeshBuilder m("POTHOLE");
    const uint32_t burnt = m.material(plain(30, 26, 22));
    const uint32_t scorch = m.material(plain(70, 60, 50));
    std::vector<V3> outer, inner;
    for (int k = 0; k < 10; ++k) {
        // A tenth of a turn in radians. The burnt inner ring sits higher than the scorched outer
        // one, so it stays visible on top of it.
        const double a = k * 0.6283185307179586;
        outer.push_back({9 * std::sin(a), 9 * std::cos(a), 0.05});
        inner.push_back({5 * std::sin(a), 5 * std::cos(a), 0.1});
    }
    m.prism(outer, {0, 0, 0.05}, scorch);
    m.prism(inner, {0, 0, 0.06}, burnt);
    return single(m, 9);
}

// The ejected pilot: in the seat first, then under the canopy.
ModelPackageDef pilot(bool canopy) {
    MeshBuilder m(canopy ? "CHUTE" : "SEAT");
    const uint32_t suit = m.material(plain(80, 90, 60));
    const uint32_t helmet = m.material(plain(230, 230, 230));
    const uint32_t seat = m.material(plain(50, 50, 55));
    m.box({0, 0, 0.5}, {0.25, 0.2, 0.45}, suit);
    m.tube({0, 0, 1.0}, {0, 0, 1.3}, 0.15, 0.15, 6, helmet);
    // Both stages share the same figure, so the pilot looks alike when one model replaces the
    // other; only the seat or the parachute is added.
    if (!canopy) {
        m.box({0, -0.3, 0.5}, {0.35, 0.1, 0.7}, seat);
    } else {
        const uint32_t silk = m.material(plain(240, 120, 40));
        const uint32_t silk2 = m.material(plain(245, 245, 240));
        for (int k = 0; k < 8; ++k) {
            const double a = k * 0.7853981633974483, b = (k + 1) * 0.7853981633974483;
            const V3 top{0, 0, 9};
            const V3 p{4 * std::sin(a), 4 * std::cos(a), 7}, q{4 * std::sin(b), 4 * std::cos(b), 7};
            // Eight panels in alternating colours join the top to the rim. Each pass draws a line
            // only from its first rim corner, since the second one is the next panel's first, and
            // the lines end at the pilot's head.
            m.sheet(top, p, q, k % 2 ? silk : silk2);
            m.tube(p, {0, 0, 1.2}, 0.02, 0.02, 3, silk2);
        }
    }
    return single(m, canopy ? 9 : 2);
}

using Maker = std::function<ModelPackageDef()>;

// The table that pairs each model's name with the function that builds it. It is filled once, on
// the first call, and then lives as long as the program, so the returned reference stays valid.
// Nothing is built until a maker is called. The order here is also the order of demoModelNames and
// of the files in the archive.
const std::vector<std::pair<std::string, Maker>>& makers() {
    static const std::vector<std::pair<std::string, Maker>> list = [] {
        std::vector<std::pair<std::string, Maker>> l;
        l.emplace_back("VTR", playerJet);
        // The design is copied into the stored function, because the local designs below are gone
        // by the time it runs. Fields that a design leaves unset keep the defaults of JetDesign.
        auto jet = [&l](const std::string& name, JetDesign d) {
            l.emplace_back(name, [d] { return computerJet(d); });
        };
        JetDesign ef;  // delta with canards
        ef.length = 16;
        ef.span = 11;
        ef.sweep = 0.9;
        ef.wingRoot = 8;
        ef.canards = true;
        ef.skin = "SKINBLUE.PCX";
        jet("EF2000", ef);
        JetDesign m27;  // strike jet, single engine
        m27.length = 17;
        m27.span = 13;
        m27.sweep = 0.4;
        m27.twinEngines = false;
        m27.bodyWidth = 1.0;
        m27.skin = "SKINRED.PCX";
        jet("MIG27", m27);
        JetDesign m29;
        m29.length = 17;
        m29.span = 11.4;
        m29.twinFins = true;
        m29.skin = "SKINRED.PCX";
        jet("MIG29", m29);
        JetDesign su;
        su.length = 22;
        su.span = 14.7;
        su.twinFins = true;
        su.bodyWidth = 1.5;
        su.skin = "SKINSAND.PCX";
        jet("SU27", su);
        JetDesign f14;
        f14.length = 19;
        f14.span = 17;
        f14.sweep = 0.6;
        f14.twinFins = true;
        f14.bodyWidth = 1.6;
        f14.skin = "SKINNAVY.PCX";
        jet("F14", f14);
        JetDesign f15;
        f15.length = 19.4;
        f15.span = 13;
        f15.twinFins = true;
        f15.bodyWidth = 1.5;
        f15.skin = "SKINGREY.PCX";
        jet("F15", f15);
        JetDesign f16;
        f16.length = 15;
        f16.span = 9.5;
        f16.twinEngines = false;
        f16.bodyWidth = 0.9;
        f16.skin = "SKINGREY.PCX";
        jet("F16", f16);
        l.emplace_back("GSP_11H", chemicalPlant);
        l.emplace_back("GSP_08", powerPlant);
        l.emplace_back("RDAR_03", radar);
        l.emplace_back("SA2", launcher);
        l.emplace_back("ARTEMIS", aaGun);
        l.emplace_back("SAMSITE", siteRevetment);
        l.emplace_back("TRUCK", truck);
        l.emplace_back("TANK", tank);
        l.emplace_back("SHIP", ship);
        l.emplace_back("TREE", tree);
        l.emplace_back("RUNWAY", runway);
        l.emplace_back("TAXIWAY", taxiway);
        l.emplace_back("HANGAR", hangar);
        l.emplace_back("TOWER", tower);
        l.emplace_back("FUELTANK", fuelTanks);
        // The name is given twice: first as the key and file name, then as the mesh's own name.
        l.emplace_back("BARRACKS", [] { return building("BARRACKS", 12, 5, 5, "WALLTAN.PCX"); });
        l.emplace_back("BUNKER", [] { return building("BUNKER", 6, 6, 2.5, "WALLGREY.PCX"); });
        l.emplace_back("BULLET", bullet);
        l.emplace_back("SIDEWIND", [] { return missile("SIDEWIND", 2.9, 0.064, 0.28, true); });
        l.emplace_back("AMRAAM", [] { return missile("AMRAAM", 3.7, 0.09, 0.32, false); });
        l.emplace_back("JDAM", bomb);
        l.emplace_back("FLARE", flare);
        l.emplace_back("CHAFF", chaff);
        l.emplace_back("EX1", [] { return animatedQuad("EX1", "EXPL", 8, 6); });
        l.emplace_back("EX3", [] { return debris("EX3", true); });
        l.emplace_back("DEBRIS", [] { return debris("DEBRIS", false); });
        l.emplace_back("FLAMES", flames);
        l.emplace_back("FSMOKE", [] { return smokePuff("FSMOKE", 4); });
        l.emplace_back("STRAIL", [] { return smokeStreak("STRAIL", 1.2, 22); });
        l.emplace_back("POTHOLE", pothole);
        l.emplace_back("PAR_H00A", [] { return pilot(false); });
        l.emplace_back("PAR_H00B", [] { return pilot(true); });
        return l;
    }();
    return list;
}

}  // namespace

// Lists the names in table order without building a model. The list is made once and kept for the
// life of the program.
const std::vector<std::string>& demoModelNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, make] : makers())
            n.push_back(name);
        return n;
    }();
    return names;
}

// Builds the model afresh on each call after a search for the exact name, without the ".PAK"
// ending. An unknown name gives an empty package and no error, so the caller has to check for
// that.
datakit::ModelPackageDef demoModelPackage(const std::string& name) {
    for (const auto& [own, make] : makers()) {
        if (own == name)
            return make();
    }
    return {};
}

void putDemoModels(datakit::ArchiveWriter& archive) {
    putPictures(archive);
    // Each package is built, written out and dropped before the next, so only one is held at a
    // time apart from what the archive keeps.
    for (const auto& [name, make] : makers())
        archive.add(name + ".PAK", datakit::writeModelPackage(make()));
}

}  // namespace demodata

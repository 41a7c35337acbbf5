/*
 * Builds the terrain of the four demo regions out of seeded noise: tile textures with their
 * palette, height fields, shading images and cell maps. Heights come first: natural ground is
 * computed, flattened round the airfields and cached per region, and both the cell map and the
 * archived images read that same field, so tiles and ground agree. The cell map picks tile numbers
 * by airfield position, height and slope, while the texel functions draw a picture for the same
 * numbers, so the number ranges bind the two halves together. Heights are computed on first
 * request, so the public functions may be called in any order.
 */
#include "demodata/demo_terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datakit/height_writer.h"
#include "datakit/terrain_writer.h"
#include "demodata/demo_paint.h"

namespace demodata {

namespace {

// The map is a square of 512 * 128 = 65536 world units that wraps at its edges. A cell of 512
// units spans four height samples, which makes the cell map 128 by 128.
constexpr int kSamples = 512;
constexpr double kSampleWu = 128;
constexpr double kCellWu = 512;

// Tile numbers of the classes; each class has several variants drawn apart.
enum TileClass : int {
    // The gap to the next class is the number of variants, and regionCellMap repeats it as a
    // modulus: 24 for low ground and forest, 16 for rock and high ground, 8 for mixed.
    // naturalTexel tests the ranges in ascending order, so moving a value means changing both
    // functions.
    kWaterFirst = 0,  // 0..11, 6.. shallow
    kShoreFirst = 12,
    kLowFirst = 24,
    kForestFirst = 48,
    kRockFirst = 72,
    kHighFirst = 88,
    kMixedFirst = 104,
    kRunwaySouth = 112,
    kRunwayNorth = 113,
    kTaxiway = 114,
    kApron = 115,
    kAirGrass = 116,
    kHangarPad = 117,
};

// Sixteen materials of sixteen shades each make the tile palette.
enum Material : int {
    // The value times 16 is the material's first palette entry and also its index into the ramp
    // array. Sixteen materials fill all 256 entries, so a seventeenth would not fit the one-byte
    // texel.
    kDeep,
    kShallow,
    kBeach,
    kLow,
    kLow2,
    kForest,
    kForestDark,
    kRock,
    kHigh,
    kTarmac,
    kMarking,
    kGrassField,
    kConcrete,
    kDirt,
    kFoam,
    kSpare
};

// Only the end colours are kept; tileSet interpolates the shades between them.
struct RegionColours {
    std::array<std::array<Rgb, 2>, 16> ramp;  // dark, light per material
};

// The base ramps serve set 1 and any set without a case of its own. The other sets replace only
// the materials they list, so tarmac, markings, concrete and foam look the same everywhere.
RegionColours coloursFor(int set) {
    RegionColours c;
    auto& r = c.ramp;
    r[kDeep] = {{{10, 30, 70}, {25, 60, 110}}};
    r[kShallow] = {{{25, 80, 120}, {60, 140, 160}}};
    r[kBeach] = {{{170, 150, 100}, {230, 215, 160}}};
    r[kLow] = {{{50, 100, 35}, {100, 150, 60}}};
    r[kLow2] = {{{80, 110, 40}, {140, 160, 80}}};
    r[kForest] = {{{20, 60, 20}, {50, 100, 35}}};
    r[kForestDark] = {{{10, 35, 12}, {30, 60, 25}}};
    r[kRock] = {{{80, 75, 70}, {150, 140, 130}}};
    r[kHigh] = {{{110, 100, 85}, {170, 160, 140}}};
    r[kTarmac] = {{{45, 45, 48}, {80, 80, 84}}};
    r[kMarking] = {{{200, 200, 190}, {250, 250, 245}}};
    r[kGrassField] = {{{70, 115, 45}, {105, 145, 65}}};
    r[kConcrete] = {{{120, 120, 115}, {175, 175, 170}}};
    r[kDirt] = {{{90, 70, 45}, {140, 115, 80}}};
    r[kFoam] = {{{180, 200, 210}, {240, 250, 255}}};
    r[kSpare] = {{{0, 0, 0}, {255, 255, 255}}};
    switch (set) {
        case 2:  // snow: white fields, dark pines, blue-grey rock, frozen lakes
            r[kDeep] = {{{60, 80, 110}, {120, 140, 165}}};
            r[kShallow] = {{{140, 160, 185}, {190, 205, 220}}};
            r[kBeach] = {{{170, 175, 180}, {215, 220, 225}}};
            r[kLow] = {{{200, 205, 215}, {245, 248, 252}}};
            r[kLow2] = {{{185, 190, 200}, {230, 235, 240}}};
            r[kForest] = {{{25, 45, 40}, {60, 85, 75}}};
            r[kForestDark] = {{{10, 25, 22}, {30, 50, 45}}};
            r[kRock] = {{{70, 75, 85}, {130, 135, 145}}};
            r[kHigh] = {{{215, 220, 230}, {255, 255, 255}}};
            r[kGrassField] = {{{190, 195, 200}, {225, 230, 235}}};
            r[kDirt] = {{{120, 115, 110}, {165, 160, 155}}};
            break;
        case 3:  // desert: sand, red rock mesas, dry scrub
            r[kBeach] = {{{190, 160, 100}, {235, 210, 150}}};
            r[kLow] = {{{185, 150, 95}, {230, 195, 135}}};
            r[kLow2] = {{{170, 130, 80}, {215, 180, 120}}};
            r[kForest] = {{{100, 100, 55}, {150, 140, 80}}};
            r[kForestDark] = {{{70, 75, 40}, {110, 105, 60}}};
            r[kRock] = {{{120, 65, 40}, {185, 115, 75}}};
            r[kHigh] = {{{150, 90, 55}, {210, 150, 100}}};
            r[kGrassField] = {{{175, 145, 95}, {210, 180, 125}}};
            r[kDirt] = {{{200, 195, 185}, {240, 235, 225}}};  // salt flats
            break;
        case 4:  // jungle: deep greens, brown rivers, red earth
            r[kDeep] = {{{40, 55, 40}, {70, 85, 60}}};
            r[kShallow] = {{{80, 80, 50}, {120, 115, 75}}};
            r[kBeach] = {{{140, 90, 55}, {185, 130, 85}}};
            r[kLow] = {{{40, 110, 30}, {90, 160, 50}}};
            r[kLow2] = {{{70, 120, 30}, {120, 165, 60}}};
            r[kForest] = {{{15, 70, 20}, {40, 115, 35}}};
            r[kForestDark] = {{{5, 40, 10}, {25, 70, 20}}};
            r[kRock] = {{{90, 80, 60}, {145, 130, 100}}};
            r[kHigh] = {{{30, 85, 35}, {70, 125, 55}}};
            r[kDirt] = {{{130, 70, 40}, {175, 105, 65}}};
            break;
        default:
            break;
    }
    return c;
}

// Turns a material and a brightness into a palette index. For kRock (7) and t = 0.5 this gives 7 *
// 16 + 8 = 120. The clamp keeps t below 0 or from 1 upward inside the material's own ramp instead
// of spilling into a neighbour's.
uint8_t shadeOf(int material, double t) {
    return static_cast<uint8_t>(material * 16 + std::clamp(static_cast<int>(t * 16), 0, 15));
}

// Tiles repeat every 128 texels, so the noise wraps at that period.
double tileNoise(uint32_t seed, int row, int col, int cell, int octaves) {
    // The period counts noise cells: 128 / 32 = 4 of them cross a tile. The cell size must
    // therefore divide 128, or opposite edges would no longer match.
    return fractalNoise(seed, col, row, cell, octaves, 128 / cell);
}

// Draws one texel of an airfield tile from fixed row and column tests, with the noise n only
// varying the shade. Within each case the first match wins, so narrow markings are tested before
// the surface they lie on.
uint8_t airfieldTexel(int tile, int row, int col, double n) {
    // The strip is four texels wide in the middle of the tile, so the runway runs along the rows
    // and continues from one runway tile to the next.
    const bool strip = col >= 62 && col <= 65;
    const bool edge = col == 62 || col == 65;
    switch (tile) {
        case kRunwaySouth:
        case kRunwayNorth: {
            if (!strip)
                return shadeOf(kGrassField, n);
            // The threshold's piano keys sit at the runway's far ends.
            const bool threshold = tile == kRunwaySouth ? row < 10 : row >= 118;
            // Inside the strip this leaves columns 62 and 65, which get shade 12; the two middle
            // columns fall to the next test and get the brighter shade 14.
            if (threshold && (col == 63 || col == 64) == false)
                return shadeOf(kMarking, 0.8);
            if (threshold)
                return shadeOf(kMarking, 0.9);
            if (edge)
                return shadeOf(kMarking, 0.5);
            // Centre line dashes are 8 rows on and 8 off. That 16-row rhythm divides 128, so it
            // carries on unbroken into the next tile.
            if ((col == 63 || col == 64) && (row / 8) % 2 == 0)
                return shadeOf(kMarking, 0.7);
            return shadeOf(kTarmac, n);
        }
        case kTaxiway: {
            if (col >= 20 && col <= 23)
                return (col == 21 || col == 22) && (row % 16 < 10) ? shadeOf(kMarking, 0.3)
                                                                   : shadeOf(kTarmac, n * 0.8);
            // A link of 16 rows runs from the taxiway to column 0, the side on which regionCellMap
            // places the runway.
            if (row >= 56 && row <= 71 && col < 20)
                return shadeOf(kTarmac, n * 0.8);
            return shadeOf(kGrassField, n);
        }
        case kApron:
            if ((col % 32 == 0) || (row % 32 == 0))
                return shadeOf(kConcrete, 0.3);
            if (col % 32 == 16 && row % 32 > 4 && row % 32 < 28)
                return shadeOf(kMarking, 0.6);
            return shadeOf(kConcrete, 0.45 + 0.4 * n);
        case kHangarPad:
            if (row > 16 && row < 112 && col > 16 && col < 112)
                return shadeOf(kConcrete, 0.3 + 0.3 * n);
            return shadeOf(kGrassField, n);
        default:
            return shadeOf(kGrassField, n);
    }
}

// Draws one texel of a landscape tile. The seed mixes set and tile number, so variants of a class
// differ from each other and between regions, yet come out the same on every run.
uint8_t naturalTexel(int set, int tile, int row, int col) {
    const auto seed = static_cast<uint32_t>(set * 1000 + tile);
    const double n = tileNoise(seed, row, col, 32, 4);
    const double fine = tileNoise(seed + 500, row, col, 8, 2);
    if (tile < kShoreFirst) {
        const bool shallow = tile >= 6;
        // Tripling the row squeezes the noise along the rows, which stretches the waves along the
        // columns. A factor that is a whole number keeps the tile seamless, as 3 * 128 is still a
        // multiple of the period.
        const double waves = tileNoise(seed + 77, row * 3, col, 16, 2);
        return shadeOf(shallow ? kShallow : kDeep, 0.35 * n + 0.5 * waves);
    }
    // Bands follow g from water to land. With n = 0.5 on tile 12, g is col / 128: shallows up to
    // column 44, foam to 51, beach to 70 and grass beyond. Later variants add up to about 0.05 to
    // g, which narrows their water a little.
    if (tile < kLowFirst) {
        // Water toward column 0; the coast line wanders with the noise.
        const double g = col / 128.0 + 0.35 * (n - 0.5) + 0.05 * (tile - kShoreFirst) / 12.0;
        if (g < 0.35)
            return shadeOf(kShallow, 0.5 * n + 0.3 * g);
        if (g < 0.4)
            return shadeOf(set == 2 ? kBeach : kFoam, fine);
        if (g < 0.55)
            return shadeOf(kBeach, 0.3 + 0.5 * fine);
        return shadeOf(kLow, 0.3 + 0.5 * n);
    }
    if (tile < kForestFirst) {
        const double patches = tileNoise(seed + 9, row, col, 64, 2);
        if (patches > 0.72)
            return shadeOf(kDirt, 0.3 + 0.5 * fine);
        return shadeOf(patches > 0.5 ? kLow2 : kLow, 0.25 * fine + 0.6 * n);
    }
    // Forest and mixed tiles share the crown drawing although their number ranges are apart; the
    // mixed range has to be caught here, before the rock and high ground tests below.
    if (tile < kRockFirst || (tile >= kMixedFirst && tile < kRunwaySouth)) {
        // Tree crowns: one disc per 8-texel grid cell, pushed about by the hash.
        const int gx = col / 8, gy = row / 8;
        // One hash per grid cell supplies everything about its tree, with different bits for
        // position, presence and size, so all 64 texels of the cell agree.
        const uint32_t h =
            hash3(seed, static_cast<uint32_t>(gx & 15), static_cast<uint32_t>(gy & 15));
        // The centre lies 2 to 5 texels into the grid cell. Each texel tests only the crown of its
        // own cell, so drawing needs no neighbours, even at the tile's edge.
        const int cx = gx * 8 + 2 + static_cast<int>(h % 4),
                  cy = gy * 8 + 2 + static_cast<int>((h >> 4) % 4);
        const int r2 = (col - cx) * (col - cx) + (row - cy) * (row - cy);
        const bool sparse = tile >= kMixedFirst;
        // Mixed tiles keep a tree in roughly one grid cell of three and show plain grass in the
        // rest.
        if (sparse && (h >> 8) % 3 != 0)
            return shadeOf(kLow, 0.3 + 0.5 * n);
        // The squared radius is 6 to 11, so a crown reaches about three texels. The shade falls
        // with distance, which darkens the rim and makes the crown look round.
        if (r2 <= 6 + static_cast<int>((h >> 12) % 6))
            return shadeOf(kForest, 0.4 + 0.5 * fine - 0.02 * r2);
        return shadeOf(kForestDark, 0.3 + 0.6 * n);
    }
    if (tile < kHighFirst) {
        // Cracks follow the line where the noise crosses 0.5: values between 0.47 and 0.53 turn
        // dark, which gives thin winding lines rather than spots.
        const double crack = std::abs(tileNoise(seed + 3, row, col, 16, 3) - 0.5);
        if (crack < 0.03)
            return shadeOf(kRock, 0.1);
        return shadeOf(kRock, 0.2 + 0.7 * n);
    }
    const double patches = tileNoise(seed + 5, row, col, 32, 3);
    if (patches < 0.3)
        return shadeOf(kRock, 0.3 + 0.5 * fine);
    return shadeOf(kHigh, 0.4 + 0.6 * n);
}

// Fills the palette in the order shadeOf indexes it, material * 16 + shade, and supplies a
// function that draws texels on demand.
datakit::TileSetContent tileSet(int set) {
    datakit::TileSetContent content;
    const RegionColours colours = coloursFor(set);
    for (int m = 0; m < 16; ++m) {
        for (int s = 0; s < 16; ++s) {
            // Dividing by 15 rather than 16 lets shade 15 reach the light end colour exactly.
            const Rgb c = mix(colours.ramp[static_cast<size_t>(m)][0],
                              colours.ramp[static_cast<size_t>(m)][1], s / 15.0);
            const auto i = static_cast<size_t>(m * 16 + s) * 3;
            content.palette[i] = c.r;
            content.palette[i + 1] = c.g;
            content.palette[i + 2] = c.b;
        }
    }
    // The set is captured by value because the function outlives this call inside the returned
    // content.
    content.index = [set](int tile, int row, int col) -> uint8_t {
        if (tile >= kRunwaySouth) {
            const double n = tileNoise(static_cast<uint32_t>(set * 1000 + tile), row, col, 32, 3);
            return airfieldTexel(tile, row, col, n);
        }
        return naturalTexel(set, tile, row, col);
    };
    return content;
}

// Eases from 0 to 1 with no slope at either end, so blended ground meets its surroundings without
// a crease. For example 0.25 gives about 0.16 and 0.5 gives 0.5.
double smoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Height before airfields are cut in, not yet rounded or limited; computeHeights clamps it. In
// each noise call cell size times period is 512, as in 128 * 4 or 16 * 32, so the field joins up
// across the map's edges. A height of 0 means water to regionCellMap.
double naturalHeight(int set, int row, int col) {
    const double x = col, z = row;
    switch (set) {
        case 1: {  // islands in a shallow sea
            const double n = fractalNoise(11, x, z, 128, 5, 4);
            const double land = n - 0.48;
            // Land starts at 2, not 0, so that rounding cannot turn a low coast back into water.
            // With n = 0.68 the height is 2 + 0.2 * 260 = 54.
            return land <= 0 ? 0 : 2 + land * 260;
        }
        case 2: {  // ridged mountains around broad valleys
            const double n = fractalNoise(22, x, z, 128, 5, 4);
            // Folding the noise at 0.5 makes sharp crests there, and squaring widens the valleys
            // between them.
            const double ridge = 1 - std::abs(2 * n - 1);
            const double lake = fractalNoise(23, x, z, 64, 3, 8);
            const double v = 18 + ridge * ridge * 190 + 20 * fractalNoise(24, x, z, 16, 2, 32);
            // The lake cap drops with the noise: 24 at 0.25, 14 at 0.2 and below zero under 0.13,
            // where the later clamp leaves a lake at 0. Taking the minimum only ever lowers the
            // ground.
            return lake < 0.25 ? std::min(v, 14.0 + (lake - 0.2) * 200) : v;
        }
        case 3: {  // dunes, mesas and a salt lake
            const double dunes = 12 + 10 * fractalNoise(33, x, z, 16, 3, 32);
            const double mesa = fractalNoise(34, x, z, 64, 3, 8);
            // The steep ramp makes a mesa's walls: it begins at 0.6 and is complete by about
            // 0.683, adding a plateau of 40 on top of the dunes.
            return dunes + 40 * smoothStep((mesa - 0.6) * 12);
        }
        default: {  // jungle hills cut by rivers
            const double n = fractalNoise(44, x, z, 64, 5, 8);
            double v = 6 + 70 * n * n * std::sqrt(n) * 1.6;
            const double river = std::abs(fractalNoise(45, x, z, 128, 3, 4) - 0.5);
            // Rivers follow the 0.5 line of a second noise. Within 0.02 of it the bed is 0, and
            // from there to 0.035 the bank climbs from 1 to at most 5.5.
            if (river < 0.035)
                v = river < 0.02 ? 0 : std::min(v, 1 + (river - 0.02) * 300);
            return v;
        }
    }
}

// Masking wraps any index, negative ones too: -1 becomes 511. It works only while kSamples is a
// power of two.
int sampleAt(const std::vector<uint8_t>& h, int row, int col) {
    row &= kSamples - 1;
    col &= kSamples - 1;
    return h[static_cast<size_t>(row) * kSamples + static_cast<size_t>(col)];
}

// Shortest signed distance on the wrapping map, from -32768 up to but not including 32768. A
// difference of 65000 becomes -536, so an airfield near one edge also affects ground across it.
double wrapDelta(double d) {
    return d - std::floor((d + 32768) / 65536) * 65536;
}

// Declared early because regionHeights needs it, while its body needs demoRegions, defined in
// between.
std::vector<uint8_t> computeHeights(int set);

}  // namespace

const std::array<RegionLayout, 4>& demoRegions() {
    // Entries must stay in order of set number, since lookups use set - 1 as the index. Airfield x
    // values sit on a cell centre (33024 = 64 * 512 + 256) and z values on a cell border (30208 =
    // 59 * 512), so the runway fills exactly one column of cells and divides evenly into a south
    // and a north half.
    static const std::array<RegionLayout, 4> regions = {{
        {1, "ISLAND", 5, {{{33024, 30208}, {17152, 47104}}}},
        {2, "SNOW", 20, {{{33024, 30208}, {48896, 12800}}}},
        {3, "DESERT", 16, {{{33024, 30208}, {12544, 14848}}}},
        {4, "JUNGLE", 9, {{{33024, 30208}, {52480, 50176}}}},
    }};
    return regions;
}

std::vector<uint8_t> regionHeights(int set) {
    // Every mission of a region asks again; the field is the same each time.
    static std::array<std::vector<uint8_t>, 4> cache;
    // Out-of-range sets use the nearest region, as in computeHeights, so a cache slot and its
    // contents belong to the same region. An empty vector marks a slot not yet computed.
    std::vector<uint8_t>& cached = cache[static_cast<size_t>(std::clamp(set, 1, 4) - 1)];
    if (cached.empty())
        cached = computeHeights(set);
    // Callers receive a copy, so changing it leaves the cache intact.
    return cached;
}

namespace {

std::vector<uint8_t> computeHeights(int set) {
    const RegionLayout& region = demoRegions()[static_cast<size_t>(std::clamp(set, 1, 4) - 1)];
    std::vector<uint8_t> h(static_cast<size_t>(kSamples) * kSamples);
    for (int row = 0; row < kSamples; ++row) {
        for (int col = 0; col < kSamples; ++col) {
            double v = naturalHeight(region.set, row, col);
            // Airfields lie on flat ground that blends into the country around them.
            for (const Airfield& f : region.fields) {
                // Distance beyond a flat box reaching 700 units either side of the field in x and
                // 1000 in z; negative means inside.
                const double dx = std::abs(wrapDelta(col * kSampleWu - f.x)) - 700;
                const double dz = std::abs(wrapDelta(row * kSampleWu - f.z)) - 1000;
                const double d = std::max({dx, dz, 0.0});
                // Inside the box d is 0 and the height is exactly the field level. At 450 units
                // outside it is halfway, and from 900 on the natural height is untouched. The
                // fields of a region lie far enough apart that their blends never overlap, so
                // their order does not matter.
                v = region.fieldLevel + (v - region.fieldLevel) * smoothStep(d / 900);
            }
            h[static_cast<size_t>(row) * kSamples + static_cast<size_t>(col)] =
                static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 250L));
        }
    }
    return h;
}

}  // namespace

// Chooses a tile and an orientation code for each cell. Airfields are placed first by position
// alone; other cells are classed by height, then slope, then forest noise. The order of the tests
// is the priority between classes.
std::vector<uint8_t> regionCellMap(int set) {
    const RegionLayout& region = demoRegions()[static_cast<size_t>(std::clamp(set, 1, 4) - 1)];
    const std::vector<uint8_t> h = regionHeights(region.set);
    std::vector<uint8_t> tiles(128 * 128), codes(128 * 128);
    auto cellAverage = [&](int r, int c) {
        int sum = 0;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                sum += sampleAt(h, r * 4 + j, c * 4 + i);
        return sum / 16.0;
    };
    for (int r = 0; r < 128; ++r) {
        for (int c = 0; c < 128; ++c) {
            int lo = 255, hi = 0;
            for (int j = 0; j <= 4; ++j)
                for (int i = 0; i <= 4; ++i) {
                    // Five samples each way take in the edge shared with the next cell, so a slope
                    // or a coast right on the border counts for both cells. cellAverage uses only
                    // the cell's own sixteen.
                    const int v = sampleAt(h, r * 4 + j, c * 4 + i);
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            const double avg = cellAverage(r, c);
            const uint32_t hv = hash3(static_cast<uint32_t>(region.set), static_cast<uint32_t>(r),
                                      static_cast<uint32_t>(c));
            const double cx = c * kCellWu + kCellWu / 2, cz = r * kCellWu + kCellWu / 2;
            const double forest =
                fractalNoise(static_cast<uint32_t>(region.set * 7), c, r, 16, 3, 8);
            int tile = -1;
            // Natural tiles get one of eight codes at random, which hides the repetition; airfield
            // and shore tiles replace it below.
            uint8_t code = static_cast<uint8_t>(hv % 8);
            for (const Airfield& f : region.fields) {
                const double dx = wrapDelta(cx - f.x), dz = wrapDelta(cz - f.z);
                if (std::abs(dz) < kRunwayHalfLength + 1 && std::abs(dx) < 256) {
                    tile = dz < 0 ? kRunwaySouth : kRunwayNorth;
                } else if (std::abs(dz) < kRunwayHalfLength && dx > 256 && dx < 768) {
                    tile = kTaxiway;
                } else if (std::abs(dz) < 256 && dx > 768 && dx < 1280) {
                    tile = kApron;
                } else if (std::abs(dx) < 1300 && std::abs(dz) < 1200) {
                    // This widest box overlaps the ones above, so it has to be tested last. About
                    // one cell in five gets a pad.
                    tile = (hv % 5 == 0) ? kHangarPad : kAirGrass;
                }
                if (tile >= 0) {
                    // A fixed code keeps markings lined up from cell to cell. The break lets the
                    // first matching field decide.
                    code = 0;
                    break;
                }
            }
            if (tile < 0) {
                const int slope = hi - lo;
                // Shifting first leaves 24 bits, so the int is never negative and the remainders
                // below stay valid offsets. It also keeps the low bits that chose the code out of
                // the variant.
                const int variant = static_cast<int>(hv >> 8);
                // Entirely flooded cells are deep water, and those with barely any land are
                // shallow. Cells that still touch 0 are shore, so everything in the last branch is
                // dry land.
                if (hi <= 0) {
                    tile = kWaterFirst + variant % 6;
                } else if (avg < 0.6) {
                    tile = kWaterFirst + 6 + variant % 6;
                } else if (lo <= 0) {
                    tile = kShoreFirst + variant % 12;
                    // Face the tile's water side toward the lowest neighbour.
                    const double w = cellAverage(r, c - 1), e = cellAverage(r, c + 1);
                    const double s = cellAverage(r - 1, c), n = cellAverage(r + 1, c);
                    const double least = std::min({w, e, s, n});
                    // Shore tiles are drawn with water at column 0, and code 0 is used when the
                    // west is lowest. Rows count northward, so r - 1 is the south. On a tie the
                    // first in the order west, east, south, north wins.
                    code = least == w ? 0 : least == e ? 1 : least == s ? 7 : 5;
                } else {
                    const bool high = (region.set == 2) ? avg > 70 : avg > 48;
                    // In the desert, height is tested before slope, so mesa tops count as high
                    // ground and only lower cells with a slope above 6 become rock. Elsewhere a
                    // slope above 14 is rock at any height.
                    if (slope > 14 && region.set != 3)
                        tile = kRockFirst + variant % 16;
                    else if (high)
                        tile = kHighFirst + variant % 16;
                    else if (region.set == 3 && slope > 6)
                        tile = kRockFirst + variant % 16;
                    else if (forest > (region.set == 4 ? 0.35 : 0.58))
                        tile = kForestFirst + variant % 24;
                    else if (forest > (region.set == 4 ? 0.3 : 0.52))
                        tile = kMixedFirst + variant % 8;
                    else
                        tile = kLowFirst + variant % 24;
                }
            }
            tiles[static_cast<size_t>(r) * 128 + static_cast<size_t>(c)] =
                static_cast<uint8_t>(tile);
            codes[static_cast<size_t>(r) * 128 + static_cast<size_t>(c)] = code;
        }
    }
    return datakit::cellMapRef(
        [&](int r, int c) { return tiles[static_cast<size_t>(r) * 128 + static_cast<size_t>(c)]; },
        [&](int r, int c) { return codes[static_cast<size_t>(r) * 128 + static_cast<size_t>(c)]; });
}

// Writes three members per region: tile set, heights and shading. Both images read the same cached
// heights that regionCellMap uses.
void putDemoTerrainSets(datakit::ArchiveWriter& archive) {
    char name[32];
    for (const RegionLayout& region : demoRegions()) {
        const int set = region.set;
        std::snprintf(name, sizeof name, "BIN%02d.BIN", set);
        archive.add(name, datakit::tileSetBin(tileSet(set)));
        const std::vector<uint8_t> h = regionHeights(set);
        std::snprintf(name, sizeof name, "DEPTH%02d.PCX", set);
        archive.add(name, datakit::heightPcx([&](int r, int c) {
                        return static_cast<uint8_t>(sampleAt(h, r, c));
                    }));
        // Light from the north-west: slopes facing it brighten, the others darken; flat ground
        // keeps the common value, which the renderer takes as neutral.
        std::snprintf(name, sizeof name, "SHADOW%02d.PCX", set);
        archive.add(name, datakit::shadingPcx(
                              [&](int r, int c) {
                                  // Differences across the sample use its neighbours on both
                                  // sides, and sampleAt wraps them at the map's edge. Flat ground
                                  // gives d = 0 and the value 100; d = 5 gives 115, and the limits
                                  // 40 and 160 are reached at a difference of 20.
                                  const int d = (sampleAt(h, r, c - 1) - sampleAt(h, r, c + 1)) +
                                                (sampleAt(h, r + 1, c) - sampleAt(h, r - 1, c));
                                  return static_cast<uint8_t>(std::clamp(100 + 3 * d, 40, 160));
                              },
                              kSamples, kSamples));
    }
}

}  // namespace demodata

/*
 * Resizes RGBA pictures on the CPU, either to a given size by bilinear mixing or to twice the size
 * by one of two rules. The resampler and the doublers first test the source with isWellFormed and
 * return an empty picture when it fails, so the loops after that test index pixels without further
 * checks. Neighbours beyond the border are replaced by the nearest edge texel through clampIndex.
 * doubleTexture looks at the alpha bytes and passes the picture to scale2x or catmullRomSharpen2x.
 * No state is kept between calls.
 */
#include "render/texture_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vtr {

namespace {

// The largest edge the picture reader hands out; doubling it still fits every index type.
constexpr int kMaxEdge = 16384;

size_t texelCount(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Every byte starts at zero, alpha included, and hasTransparency is not set here: a caller whose
// result can hold alpha below 255 sets the flag itself.
RgbaImage blank(int width, int height) {
    RgbaImage out;
    out.width = width;
    out.height = height;
    out.rgba.assign(texelCount(width, height) * 4, 0);
    return out;
}

// Needs size >= 1, since std::clamp is undefined when its upper bound is below its lower one. With
// size 4, index -1 becomes 0 and index 5 becomes 3.
int clampIndex(int v, int size) {
    return std::clamp(v, 0, size - 1);
}

// Rounds halves up, so 127.5 gives 128. The range tests come before the cast because converting a
// float outside 0..255 to uint8_t is undefined.
uint8_t roundChannel(float v) {
    if (v <= 0.0f)
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v + 0.5f);
}

// Reads the four bytes of a texel as one number in the machine's own byte order. The value serves
// for comparing and copying whole texels, not for picking out a channel.
uint32_t texelAt(const RgbaImage& image, int x, int y) {
    uint32_t v;
    std::memcpy(&v, image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4, 4);
    return v;
}

void putTexel(RgbaImage& image, int x, int y, uint32_t v) {
    std::memcpy(image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4, &v, 4);
}

// Catmull-Rom at the quarter positions either side of a source texel: output 2k sits a quarter
// texel before source k, output 2k + 1 a quarter after.
constexpr float kEven[4] = {-9.0f / 128, 111.0f / 128, 29.0f / 128, -3.0f / 128};
// The mirror image of kEven. Each set adds up to 128/128, so a flat colour passes unchanged, while
// the negative outer weights let results go below 0 or above 255 next to a sharp edge.
constexpr float kOdd[4] = {-3.0f / 128, 29.0f / 128, 111.0f / 128, -9.0f / 128};

}  // namespace

// The edge limits are tested before the product is formed: a negative edge never reaches the cast
// to size_t, and the largest picture needs 16384 * 16384 * 4 = 2^30 bytes.
bool isWellFormed(const RgbaImage& image) {
    return image.width >= 1 && image.height >= 1 && image.width <= kMaxEdge &&
           image.height <= kMaxEdge &&
           image.rgba.size() == texelCount(image.width, image.height) * 4;
}

// Starts at byte 3 and steps by 4, so only alpha is read. A picture without pixels gives false.
bool hasTranslucentTexel(const RgbaImage& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] < 255)
            return true;
    }
    return false;
}

// Each destination texel mixes the four source texels around its centre. Going from 4 to 2 texels,
// the scale is 2 and destination 0 reads 0.5 * 2 - 0.5 = 0.5, half of texel 0 and half of texel 1.
RgbaImage resampleBilinear(const RgbaImage& source, int width, int height) {
    if (!isWellFormed(source) || width < 1 || height < 1 || width > kMaxEdge || height > kMaxEdge)
        return {};
    // This path returns the source with its hasTransparency as it stands; the resampled path works
    // the flag out again from the new pixels.
    if (width == source.width && height == source.height)
        return source;
    RgbaImage out = blank(width, height);
    const float sx = static_cast<float>(source.width) / static_cast<float>(width);
    const float sy = static_cast<float>(source.height) / static_cast<float>(height);
    for (int j = 0; j < height; ++j) {
        const float fy = (static_cast<float>(j) + 0.5f) * sy - 0.5f;
        // floor is needed because the coordinate can be negative. Going from 2 to 4 texels,
        // destination 0 reads -0.25: floor gives -1 with weight 0.75, where a plain cast would
        // give 0 and a negative weight.
        const float y0f = std::floor(fy);
        const float wy = fy - y0f;
        // The indices are clamped only after the weight is taken. For a coordinate of -0.25, rows
        // -1 and 0 both become row 0, so the weight no longer matters and the edge texel is
        // repeated.
        const int y0 = clampIndex(static_cast<int>(y0f), source.height);
        const int y1 = clampIndex(static_cast<int>(y0f) + 1, source.height);
        for (int i = 0; i < width; ++i) {
            const float fx = (static_cast<float>(i) + 0.5f) * sx - 0.5f;
            const float x0f = std::floor(fx);
            const float wx = fx - x0f;
            const int x0 = clampIndex(static_cast<int>(x0f), source.width);
            const int x1 = clampIndex(static_cast<int>(x0f) + 1, source.width);
            const uint8_t* p00 = &source.rgba[(static_cast<size_t>(y0) * source.width + x0) * 4];
            const uint8_t* p10 = &source.rgba[(static_cast<size_t>(y0) * source.width + x1) * 4];
            const uint8_t* p01 = &source.rgba[(static_cast<size_t>(y1) * source.width + x0) * 4];
            const uint8_t* p11 = &source.rgba[(static_cast<size_t>(y1) * source.width + x1) * 4];
            uint8_t* d = &out.rgba[(static_cast<size_t>(j) * width + i) * 4];
            for (int c = 0; c < 4; ++c) {
                // Mixes along x on both rows, then along y between the two results. The byte
                // differences are computed as int, so a falling slope stays negative instead of
                // wrapping.
                const float top = p00[c] + (p10[c] - p00[c]) * wx;
                const float bottom = p01[c] + (p11[c] - p01[c]) * wx;
                d[c] = roundChannel(top + (bottom - top) * wy);
            }
        }
    }
    out.hasTransparency = hasTranslucentTexel(out);
    return out;
}

// Each source texel E becomes a block of 2 x 2. A corner takes a side neighbour's value when the
// two neighbours touching that corner are equal and each differs from the neighbour opposite the
// other; otherwise it repeats E.
RgbaImage scale2x(const RgbaImage& source) {
    if (!isWellFormed(source))
        return {};
    const int w = source.width;
    const int h = source.height;
    RgbaImage out = blank(2 * w, 2 * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Whole RGBA values are compared, so two texels that differ only in alpha count as
            // different.
            const uint32_t E = texelAt(source, x, y);
            // On the top row B is E itself, so both upper corners come out as E whichever branch
            // is taken. The other three borders behave likewise.
            const uint32_t B = texelAt(source, x, clampIndex(y - 1, h));
            const uint32_t D = texelAt(source, clampIndex(x - 1, w), y);
            const uint32_t F = texelAt(source, clampIndex(x + 1, w), y);
            const uint32_t H = texelAt(source, x, clampIndex(y + 1, h));
            // With B and D red, F and H blue and E blue, the upper left corner turns red and the
            // other three stay blue, which smooths a diagonal step.
            putTexel(out, 2 * x, 2 * y, (B == D && B != F && D != H) ? D : E);
            putTexel(out, 2 * x + 1, 2 * y, (B == F && B != D && F != H) ? F : E);
            putTexel(out, 2 * x, 2 * y + 1, (D == H && B != D && F != H) ? D : E);
            putTexel(out, 2 * x + 1, 2 * y + 1, (F == H && B != F && D != H) ? F : E);
        }
    }
    // Scanning the source is enough, as every output texel is a copy of a source texel, and it
    // reads a quarter of the pixels.
    out.hasTransparency = source.hasTransparency || hasTranslucentTexel(source);
    return out;
}

// Works on one colour channel at a time: the cubic along x, the cubic along y, then the
// sharpening. Source alpha is not read and the result gets alpha 255 throughout, so translucency
// is lost when this is called directly.
RgbaImage catmullRomSharpen2x(const RgbaImage& source) {
    if (!isWellFormed(source))
        return {};
    const int w = source.width;
    const int h = source.height;
    const int W = 2 * w;
    const int H = 2 * h;
    // Colour stays in floating point through both passes and the sharpening; only the final
    // texel is clamped and rounded. One channel at a time in planes of floats, so that the
    // inner loops run over neighbouring texels; each texel's sums keep their order.
    // Every element of these is written before it is read: they are not cleared first.
    const auto plane = std::make_unique_for_overwrite<float[]>(texelCount(w, h));
    // Only the width is doubled here; the pass along y then fills `full` from these rows, so the x
    // pass must have finished all rows of the channel first.
    const auto wide = std::make_unique_for_overwrite<float[]>(texelCount(W, h));
    const auto full = std::make_unique_for_overwrite<float[]>(texelCount(W, H));
    // Holds three complete planes, red, green and blue in turn, which are interleaved after the
    // channel loop.
    const auto channels = std::make_unique_for_overwrite<uint8_t[]>(texelCount(W, H) * 3);
    std::vector<float> sharp(static_cast<size_t>(W));
    for (int c = 0; c < 3; ++c) {
        for (size_t i = 0; i < texelCount(w, h); ++i)
            plane[i] = source.rgba[i * 4 + static_cast<size_t>(c)];
        for (int y = 0; y < h; ++y) {
            const float* s = plane.get() + static_cast<size_t>(y) * w;
            float* o = wide.get() + static_cast<size_t>(y) * W;
            // One call writes outputs 2k and 2k + 1 of the current row from the same four source
            // values.
            const auto taps = [&](int k, float v0, float v1, float v2, float v3) {
                float even = 0.0f;
                float odd = 0.0f;
                even += kEven[0] * v0;
                odd += kOdd[0] * v0;
                even += kEven[1] * v1;
                odd += kOdd[1] * v1;
                even += kEven[2] * v2;
                odd += kOdd[2] * v2;
                even += kEven[3] * v3;
                odd += kOdd[3] * v3;
                o[2 * k] = even;
                o[2 * k + 1] = odd;
            };
            for (int k = 0; k < w; ++k) {
                // The inner loop advances the outer loop's k and leaves it on the first texel that
                // needs clamping again. With w = 5, texel 0 is clamped, 1 and 2 run in the inner
                // loop, and 3 and 4 are clamped. With w = 2 the inner loop does nothing.
                if (k == 1) {
                    // Away from the edges no neighbour needs clamping.
                    for (; k + 2 < w; ++k)
                        taps(k, s[k - 1], s[k], s[k + 1], s[k + 2]);
                }
                taps(k, s[clampIndex(k - 1, w)], s[k], s[clampIndex(k + 1, w)],
                     s[clampIndex(k + 2, w)]);
            }
        }
        // Row j of `wide` and its clamped neighbours give rows 2j and 2j + 1 of `full`, with the
        // same weights as along x.
        for (int j = 0; j < h; ++j) {
            const float* r0 = wide.get() + static_cast<size_t>(clampIndex(j - 1, h)) * W;
            const float* r1 = wide.get() + static_cast<size_t>(j) * W;
            const float* r2 = wide.get() + static_cast<size_t>(clampIndex(j + 1, h)) * W;
            const float* r3 = wide.get() + static_cast<size_t>(clampIndex(j + 2, h)) * W;
            float* e = full.get() + static_cast<size_t>(2 * j) * W;
            float* o = e + W;
            for (int x = 0; x < W; ++x) {
                float even = 0.0f;
                float odd = 0.0f;
                even += kEven[0] * r0[x];
                odd += kOdd[0] * r0[x];
                even += kEven[1] * r1[x];
                odd += kOdd[1] * r1[x];
                even += kEven[2] * r2[x];
                odd += kOdd[2] * r2[x];
                even += kEven[3] * r3[x];
                odd += kOdd[3] * r3[x];
                e[x] = even;
                o[x] = odd;
            }
        }
        // Sharpens by adding 0.45 of the difference between a texel and the mean of its 3 x 3
        // block: 100 in a block with mean 90 becomes 104.5, and a flat area stays as it is. The
        // sums read `full`, which is not changed here, so sharpened values do not feed into their
        // neighbours.
        for (int y = 0; y < H; ++y) {
            const float* a = full.get() + static_cast<size_t>(clampIndex(y - 1, H)) * W;
            const float* b = full.get() + static_cast<size_t>(y) * W;
            const float* d = full.get() + static_cast<size_t>(clampIndex(y + 1, H)) * W;
            // Kept unrounded here so that the loop over the inner texels runs on whole vectors.
            const auto finish = [](float v, float sum) { return v + 0.45f * (v - sum / 9.0f); };
            // Handles a border column, where the caller names the left and right columns already
            // clamped.
            const auto edge = [&](int x, int l, int r) {
                float sum = 0.0f;
                sum += a[l];
                sum += a[x];
                sum += a[r];
                sum += b[l];
                sum += b[x];
                sum += b[r];
                sum += d[l];
                sum += d[x];
                sum += d[r];
                sharp[static_cast<size_t>(x)] = finish(b[x], sum);
            };
            // W is 2w and so at least 2, which means column 1 exists even for a source one texel
            // wide.
            edge(0, 0, 1);
            float* inner = sharp.data();
            for (int x = 1; x < W - 1; ++x) {
                float sum = 0.0f;
                sum += a[x - 1];
                sum += a[x];
                sum += a[x + 1];
                sum += b[x - 1];
                sum += b[x];
                sum += b[x + 1];
                sum += d[x - 1];
                sum += d[x];
                sum += d[x + 1];
                inner[x] = finish(b[x], sum);
            }
            edge(W - 1, W - 2, W - 1);
            // roundChannel without its branches: from v + 0.5 truncated, the clamp to 0..255
            // gives what the tests of v against 0 and 255 give.
            uint8_t* row = channels.get() + (static_cast<size_t>(c) * H + y) * W;
            // The cubic and sharpening weights keep values within some hundreds of 0..255, so the
            // conversion to int32_t cannot overflow before the clamp.
            for (size_t x = 0; x < sharp.size(); ++x) {
                const auto i = static_cast<int32_t>(sharp[x] + 0.5f);
                row[x] = static_cast<uint8_t>(std::clamp(i, 0, 255));
            }
        }
    }
    RgbaImage out = blank(W, H);
    const size_t count = texelCount(W, H);
    const uint8_t* r = channels.get();
    const uint8_t* g = r + count;
    const uint8_t* b = g + count;
    uint8_t* d = out.rgba.data();
    for (size_t i = 0; i < count; ++i) {
        d[4 * i] = r[i];
        d[4 * i + 1] = g[i];
        d[4 * i + 2] = b[i];
        d[4 * i + 3] = 255;
    }
    return out;
}

// The choice rests on the pixels, not on the hasTransparency flag: a single texel with alpha 254
// sends the whole picture through scale2x.
RgbaImage doubleTexture(const RgbaImage& source) {
    if (!isWellFormed(source))
        return {};
    return hasTranslucentTexel(source) ? scale2x(source) : catmullRomSharpen2x(source);
}

}  // namespace vtr

// Decoding 512×512 RGBA pictures with our reader and with libpng, on the same files.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "media/png.h"

namespace {

// Makes three synthetic pictures, encodes each once with libpng and decodes the same bytes with
// vtr::decodePng and with libpng. fileFor keeps the encoded files, and the benchmark argument
// selects one. After its loop BM_DecodeOurs generates the source picture again and compares it
// with the last decoded one, so makePicture must give identical pixels for the same kind. The
// encoding benchmark works on the first picture only and has no libpng counterpart.
constexpr int kSide = 512;

// kind 0: smooth gradients with a little noise (photographic); kind 1: blocky flat colours
// (hand-painted texture); kind 2: noise (hardly compressible).
std::vector<uint8_t> makePicture(int kind) {
    // Seeded from kind alone, which is what makes the pictures repeatable.
    std::mt19937 rng(7 + kind);
    std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * kSide + x) * 4;
            if (kind == 0) {
                const double s = std::sin(x * 0.021) * std::cos(y * 0.017);
                // Stays within 28 to 235, so this channel does not wrap. The next one can: at x =
                // 511 it reaches 255 + 3 = 258, which is stored as 2.
                p[0] = static_cast<uint8_t>(128 + 100 * s + (rng() & 7));
                p[1] = static_cast<uint8_t>(x / 2 + (rng() & 3));
                p[2] = static_cast<uint8_t>(y / 2);
                // x ^ y is at most 511, so alpha stays between 192 and 255.
                p[3] = static_cast<uint8_t>(255 - (x ^ y) / 8);
            } else if (kind == 1) {
                // One value per 16×16 block. Block (1, 1) gives 31 + 17 = 48, so red is 624 - 512
                // = 112, and alpha is 0 because 48 is a multiple of 4. The colour under zero alpha
                // still counts, as the comparison covers all four channels.
                const uint32_t cell = static_cast<uint32_t>((x / 16) * 31 + (y / 16) * 17);
                p[0] = static_cast<uint8_t>(cell * 13);
                p[1] = static_cast<uint8_t>(cell * 7);
                p[2] = static_cast<uint8_t>(cell * 3);
                p[3] = (cell & 3) ? 255 : 0;
            } else {
                const uint32_t r = rng();
                std::memcpy(p, &r, 4);
            }
        }
    }
    return rgba;
}

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// Memory needs no flushing, but a null callback would make libpng fall back on its default flush,
// which takes the I/O pointer for a FILE.
void noFlush(png_structp) {}

// What ordinary tools write: libpng's defaults (adaptive filters, zlib level 6).
std::vector<uint8_t> encodeWithLibpng(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this has to come before the calls that
    // write. The result is then an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps these pointers rather than copying the rows, so rows and rgba must both live
    // until png_write_png returns. The const_cast only suits its signature; writing does not
    // change the pixels.
    std::vector<png_bytep> rows(kSide);
    for (int y = 0; y < kSide; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * kSide * 4);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The read position in a borrowed file, which must outlive the decoding.
struct MemoryReader {
    const std::vector<uint8_t>* file;
    size_t at;
};
void readBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in decodeWithLibpng, so the copy below is
    // not reached with too few bytes.
    if (r->at + size > r->file->size())
        png_error(png, "short file");
    std::memcpy(data, r->file->data() + r->at, size);
    r->at += size;
}

// No transforms are requested, so the four bytes per pixel used here hold only for 8-bit RGBA
// files, which is what encodeWithLibpng writes.
bool decodeWithLibpng(const std::vector<uint8_t>& file, std::vector<uint8_t>& rgba) {
    MemoryReader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readBytes);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    rgba.resize(static_cast<size_t>(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads on past the pixels to the end chunk, so the whole file is consumed.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The first call encodes all three pictures; the callers make it before their loops, so that is
// not timed. kind must be 0 to 2.
const std::vector<uint8_t>& fileFor(int kind) {
    static const std::vector<uint8_t> files[3] = {encodeWithLibpng(makePicture(0)),
                                                  encodeWithLibpng(makePicture(1)),
                                                  encodeWithLibpng(makePicture(2))};
    return files[kind];
}

void setCounters(benchmark::State& state, const std::vector<uint8_t>& file) {
    // Counts decoded pixels, 512 * 512 * 4 = 1,048,576 bytes per iteration, so the rates compare
    // across pictures whatever their compressed size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_DecodeOurs(benchmark::State& state) {
    const auto& file = fileFor(static_cast<int>(state.range(0)));
    vtr::RgbaImage image;
    for (auto _ : state) {
        if (!vtr::decodePng(file, image))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.rgba.data());
    }
    // Done after the loop to keep the comparison out of the timing.
    if (image.rgba != makePicture(static_cast<int>(state.range(0))))
        state.SkipWithError("pixels differ");
    setCounters(state, file);
}

void BM_DecodeLibpng(benchmark::State& state) {
    const auto& file = fileFor(static_cast<int>(state.range(0)));
    std::vector<uint8_t> rgba;
    // Each iteration also creates and destroys libpng's structures, so their cost is part of the
    // figure, while rgba keeps its storage between iterations.
    for (auto _ : state) {
        if (!decodeWithLibpng(file, rgba))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(rgba.data());
    }
    setCounters(state, file);
}

// 0 photographic, 1 flat texture, 2 noise.
BENCHMARK(BM_DecodeOurs)->DenseRange(0, 2);
BENCHMARK(BM_DecodeLibpng)->DenseRange(0, 2);

void BM_EncodeOurs(benchmark::State& state) {
    const auto rgba = makePicture(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(vtr::encodePng(kSide, kSide, rgba).data());
}
BENCHMARK(BM_EncodeOurs);

}  // namespace

BENCHMARK_MAIN();

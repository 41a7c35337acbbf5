// Decoding 640×480 KDV videos: frames of a rendered-looking scene (flat areas, a moving shape,
// detail in a few blocks), frames of noise (every block raw), and the conversion and scaling
// that each shown frame costs on top.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "datakit/kdv_writer.h"
#include "media/kdv_decoder.h"
#include "media/kdv_player.h"

namespace {

// Encodes a 48-frame video in memory and times the decoder on it. decodeFrames serves both
// decoding benchmarks: it takes one frame per iteration and reopens the file when the frames run
// out. The conversion benchmark decodes a single frame beforehand and then repeats only the
// conversion and the scaling. Making the video stays outside the timing in all three.
constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kFrames = 48;

std::vector<uint8_t> makeVideo(bool noise) {
    datakit::KdvPalette palette{};
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = static_cast<uint8_t>(i);
        // The cast wraps at 256: entry 100 gets 300 - 256 = 44.
        palette[i * 3 + 1] = static_cast<uint8_t>(i * 3);
        palette[i * 3 + 2] = static_cast<uint8_t>(255 - i);
    }
    // The encoder is given the palette for the scene only, while the writer stores it in both
    // kinds of video.
    datakit::KdvFrameEncoder encoder(kW, kH, noise ? nullptr : &palette);
    datakit::KdvWriter writer(kW, kH, 4);
    writer.palette(palette);
    // The fixed seed makes the noise, and so the file, the same in every run.
    std::mt19937 rng(11);
    std::vector<uint8_t> picture(static_cast<size_t>(kW) * kH);
    for (int n = 0; n < kFrames; ++n) {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                uint8_t v;
                if (noise) {
                    v = static_cast<uint8_t>(1 + rng() % 255);
                } else {
                    // Bands 8 rows high with values 1 to 64, shifting by one row per frame.
                    v = static_cast<uint8_t>(1 + (y + n) / 8 % 64);
                    // The disc's centre moves from x = 100 to 523 over the 48 frames; with a
                    // radius of 90 it stays inside the picture.
                    const int dx = x - 100 - n * 9, dy = y - 240;
                    if (dx * dx + dy * dy < 90 * 90)
                        v = static_cast<uint8_t>(100 + (x * 7 + y * 3 + n) % 40);
                }
                picture[static_cast<size_t>(y) * kW + x] = v;
            }
        }
        writer.frame(encoder.encode(picture));
    }
    return writer.build();
}

void decodeFrames(benchmark::State& state, bool noise) {
    const std::vector<uint8_t> file = makeVideo(noise);
    vtr::KdvDecoder decoder;
    decoder.openBytes(file);
    for (auto _ : state) {
        // At the end of the file, reopen and decode at once, so that this iteration yields a frame
        // too. The reopening is timed, once per 48 frames.
        if (!decoder.decodeNextFrame()) {
            decoder.openBytes(file);
            decoder.decodeNextFrame();
        }
        benchmark::DoNotOptimize(decoder.frame().data());
    }
    state.SetItemsProcessed(state.iterations());
    // The average includes the file's header and palette.
    state.counters["bytes/frame"] = static_cast<double>(file.size()) / kFrames;
}

void BM_KdvDecodeScene(benchmark::State& state) {
    decodeFrames(state, false);
}
BENCHMARK(BM_KdvDecodeScene);

void BM_KdvDecodeRaw(benchmark::State& state) {
    decodeFrames(state, true);
}
BENCHMARK(BM_KdvDecodeRaw);

void BM_KdvConvertAndScale(benchmark::State& state) {
    const std::vector<uint8_t> file = makeVideo(false);
    vtr::KdvDecoder decoder;
    decoder.openBytes(file);
    decoder.decodeNextFrame();
    std::vector<uint32_t> rgba(static_cast<size_t>(kW) * kH);
    std::vector<uint32_t> picture(static_cast<size_t>(kW) * kH);
    for (auto _ : state) {
        decoder.convertFrame(rgba);
        vtr::scaleKdvFrame(rgba, kW, kH, picture);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KdvConvertAndScale);

}  // namespace

BENCHMARK_MAIN();

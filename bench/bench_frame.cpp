// The CPU work of one displayed frame in the 300-unit battle with its effects in flight: the
// camera, one effects step, the draw list with the effects' items and the six display canvases
// of the cockpit; and the display texture update on its own. GL uploads and draws are left out.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>
#include <utility>

#include "cockpit/bitmap_font.h"
#include "cockpit/displays.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/battle_writer.h"
#include "datakit/font_writer.h"
#include "datakit/height_writer.h"
#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "render/effects.h"
#include "render/scene.h"
#include "sim/weapons.h"
#include "sim/world.h"

namespace {

using namespace vtr;

// Runs four benchmarks on one shared Frame, built on first use from an archive and image made in
// memory. Its constructor starts the battle, attaches models, font and bezels, and flies 800
// steps, so the timed code meets a fight already under way. The two benchmarks that advance the
// effects copy effects and world beforehand and put both back after every 400 iterations. The two
// display benchmarks only draw from the world. Since the Frame is shared, each benchmark begins
// from the state the one before it left.
vtr::IndexedImage bezel() {
    vtr::IndexedImage p;
    p.width = p.height = kDisplayTextureSize;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, 1);
    p.palette[3] = 40;
    return p;
}

// Holds pointers into itself: in refers to world and effects, displayIn to font, and the model
// lookup returns the address of model. It must therefore stay where it was constructed; a copy or
// a move would leave those pointers aimed at the old object.
struct Frame {
    Frame() {
        datakit::ArchiveWriter a;
        a.add("BATTLE.ORF", datakit::battleMission().build());
        // Heights repeat within 4 to 35: row 2, column 10 gives (6 + 50) & 31 = 24, plus 4 makes
        // 28.
        a.add("DEPTH01.PCX", datakit::heightPcx([](int r, int c) {
                  return static_cast<uint8_t>(((r * 3 + c * 5) & 31) + 4);
              }));
        datakit::ImageWriter iw;
        datakit::putLegacyTables(iw, datakit::defaultTables());
        archive.openBytes(a.build(), a.key());
        image.assign(iw.build());
        std::string error;
        // A failed start leaves ok false, which skips the 800 steps below and lets BM_FrameCpu
        // report the error.
        ok = world.startMission(archive, image, "BATTLE", nullptr, false, error);

        smoke.parts.resize(1);
        smoke.parts[0].frames.resize(4);
        effects.setModels({&model, &model, &smoke, &model, &model, &model});
        const auto lookup = [this](const std::string&, int) -> const Model* { return &model; };
        scene.resolveModels(world, lookup);
        scene.selectView(world, 2, false, nullptr);

        const datakit::FontPicture pic =
            datakit::makeFontPicture(datakit::builtinFontGlyphs(), datakit::kBuiltinFontHeight);
        font.cut(pic.picture);
        font.charMap = datakit::builtinCharMap();
        displayIn.small640 = &font;
        displayIn.small320 = &font;
        for (int d = 0; d < kDisplayCount; ++d)
            displays.pictures().set(d, bezel());

        // Into the fight, with every tenth unit destroyed on the way so that wrecks fall, fires
        // burn and smoke drifts while missiles trail.
        sim::ControlSample s;
        s.stickX = 10;
        for (int i = 0; i < 800 && ok; ++i) {
            world.step(s);
            if (i % 8 == 0) {
                // One unit is picked every 8 steps, 100 picks in all. The leading 1 keeps index 0
                // out of reach, and the remainder keeps the index inside the list, which needs at
                // least two units. With 300 units the picks are 1, 4, 7 and so on up to 298.
                const size_t u = 1 + static_cast<size_t>(i / 8) * 3 % (world.units.size() - 1);
                // The fighting may have destroyed the picked unit already; it must not be
                // destroyed twice.
                if (!world.units[u].destroyed)
                    sim::destroy(world, static_cast<int32_t>(u),
                                 sim::World::position(world.units[u]), -1);
            }
            // Runs before the events are cleared, so that this step's events are still there for
            // the effects.
            effects.step(world);
            world.events.clear();
        }
        in.world = &world;
        in.alpha = 0.5;
        in.effects = &effects;
        in.ground = [](double, double) { return 50.0; };
    }

    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
    sim::World world;
    bool ok = false;
    Model model, smoke;
    Effects effects;
    Scene scene;
    SceneInput in;
    BitmapFont font;
    DisplayInputs displayIn;
    DisplayTextures displays;
    std::vector<SceneItem> items;
};

Frame& frame() {
    static Frame f;
    return f;
}

void BM_FrameCpu(benchmark::State& state) {
    Frame& f = frame();
    if (!f.ok) {
        state.SkipWithError("the battle did not load");
        return;
    }
    const Effects startEffects = f.effects;
    const sim::World startWorld = f.world;
    int n = 0;
    // The world itself is not stepped here, so its cost stays out of the figure; only the camera
    // and the effects move on between frames.
    for (auto _ : state) {
        f.scene.updateCamera(f.in, 0.016, nullptr);
        f.effects.step(f.world);
        f.world.events.clear();
        f.scene.buildDrawList(f.in, f.items);
        for (int d = 0; d < kDisplayCount; ++d)
            benchmark::DoNotOptimize(f.displays.prepare(d, f.world, f.displayIn));
        benchmark::DoNotOptimize(f.items.data());
        if (++n == 400) {
            // Copying a whole world back is costly, so the clock is stopped for it.
            state.PauseTiming();
            n = 0;
            f.effects = startEffects;
            f.world = startWorld;
            state.ResumeTiming();
        }
    }
    state.counters["items"] = static_cast<double>(f.items.size());
    state.counters["particles"] = static_cast<double>(f.effects.particles().size());
}
BENCHMARK(BM_FrameCpu);

void BM_EffectsStep(benchmark::State& state) {
    Frame& f = frame();
    // The same 400-step cycle as in BM_FrameCpu, so this figure can be read as the effects' share
    // of that frame.
    const Effects startEffects = f.effects;
    const sim::World startWorld = f.world;
    int n = 0;
    for (auto _ : state) {
        f.effects.step(f.world);
        f.world.events.clear();
        if (++n == 400) {
            state.PauseTiming();
            n = 0;
            f.effects = startEffects;
            f.world = startWorld;
            state.ResumeTiming();
        }
    }
    state.counters["particles"] = static_cast<double>(f.effects.particles().size());
}
BENCHMARK(BM_EffectsStep);

// The CPU half of the six live cockpit textures: draw each display and merge it into its bezel.
void BM_DisplayTextureUpdate(benchmark::State& state) {
    Frame& f = frame();
    for (auto _ : state) {
        for (int d = 0; d < kDisplayCount; ++d)
            benchmark::DoNotOptimize(f.displays.prepare(d, f.world, f.displayIn));
    }
}
BENCHMARK(BM_DisplayTextureUpdate);

// One full-screen display view's symbology on a 1280×720 canvas.
void BM_DisplayView(benchmark::State& state) {
    Frame& f = frame();
    Canvas2D canvas;
    const int d = static_cast<int>(state.range(0));
    for (auto _ : state) {
        drawDisplay(canvas, 1280, 720, d, false, f.world, f.displayIn);
        benchmark::DoNotOptimize(std::as_const(canvas).pixels());
    }
}
// DenseRange includes both ends, so the last argument is the last display's index.
BENCHMARK(BM_DisplayView)->DenseRange(0, kDisplayCount - 1);

}  // namespace

BENCHMARK_MAIN();

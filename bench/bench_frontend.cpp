// The menus: start-up on the demo folder up to the first menu frame (archive, image, the front
// end's pictures, font, mission list and buttons, the two small fonts, the first frame drawn),
// and one front-end frame at 1920×1080 (the frame drawn, then uploaded and shown letterboxed
// in an offscreen SDL window through Mesa; skipped when no GL context can be made).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cockpit/bitmap_font.h"
#include "cockpit/frame640.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "demodata/demo_folder.h"
#include "frontend/front_end.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "render/gl_functions.h"

namespace {

namespace fs = std::filesystem;

const fs::path& demoFolder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "vtr_bench_frontend_demo";
        std::string error;
        if (!fs::exists(d / "RESOURCE.RES"))
            demodata::writeDemoFolder(d.string(), error);
        return d;
    }();
    return dir;
}

struct Loaded {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
    vtr::FrontEnd fe;
    vtr::BitmapFont small640, small320;
    vtr::Frame640 frame;
};

// What the program does between finding the archive and showing the main menu, GL aside.
bool startUp(Loaded& l) {
    const fs::path& dir = demoFolder();
    if (!l.archive.open((dir / "RESOURCE.RES").string()) ||
        !l.image.load((dir / "extracted" / "VTR_decrypted.bin").string()))
        return false;
    std::string error;
    if (!vtr::frontEndSetUp(l.fe, l.archive, l.image, (dir / "nosuchfolder").string(), error))
        return false;
    if (!l.small640.loadFromArchive(l.archive, "SMALL640.BMP", l.image) ||
        !l.small320.loadFromArchive(l.archive, "SMALL320.BMP", l.image))
        return false;
    vtr::frontEndMouse(l.fe, 320, 240, false);
    vtr::frontEndDraw(l.fe, l.frame);
    return true;
}

void BM_StartUpToFirstMenuFrame(benchmark::State& state) {
    demoFolder();
    for (auto _ : state) {
        auto l = std::make_unique<Loaded>();
        if (!startUp(*l)) {
            state.SkipWithError("demo folder did not load");
            break;
        }
        benchmark::DoNotOptimize(l->frame.pixels());
    }
}
BENCHMARK(BM_StartUpToFirstMenuFrame)->Unit(benchmark::kMillisecond);

Loaded& loaded() {
    static Loaded l;
    static const bool ok = startUp(l);
    (void)ok;
    return l;
}

// The frame itself: the briefing, with its text, buttons and pointer.
void BM_FrontEndDraw(benchmark::State& state) {
    Loaded& l = loaded();
    vtr::frontEndAction(l.fe, 1);
    vtr::frontEndAction(l.fe, 10);
    vtr::frontEndMouse(l.fe, 400, 390, false);
    for (auto _ : state) {
        vtr::frontEndDraw(l.fe, l.frame);
        benchmark::DoNotOptimize(l.frame.pixels());
    }
}
BENCHMARK(BM_FrontEndDraw)->Unit(benchmark::kMicrosecond);

void BM_FrontEndFrame1920x1080(benchmark::State& state) {
    Loaded& l = loaded();
    std::unique_ptr<vtr::platform::Platform> platform = vtr::platform::createSdlPlatform();
    std::unique_ptr<vtr::platform::Window> window = platform->createWindow();
    struct Quiet : vtr::platform::WindowListener {
    } listener;
    std::string error;
    vtr::GlFunctions gl;
    vtr::platform::Window* w = window.get();
    if (!window || !window->create("bench", 1920, 1080, &listener, error) ||
        !gl.load([w](const char* name) { return w->glProcAddress(name); }, nullptr)) {
        state.SkipWithError("no GL context");
        return;
    }
    window->setSwapInterval(0);
    vtr::enterScreen(l.fe, vtr::kScreenMain);
    for (auto _ : state) {
        window->pumpMessages();
        vtr::frontEndMouse(l.fe, 320, 322, false);
        vtr::frontEndStep(l.fe);
        vtr::frontEndDraw(l.fe, l.frame);
        l.frame.present(1920, 1080, gl);
        window->swapBuffers();
    }
}
BENCHMARK(BM_FrontEndFrame1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

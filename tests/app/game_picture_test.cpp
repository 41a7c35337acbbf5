// What the game's loop puts on the screen, read back from a real window (Mesa through SDL's
// offscreen driver, WGL under Wine): the cockpit view's sky and ground, and the HUD's green, whose
// intensity the brightness keys change.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/flight_keys.h"
#include "app/shell.h"
#include "app/world_session.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "datakit/model_writer.h"
#include "datakit/picture_writer.h"
#include "fake_platform.h"
#include "media/png.h"
#include "platform/backend/window_test_gate.h"
#include "render/gl_core.h"
#include "sim/undercarriage.h"

#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

using namespace vtr;

std::unique_ptr<platform::Platform> makeBackend() {
#ifdef _WIN32
    return platform::createWin32Platform();
#else
    return platform::createSdlPlatform();
#endif
}

// The back buffer as it stood before a swap: BGRA, bottom row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;

    // Top-down coordinates.
    const uint8_t* at(int x, int y) const {
        return &bgra[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    }
    bool hudGreen(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[1] > 150 && p[1] > p[0] + 80 && p[1] > p[2] + 80;
    }
    int hudGreenIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += hudGreen(x, y) ? 1 : 0;
        return n;
    }
    // The fixture's ground is green or the runway's dark grey; the sky is blue and white.
    bool ground(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[1] > p[0] + 20 || (p[0] < 70 && p[1] < 70 && p[2] < 70);
    }
};

// The real backend's window with the shell's messages scripted and every frame read back; the
// clock moves 25 ms a frame.
class ScriptedWindow : public platform::Window {
public:
    ScriptedWindow(std::unique_ptr<platform::Window> real,
                   std::function<void(ScriptedWindow&)> pump)
        : real_(std::move(real)), pump_(std::move(pump)) {}

    bool create(const std::string& title, int w, int h, platform::WindowListener* l,
                std::string& error) override {
        listener = l;
        return real_->create(title, w, h, l, error);
    }
    void* glProcAddress(const char* name) override { return real_->glProcAddress(name); }
    bool setSwapInterval(int interval) override { return real_->setSwapInterval(interval); }
    void pumpMessages() override {
        real_->pumpMessages();
        ++pumps;
        pump_(*this);
    }
    void swapBuffers() override {
        Frame f;
        f.width = real_->clientWidth();
        f.height = real_->clientHeight();
        f.bgra.resize(static_cast<size_t>(f.width) * f.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, f.width, f.height, GL_BGRA, GL_UNSIGNED_BYTE, f.bgra.data());
        frames[pumps] = std::move(f);
        real_->swapBuffers();
    }
    int clientWidth() const override { return real_->clientWidth(); }
    int clientHeight() const override { return real_->clientHeight(); }
    bool isForeground() const override { return true; }
    bool setFullscreen(bool on) override { return false; }
    bool isFullscreen() const override { return false; }
    void setMouseCapture(bool) override {}

    platform::WindowListener* listener = nullptr;
    int pumps = 0;
    std::map<int, Frame> frames;  // by the pump that began the frame

private:
    std::unique_ptr<platform::Window> real_;
    std::function<void(ScriptedWindow&)> pump_;
};

class ScriptedPlatform : public vtrtest::FakePlatform {
public:
    std::unique_ptr<platform::Platform> real = makeBackend();
    std::function<void(ScriptedWindow&)> pump;
    ScriptedWindow* window = nullptr;

    std::unique_ptr<platform::Window> createWindow() override {
        auto w = std::make_unique<ScriptedWindow>(real->createWindow(), pump);
        window = w.get();
        return w;
    }
};

void pressKey(platform::WindowListener& l, uint32_t scanCode) {
    platform::KeyEvent e;
    e.scanCode = scanCode;
    l.onKeyDown(e);
    l.onKeyUp(e);
}

TEST(GamePicture, CockpitViewShowsSkyGroundAndTheHudAtTheKeysBrightness) {
    VTR_REQUIRE_WINDOW_TESTS();
    vtrtest::TempFolder temp;
    {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFlyableFrontEndMembers(archive, image);
        ASSERT_TRUE(archive.writeFile((temp.path() / "RESOURCE.RES").string()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
    }
    ScriptedPlatform platform;
    platform.exePath = (temp.path() / "vtrnative").string();

    Shell shell(platform, parseCommandLine({"QM01"}));
    auto session = std::make_unique<WorldSession>(shell.archive(), shell.image(), shell.options(),
                                                  shell.values());
    WorldSession* flight = session.get();
    FlightKeys flightKeys(*session, shell.values(), session->targets());
    shell.setGraphicsListener([flight](const SceneGraphics& g) { flight->setGraphics(g); });
    shell.setFlightKeyHandler(&flightKeys);
    shell.setFlightSession(std::move(session));

    constexpr int kDim = 10, kBack = 20, kEnd = 26;
    platform.pump = [&](ScriptedWindow& w) {
        platform.clockNs += 25'000'000;
        if (w.pumps == 1) {
            // Level at 300 wu over the runway, then frozen so that only the HUD changes.
            sim::World& world = flight->world();
            world.player()->y += 300;
            world.player()->onGround = 0;
            sim::resetPlayerFlight(world, false);
            world.human.flight.velocity = world.human.flight.forward * 1.0;
            pressKey(*w.listener, scan::P);
        }
        if (w.pumps == kDim)
            for (int i = 0; i < 4; ++i)
                pressKey(*w.listener, scan::Comma);
        if (w.pumps == kBack)
            for (int i = 0; i < 4; ++i)
                pressKey(*w.listener, scan::Period);
        if (w.pumps >= kEnd)
            w.listener->onClose();
    };
    ASSERT_EQ(shell.run(), 0);
    ASSERT_TRUE(platform.errors.empty()) << platform.errors.front().text;
    ASSERT_NE(platform.window, nullptr);
    const std::map<int, Frame>& frames = platform.window->frames;
    ASSERT_TRUE(frames.count(kDim - 1) && frames.count(kBack - 1) && frames.count(kEnd - 1));
    const Frame& bright = frames.at(kDim - 1);
    const Frame& dim = frames.at(kBack - 1);
    const Frame& again = frames.at(kEnd - 1);
    ASSERT_EQ(bright.width, kInitialClientWidth);
    ASSERT_EQ(bright.height, kInitialClientHeight);
    const int w = bright.width, h = bright.height;

    // Level flight: sky across the top, ground along the bottom.
    for (int x = 20; x < w; x += 100) {
        EXPECT_FALSE(bright.ground(x, 8)) << x;
        EXPECT_TRUE(bright.ground(x, h - 8)) << x;
    }
    // The HUD on a 320×240 grid, 3 pixels a unit, centred: the heading tape near the top, the
    // pitch ladder's 10° bars above the centre, the centre circle, and nothing where it draws
    // nothing (the sky between the tape and the ladder).
    struct Place {
        const char* name;
        int x0, y0, x1, y1;
        int atLeast;
    } places[] = {
        {"heading tape", w / 2 - 240, 60, w / 2 + 240, 100, 300},
        {"pitch ladder", w / 2 - 150, 210, w / 2 + 150, 240, 60},
        {"centre circle", w / 2 - 12, h / 2 - 12, w / 2 + 12, h / 2 + 12, 20},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const int n = bright.hudGreenIn(p.x0, p.y0, p.x1, p.y1);
        EXPECT_GE(n, p.atLeast);
        // Four steps down leave 20 %: nothing of it is bright green any more.
        EXPECT_LT(dim.hudGreenIn(p.x0, p.y0, p.x1, p.y1), n / 10);
        EXPECT_EQ(again.hudGreenIn(p.x0, p.y0, p.x1, p.y1), n);
    }
    EXPECT_EQ(bright.hudGreenIn(w / 2 - 200, 130, w / 2 + 200, 190), 0);
}

// "--set hud.wide=on" reaches the flight's HUD: on the 16:9 window the speed and altitude tapes
// (layout x 54 and 266, 3 pixels a unit) keep to the window's edges, 160 pixels out from where
// the centred 4:3 area puts them, while the pitch ladder stays on the picture's centre.
TEST(GamePicture, WideHudPutsTheTapesAtTheWindowsEdges) {
    VTR_REQUIRE_WINDOW_TESTS();
    vtrtest::TempFolder temp;
    {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFlyableFrontEndMembers(archive, image);
        ASSERT_TRUE(archive.writeFile((temp.path() / "RESOURCE.RES").string()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
    }
    ScriptedPlatform platform;
    platform.exePath = (temp.path() / "vtrnative").string();

    Shell shell(platform, parseCommandLine({"--set", "hud.wide=on", "QM01"}));
    auto session = std::make_unique<WorldSession>(shell.archive(), shell.image(), shell.options(),
                                                  shell.values());
    WorldSession* flight = session.get();
    FlightKeys flightKeys(*session, shell.values(), session->targets());
    shell.setGraphicsListener([flight](const SceneGraphics& g) { flight->setGraphics(g); });
    shell.setFlightKeyHandler(&flightKeys);
    shell.setFlightSession(std::move(session));

    constexpr int kEnd = 6;
    platform.pump = [&](ScriptedWindow& w) {
        platform.clockNs += 25'000'000;
        if (w.pumps == 1) {
            sim::World& world = flight->world();
            world.player()->y += 300;
            world.player()->onGround = 0;
            sim::resetPlayerFlight(world, false);
            world.human.flight.velocity = world.human.flight.forward * 1.0;
            pressKey(*w.listener, scan::P);
        }
        if (w.pumps >= kEnd)
            w.listener->onClose();
    };
    ASSERT_EQ(shell.run(), 0);
    ASSERT_TRUE(platform.errors.empty()) << platform.errors.front().text;
    ASSERT_NE(platform.window, nullptr);
    ASSERT_TRUE(platform.window->frames.count(kEnd - 1));
    const Frame& f = platform.window->frames.at(kEnd - 1);
    ASSERT_EQ(f.width, 1280);
    ASSERT_EQ(f.height, 720);
    // The tapes' lines run from layout y 80 to 160: rows 240..480.
    auto tape = [&f](int x) { return f.hudGreenIn(x - 3, 250, x + 3, 470); };
    EXPECT_GE(tape(54 * 3), 200) << "speed tape at the left edge";
    EXPECT_GE(tape(266 * 3 + 320), 200) << "altitude tape at the right edge";
    EXPECT_EQ(tape(54 * 3 + 160), 0) << "nothing left where the 4:3 speed tape was";
    EXPECT_EQ(tape(266 * 3 + 160), 0) << "nothing left where the 4:3 altitude tape was";
    EXPECT_GE(f.hudGreenIn(f.width / 2 - 150, 210, f.width / 2 + 150, 240), 60) << "pitch ladder";
}

// The texture export of the real program: the jet's skin lands in the textures folder as the
// colours of its source picture, pixel for pixel.
TEST(GamePicture, DumptexWritesTheModelTexturesAsTheirSourcePictures) {
    VTR_REQUIRE_WINDOW_TESTS();
    vtrtest::TempFolder temp;
    IndexedImage skin;
    skin.width = 24;
    skin.height = 10;
    for (int i = 0; i < skin.width * skin.height; ++i)
        skin.pixels.push_back(static_cast<uint8_t>((i * 37 + i / 24) & 0xFF));
    for (int i = 0; i < 256; ++i) {
        skin.palette[static_cast<size_t>(3 * i)] = static_cast<uint8_t>(i);
        skin.palette[static_cast<size_t>(3 * i + 1)] = static_cast<uint8_t>(255 - i);
        skin.palette[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>(i * 7);
    }
    {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFlyableFrontEndMembers(archive, image);
        archive.remove("VTR.PAK");
        archive.add("VTR.PAK",
                    datakit::writeModelPackage(datakit::smallJetPackage("SKINTEST.PCX")));
        archive.add("SKINTEST.PCX", datakit::encodePcx(skin));
        ASSERT_TRUE(archive.writeFile((temp.path() / "RESOURCE.RES").string()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
    }
    ScriptedPlatform platform;
    platform.exePath = (temp.path() / "vtrnative").string();
    platform.pump = [](ScriptedWindow&) {};
    Shell shell(platform, parseCommandLine({"--dumptex"}));
    ASSERT_EQ(shell.run(), 0);
    ASSERT_TRUE(platform.errors.empty()) << platform.errors.front().text;

    std::ifstream in(temp.path() / "textures" / "SKINTEST.png", std::ios::binary);
    ASSERT_TRUE(in) << "no SKINTEST.png";
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    RgbaImage png;
    ASSERT_TRUE(decodePng(file, png));
    ASSERT_EQ(png.width, skin.width);
    ASSERT_EQ(png.height, skin.height);
    int wrong = 0;
    for (size_t i = 0; i < skin.pixels.size(); ++i) {
        const uint8_t* c = &skin.palette[3u * skin.pixels[i]];
        const uint8_t* got = &png.rgba[4 * i];
        wrong += (got[0] != c[0] || got[1] != c[1] || got[2] != c[2] || got[3] != 255) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

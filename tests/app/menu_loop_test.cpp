// The loop in both modes as a player goes through it: from the menus into a mission, out of it by
// Escape into its debriefing, and on; the save file is written on the way.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/flight_keys.h"
#include "app/shell.h"
#include "app/world_session.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "fake_gl.h"
#include "fake_platform.h"

namespace {

using namespace vtr;
using vtrtest::FakePlatform;
using vtrtest::FakeWindow;
using vtrtest::TempFolder;

constexpr uint64_t kFrameNs = 25'000'000;

platform::KeyEvent virtualKey(int vk, bool repeat = false) {
    platform::KeyEvent e;
    e.virtualKey = vk;
    // The physical key (repeats and key-ups are told apart from other keys by it).
    switch (vk) {
        case platform::vk::Escape:
            e.scanCode = 1;
            break;
        case platform::vk::Return:
            e.scanCode = 0x1C;
            break;
        case platform::vk::Space:
            e.scanCode = 0x39;
            break;
        case platform::vk::Tab:
            e.scanCode = 0x0F;
            break;
        case platform::vk::Up:
            e.scanCode = 0x48;
            e.extended = true;
            break;
        default:
            break;
    }
    e.repeat = repeat;
    return e;
}

struct Seen {
    AppMode mode = AppMode::FrontEnd;
    int screen = 0;
    bool fullscreen = false;
    int focus = -1;
};

class MenuLoop : public ::testing::Test {
protected:
    void SetUp() override {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFlyableFrontEndMembers(archive, image);
        ASSERT_TRUE(archive.writeFile((temp.path() / "RESOURCE.RES").string()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
        platform.exePath = (temp.path() / "vtrnative").string();
    }

    // Runs the program without a mission; keys[n] are pressed at pump n. Returns what each pump
    // found and the exit code.
    std::vector<Seen> run(const std::multimap<int, int>& keys, int pumps, int& exitCode) {
        Shell shell(platform, parseCommandLine({"--nointro"}));
        auto session = std::make_unique<WorldSession>(shell.archive(), shell.image(),
                                                      shell.options(), shell.values());
        FlightKeys flightKeys(*session, shell.values(), session->targets());
        shell.setFlightKeyHandler(&flightKeys);
        shell.setFlightSession(std::move(session));
        std::vector<Seen> seen(1);
        platform.configureWindow = [&](FakeWindow& w) {
            w.procs = vtrtest::FakeGl::proc;
            w.onPump = [&](FakeWindow& window) {
                platform.clockNs += kFrameNs;
                seen.push_back({shell.appMode(), shell.frontEnd().screen, window.fullscreen,
                                shell.frontEnd().focus});
                // A quick click: pressed and released within one frame.
                if (auto c = clicks.find(window.pumps); c != clicks.end()) {
                    window.listener->onMouseMove(160 + c->second.first * 3 / 2,
                                                 c->second.second * 3 / 2);
                    window.listener->onMouseButton(true);
                    window.listener->onMouseButton(false);
                }
                auto [first, last] = keys.equal_range(window.pumps);
                for (auto it = first; it != last; ++it)
                    window.listener->onKeyDown(virtualKey(it->second));
                auto [held, heldEnd] = repeats.equal_range(window.pumps);
                for (auto it = held; it != heldEnd; ++it)
                    window.listener->onKeyDown(virtualKey(it->second, true));
                auto [up, upEnd] = releases.equal_range(window.pumps);
                for (auto it = up; it != upEnd; ++it)
                    window.listener->onKeyUp(virtualKey(it->second, true));
                if (window.pumps >= pumps)
                    window.listener->onClose();
            };
        };
        exitCode = shell.run();
        return seen;
    }

    std::string saveFile() const {
        std::ifstream in(temp.path() / "vtrnative.sav");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempFolder temp;
    FakePlatform platform;
    std::map<int, std::pair<int, int>> clicks;  // pump: a click at this frame position
    std::multimap<int, int> repeats;             // pump: an auto-repeat of this key
    std::multimap<int, int> releases;            // pump: this key released
};

TEST_F(MenuLoop, AMissionFromTheMenusEndsInItsDebriefing) {
    using namespace platform::vk;
    const std::multimap<int, int> keys = {
        {2, Tab},     {3, Return},  // main menu: quick missions
        {5, Tab},     {6, Return},  // briefing of the first quick mission
        {8, Tab},     {9, Return},  // fly
        {30, Escape},               // leave the mission
        {33, Escape},               // continue: back to the briefing
        {35, Escape}, {36, Escape}, {37, Escape},  // briefing, list, main menu: quit
    };
    int exitCode = -1;
    const std::vector<Seen> s = run(keys, 60, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(platform.errors.empty()) << platform.errors.front().text;
    EXPECT_EQ(s[3].screen, kScreenMain);
    EXPECT_EQ(s[5].screen, kScreenQuick);
    EXPECT_EQ(s[8].screen, kScreenBriefing);
    EXPECT_EQ(s[9].mode, AppMode::FrontEnd);
    EXPECT_EQ(s[12].mode, AppMode::Flight);
    EXPECT_EQ(s[30].mode, AppMode::Flight);
    EXPECT_EQ(s[32].mode, AppMode::FrontEnd);
    EXPECT_EQ(s[32].screen, kScreenDebriefing);
    EXPECT_EQ(s[34].screen, kScreenBriefing);
    EXPECT_EQ(s.size(), 38u);  // Escape on the main menu at pump 37 ended the loop
    // The result was saved: one mission flown, none won.
    const std::string save = saveFile();
    EXPECT_NE(save.find("stats 0 0 1 0 0 "), std::string::npos) << save;
}

TEST_F(MenuLoop, KeysHeldFromTheFlightLeaveTheDebriefingShown) {
    using namespace platform::vk;
    const std::multimap<int, int> keys = {
        {2, Tab}, {3, Return}, {5, Tab}, {6, Return}, {8, Tab}, {9, Return},  // fly
        {30, Escape},                                                          // leave the mission
        {52, Tab},                                                             // a new press
        {58, Escape},                                                          // continue
    };
    // Escape, held to leave the mission, repeats about 30 times a second into the debriefing,
    // and so do the fire button and a stick key held with it; Enter held since the briefing.
    for (int pump = 31; pump < 50; ++pump) {
        repeats.insert({pump, Escape});
        repeats.insert({pump, Space});
        repeats.insert({pump, Up});
        repeats.insert({pump, Return});
    }
    releases = {{50, Escape}, {50, Space}, {50, Up}, {50, Return}};
    // Tab pressed on the debriefing moves on while it is held.
    repeats.insert({53, Tab});
    int exitCode = -1;
    const std::vector<Seen> s = run(keys, 60, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(s[30].mode, AppMode::Flight);
    for (int pump = 32; pump <= 52; ++pump) {
        SCOPED_TRACE(pump);
        EXPECT_EQ(s[pump].mode, AppMode::FrontEnd);
        EXPECT_EQ(s[pump].screen, kScreenDebriefing);
        EXPECT_EQ(s[pump].focus, s[32].focus);  // the arrow held from the flight moved nothing
    }
    EXPECT_NE(s[53].focus, s[52].focus);  // the new Tab press
    EXPECT_NE(s[54].focus, s[53].focus);  // and its repeat
    EXPECT_EQ(s[58].screen, kScreenDebriefing);
    EXPECT_EQ(s[59].screen, kScreenBriefing);  // a new press of Escape continues
}

TEST_F(MenuLoop, TheFullscreenOptionClickedReachesTheWindowAndIsSaved) {
    // Frame positions of the fixture's buttons: main menu OPTIONS, MORE OPTIONS, the display
    // choice, DONE; the 1280 × 720 window shows the frame 1.5 times as large from x 160.
    clicks = {{2, {320, 322}}, {5, {458, 452}}, {8, {339, 160}}, {11, {188, 452}}};
    int exitCode = -1;
    const std::vector<Seen> s = run({}, 14, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(s[4].screen, kScreenOptions);
    EXPECT_EQ(s[7].screen, kScreenMoreOptions);
    EXPECT_FALSE(s[8].fullscreen);
    EXPECT_TRUE(s[10].fullscreen);
    EXPECT_EQ(s[13].screen, kScreenOptions);
    EXPECT_NE(saveFile().find("opt 100 80 100 1 1 1 1 0"), std::string::npos) << saveFile();
}

}  // namespace
